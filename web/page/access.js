// The accessible mode: the contrast mode's colours, and the drawing area
// worked from the keyboard. The page takes it when the system asks for more
// contrast (prefers-contrast: more) or forces its own colours
// (forced-colors: active), and a learner turns it on or off with the mode's
// button beside the other exercise's link; the learner's choice holds until
// the page is left (nothing is stored on the device). Off, the form and
// the picture are the design's, pixel for pixel and key for key.

const ASKS = ['(prefers-contrast: more)', '(forced-colors: active)'];

// The contrast mode's colours as 0xRRGGBB numbers: each design colour that
// has a stand-in (design.contrastColors, from the program's palette), to it.
export function contrastTable(design) {
  const rgbOf = (name) => design.colors[name].match(/\d+/g).reduce((v, n) => v * 256 + Number(n), 0);
  return new Map(Object.entries(design.contrastColors).map(([from, to]) => [rgbOf(from), rgbOf(to)]));
}

// button is the mode's toggle; changed(on) is told each time the mode
// changes (the page starts in the design's colours, and changes at once
// when the system asks for the mode).
export function createAccessMode(button, changed) {
  const queries = ASKS.map((query) => window.matchMedia(query));
  let chosen = null;  // the learner's choice, once made; else the system's
  let on = false;

  const systemAsks = () => queries.some((q) => q.matches);
  function update() {
    const now = chosen ?? systemAsks();
    button.setAttribute('aria-pressed', now ? 'true' : 'false');
    if (now === on) return;
    on = now;
    document.documentElement.classList.toggle('contrast', on);
    changed(on);
  }
  for (const q of queries) q.addEventListener('change', update);
  button.addEventListener('click', () => {
    chosen = !on;
    update();
  });
  button.hidden = false;
  update();
  return { on: () => on };
}
