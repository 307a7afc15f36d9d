// The service worker keeps this build's files for offline use. A new build
// on the server installs its own worker beside it while this page runs; once
// this page has started (it has every file it needs), the new worker is let
// take over, and the page says that the next load runs the new version. A
// page that was still starting when the worker changed loads again at once,
// so that no page ever runs files of two builds.

// started: the page's start (settled once it has started or failed).
export function registerWorker(started) {
  if (!('serviceWorker' in navigator)) return;
  const container = navigator.serviceWorker;
  const updating = container.controller !== null;  // an older worker served this page
  let running = false;
  container.addEventListener('controllerchange', () => {
    if (!updating) return;  // the first install, claiming this page: nothing changed
    if (!running) {
      window.location.reload();
      return;
    }
    document.getElementById('Update').hidden = false;
  });
  document.getElementById('UpdateReload').addEventListener('click', () => window.location.reload());
  // The worker fetches every file again to keep it: it is registered only
  // once the page has loaded and has started (or failed to), so that it
  // takes neither the network nor the processor from the first frame.
  const loaded = new Promise((resolve) => {
    if (document.readyState === 'complete') resolve();
    else window.addEventListener('load', resolve, { once: true });
  });
  Promise.all([started.catch(() => {}), loaded]).then(async () => {
    running = true;
    try {
      const registration = await container.register('sw.js');
      const takeOver = () => {
        if (running && updating && registration.waiting) registration.waiting.postMessage('take-over');
      };
      const watch = (worker) => worker?.addEventListener('statechange', takeOver);
      registration.addEventListener('updatefound', () => watch(registration.installing));
      watch(registration.installing);
      // Asks the server for the worker at every load, not only when the
      // browser gets round to it.
      registration.update().catch(() => {});
      takeOver();
    } catch {
      // No worker (a private window, say): the page runs online only.
    }
  });
}
