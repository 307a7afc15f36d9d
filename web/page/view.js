// What the exercise shows, put on the page: the entry view (the five entry
// labels and the selectors), the text strip's writes and the drawing area's
// picture. The page keeps no state of the exercise itself; a frame copies
// what the module holds, and counts itself on the document (data-frame).

import { contrastTable } from './access.js';

function hex(rgb) { return `#${(rgb >>> 0).toString(16).padStart(6, '0')}`; }

// Which parts a frame shows, from a press's answer (the control table's
// press bits): an answer that says only that the press was handled, as a
// module that tells no more gives it, shows everything.
export function partsShown(answer, bits) {
  return answer & (bits.entry | bits.picture | bits.strip);
}

// wasm is the module, design the control table, controls the built form's
// (form.js), strip the strip's canvas and its live texts' elements. The
// view shows the design's colours until setContrast(true).
export function createView(wasm, design, controls, strip) {
  const { colors, stripBoxes, stripFontPx, stripBoxNumbers: boxNumber, pressBits: bits } = design;
  const entryLabels = design.entryLabels.map((name) => controls.byName(name).element);
  const selectors = design.speedButtons.map((name) => controls.byName(name).element);
  const area = controls.one('drawing').element;
  const stripTexts = { point: '', result: '' };
  const stripShown = new Map();  // box -> its last write { text, rgb }, the design's colour
  const stand = contrastTable(design);
  let contrast = false;
  const shown = (rgb) => (contrast ? stand.get(rgb) ?? rgb : rgb);
  let frames = 0;

  function showEntry() {
    entryLabels.forEach((el, i) => {
      const text = wasm.UTF8ToString(wasm._tw_label(i + 1));
      if (el.textContent !== text) el.textContent = text;
    });
    selectors.forEach((el, i) => {
      const b = wasm._tw_button(i);
      el.setAttribute('aria-pressed', b & 1 ? 'true' : 'false');
      el.style.color = hex(shown(b >>> 8));
    });
  }

  // A write on the strip: fills its box with the window's colour and writes
  // its text, cut at the box.
  function writeStrip(g, box, text, rgb) {
    const [l, t, r, b] = stripBoxes[box];
    g.save();
    g.beginPath();
    g.rect(l, t, r - l, b - t);
    g.clip();
    g.fillStyle = colors.clMoneyGreen;
    g.fillRect(l, t, r - l, b - t);
    g.fillStyle = hex(shown(rgb));
    g.font = `${stripFontPx}px "TanreloPGothic", sans-serif`;
    g.textBaseline = 'top';
    g.fillText(text, l, t);
    g.restore();
  }

  // The strip's writes since the last frame, in order.
  function showStrip() {
    const n = wasm._tw_strip_count();
    if (n === 0) return;
    const g = strip.canvas.getContext('2d');
    for (let i = 0; i < n; ++i) {
      const box = wasm._tw_strip_box(i);
      const text = wasm.UTF8ToString(wasm._tw_strip_text(i));
      const rgb = wasm._tw_strip_color(i);
      writeStrip(g, box, text, rgb);
      if (box === boxNumber.whole) stripShown.clear();
      stripShown.set(box, { text, rgb });
      if (box === boxNumber.point) stripTexts.point = text;
      if (box === boxNumber.result) stripTexts.result = text;
      if (box === boxNumber.whole) stripTexts.point = stripTexts.result = '';
    }
    wasm._tw_strip_taken();
    if (strip.point.textContent !== stripTexts.point) strip.point.textContent = stripTexts.point;
    if (strip.result.textContent !== stripTexts.result) strip.result.textContent = stripTexts.result;
  }

  // The drawing area shows the picture's pixels, one design pixel to one
  // canvas pixel; the module turns its bytes into the canvas's colours.
  function showPicture() {
    const w = wasm._tw_width();
    const h = wasm._tw_height();
    const g = area.getContext('2d');
    const rgba = new Uint8ClampedArray(wasm.HEAPU8.buffer, wasm._tw_rgba(), w * h * 4);
    g.putImageData(new ImageData(rgba, w, h), 0, 0);
  }

  // One frame of the parts named by the press bits (everything by default).
  function frame(parts = bits.entry | bits.picture | bits.strip) {
    if (parts & bits.picture) showPicture();
    if (parts & bits.strip) showStrip();
    if (parts & bits.entry) showEntry();
    document.documentElement.dataset.frame = String(++frames);
  }

  // The contrast mode on or off: everything shown again in its colours,
  // the strip's texts as they stand.
  function setContrast(on) {
    contrast = on;
    wasm._tw_set_contrast(on ? 1 : 0);
    const g = strip.canvas.getContext('2d');
    for (const [box, { text, rgb }] of stripShown) writeStrip(g, box, text, rgb);
    frame(bits.entry | bits.picture);
  }

  return { frame, setContrast };
}
