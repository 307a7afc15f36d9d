// The page every browser test drives: one server and browser per engine for
// a test file (engineTest), opening Tanrelo and waiting for its frames, the
// focus, pressing its controls as a person does, typing the worked example,
// and what the learner sees of the entry, the strip and the zoom bar.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, test } from 'node:test';

import {
  AREA, DRAWING_ID, LABELS, MAROON, RED, SELECTORS, TEST_TIMEOUT_MS, WAIT_MS, ZOOM_ID,
} from './design.mjs';
import { selectedEngines } from './engines.mjs';
import { servedUrl } from './server.mjs';

// ---- the shared set-up ----

// One server and, per engine, one browser for the whole file, started by
// the first test that needs it and ended after the last.
const contexts = new Map();
let served = null;
let hooked = false;

async function contextFor(engine) {
  if (!contexts.has(engine.name)) {
    contexts.set(engine.name, (async () => {
      const started = Date.now();
      served ??= servedUrl();
      const { url } = await served;
      const browser = await engine.launch();
      const ctx = {
        engine,
        url,
        browser,
        newPage: (viewport) => browser.newPage(viewport),
        open: async (viewport, at = url) => {
          const page = await browser.newPage(viewport);
          await openTanrelo(page, at);
          return page;
        },
      };
      addTime(engine, Date.now() - started);
      return ctx;
    })());
  }
  return contexts.get(engine.name);
}

function addTime(engine, ms) {
  if (process.env.TANRELO_WEB_TIMES) fs.appendFileSync(process.env.TANRELO_WEB_TIMES, `${engine.name} ${ms}\n`);
}

// Registers the test once per selected engine, named 'ENGINE: NAME', as
// fn(ctx): ctx.engine, ctx.url (the served page), ctx.browser,
// ctx.newPage(viewport) and ctx.open(viewport), which opens Tanrelo and waits
// for its first frame. options may be a function of the engine; a test the
// engine cannot run is skipped there with { skip: reason }. The time each
// engine takes is added to TANRELO_WEB_TIMES, when set, for run.sh's summary.
export function engineTest(name, options, fn) {
  if (typeof options === 'function' && fn === undefined) [options, fn] = [{}, options];
  if (!hooked) {
    hooked = true;
    after(async () => {
      for (const pending of contexts.values()) {
        const ctx = await pending.catch(() => null);
        if (!ctx) continue;
        const t = Date.now();
        await ctx.browser.close();
        addTime(ctx.engine, Date.now() - t);
      }
      contexts.clear();
      if (served) await (await served).stop();
    });
  }
  for (const engine of selectedEngines()) {
    const o = typeof options === 'function' ? options(engine) : options;
    const skip = o.skip ? `${engine.name}: ${o.skip}` : undefined;
    test(`${engine.name}: ${name}`, { timeout: TEST_TIMEOUT_MS, ...o, skip }, async (t) => {
      const ctx = await contextFor(engine);
      const started = Date.now();
      try {
        await fn(ctx, t);
      } finally {
        addTime(engine, Date.now() - started);
      }
    });
  }
}

// Records the requests of every service worker and shared worker started
// from now on, each as 'worker URL', from their first instruction on (they
// wait for the recorder before they run). Chromium only. The page's own
// requests are page.raw.on('request')'s.
export async function recordWorkerRequests(browser) {
  const requests = [];
  const cdp = await browser.raw.target().createCDPSession();
  cdp.on('Target.attachedToTarget', async ({ sessionId }) => {
    const worker = cdp.connection().session(sessionId);
    if (!worker) return;
    worker.on('Network.requestWillBeSent', (e) => requests.push(`worker ${e.request.url}`));
    await worker.send('Network.enable').catch(() => {});
    await worker.send('Runtime.runIfWaitingForDebugger').catch(() => {});
  });
  await cdp.send('Target.setAutoAttach', {
    autoAttach: true,
    waitForDebuggerOnStart: true,
    flatten: true,
    filter: [{ type: 'service_worker', exclude: false }, { type: 'shared_worker', exclude: false }, { exclude: true }],
  });
  return requests;
}

// ---- waiting ----

