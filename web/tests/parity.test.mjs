// The page takes the learner's input as the desktop program does: the rows of
// the table the two front ends share (tests/e2e/parity.json, whose expected
// values were measured on the desktop program), run on the page at scale 1 as
// in an installed app's window; then what only the page has: presses just
// outside the drawing area at fractional scales and device pixel ratios, Tab
// in a browser's tab, and no browser menu anywhere on the form.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  FORM, SOURCE_ROOT, WAIT_MS, WORKED_EXAMPLE, expectNoProblems, expectPicture, launchBrowser, newPage, openTanrelo,
  pressAll, ready, servedUrl, settle, view, withFrame,
} from './harness.mjs';

const TABLE = JSON.parse(fs.readFileSync(path.join(SOURCE_ROOT, 'tests', 'e2e', 'parity.json'), 'utf8'));

let browser;
let served;

before(async () => {
  served = await servedUrl();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await served?.stop();
});

const KEYS = {
  Tab: 'Tab', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown',
  PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', Space: 'Space', Enter: 'Enter', Escape: 'Escape',
};
const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Tells the page it runs in an installed app's window (a headless tab cannot
// be one, and the protocol emulates no display mode), counts window.close
// instead of running it, and notes every context menu the browser would show.
async function asInstalledWindow(page) {
  await page.evaluateOnNewDocument(() => {
    const matchMedia = window.matchMedia.bind(window);
    window.matchMedia = (query) => {
      if (!/display-mode\s*:\s*standalone/.test(query)) return matchMedia(query);
      const list = new EventTarget();
      return Object.assign(list, { matches: true, media: query, onchange: null, addListener() {}, removeListener() {} });
    };
    window.closeCalls = 0;
    window.close = () => { window.closeCalls += 1; };
  });
}

async function noteMenus(page) {
  await page.evaluateOnNewDocument(() => {
    window.browserMenus = 0;
    window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) window.browserMenus += 1; });
  });
}

// The CSS point on form pixel (x, y), and the centre of a control.
async function formPoint(page, [x, y]) {
  return page.evaluate(([px, py]) => {
    const form = document.getElementById('Form');
    const r = form.getBoundingClientRect();
    const k = r.width / form.offsetWidth;
    return { x: r.left + (px + 0.5) * k, y: r.top + (py + 0.5) * k };
  }, [x, y]);
}

