// The drawing area against the native reference, byte for byte: the worked
// example, a difference case, the zoom scroll bar in every way it moves, and
// retry. The strip's texts and the entry are checked along the way.
import assert from 'node:assert/strict';

import {
  START_POSITION, WORKED_EXAMPLE, WORKED_LABELS, clickArea, engineTest, expectEntry, expectNoProblems, expectPicture,
  focus, position, press, pressAll, scrollParts, settle, view, withFrame,
} from './harness.mjs';

// Types the conditions and confirms; confirming draws the fresh grid with F1
// and F2 and blanks the strip.
async function enter(page, keys, labels) {
  await pressAll(page, keys.slice(0, -1));
  await withFrame(page, () => press(page, keys[keys.length - 1]));
  expectEntry(await view(page), { selected: null, labels, strip: ['', ''] }, 'after confirming');
  await expectPicture(page, keys, 'after confirming');
}

// Clicks on the drawing area, each checked for the strip's texts and the
// picture after it.
async function clickThrough(page, keys, clicks) {
  const actions = [...keys];
  for (const { at: [x, y], point, result } of clicks) {
    await clickArea(page, x, y);
    actions.push(`click:${x},${y}`);
    expectEntry(await view(page), { selected: null, strip: [point, result] }, `after the click at (${x}, ${y})`);
    await expectPicture(page, actions, `after the click at (${x}, ${y})`);
  }
  return actions;
}

engineTest('the worked example: a hit on the ellipse, then a miss inside it', async (ctx) => {
  const page = await ctx.open();
  await enter(page, WORKED_EXAMPLE, WORKED_LABELS);
  await clickThrough(page, WORKED_EXAMPLE, [
    { at: [330, 198], point: '点Ｐ (0.00 , 4.00)', result: '距離の和＝10.00 誤差＝0.00' },
    { at: [330, 210], point: '点Ｐ (0.00 , 3.64)', result: '距離の和＝9.43 誤差＝0.57' },
  ]);
  await expectNoProblems(page);
  await page.close();
});

engineTest('a difference case: hits on both branches are remembered, a miss draws the yellow path', async (ctx) => {
  const page = await ctx.open();
  // F1 (-4, 1), F2 (5, -2), the difference 3.
  const keys = ['BtnMinus', 'Btn04', 'SbnY1Zahyo', 'Btn01', 'SbnX2Zahyo', 'Btn05', 'SbnY2Zahyo', 'BtnMinus', 'Btn02',
    'SbnKyori', 'BtnKyoriSa', 'Btn03', 'BtnKettei'];
  await enter(page, keys, [' －４', ' １', ' ５', ' －２', ' 差＝３']);
  await clickThrough(page, keys, [
    { at: [336, 7], point: '点Ｐ (0.18 , 9.79)', result: '距離の差＝3.00 誤差＝0.00' },
    { at: [537, 112], point: '点Ｐ (6.27 , 6.61)', result: '距離の差＝3.00 誤差＝0.00' },
    { at: [330, 330], point: '点Ｐ (0.00 , 0.00)', result: '距離の差＝1.26 誤差＝1.74' },
    { at: [332, 112], point: '点Ｐ (0.06 , 6.61)', result: '距離の差＝3.00 誤差＝0.00' },
  ]);
  await expectNoProblems(page);
  await page.close();
});

