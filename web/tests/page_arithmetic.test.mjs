// The page's arithmetic, without a browser: the zoom bar's thumb and the
// position under a pointer, the wheel's steps, the drawing area's pixel
// under a press, what a press's answer shows, and the layout of each screen.
// The modules are imported directly; their arithmetic touches no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { CELLS, EDGE, GAP as LOUPE_GAP, SLOP, STEP, loupeCell, loupePlace, loupeSource, startAim } from '../page/aim.js';
import { areaPixelAt, quits } from '../page/input.js';
import { GAP, TAP, hitGrowth, landscapeFit, scrollReach, uprightPlan } from '../page/layout.js';
import { partsShown } from '../page/view.js';
import { positionAt, thumbX, wheelSteps } from '../page/zoom.js';

// The zoom bar as the design has it, one of a range that does not divide its
// groove, and one that pages by ten.
const BAR = { w: 569, minimum: 0, maximum: 100, arrow: 14, thumb: 26, singleStep: 1, pageStep: 1 };
const ODD = { w: 100, minimum: 0, maximum: 7, arrow: 10, thumb: 20, singleStep: 1, pageStep: 2 };
const PAGED = { ...BAR, pageStep: 10 };
const BITS = { handled: 1, entry: 2, picture: 4, strip: 8, quit: 16 };

test('the thumb sits at the nearest pixel for a position, halves up', () => {
  // The design's groove is 569 - 2 * 14 - 26 = 515 pixels: 5.15 a step.
  for (const [bar, p, x] of [
    [BAR, 0, 14], [BAR, 100, 14 + 515], [BAR, 1, 14 + 5], [BAR, 3, 14 + 15],
    [BAR, 10, 14 + 52],  // 51.5 pixels in: halves up
    [BAR, 51, 14 + 263],
    [ODD, 0, 10], [ODD, 7, 70], [ODD, 1, 19], [ODD, 4, 44],  // 60 / 7 = 8.57 pixels a step
  ]) {
    assert.equal(thumbX(bar, p), x, `${bar === BAR ? 'the design\'s bar' : 'an odd bar'} at ${p}`);
  }
});

test('the position under the thumb\'s left edge: nearest, halves up, the ends beyond the groove', () => {
  for (const [bar, x, p] of [
    [BAR, -50, 0], [BAR, 0, 0], [BAR, 14, 0], [BAR, 16, 0], [BAR, 17, 1], [BAR, 500, 94], [BAR, 528, 100],
    [BAR, 529, 100], [BAR, 600, 100],
    [ODD, 14, 0], [ODD, 15, 1], [ODD, 65, 6], [ODD, 66, 7],
  ]) {
    assert.equal(positionAt(bar, x), p, `pixel ${x}`);
  }
  // Every position's thumb maps back to that position.
  for (const bar of [BAR, ODD]) {
    for (let p = bar.minimum; p <= bar.maximum; ++p) assert.equal(positionAt(bar, thumbX(bar, p)), p, `position ${p}`);
  }
});

test('the wheel takes three steps a notch, a page at most, and keeps what a fine turn leaves over', () => {
  const cases = [
    // what, the bar, the rest before, notches, Control or Shift, the steps and the rest after
    ['a notch', PAGED, 0, 1, false, 3, 0],
    ['a notch back', PAGED, 0, -1, false, -3, 0],
    ['a notch on the design\'s bar: its page of one', BAR, 0, 1, false, 1, 0],
    ['a quarter notch', PAGED, 0, 0.25, false, 0, 0.75],
    ['a quarter more adds up', PAGED, 0.75, 0.25, false, 1, 0.5],
    ['a turn back forgets the rest', PAGED, 0.75, -0.25, false, 0, -0.75],
    ['ten notches: a page at most', PAGED, 0, 10, false, 10, 0],
    ['a notch with Control pages', PAGED, 0.5, 1, true, 10, 0],
    ['half a notch back with Shift', PAGED, 0, -0.5, true, -5, 0],
    ['three notches with Control: a page at most', PAGED, 0, 3, true, 10, 0],
  ];
  for (const [what, bar, rest, offset, paging, steps, after] of cases) {
    const got = wheelSteps(bar, rest, offset, paging);
    assert.equal(got.steps + 0, steps, `${what}: steps`);  // -0 is no step either
    assert.ok(Math.abs(got.rest - after) < 1e-9, `${what}: rest ${got.rest}, not ${after}`);
  }
});

