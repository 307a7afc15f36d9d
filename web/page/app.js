// Tanrelo's web page: the window built from its design (controls.js), every
// key, click and zoom handed to the exercise compiled to WebAssembly, and
// what that shows — the entry view, the text strip and the drawing area's
// picture — put on the page. This module starts it: the form (form.js), the
// zoom bar (zoom.js), the view (view.js), input and focus (input.js), the
// layout for each screen (layout.js), the accessible mode (access.js), the
// service worker (worker.js) and the class, when the page is in one
// (classroom.js).

import { createAccessMode } from './access.js';
import { joinClass } from './classroom.js';
import { buildForm, cssFont, stripCanvas } from './form.js';
import { wireControls, wireFocus } from './input.js';
import { createLayout } from './layout.js';
import { createView, partsShown } from './view.js';
import { registerWorker } from './worker.js';
import { createZoomBar } from './zoom.js';

async function start(design, oneFile) {
  const loading = window.TanreloModule();
  // One turn of the event loop lets the module's file reach the compiler
  // before the form takes the main thread, so that the two overlap.
  await new Promise((resolve) => { setTimeout(resolve, 0); });
  const formElement = document.getElementById('Form');
  formElement.style.width = `${design.surface.w}px`;
  formElement.style.height = `${design.surface.h}px`;
  formElement.style.font = cssFont(design, design.font);
  formElement.style.backgroundColor = design.colors[design.back];
  document.title = design.title;
  const strip = stripCanvas(design, formElement);
  const form = buildForm(design, formElement);
  let wasm = null;  // the exercise's C interface
  let view = null;
  let lesson = null;  // the page's class (classroom.js)
  let controls = null;  // the form's input, once the exercise is there
  const { design: bar, element: barElement } = form.one('zoom');
  let layout = null;
  const zoom = createZoomBar(bar, barElement, {
    scale: () => layout.scale(),
    scrolled: (position) => {
      wasm._tw_scroll(position);
      view.frame();
      controls.refreshAim();
    },
  });
  layout = createLayout(design, form, zoom, strip);
  layout.reachHitAreas();
  layout.fit();
  window.addEventListener('resize', () => {
    layout.fit();
    controls?.refreshAim();
  });
  // The accessible mode from the first paint of the form, when the system
  // asks for it; the exercise's parts follow as they come.
  const toggle = document.getElementById('ContrastToggle');
  const drawingArea = form.one('drawing').element;
  const mode = createAccessMode(toggle, (on) => {
    form.recolour(on);
    if (!view) return;
    view.setContrast(on);
    // The focus does not fall to the page when the area leaves the round.
    if (!on && document.activeElement === drawingArea) toggle.focus({ preventScroll: true });
    controls.setKeyboardAim(on);
  });
  // A page that fits the screen never scrolls: a focused control at the
  // bottom edge must not move the form by a fraction of a pixel. A page
  // taller than the screen (mostly upright) scrolls down.
  window.addEventListener('scroll', () => {
    if (!document.documentElement.classList.contains('scrolls')) window.scrollTo(0, 0);
  });
  document.getElementById('Restart').addEventListener('click', () => window.location.reload());

  // Nothing answers before the exercise is there.
  formElement.inert = true;
  formElement.setAttribute('aria-busy', 'true');
  const [module] = await Promise.all([loading, document.fonts.ready]);
  wasm = module;
  view = createView(wasm, design, form, {
    canvas: strip, point: document.getElementById('StripPoint'), result: document.getElementById('StripResult'),
  });
  form.fitWidths(layout.scaleOf);
  controls = wireControls(design, form, {
    press: (name, caption) => wasm.ccall('tw_click', 'number', ['string', 'string', 'number'],
      [name, caption, zoom.position()]),
    shown: (answer) => view.frame(partsShown(answer, design.pressBits)),
    pressArea: (x, y) => {
      wasm._tw_mouse_down(x, y);
      view.frame();
      lesson?.clicked();
    },
    aimText: (x, y) => wasm.UTF8ToString(wasm._tw_aim_text(x, y)),
    scale: layout.scale,
  });
  zoom.wire();
  wireFocus(form);
  zoom.show();
  // The window's first activation, then its first paint.
  wasm._tw_start(zoom.position());
  view.frame();
  if (mode.on()) {
    view.setContrast(true);
    controls.setKeyboardAim(true);
  }
  formElement.inert = false;
  formElement.removeAttribute('aria-busy');
  const focused = document.activeElement;
  if (!focused || focused === document.body) barElement.focus({ preventScroll: true });
  // The page works the same whether or not a class answers; a page in one
  // file is in none.
  if (!oneFile) {
    lesson = joinClass(wasm, {
      line: document.getElementById('ClassLine'), offer: document.getElementById('JoinOffer'),
      dialog: document.getElementById('Join'), link: document.getElementById('OtherPage'),
    });
  }
}

// A page from disk does not start (fromdisk.js says where to go), except the
// page in one file.
const oneFile = 'oneFile' in document.documentElement.dataset;
if (window.location.protocol !== 'file:' || oneFile) {
  window.tanreloReady = start(window.TanreloDesign, oneFile);
  window.tanreloReady.catch((error) => {
    const failed = document.getElementById('Failed');
    failed.hidden = false;
    failed.querySelector('code').textContent = String(error);
  });
  if (!oneFile) registerWorker(window.tanreloReady);
}