engineTest('zoom: arrows, trough, keys and the thumb move the scroll bar, and the picture follows', async (ctx) => {
  const page = await ctx.open();
  await enter(page, WORKED_EXAMPLE, WORKED_LABELS);
  const base = await clickThrough(page, WORKED_EXAMPLE, [
    { at: [330, 198], point: '点Ｐ (0.00 , 4.00)', result: '距離の和＝10.00 誤差＝0.00' },
  ]);
  assert.equal(await position(page), START_POSITION);

  const click = (part) => async () => {
    const parts = await scrollParts(page);
    if (part === 'trough-right') await page.click((parts.thumb.right + parts.right.left) / 2, parts.bar.y);
    else if (part === 'trough-left') await page.click((parts.left.right + parts.thumb.left) / 2, parts.bar.y);
    else await page.click(parts[part].x, parts[part].y);
  };
  const key = (name) => async () => {
    await focus(page, 'ScrollBar1');
    await page.key(name);
  };
  // Each step from where the one before left the bar.
  const steps = [
    ['right arrow', click('right'), 52],
    ['left arrow', click('left'), 51],
    ['trough right of the thumb', click('trough-right'), 52],
    ['trough left of the thumb', click('trough-left'), 51],
    ['Right', key('ArrowRight'), 52],
    ['Left', key('ArrowLeft'), 51],
    ['Down', key('ArrowDown'), 52],
    ['Up', key('ArrowUp'), 51],
    ['PageDown', key('PageDown'), 52],
    ['PageUp', key('PageUp'), 51],
    ['Home', key('Home'), 0],
    ['Left at 0', key('ArrowLeft'), 0],
    ['left arrow at 0', click('left'), 0],
    ['End', key('End'), 100],
    ['Right at 100', key('ArrowRight'), 100],
    ['Down at 100', key('ArrowDown'), 100],
    ['Left from 100', key('ArrowLeft'), 99],
  ];
  let at = START_POSITION;
  for (const [name, action, expected] of steps) {
    if (expected !== at) {
      await withFrame(page, action);
    } else {
      await action();
      await settle(page);
    }
    at = expected;
    assert.equal(await position(page), expected, name);
    await expectPicture(page, [...base, `scroll:${expected}`], `zoom by ${name}`);
  }

  // Dragging the thumb: the picture follows while it moves, and the bar
  // stays where it was let go. The thumb's centre over the track's middle is
  // the middle position, give or take a rounding; past either end, the end.
  const drag = async (name, targetX, expectRange) => {
    const parts = await scrollParts(page);
    await page.down(parts.thumb.x, parts.thumb.y);
    const from = await position(page);
    const halfway = (parts.thumb.x + targetX) / 2;
    if (Math.abs(halfway - parts.thumb.x) > 8) {
      await withFrame(page, () => page.move(halfway, parts.thumb.y, { steps: 3 }));
      const moving = await position(page);
      assert.notEqual(moving, from, `${name}: the bar moves while the thumb is dragged`);
      await expectPicture(page, [...base, `scroll:${moving}`], `${name}, while dragging`);
    }
    await page.move(targetX, parts.thumb.y, { steps: 3 });
    await page.up();
    await settle(page);
    const p = await position(page);
    assert.ok(p >= expectRange[0] && p <= expectRange[1], `${name}: position ${p}, expected ${expectRange.join('..')}`);
    await expectPicture(page, [...base, `scroll:${p}`], name);
    return p;
  };
  let parts = await scrollParts(page);
  await drag('thumb dragged to the middle', (parts.left.right + parts.right.left) / 2, [49, 51]);
  parts = await scrollParts(page);
  await drag('thumb dragged past the left end', parts.bar.left - 40, [0, 0]);
  parts = await scrollParts(page);
  await drag('thumb dragged past the right end', parts.bar.right + 40, [100, 100]);

  // P is where it was, in plane units, at every zoom.
  expectEntry(await view(page), { selected: null, strip: ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'], position: 100 });
  await expectNoProblems(page);
  await page.close();
});

engineTest('retry empties the entry and keeps the picture until the next click', async (ctx) => {
  const page = await ctx.open();
  await enter(page, WORKED_EXAMPLE, WORKED_LABELS);
  const base = await clickThrough(page, WORKED_EXAMPLE, [
    { at: [330, 198], point: '点Ｐ (0.00 , 4.00)', result: '距離の和＝10.00 誤差＝0.00' },
  ]);
  const strip = ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'];

  await press(page, 'BtnSai');
  await settle(page);
  expectEntry(await view(page), { selected: 'SbnX1Zahyo', labels: ['', '', '', '', ''], strip, position: START_POSITION }, 'after retry');
  await expectPicture(page, base, 'right after retry');

  // The next click repaints without the conditions: the grid, the
  // remembered hit and P, and leaves the strip as it was.
  await clickArea(page, 400, 400);
  expectEntry(await view(page), { selected: 'SbnX1Zahyo', strip }, 'the click after retry');
  await expectPicture(page, [...base, 'BtnSai', 'click:400,400'], 'the click after retry');

  // A new exercise from there: F1 typed and confirm asks for F1's y.
  await pressAll(page, ['Btn09', 'BtnKettei']);
  await settle(page);
  expectEntry(await view(page), { selected: 'SbnY1Zahyo', labels: [' ９', '', '', '', ''] }, 'a new entry after retry');
  await expectNoProblems(page);
  await page.close();
});