test('a press maps to the drawing area\'s design pixel, and just outside it to none', () => {
  const box = { left: 100.5, top: 20 };
  for (const [x, y, scale, want] of [
    [100.5, 20, 1, [0, 0]], [760.4, 679.9, 1, [659, 659]], [760.5, 20, 1, null], [100.4, 20, 1, null],
    [100.5, 19.9, 1, null], [100.5 + 1.5 * 659.5, 20 + 1.5 * 10, 1.5, [659, 10]], [100.5 + 1.5 * 660, 20, 1.5, null],
    [100.5 + 0.75 * 3.9, 20, 0.75, [3, 0]],
  ]) {
    assert.deepEqual(areaPixelAt(x, y, box, scale, 660, 660), want, `(${x}, ${y}) at ${scale}`);
  }
});

test('a key\'s answer: what it shows and whether the exercise ends', () => {
  const all = BITS.entry | BITS.picture | BITS.strip;
  for (const [what, answer, parts, quit] of [
    ['not a control', 0, 0, false],
    ['a key that shows nothing', BITS.handled, 0, false],
    ['the entry', BITS.handled | BITS.entry, BITS.entry, false],
    ['the confirm key fixing the conditions', BITS.handled | BITS.entry | BITS.strip | BITS.picture, all, false],
    ['the strip and the picture', BITS.handled | BITS.strip | BITS.picture, BITS.strip | BITS.picture, false],
    ['the quit bit', BITS.handled | BITS.quit, 0, true],
  ]) {
    assert.equal(partsShown(answer, BITS), parts, `${what}: parts shown`);
    assert.equal(quits(answer, BITS), quit, `${what}: quits`);
  }
});

test('a selector\'s hit area reaches halfway to its neighbours, at most 20 pixels, inside its group', () => {
  const c = { x: 50, y: 30, w: 40, h: 20 };
  const right = { x: 100, y: 35, w: 40, h: 20 };   // 10 px to the right, beside it
  const below = { x: 60, y: 56, w: 40, h: 20 };    // 6 px below, under it
  const far = { x: 200, y: 200, w: 10, h: 10 };    // neither beside nor under it
  assert.deepEqual(hitGrowth(c, [c, right, below, far], 300, 300), { left: 20, top: 20, right: 5, bottom: 3 });
  // Near the group's edges: no further than the edge.
  assert.deepEqual(hitGrowth({ x: 4, y: 2, w: 40, h: 20 }, [], 50, 30), { left: 4, top: 2, right: 6, bottom: 8 });
});

test('the zoom bar answers a tap across its arrows and thumb at every scale', () => {
  for (const [k, tap, edge, want] of [
    // landscape: the arrows as drawn, the bar's hit area past its ends
    [1, TAP.landscape, Infinity, { arrowReach: 14, out: 11, thumb: 0 }],
    [2, TAP.landscape, Infinity, { arrowReach: 14, out: 0, thumb: 0 }],
    [0.5, TAP.upright, Infinity, { arrowReach: 14, out: 76, thumb: 64 }],
    [0.5, TAP.upright, 20, { arrowReach: 50, out: 76, thumb: 64 }],   // a tap's width from the screen's edge
    [0.5, TAP.upright, 100, { arrowReach: 14, out: 76, thumb: 64 }],  // the edge far: the arrow as drawn
  ]) {
    assert.deepEqual(scrollReach(BAR, k, tap, edge), want, `scale ${k}, edge ${edge}`);
  }
});

// The design's form, its drawing area and the blocks the upright screen
// stacks, as the control table gives them, and its keys' pitch.
const FORM = { w: 1017, h: 713 };
const ROLES = {
  drawing: { x: 8, y: 29, w: 660, h: 660 },
  conditions: { w: 318, h: 289 },
  keypad: { w: 209, h: 273 },
  retry: { w: 86, h: 51 },
  quit: { w: 86, h: 51 },
  title: { w: 115, h: 24 },
};
const PITCH = 48;

