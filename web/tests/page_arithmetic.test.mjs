// The page's arithmetic, without a browser: the zoom bar's thumb and the
// position under a pointer, the wheel's steps, the drawing area's pixel
// under a press, what a press's answer shows, and the layout of each screen.
// The modules are imported directly; their arithmetic touches no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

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
