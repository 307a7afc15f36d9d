// The page takes the learner's input as the desktop program does: the rows of
// the table the two front ends share (tests/e2e/parity.json, whose expected
// values were measured on the desktop program), run on the page at scale 1 as
// in an installed app's window; then what only the page has: presses just
// outside the drawing area at fractional scales and device pixel ratios, Tab
// in a browser's tab, and no browser menu anywhere on the form.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {
  FORM, SOURCE_ROOT, WORKED_EXAMPLE, engineTest, expectNoProblems, expectPicture, focus, openTanrelo,
  installedWindowStandIn, pressAll, readDesignTable, ready, settle, view, waitFor, withFrame,
} from './harness.mjs';

const TABLE = JSON.parse(fs.readFileSync(path.join(SOURCE_ROOT, 'tests', 'e2e', 'parity.json'), 'utf8'));

const KEYS = {
  Tab: 'Tab', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown',
  PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', Space: 'Space', Enter: 'Enter', Escape: 'Escape',
};
const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Tells the page it runs in an installed app's window (a headless tab cannot
// be one, and the protocol emulates no display mode), counts window.close
// instead of running it, and notes every context menu the browser would show.
// Each wraps or listens for what the page reads or does later, so that an
// engine that runs scripts only after the page's own may run them late.
async function asInstalledWindow(page) {
  await page.addInitScript(installedWindowStandIn, { late: true });
}

async function noteMenus(page) {
  await page.addInitScript(() => {
    window.browserMenus = 0;
    window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) window.browserMenus += 1; });
  }, { late: true });
}

// The CSS point on form pixel (x, y), and the centre of a control.
// Where the pointer lands on whole CSS pixels only, a whole point inside the
// form pixel where there is one.
async function formPoint(page, [x, y]) {
  const p = await page.evaluate(([px, py]) => {
    const form = document.getElementById('Form');
    const r = form.getBoundingClientRect();
    const k = r.width / form.offsetWidth;
    return { x: r.left + (px + 0.5) * k, y: r.top + (py + 0.5) * k, left: r.left + px * k, top: r.top + py * k, k };
  }, [x, y]);
  if (page.engine.subpixelPointer) return { x: p.x, y: p.y };
  const whole = (a, centre) => {
    const w = Math.ceil(a);
    return w < a + p.k ? w : centre;
  };
  return { x: whole(p.left, p.x), y: whole(p.top, p.y) };
}