test('landscape: the form scaled as a whole, with a band for the zoom bar\'s strip where it is short', () => {
  const area = ROLES.drawing;
  const fills = (f, height) => assert.ok(Math.abs(FORM.h * f.scale + f.band - height) < 1e-9, 'the form and the band fill the height');
  for (const [what, width, height, check] of [
    // The strip below the drawing area is 24 pixels: a little smaller, a
    // band of a pixel below.
    ['the design\'s size', 1017, 713, (f) => {
      assert.equal(f.scale, 688 / 689);
      fills(f, 713);
      assert.equal(f.stageW, 1016);
    }],
    ['twice as large', 2034, 1426, (f) => {
      assert.deepEqual(f, { scale: 2, band: 0, stageW: 2034, stageH: 1426 });
    }],
    ['wide and low: the height decides', 1600, 600, (f) => {
      assert.equal(f.scale, 575 / 689);
      fills(f, 600);
    }],
    ['too low for a finger: the keys keep a tap\'s size', 1017, 300, (f) => {
      assert.equal(f.scale, 25 / PITCH);
      assert.ok(f.stageH > 300);
    }],
  ]) {
    check(landscapeFit({ w: FORM.w, h: FORM.h, area, width, height, pitch: PITCH }), what);
  }
});

test('upright: one row below the zoom bar on a wide screen, two on a narrow one, nothing overlapping', () => {
  for (const [what, W, H, rows] of [['a tablet', 820, 1180, 1], ['a phone', 390, 844, 2], ['a narrow phone', 320, 640, 2]]) {
    const plan = uprightPlan(ROLES, W, H, PITCH);
    const placed = Object.fromEntries(plan.placed.map(([role, x, y, k]) => [role, { x, y, k }]));
    assert.deepEqual(Object.keys(placed).sort(), ['conditions', 'keypad', 'quit', 'retry', 'title'], what);
    const top = plan.kTop * (ROLES.drawing.y + ROLES.drawing.h);
    assert.ok(plan.barTop > top && plan.barTop < top + TAP.upright + GAP, `${what}: the bar below the drawing area`);
    // The groups and the two keys (the title, a caption, may reach past its box).
    const boxes = plan.placed.filter(([role]) => role !== 'title')
      .map(([role, x, y, k]) => ({ role, x, y, r: x + k * ROLES[role].w, b: y + k * ROLES[role].h }));
    for (const b of boxes) {
      assert.ok(b.x >= 0 && b.r <= W + 1e-9, `${what}: ${b.role} inside the width`);
      assert.ok(b.y >= top, `${what}: ${b.role} below the top`);
      assert.ok(b.b <= plan.height, `${what}: ${b.role} inside the form's height`);
    }
    for (const a of boxes) {
      for (const b of boxes) {
        if (a !== b) assert.ok(a.r <= b.x || b.r <= a.x || a.b <= b.y || b.b <= a.y, `${what}: ${a.role} and ${b.role} overlap`);
      }
    }
    // Every key a finger's width across.
    assert.ok(placed.keypad.k * PITCH >= TAP.upright, `${what}: the keypad's keys`);
    assert.equal(placed.keypad.y === placed.conditions.y, rows === 1, `${what}: rows`);
  }
});

// ---- aiming by finger ----

test('a finger\'s aim: the tap\'s pixel while it stays on its first spot, then a pixel for every STEP px of slide', () => {
  const W = 672;
  const fresh = () => startAim(100, 200, [330, 198], W, W);
  // Wobbles within the first spot leave the aim on the tap's pixel.
  const still = fresh();
  for (const [x, y] of [[100, 200], [100 + SLOP - 0.1, 200], [100, 200 - SLOP + 0.1], [102, 202], [97.5, 198]]) {
    assert.deepEqual(still.move(x, y), [330, 198], `a wobble to (${x}, ${y})`);
  }
  // At SLOP the finger has left it, the aim still where it was.
  assert.deepEqual(still.move(100, 200 + SLOP), [330, 198], 'off the spot');
  // Leaving it: no jump; from its edge, the first pixel after half a step
  // (the aim starts in the tap pixel's middle), then one every STEP.
  for (const [what, dx, dy, want] of [
    ['right, just off the spot', SLOP + 0.4 * STEP, 0, [330, 198]],
    ['right, half a step on', SLOP + 0.6 * STEP, 0, [331, 198]],
    ['right, one and a half steps on', SLOP + 1.6 * STEP, 0, [332, 198]],
    ['left, ten steps on', -SLOP - 10 * STEP, 0, [320, 198]],
    ['up, three steps on', 0, -SLOP - 3 * STEP, [330, 195]],
    ['down, a step', 0, SLOP + STEP, [330, 199]],
  ]) {
    assert.deepEqual(fresh().move(100 + dx, 200 + dy), want, what);
  }
  // Stepping back and forth one pixel at a time, as the finger goes.
  const aim = fresh();
  aim.move(100 + SLOP, 200);  // off the spot, to its edge
  const seen = [];
  for (const k of [1, 2, 3, 2, 1, 0, -1]) seen.push(aim.move(100 + SLOP + k * STEP, 200)[0]);
  assert.deepEqual(seen, [331, 332, 333, 332, 331, 330, 329], 'a step of STEP px, each way');
  assert.deepEqual(aim.pixel(), [329, 198]);
});