// Waits until fn(arg) in the page is true (a promise it returns is waited
// for), asking every 50 ms.
// A headless tab cannot be an installed app's window, and no driver
// emulates a display mode: run in the page, this tells the page through
// matchMedia that it is one, and counts window.close instead of running it.
// Self-contained, so that it can be handed to addInitScript or evaluate.
export function installedWindowStandIn() {
    const matchMedia = window.matchMedia.bind(window);
    window.matchMedia = (query) => {
      if (!/display-mode\s*:\s*standalone/.test(query)) return matchMedia(query);
      const list = new EventTarget();
      return Object.assign(list, { matches: true, media: query, onchange: null, addListener() {}, removeListener() {} });
    };
    window.closeCalls = 0;
    window.close = () => { window.closeCalls += 1; };
}

export async function waitFor(page, fn, arg, { timeout = WAIT_MS, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last = null;
  for (;;) {
    try {
      if (await page.evaluate(fn, arg)) return;
      last = null;
    } catch (e) {
      last = e;  // a page that is being replaced
    }
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}${last ? ` (${last.message})` : ''}`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// Runs action, which makes the page load another document (a link, a
// reload by the page's own script), and waits until that one has loaded.
export async function navigation(page, action) {
  await page.evaluate(() => { window.tanreloOldDocument = true; });
  await action();
  await waitFor(page, () => !window.tanreloOldDocument && document.readyState === 'complete', undefined,
    { what: 'the next document' });
  if (page.watch) await page.watch();
}

// Opens the page and waits until it has drawn its first frame.
export async function openTanrelo(page, url) {
  await page.goto(url);
  await ready(page);
}

export async function ready(page) {
  try {
    await waitFor(page, () => window.tanreloReady instanceof Promise, undefined, { what: 'the page\'s start' });
    await page.evaluate(() => window.tanreloReady.then(() => true));
    await waitFor(page, () => Number(document.documentElement.dataset.frame) >= 1, undefined, { what: 'the first frame' });
  } catch (e) {
    throw new Error(`the page did not get ready: ${e.message}\n${(await page.problems().catch(() => [])).join('\n')}`);
  }
}

export async function frameCount(page) {
  return page.evaluate(() => Number(document.documentElement.dataset.frame));
}

// Runs action and waits for the frame it causes.
export async function withFrame(page, action) {
  const before = await frameCount(page);
  await action();
  await waitFor(page, (b) => Number(document.documentElement.dataset.frame) > b, before, { what: 'a new frame' });
}

// Waits for two of the page's animation frames: whatever an input queued
// has then been drawn.
export async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
}

// Gives the keyboard focus to the element with this id.
export async function focus(page, id) {
  await page.evaluate((i) => { document.getElementById(i).focus(); }, id);
}

export async function activeId(page) {
  return page.evaluate(() => document.activeElement?.id ?? null);
}

// ---- the controls ----

// The CSS point that lies on design pixel (x, y) of a control, for a
// control drawn at designWidth design pixels across. Where the scale allows,
// a whole CSS pixel well inside the design pixel, so that the page maps it
// back to (x, y) whether it reads whole or fractional coordinates.
export async function cssPoint(page, id, x, y, designWidth) {
  const box = await page.evaluate((i) => {
    const el = document.getElementById(i);
    const r = el.getBoundingClientRect();
    const k = el.offsetWidth > 0 ? r.width / el.offsetWidth : 1;
    return { left: r.left + el.clientLeft * k, top: r.top + el.clientTop * k, width: el.clientWidth * k };
  }, id);
  const scale = box.width / (designWidth ?? AREA);
  const pick = (origin, d) => {
    const a = origin + d * scale;
    const b = a + scale;
    const centre = (a + b) / 2;
    for (const margin of [0.05, 0]) {
      const lo = Math.ceil(a + margin);
      const hi = Math.ceil(b - margin) - 1;
      if (lo <= hi) return Math.min(hi, Math.max(lo, Math.round(centre)));
    }
    return centre;
  };
  return { x: pick(box.left, x), y: pick(box.top, y), scale };
}

// Where a control is on the screen, brought into view first.
export async function boxOf(page, id) {
  const box = await page.evaluate((i) => {
    const el = document.getElementById(i);
    if (!el) return null;
    el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = el.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }, id);
  assert.ok(box, `no element #${id}`);
  assert.ok(box.width > 0 && box.height > 0, `#${id} is not shown`);
  return box;
}

// Presses a control as a person does, in its middle: a mouse click, or a tap.
export async function press(page, id, { touch = false } = {}) {
  const box = await boxOf(page, id);
  const x = Math.round(box.x + box.width / 2);
  const y = Math.round(box.y + box.height / 2);
  if (!touch) {
    await page.click(x, y);
    return;
  }
  // The browser makes a tap's click from the finished gesture, which may be
  // after the tap has gone out: the next press must not overtake it.
  await page.evaluate(() => {
    window.tappedClick = false;
    window.addEventListener('click', () => { window.tappedClick = true; }, { capture: true, once: true });
  });
  await page.tap(x, y);
  // A link's click may have replaced the document, flag and all.
  await waitFor(page, () => window.tappedClick !== false, undefined, { what: `the click of a tap on ${id}` });
}

export async function pressAll(page, ids, options) {
  for (const id of ids) await press(page, id, options);
}

// Presses the drawing area at design pixel (x, y) and waits for its frame.
export async function clickArea(page, x, y, { touch = false } = {}) {
  const p = await cssPoint(page, DRAWING_ID, x, y);
  await withFrame(page, () => (touch ? page.tap(p.x, p.y) : page.click(p.x, p.y)));
}

// What the learner sees of the entry and the strip; a form other than the
// first names its selectors and entry labels (its control table's).
export async function view(page, { selectors = SELECTORS, labels = LABELS } = {}) {
  return page.evaluate(({ selectors, labels, zoom }) => {
    // The colour the caption's text is drawn in.
    const captionColour = (el) => {
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (n.textContent.trim()) return getComputedStyle(n.parentElement).color;
      }
      return getComputedStyle(el).color;
    };
    const strip = () => {
      const p = document.getElementById('StripPoint');
      const r = document.getElementById('StripResult');
      if (p && r) return [p.textContent.trim(), r.textContent.trim()];
      const lines = (document.getElementById('StripText')?.innerText ?? '').split('\n').map((s) => s.trim()).filter(Boolean);
      return [lines.find((s) => s.startsWith('点')) ?? '', lines.find((s) => s.startsWith('距離')) ?? ''];
    };
    const bar = document.getElementById(zoom);
    return {
      pressed: selectors.filter((id) => document.getElementById(id).getAttribute('aria-pressed') === 'true'),
      colours: Object.fromEntries(selectors.map((id) => [id, captionColour(document.getElementById(id))])),
      labels: labels.map((id) => document.getElementById(id).textContent),
      position: Number(bar.getAttribute('aria-valuenow')),
      strip: strip(),
    };
  }, { selectors, labels, zoom: ZOOM_ID });
}

