// The folder opened from disk: the browser refuses it the page's modules and
// the fonts, so the page says where to go instead (tanrelo.html, the page in
// one file, opens from disk). A classic script, as a page from disk may run
// no module.
'use strict';

if (window.location.protocol === 'file:' && !('oneFile' in document.documentElement.dataset)) {
  document.getElementById('FromDisk').hidden = false;
}
