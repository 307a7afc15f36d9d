// Aiming by finger: where the aim is, where the loupe goes and what it shows.
// A fingertip lands a millimetre or two from where it aims, which on a phone
// is ten to twenty design pixels; so a finger on the drawing area aims
// rather than presses. The aim starts on the design pixel under the finger
// (where a tap places P), stays there while the finger wobbles on its first
// spot, and then follows the finger slowly, a design pixel for every STEP CSS
// px it slides, so that a learner can step one pixel at a time. The loupe
// shows the picture round the aim, magnified, away from the finger.
//
// The arithmetic here touches no page: points are CSS px of the viewport,
// pixels the drawing area's design pixels.

// CSS px a finger may wander round its first spot before the aim follows it:
// a finger held still moves by a pixel or two, and a tap by no more.
export const SLOP = 4;

// CSS px of the finger's slide for one design pixel of the aim. On a phone
// held upright a design pixel is shown 0.58 CSS px wide, so the aim moves at
// about a fifth of the finger's motion there (a quarter would be 2.3 CSS px
// a pixel): a design pixel takes about half a millimetre of slide (a phone
// has some 160 CSS px to the inch), more than a finger held on the glass
// wobbles, and the ten design pixels a fingertip misses by are put right
// with a slide of 30 CSS px. A step in whole CSS px is one every engine's
// touch input can make. On a tablet the same slide steps the same pixels,
// though each is shown larger.
export const STEP = 3;

// The loupe: this many design pixels across (odd, the aimed one in the
// middle), each at least CELL CSS px wide and at least four times as wide as
// the page shows it; GAP CSS px between the finger's point and the loupe,
// clear of a fingertip; EDGE CSS px from the viewport's edges at least.
export const CELLS = 19;
export const CELL = 6;
export const GAP = 40;
export const EDGE = 4;

// CSS px per design pixel in the loupe, for a page shown at `scale` CSS px
// per design pixel: whole CSS px, so that every pixel is as wide as the next.
export function loupeCell(scale) {
  return Math.max(CELL, Math.ceil(4 * scale));
}

// An aim begun by a finger at the client point (x, y) on design pixel
// `pixel` of a w x h area. move(x, y) takes the finger's new point and gives
// the aimed pixel; pixel() gives it without a move.
export function startAim(x, y, pixel, w, h) {
  // The aim's place in design px, fractional; it starts in the middle of the
  // pixel the finger landed on, so that the first step either way takes the
  // same slide, and it stays inside the area's outer pixels' middles.
  let ax = pixel[0] + 0.5;
  let ay = pixel[1] + 0.5;
  let anchor = null;  // where the finger left its first spot, once it has
  let from = null;    // the aim there
  const current = () => [Math.floor(ax), Math.floor(ay)];
  const clampTo = (v, n) => Math.min(n - 0.5, Math.max(0.5, v));
  return {
    pixel: current,
    move(fx, fy) {
      if (!anchor) {
        const dx = fx - x;
        const dy = fy - y;
        const d = Math.hypot(dx, dy);
        if (d < SLOP) return current();
        // The aim follows from the edge of the first spot, without a jump.
        anchor = { x: x + (dx / d) * SLOP, y: y + (dy / d) * SLOP };
        from = { x: ax, y: ay };
      }
      const tx = from.x + (fx - anchor.x) / STEP;
      const ty = from.y + (fy - anchor.y) / STEP;
      ax = clampTo(tx, w);
      ay = clampTo(ty, h);
      // At an edge the aim stays, and a slide back moves it at once: the
      // anchor goes along with the finger beyond it.
      if (ax !== tx) { anchor.x = fx; from.x = ax; }
      if (ay !== ty) { anchor.y = fy; from.y = ay; }
      return current();
    },
  };
}

// Where a loupe `size` CSS px square goes for a finger at (x, y) in a
// viewport width x height: above the finger, centred on it; near the top
// edge, where there is no room above, beside it on the wider side (below it
// the hand would cover it), or below it if neither side has room. Always
// inside the viewport, EDGE px clear where it fits.
export function loupePlace(x, y, size, { width, height }) {
  const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
  const inX = (v) => clamp(v, EDGE, Math.max(EDGE, width - size - EDGE));
  const inY = (v) => clamp(v, EDGE, Math.max(EDGE, height - size - EDGE));
  const above = y - GAP - size;
  if (above >= EDGE) return { left: inX(x - size / 2), top: above, side: 'above' };
  const leftRoom = x - GAP - EDGE;
  const rightRoom = width - x - GAP - EDGE;
  if (Math.max(leftRoom, rightRoom) >= size) {
    const left = rightRoom >= leftRoom ? x + GAP : x - GAP - size;
    return { left, top: inY(y - size / 2), side: rightRoom >= leftRoom ? 'right' : 'left' };
  }
  return { left: inX(x - size / 2), top: inY(y + GAP), side: 'below' };
}

// What the loupe copies from the area's w x h picture round the aimed pixel
// (ax, ay), n pixels across: the source rectangle clipped to the picture
// (sx, sy, sw, sh) and where it goes in the loupe, in loupe cells (dx, dy);
// cells off the picture are left in the window's colour. null if none of
// it is on the picture.
export function loupeSource(ax, ay, n, w, h) {
  const r = (n - 1) / 2;
  const x0 = ax - r;
  const y0 = ay - r;
  const sx = Math.max(0, x0);
  const sy = Math.max(0, y0);
  const sw = Math.min(w, x0 + n) - sx;
  const sh = Math.min(h, y0 + n) - sy;
  if (sw <= 0 || sh <= 0) return null;
  return { sx, sy, sw, sh, dx: sx - x0, dy: sy - y0 };
}