async function centre(page, id) {
  const box = await (await page.$(`#${id}`)).boundingBox();
  assert.ok(box, `#${id} is not shown`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function key(page, name) {
  if (name === 'Shift+Tab') {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    return;
  }
  await page.keyboard.press(KEYS[name]);
}

// A key held down as a keyboard does: one press, after half a second the
// auto-repeat's presses 30 times a second, one release.
async function holdKey(page, name, ms) {
  const k = KEYS[name];
  const end = Date.now() + ms;
  await page.keyboard.down(k);
  await sleep(Math.min(500, ms));
  while (Date.now() < end) {
    await page.keyboard.down(k);  // a second down of a key held: marked as a repeat
    await sleep(33);
  }
  await page.keyboard.up(k);
}

async function step(page, s) {
  const [kind] = s;
  const m = page.mouse;
  switch (kind) {
    case 'click': { const p = await centre(page, s[1]); await m.click(p.x, p.y); break; }
    case 'rightClick': { const p = await centre(page, s[1]); await m.click(p.x, p.y, { button: 'right' }); break; }
    case 'clickAt': { const p = await formPoint(page, s[1]); await m.click(p.x, p.y); break; }
    case 'middleClickAt': { const p = await formPoint(page, s[1]); await m.click(p.x, p.y, { button: 'middle' }); break; }
    case 'key': await key(page, s[1]); break;
    case 'keys': for (const k of s[1]) await key(page, k); break;
    case 'hold': await holdKey(page, s[1], s[2]); break;
    case 'holdAt': {
      const p = await formPoint(page, s[1]);
      await m.move(p.x, p.y);
      await m.down();
      await sleep(s[2]);
      await m.up();
      break;
    }
    case 'wheel': {
      const p = await formPoint(page, s[2]);
      await m.move(p.x, p.y);
      for (let i = 0; i < Math.abs(s[1]); ++i) {
        await m.wheel({ deltaY: Math.sign(s[1]) * 100 });
        await sleep(30);
      }
      break;
    }
    case 'drag': {
      const p = await formPoint(page, s[1]);
      const scale = (await formPoint(page, [1, 0])).x - (await formPoint(page, [0, 0])).x;
      await m.move(p.x, p.y);
      await m.down();
      const sign = Math.sign(s[2]);
      for (let dx = 10; dx <= Math.abs(s[2]); dx += 10) await m.move(p.x + sign * dx * scale, p.y);
      await m.up();
      break;
    }
    default:
      assert.fail(`unknown step ${JSON.stringify(s)}`);
  }
  await settle(page);
}

// What the row looks at, as the page shows it.
async function seen(page, wanted) {
  const v = await view(page);
  const state = await page.evaluate(() => {
    const ended = document.getElementById('Ended');
    const focused = document.activeElement;
    return {
      ended: (!ended.hidden && getComputedStyle(ended).display !== 'none') || window.closeCalls > 0,
      focus: focused && focused.closest('#Form') && focused.id ? focused.id : null,
      menus: window.browserMenus,
    };
  });
  if (state.ended) return { ended: true };
  const all = {
    focus: state.focus, labels: v.labels, position: v.position, strip: v.strip,
    selected: v.pressed.length === 1 ? v.pressed[0] : (v.pressed.length ? v.pressed : null),
    // The page has no menu of its own: any is the browser's.
    menu: state.menus > 0,
    ended: false,
  };
  return Object.fromEntries(wanted.map((k) => [k, all[k]]));
}

test('the page answers every row of the input table as the desktop does', async () => {
  const page = await newPage(browser, { width: FORM.w, height: FORM.h });
  await asInstalledWindow(page);
  await noteMenus(page);
  await openTanrelo(page, served.url);
  assert.equal(await page.evaluate(() => document.getElementById('Form').getBoundingClientRect().width), FORM.w,
    'the form at scale 1');
  const failures = [];
  for (const row of TABLE.rows) {
    await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
    await ready(page);
    for (const s of row.steps) await step(page, s);
    await sleep(100);
    await settle(page);
    const expected = { ...row.expect, ...(row.page?.expect ?? {}) };
    const got = await seen(page, Object.keys(expected));
    try {
      assert.deepEqual(got, expected);
    } catch {
      failures.push(`${row.name}:\n    expected ${JSON.stringify(expected)}\n    seen     ${JSON.stringify(got)}`);
    }
  }
  assert.deepEqual(failures, [], `rows that differ from the desktop:\n${failures.join('\n')}`);
  expectNoProblems(page);
  await page.close();
});

// The form's scale and the screen's pixels: at most of them the drawing
// area's edges fall between whole pixels. Each case clicks, after the worked
// example, the points just outside each edge (the whole CSS pixel and the
// device pixel) and then the area's own corner pixels just inside.
const SCREENS = [
  { name: 'scale 1.077 (1366 × 768)', viewport: { width: 1366, height: 768 } },
  { name: 'scale 1.259 (1280 × 1024)', viewport: { width: 1280, height: 1024 } },
  { name: 'scale 1.077 at device pixel ratio 1.25', viewport: { width: 1366, height: 768, deviceScaleFactor: 1.25 } },
  { name: 'scale 1.259 at device pixel ratio 2', viewport: { width: 1280, height: 1024, deviceScaleFactor: 2 } },
  { name: 'scale 0.845 at device pixel ratio 1.25 (1093 × 603)', viewport: { width: 1093, height: 603, deviceScaleFactor: 1.25 } },
];

for (const screen of SCREENS) {
  test(`${screen.name}: a press just outside the drawing area is none; the edge pixels inside are`, async () => {
    const page = await newPage(browser, screen.viewport);
    await openTanrelo(page, served.url);
    await pressAll(page, WORKED_EXAMPLE.slice(0, -1));
    await withFrame(page, () => pressAll(page, ['BtnKettei']));
    const box = await page.$eval('#PaintBox1', (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, dpr: window.devicePixelRatio };
    });
    const midX = (box.left + box.right) / 2;
    const midY = (box.top + box.bottom) / 2;
    const px = 1 / box.dpr;
    // The last whole CSS pixel and the last device pixel before each edge.
    const outside = [
      ['top', midX, Math.ceil(box.top) - 1], ['top', midX, box.top - px],
      ['left', Math.ceil(box.left) - 1, midY], ['left', box.left - px, midY],
      ['right', Math.ceil(box.right), midY], ['right', box.right + px / 4, midY],
      ['bottom', midX, Math.ceil(box.bottom)], ['bottom', midX, box.bottom + px / 4],
    ];
    for (const [edge, x, y] of outside) {
      await page.mouse.click(x, y);
      await settle(page);
      assert.deepEqual((await view(page)).strip, ['', ''], `a press at (${x}, ${y}), outside the ${edge} edge, placed P`);
    }
    await expectPicture(page, WORKED_EXAMPLE, `${screen.name}: presses outside the area`);
    // The corner pixels: P at (−10, 10) and (9.97, −9.97), 33 pixels a unit.
    const inside = [
      [0, 0, '点Ｐ (-10.00 , 10.00)'],
      [659, 659, '点Ｐ (9.97 , -9.97)'],
    ];
    for (const [dx, dy, point] of inside) {
      const k = (box.right - box.left) / 660;
      await withFrame(page, () => page.mouse.click(box.left + (dx + 0.5) * k, box.top + (dy + 0.5) * k));
      assert.equal((await view(page)).strip[0], point, `${screen.name}: the pixel (${dx}, ${dy})`);
    }
    expectNoProblems(page);
    await page.close();
  });
}

test('in a browser\'s tab, Tab past the last control goes on to the browser, and Tab comes back', async () => {
  const page = await newPage(browser, { width: FORM.w, height: FORM.h });
  await page.evaluateOnNewDocument(() => {
    window.tabsLetThrough = [];
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') window.tabsLetThrough.push(`${e.shiftKey ? 'Shift+' : ''}Tab ${e.defaultPrevented ? 'kept' : 'let through'}`);
    });
  });
  await openTanrelo(page, served.url);
  const focused = () => page.evaluate(() => (document.activeElement === document.body ? null : document.activeElement.id));
  for (let i = 0; i < 20; ++i) await page.keyboard.press('Tab');
  assert.equal(await focused(), 'BtnSai');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), null, 'Tab past 再試行 leaves the form');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'ScrollBar1', 'Tab comes back to the first control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  // Where Shift+Tab then goes is the browser's affair (a headless one has no
  // controls of its own to go to): the page lets it through.
  assert.deepEqual(await page.evaluate(() => window.tabsLetThrough),
    [...Array(22).fill('Tab let through'), 'Shift+Tab let through']);
  // The arrow keys go round the form in a tab too: they are the keys' own.
  await page.focus('#BtnSai');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focused(), 'ScrollBar1');
  expectNoProblems(page);
  await page.close();
});

test('no control, label or background of the form opens the browser\'s menu, by mouse or by a long press', async () => {
  const page = await newPage(browser, { width: FORM.w, height: FORM.h, hasTouch: true });
  await openTanrelo(page, served.url);
  const shown = await page.evaluate(() => {
    const targets = [document.getElementById('Form'), ...document.querySelectorAll('#Form *')];
    return targets.filter((el) => el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })))
      .map((el) => el.id || el.className || el.tagName);
  });
  assert.deepEqual(shown, [], 'elements that let the browser show its menu');
  assert.equal(await page.$eval('#Form', (el) => getComputedStyle(el).userSelect), 'none', 'nothing to select on the form');
  expectNoProblems(page);
  await page.close();
});