// Checks the entry: which selector is down (and red, the others maroon), the
// five labels, and optionally the strip's two texts and the zoom position.
export function expectEntry(v, { selected, labels, strip, position }, what = '') {
  const at = what ? ` (${what})` : '';
  assert.deepEqual(v.pressed, selected ? [selected] : [], `selectors pressed${at}`);
  for (const id of SELECTORS) {
    assert.equal(v.colours[id], id === selected ? RED : MAROON, `${id}'s caption colour${at}`);
  }
  if (labels) assert.deepEqual(v.labels, labels, `entry labels${at}`);
  if (strip) assert.deepEqual(v.strip, strip, `text strip${at}`);
  if (position !== undefined) assert.equal(v.position, position, `zoom position${at}`);
}

// ---- the zoom scroll bar ----

export async function scrollParts(page) {
  return page.evaluate((bar) => {
    const r = (id) => {
      const b = document.getElementById(id).getBoundingClientRect();
      return { left: b.left, right: b.right, top: b.top, bottom: b.bottom, x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 };
    };
    return { bar: r(bar), left: r(`${bar}-left`), right: r(`${bar}-right`), thumb: r(`${bar}-thumb`) };
  }, ZOOM_ID);
}

export async function position(page) {
  return page.evaluate((bar) => Number(document.getElementById(bar).getAttribute('aria-valuenow')), ZOOM_ID);
}
