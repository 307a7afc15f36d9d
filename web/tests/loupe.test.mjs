// Placing P by finger: a touch on the drawing area aims, a loupe shows the
// picture round the aim, a slide moves the aim a design pixel at a time and
// the lift places P there with the desktop's pixels for a click on that
// pixel. A second finger or a slide off the area places nothing; a mouse
// still places P as it presses.
import assert from 'node:assert/strict';

import { SLOP, STEP } from '../page/aim.js';
import {
  DRAWING_ID, WORKED_EXAMPLE, WORKED_LABELS, areaPixels, engineTest, expectEntry, expectNoProblems, expectPicture,
  expectPictureNear, frameCount, press, settle, view, waitFor, withFrame,
} from './harness.mjs';

const PHONE = { width: 390, height: 844, hasTouch: true };
const TABLET = { width: 820, height: 1180, hasTouch: true };
const noTouch = (engine) => ({ skip: !engine.taps && 'its driver has no touch input' });

// The whole CSS point nearest design pixel (x, y) of the drawing area that
// lies clear of its design pixel's edges (every engine's finger lands on
// whole CSS px), and the design pixel it is on: where a tap there places P.
async function fingerPoint(page, x, y) {
  const box = await page.evaluate((id) => {
    window.scrollTo(0, 0);
    const el = document.getElementById(id);
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / el.width };
  }, DRAWING_ID);
  const near = (origin, d) => {
    const centre = Math.round(origin + (d + 0.5) * box.scale);
    for (const o of [0, 1, -1, 2, -2]) {
      const f = (centre + o - origin) / box.scale;
      if (f - Math.floor(f) > 0.1 && f - Math.floor(f) < 0.9) return centre + o;
    }
    return centre;
  };
  const px = near(box.left, x);
  const py = near(box.top, y);
  return { x: px, y: py, pixel: [Math.floor((px - box.left) / box.scale), Math.floor((py - box.top) / box.scale)] };
}

async function loupe(page) {
  return page.evaluate(() => {
    const el = document.getElementById('Loupe');
    const r = el.getBoundingClientRect();
    return {
      shown: !el.hidden, aim: el.dataset.aim ?? null, hidden: el.getAttribute('aria-hidden'), tab: el.tabIndex,
      box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
    };
  });
}

async function loupeAt(page, [x, y]) {
  try {
    await waitFor(page, (want) => {
      const el = document.getElementById('Loupe');
      return !el.hidden && el.dataset.aim === want;
    }, `${x},${y}`, { what: `the loupe on (${x}, ${y})` });
  } catch (e) {
    const got = await loupe(page);
    const seen = await page.evaluate(() => JSON.stringify(window.fingerSeen ?? []));
    throw new Error(`${e.message}: it is ${got.shown ? `on (${got.aim})` : 'hidden'}; the page saw ${seen}`);
  }
}

// The design pixel the aim started on when the finger landed at p: the one
// under the touch as the browser delivered it. Firefox may deliver a touch a
// fraction of a CSS px off the whole point sent (0.2 px was seen on a loaded
// machine), which on a phone is a third of a design pixel; so the start is
// p's pixel or one next to it, and the slide is counted from where it is.
async function landedOn(page, p) {
  await waitFor(page, () => !document.getElementById('Loupe').hidden, undefined, { what: 'the loupe' });
  const aim = (await loupe(page)).aim.split(',').map(Number);
  assert.ok(Math.abs(aim[0] - p.pixel[0]) <= 1 && Math.abs(aim[1] - p.pixel[1]) <= 1,
    `the finger sent onto (${p.pixel}) started the aim on (${aim})`);
  return aim;
}

// What the page saw of the finger: how many touch moves it has had, and
// each last touch event's point with where the area was then, for a
// failure's report.
function watchFinger(page) {
  return page.evaluate((id) => {
    if (window.fingerSeen) return window.fingerMoves;
    window.fingerSeen = [];
    window.fingerMoves = 0;
    for (const type of ['pointerdown', 'pointermove']) {
      window.addEventListener(type, (e) => {
        if (e.pointerType !== 'touch') return;
        if (type === 'pointermove') window.fingerMoves += 1;
        const r = document.getElementById(id).getBoundingClientRect();
        window.fingerSeen.push([type, e.clientX, e.clientY, r.left, r.top, r.width, window.scrollY]);
        window.fingerSeen.splice(0, window.fingerSeen.length - 4);
      }, true);
    }
    return window.fingerMoves;
  }, DRAWING_ID);
}

// The first finger, by the page's own helpers; a second through puppeteer's
// handle for it.
const finger = {
  async down(page, x, y) {
    await watchFinger(page);
    await page.down(x, y, { touch: true });
  },
  // Each slide waits until the page has had it, so that the aim's steps are
  // the test's steps however the engine batches moves.
  async move(page, x, y) {
    const seen = await watchFinger(page);
    await page.move(x, y, { touch: true });
    await waitFor(page, (n) => window.fingerMoves > n, seen, { what: 'the finger\'s slide' });
  },
  up: (page) => page.up({ touch: true }),
};