test('a finger\'s aim stays inside the area, and a slide back from beyond an edge moves it at once', () => {
  const aim = startAim(50, 50, [2, 1], 10, 8);
  assert.deepEqual(aim.move(50 - SLOP - 30 * STEP, 50 - SLOP - 30 * STEP), [0, 0], 'far beyond the top left');
  assert.deepEqual(aim.move(50 - SLOP - 30 * STEP + 0.6 * STEP, 50 - SLOP - 30 * STEP), [1, 0], 'back half a step: one in');
  assert.deepEqual(aim.move(500, 500), [9, 7], 'far beyond the bottom right');
  assert.deepEqual(aim.move(500 - 0.6 * STEP, 500 - 1.6 * STEP), [8, 5], 'back from it');
});

test('the loupe: at least four times the page\'s scale, above the finger, beside it near the top, always on the screen', () => {
  for (const scale of [0.4, 0.58, 1, 1.22, 1.6, 2.9]) {
    const cell = loupeCell(scale);
    assert.ok(Number.isInteger(cell) && cell >= 4 * scale && cell >= 4, `a cell at scale ${scale}: ${cell}`);
  }
  const size = CELLS * loupeCell(0.58);
  const phone = { width: 390, height: 844 };
  const cases = [
    // what, the finger, the side, the place if it is fixed
    ['in the middle', [195, 400], 'above', { left: 195 - size / 2, top: 400 - LOUPE_GAP - size }],
    ['at the left edge', [3, 400], 'above', { left: EDGE, top: 400 - LOUPE_GAP - size }],
    ['at the right edge', [388, 400], 'above', { left: 390 - EDGE - size, top: 400 - LOUPE_GAP - size }],
    ['near the top, on the left', [60, 40], 'right', { left: 60 + LOUPE_GAP, top: EDGE }],
    ['near the top, on the right', [330, 100], 'left', { left: 330 - LOUPE_GAP - size, top: 100 - size / 2 }],
  ];
  for (const [what, [x, y], side, place] of cases) {
    const got = loupePlace(x, y, size, phone);
    assert.equal(got.side, side, what);
    assert.deepEqual({ left: got.left, top: got.top }, place, what);
  }
  // A screen too narrow for either side: below the finger, inside it.
  const below = loupePlace(100, 30, size, { width: 200, height: 400 });
  assert.deepEqual(below, { left: 100 - size / 2, top: 30 + LOUPE_GAP, side: 'below' });
  // Never over the finger's point, and always inside the viewport.
  for (const v of [phone, { width: 820, height: 1180 }, { width: 844, height: 390 }]) {
    for (let x = 0; x <= v.width; x += 13) {
      for (let y = 0; y <= v.height; y += 17) {
        const p = loupePlace(x, y, size, v);
        const inside = p.left >= 0 && p.top >= 0 && p.left + size <= v.width && p.top + size <= v.height;
        const covers = x >= p.left - 1 && x <= p.left + size + 1 && y >= p.top - 1 && y <= p.top + size + 1;
        assert.ok(inside && !covers, `a finger at (${x}, ${y}) on ${v.width}×${v.height}: ${JSON.stringify(p)}`);
      }
    }
  }
});

test('the loupe copies the picture round the aim, cut at the picture\'s edges', () => {
  const n = 5;
  for (const [what, [ax, ay], want] of [
    ['inside', [10, 10], { sx: 8, sy: 8, sw: 5, sh: 5, dx: 0, dy: 0 }],
    ['the top left pixel', [0, 0], { sx: 0, sy: 0, sw: 3, sh: 3, dx: 2, dy: 2 }],
    ['one in from the bottom right', [18, 18], { sx: 16, sy: 16, sw: 4, sh: 4, dx: 0, dy: 0 }],
    ['the right edge', [19, 3], { sx: 17, sy: 1, sw: 3, sh: 5, dx: 0, dy: 0 }],
  ]) {
    assert.deepEqual(loupeSource(ax, ay, n, 20, 20), want, what);
  }
  assert.equal(loupeSource(-10, 0, n, 20, 20), null, 'wholly off the picture');
});