async function centre(page, id) {
  const box = await page.evaluate((i) => {
    const el = document.getElementById(i);
    const r = el?.getBoundingClientRect();
    return r && r.width > 0 && r.height > 0 ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
  }, id);
  assert.ok(box, `#${id} is not shown`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function key(page, name) {
  if (name === 'Shift+Tab') {
    await page.keyDown('Shift');
    await page.key('Tab');
    await page.keyUp('Shift');
    return;
  }
  await page.key(KEYS[name]);
}

// A key held down as a keyboard does: one press, after half a second the
// auto-repeat's presses 30 times a second, one release.
async function holdKey(page, name, ms) {
  const k = KEYS[name];
  const end = Date.now() + ms;
  await page.keyDown(k);
  await sleep(Math.min(500, ms));
  while (Date.now() < end) {
    await page.keyDown(k);  // a second down of a key held: marked as a repeat
    await sleep(33);
  }
  await page.keyUp(k);
}

async function step(page, s) {
  const [kind] = s;
  switch (kind) {
    case 'click': { const p = await centre(page, s[1]); await page.click(p.x, p.y); break; }
    case 'rightClick': { const p = await centre(page, s[1]); await page.click(p.x, p.y, { button: 'right' }); break; }
    case 'clickAt': { const p = await formPoint(page, s[1]); await page.click(p.x, p.y); break; }
    case 'middleClickAt': { const p = await formPoint(page, s[1]); await page.click(p.x, p.y, { button: 'middle' }); break; }
    case 'key': await key(page, s[1]); break;
    case 'keys': for (const k of s[1]) await key(page, k); break;
    case 'hold': await holdKey(page, s[1], s[2]); break;
    case 'holdAt': {
      // Held for the time, and for as long as the bar still repeats: a
      // starved page's timers run late, but the bar's paging stops by itself.
      const p = await formPoint(page, s[1]);
      await page.down(p.x, p.y);
      await sleep(s[2]);
      await waitFor(page, () => !document.querySelector('[data-repeating]'), undefined,
        { what: 'the held press\'s repeats done' });
      await page.up();
      break;
    }
    case 'wheel': {
      const p = await formPoint(page, s[2]);
      for (let i = 0; i < Math.abs(s[1]); ++i) {
        await page.wheel(p.x, p.y, Math.sign(s[1]) * 100);
        await sleep(30);
      }
      break;
    }
    case 'drag': {
      const p = await formPoint(page, s[1]);
      const scale = (await formPoint(page, [1, 0])).x - (await formPoint(page, [0, 0])).x;
      await page.down(p.x, p.y);
      const sign = Math.sign(s[2]);
      for (let dx = 10; dx <= Math.abs(s[2]); dx += 10) await page.move(p.x + sign * dx * scale, p.y);
      await page.up();
      break;
    }
    default:
      assert.fail(`unknown step ${JSON.stringify(s)}`);
  }
  await settle(page);
}

// What the row looks at, as the page shows it; form is the page's control
// table (the first form's by default).
async function seen(page, wanted, form) {
  const v = await view(page, form && { selectors: form.speedButtons, labels: form.entryLabels });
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

// What a row needs of the engine that not every engine can do: the reason
// it is skipped there, or nothing.
function rowLimit(engine, row) {
  const kinds = row.steps.map((s) => s[0]);
  if (kinds.includes('wheel') && !engine.wheel) return 'no wheel input in notches';
  if ((kinds.includes('rightClick') || kinds.includes('middleClickAt')) && !engine.buttons) return 'no middle or right button';
  if (kinds.includes('hold') && !engine.keyRepeat) return 'a held key sends no repeats';
  return null;
}

// Runs the rows on the page at url, whose control table is form (the first
// form's by default), at scale 1.
async function answersRows(ctx, t, url, rows, form) {
  // The form's width, and room below it for the band the page adds where
  // the zoom bar's strip is lower than a tap: the form at scale 1.
  const page = await ctx.newPage({ width: FORM.w, height: FORM.h + 32 });
  await asInstalledWindow(page);
  await noteMenus(page);
  await openTanrelo(page, url);
  assert.equal(await page.evaluate(() => document.getElementById('Form').getBoundingClientRect().width), FORM.w,
    'the form at scale 1');
  const failures = [];
  const skipped = [];
  for (const row of rows) {
    const limit = rowLimit(ctx.engine, row);
    if (limit) {
      skipped.push(`${row.name} (${limit})`);
      continue;
    }
    await page.reload();
    await ready(page);
    for (const s of row.steps) await step(page, s);
    await sleep(100);
    await settle(page);
    const expected = { ...row.expect, ...(row.page?.expect ?? {}) };
    const got = await seen(page, Object.keys(expected), form);
    try {
      assert.deepEqual(got, expected);
    } catch {
      failures.push(`${row.name}:\n    expected ${JSON.stringify(expected)}\n    seen     ${JSON.stringify(got)}`);
    }
  }
  if (skipped.length) t.diagnostic(`${ctx.engine.name} skips: ${skipped.join('; ')}`);
  assert.deepEqual(failures, [], `rows that differ from the desktop:\n${failures.join('\n')}`);
  await expectNoProblems(page);
  await page.close();
}

engineTest('the page answers every row of the input table as the desktop does', async (ctx, t) => {
  await answersRows(ctx, t, ctx.url, TABLE.rows);
});

engineTest('directrix.html answers every row of its form\'s input table as the desktop does', async (ctx, t) => {
  const form = readDesignTable('directrix_controls.js');
  assert.deepEqual([form.surface.w, form.surface.h], [FORM.w, FORM.h], 'both forms are the same size');
  await answersRows(ctx, t, new URL('directrix.html', ctx.url).href, TABLE.directrix.rows, form);
});

// WebKitGTK's browser under its driver keeps the focus in the page: Tab past
// the last control, let through, comes round to the first at once.
const browserTakesFocus = (engine) => (engine.name === 'webkit'
  ? { skip: 'the browser keeps the focus in the page, Tab past the last control wraps round' } : {});

engineTest('in a browser\'s tab, Tab past the last control goes on to the browser, and Tab comes back', browserTakesFocus, async (ctx) => {
  const page = await ctx.newPage({ width: FORM.w, height: FORM.h });
  await page.addInitScript(() => {
    window.tabsLetThrough = [];
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') window.tabsLetThrough.push(`${e.shiftKey ? 'Shift+' : ''}Tab ${e.defaultPrevented ? 'kept' : 'let through'}`);
    });
  }, { late: true });
  await openTanrelo(page, ctx.url);
  const focused = () => page.evaluate(() => (document.activeElement === document.body ? null : document.activeElement.id));
  for (let i = 0; i < 20; ++i) await page.key('Tab');
  assert.equal(await focused(), 'BtnSai');
  // Past 再試行, the page's own controls outside the form (the accessible
  // mode's button, the statement's link and the link to the other
  // exercise), and then the browser.
  for (const id of ['ContrastToggle', 'Statement', 'OtherPage']) {
    await page.key('Tab');
    assert.equal(await focused(), id, 'Tab past 再試行 leaves the form for the page\'s own controls');
  }
  await page.key('Tab');
  assert.equal(await focused(), null, 'Tab past the link leaves the page');
  await page.key('Tab');
  assert.equal(await focused(), 'ScrollBar1', 'Tab comes back to the first control');
  await page.keyDown('Shift');
  await page.key('Tab');
  await page.keyUp('Shift');
  // Where Shift+Tab then goes is the browser's affair (a headless one has no
  // controls of its own to go to): the page lets it through.
  assert.deepEqual(await page.evaluate(() => window.tabsLetThrough),
    [...Array(25).fill('Tab let through'), 'Shift+Tab let through']);
  // The arrow keys go round the form in a tab too: they are the keys' own.
  await focus(page, 'BtnSai');
  await page.key('ArrowRight');
  assert.equal(await focused(), 'ScrollBar1');
  await expectNoProblems(page);
  await page.close();
});

engineTest('no control, label or background of the form opens the browser\'s menu, by mouse or by a long press', async (ctx) => {
  const page = await ctx.open({ width: FORM.w, height: FORM.h, hasTouch: true });
  const shown = await page.evaluate(() => {
    const targets = [document.getElementById('Form'), ...document.querySelectorAll('#Form *')];
    return targets.filter((el) => el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })))
      .map((el) => el.id || el.className || el.tagName);
  });
  assert.deepEqual(shown, [], 'elements that let the browser show its menu');
  assert.equal(await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('Form'));
    return style.userSelect ?? style.webkitUserSelect;  // WebKit has only the prefixed name
  }), 'none',
    'nothing to select on the form');
  await expectNoProblems(page);
  await page.close();
});