// The finger slid off its first spot to the right, then (dx, dy) design
// pixels on: the aim's steps, as the page's arithmetic has them.
function slidTo(p, dx, dy) {
  return { x: p.x + SLOP + dx * STEP, y: p.y + dy * STEP };
}

// A finger down at p, aiming; a second finger down beside it; `during`;
// the second finger lifted, the first slid on and lifted. Puppeteer's
// touches in Chromium each replace the last (its protocol takes the list of
// fingers down), so there the protocol is spoken directly; Firefox takes each
// finger as an input source of its own.
async function secondFinger(page, p, during) {
  const aiming = () => landedOn(page, p);
  if (page.engine.name === 'chromium') {
    const cdp = await page.raw.createCDPSession();
    const a = { x: p.x, y: p.y, id: 1 };
    const b = { x: p.x + 60, y: p.y + 60, id: 2 };
    const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    await touch('touchStart', [a]);
    await aiming();
    await touch('touchStart', [a, b]);
    await during();
    await touch('touchMove', [a]);  // the second lifted: the fingers still down
    await touch('touchMove', [{ ...a, x: a.x + 20 }]);
    await touch('touchEnd', []);
    await cdp.detach();
    return;
  }
  const first = await page.raw.touchscreen.touchStart(p.x, p.y);
  await aiming();
  const second = await page.raw.touchscreen.touchStart(p.x + 60, p.y + 60);
  await during();
  await second.end();
  await first.move(p.x + 20, p.y);
  await first.end();
}

async function enterWorkedExample(page, { touch = true } = {}) {
  for (const key of WORKED_EXAMPLE.slice(0, -1)) await press(page, key, { touch });
  await withFrame(page, () => press(page, 'BtnKettei', { touch }));
  expectEntry(await view(page), { selected: null, labels: WORKED_LABELS }, 'the worked example entered');
}

engineTest('on a phone upright, a finger that missed (0, 4) slides onto it: nothing shown while aiming, the lift places P there',
  noTouch, async (ctx) => {
    const page = await ctx.open(PHONE);
    await enterWorkedExample(page);
    const before = await areaPixels(page);
    const strip = (await view(page)).strip;
    // The finger lands some pixels off the worked example's point.
    const p = await fingerPoint(page, 322, 205);
    const frames = await frameCount(page);
    await finger.down(page, p.x, p.y);
    const start = await landedOn(page, p);
    const [dx, dy] = [330 - start[0], 198 - start[1]];
    const shown = await loupe(page);
    assert.equal(shown.hidden, 'true', 'the loupe is hidden from the screen reader');
    assert.ok(shown.tab < 0, 'the loupe is outside the tab order');
    assert.ok(p.x < shown.box.left || p.x > shown.box.right || p.y < shown.box.top || p.y > shown.box.bottom,
      `the loupe ${JSON.stringify(shown.box)} is not under the finger at (${p.x}, ${p.y})`);
    // The loupe shows the area's own pixels round the aim.
    const cells = await page.evaluate((id) => {
      const el = document.getElementById('Loupe');
      const cell = el.width / 19;
      const [ax, ay] = el.dataset.aim.split(',').map(Number);
      const at = (cx, cy) => [...el.getContext('2d').getImageData(Math.floor((cx + 0.5) * cell), Math.floor((cy + 0.5) * cell), 1, 1).data].slice(0, 3);
      const area = document.getElementById(id).getContext('2d');
      const of = (x, y) => [...area.getImageData(x, y, 1, 1).data].slice(0, 3);
      return [[at(9, 9), of(ax, ay)], [at(5, 6), of(ax - 4, ay - 3)], [at(14, 13), of(ax + 5, ay + 4)]];
    }, DRAWING_ID);
    for (const [inLoupe, onArea] of cells) assert.deepEqual(inLoupe, onArea, 'a pixel in the loupe and on the area');

    await finger.move(page, p.x + SLOP, p.y);
    const to = slidTo(p, dx, dy);
    await finger.move(page, to.x, to.y);
    await loupeAt(page, [330, 198]);
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page scrolled by the finger\'s slide up');
    assert.equal(await frameCount(page), frames, 'no frame while aiming');
    assert.ok((await areaPixels(page)).equals(before), 'the picture while aiming');
    assert.deepEqual((await view(page)).strip, strip, 'the strip while aiming');
    await withFrame(page, () => finger.up(page));
    assert.equal((await loupe(page)).shown, false, 'the loupe after the lift');
    expectEntry(await view(page), { selected: null, strip: ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'] }, 'after the lift');
    await expectPicture(page, [...WORKED_EXAMPLE, 'click:330,198'], 'P placed by finger on (0, 4)');
    await expectNoProblems(page);
    await page.close();
  });

for (const [name, viewport] of [['a phone upright', PHONE], ['a tablet upright', TABLET]]) {
  engineTest(`on ${name}, a finger steps the aim one design pixel at a time, and a tap places P where it lands`,
    noTouch, async (ctx) => {
      const page = await ctx.open(viewport);
      await enterWorkedExample(page);
      const actions = [...WORKED_EXAMPLE];
      // A tap: P where the finger lands, as a tap placed it before.
      const tap = await fingerPoint(page, 300, 250);
      await withFrame(page, () => page.tap(tap.x, tap.y));
      actions.push(`click:${(await expectPictureNear(page, actions, tap.pixel, `${name}, a tap`)).join(',')}`);
      // A slide, a step at a time, right, down, back and up.
      const p = await fingerPoint(page, 330, 198);
      await finger.down(page, p.x, p.y);
      const start = await landedOn(page, p);
      await finger.move(page, p.x + SLOP, p.y);
      await loupeAt(page, start);
      for (const [dx, dy] of [[1, 0], [2, 0], [3, 0], [3, 1], [3, 2], [2, 2], [1, 2], [1, 1], [1, -1]]) {
        const to = slidTo(p, dx, dy);
        await finger.move(page, to.x, to.y);
        await loupeAt(page, [start[0] + dx, start[1] + dy]);
      }
      await withFrame(page, () => finger.up(page));
      actions.push(`click:${start[0] + 1},${start[1] - 1}`);
      await expectPicture(page, actions, `${name}, after the steps`);
      await expectNoProblems(page);
      await page.close();
    });
}

engineTest('a slide off the drawing area and a second finger cancel: nothing is placed', noTouch, async (ctx) => {
  const page = await ctx.open(PHONE);
  await enterWorkedExample(page);
  const before = await areaPixels(page);
  const strip = (await view(page)).strip;
  const frames = await frameCount(page);

  // Off the bottom edge, and back onto the area before the lift.
  const p = await fingerPoint(page, 300, 600);
  const area = await page.evaluate((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { bottom: r.bottom };
  }, DRAWING_ID);
  await finger.down(page, p.x, p.y);
  await landedOn(page, p);
  await finger.move(page, p.x, Math.ceil(area.bottom) + 10);
  await waitFor(page, () => document.getElementById('Loupe').hidden, undefined, { what: 'the loupe hidden' });
  await finger.move(page, p.x, p.y);
  await finger.up(page);
  await settle(page);
  assert.equal((await loupe(page)).shown, false, 'the loupe after the finger came back');
  assert.equal(await frameCount(page), frames, 'no frame after a slide off the area');

  // A second finger while the first aims.
  const q = await fingerPoint(page, 300, 300);
  await secondFinger(page, q, async () => {
    await waitFor(page, () => document.getElementById('Loupe').hidden, undefined, { what: 'the loupe hidden' });
  });
  await settle(page);
  assert.equal(await frameCount(page), frames, 'no frame after a second finger');
  assert.ok((await areaPixels(page)).equals(before), 'the picture');
  assert.deepEqual((await view(page)).strip, strip, 'the strip');
  await expectNoProblems(page);
  await page.close();
});

// A pen's press and lift at (x, y), `during` between them: Chromium's
// protocol names the pointer's type (Firefox's and WebKit's drivers have no
// pen).
async function penPress(page, x, y, during) {
  const cdp = await page.raw.createCDPSession();
  const pen = (type) => cdp.send('Input.dispatchMouseEvent',
    { type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1, pointerType: 'pen' });
  await pen('mousePressed');
  await during();
  await pen('mouseReleased');
  await cdp.detach();
}

engineTest('a mouse and a pen place P as they press, with no loupe', async (ctx) => {
  const page = await ctx.open({ width: 1366, height: 768 });
  await enterWorkedExample(page, { touch: false });
  const p = await fingerPoint(page, 330, 198);
  await withFrame(page, () => page.down(p.x, p.y));
  assert.equal((await loupe(page)).shown, false, 'no loupe for a mouse');
  const actions = [...WORKED_EXAMPLE, `click:${p.pixel.join(',')}`];
  await expectPicture(page, actions, 'P placed as the mouse pressed');
  await page.up();
  if (ctx.engine.name === 'chromium') {
    // P is there while the pen is still down.
    const q = await fingerPoint(page, 300, 250);
    const frames = await frameCount(page);
    await penPress(page, q.x, q.y, async () => {
      await waitFor(page, (n) => Number(document.documentElement.dataset.frame) > n, frames, { what: 'the pen\'s frame' });
      assert.equal((await loupe(page)).shown, false, 'no loupe for a pen');
    });
    actions.push(`click:${q.pixel.join(',')}`);
    await expectPicture(page, actions, 'P placed as the pen pressed');
  }
  await expectNoProblems(page);
  await page.close();
});
