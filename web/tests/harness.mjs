// What the browser tests share: the served page, the browser, the page's
// controls as the window's design names them, the drawing area's pixels and
// the native reference picture they are compared with.
//
// Environment (run.sh sets it):
//   TANRELO_WEB_URL         the served page (a server run.sh started); without
//                           it each file starts its own on TANRELO_WEB_DIR
//   TANRELO_WEB_DIR         the built folder that is served
//   TANRELO_WEB_REFERENCE   the native reference tool (web_reference)
//   TANRELO_WEB_NODE_MODULES  where npm ci put puppeteer-core (default: beside this file)
//   TANRELO_WEB_ARTIFACTS   where pictures that differ are written (PPM)
//   CHROMIUM                the browser (default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE_ROOT = path.resolve(here, '..', '..');
const DESIGN = path.join(SOURCE_ROOT, 'window', 'Quorvelsrc.ui');
const SERVER = path.join(SOURCE_ROOT, 'web', 'serve.py');

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

export const AREA = 660;                          // the drawing area, square
export const FORM = { w: 1017, h: 713 };          // the form's design size
export const START_POSITION = 51;                 // the zoom scroll bar at the start
export const WAIT_MS = 20000;                     // for anything the page does by itself

export const SELECTORS = ['SbnX1Zahyo', 'SbnY1Zahyo', 'SbnX2Zahyo', 'SbnY2Zahyo', 'SbnKyori', 'SbnF1Zahyo', 'SbnF2Zahyo'];
export const LABELS = ['LblX1Zahyo', 'LblY1Zahyo', 'LblX2Zahyo', 'LblY2Zahyo', 'LblKyori'];
export const RED = 'rgb(255, 0, 0)';
export const MAROON = 'rgb(128, 0, 0)';

// The worked example: F1 (-3, 0), F2 (3, 0), the sum 10, confirmed.
export const WORKED_EXAMPLE = ['BtnMinus', 'Btn03', 'SbnY1Zahyo', 'Btn00', 'SbnX2Zahyo', 'Btn03', 'SbnY2Zahyo', 'Btn00',
  'SbnKyori', 'BtnKyoriWa', 'Btn01', 'Btn00', 'BtnKettei'];
export const WORKED_LABELS = [' －３', ' ０', ' ３', ' ０', ' 和＝１０'];

// ---- the design ----

// The controls of the window's design: every widget on the form's client
// area, with its class and caption, in the design's order.
export function designControls() {
  const xml = fs.readFileSync(DESIGN, 'utf8');
  const token = /<widget\s+class="([^"]*)"\s+name="([^"]*)"\s*>|<\/widget>|<property\s+name="text"\s*>\s*<string[^>]*>([^<]*)<\/string>/g;
  const stack = [];
  const controls = [];
  for (const m of xml.matchAll(token)) {
    if (m[0].startsWith('</')) {
      stack.pop();
    } else if (m[1] !== undefined) {
      const w = { cls: m[1], name: m[2], text: '', inClient: stack.some((p) => p.name === 'ClientArea') };
      stack.push(w);
      if (w.inClient) controls.push(w);
    } else if (stack.length > 0) {
      stack[stack.length - 1].text = unescapeXml(m[3]);
    }
  }
  assert.equal(stack.length, 0, 'the design\'s widgets are not balanced');
  return controls;
}

function unescapeXml(s) {
  return s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, '\'').replace(/&amp;/g, '&');
}

// ---- the server ----

// Starts serve.py on a free port; resolves to { url, port, child, stop() }.
export async function startServer(dir = process.env.TANRELO_WEB_DIR, { args = [], stderr = 'inherit' } = {}) {
  assert.ok(dir, 'TANRELO_WEB_DIR (the built page) is not set');
  const child = spawn('python3', [SERVER, dir, '0', ...args], { stdio: ['ignore', 'pipe', stderr] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const lines = readline.createInterface({ input: child.stdout });
  const first = await Promise.race([
    new Promise((resolve) => lines.once('line', resolve)),
    exited.then(({ code }) => { throw new Error(`serve.py exited (${code}) before it printed its port`); }),
  ]);
  lines.close();
  child.stdout.resume();
  const port = Number(first);
  assert.ok(Number.isInteger(port) && port > 0, `serve.py printed '${first}', not a port`);
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    child,
    exited,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

// The page's address: run.sh's server, or one of this file's own.
export async function servedUrl() {
  if (process.env.TANRELO_WEB_URL) return { url: process.env.TANRELO_WEB_URL, stop: async () => {} };
  return startServer();
}

// ---- the browser ----

// The browser reaches nothing but this machine: its own background services
// (updates, network time, accounts) would otherwise try other hosts. Every
// host name but the loopback address resolves to nothing, and whatever is
// not loopback goes to a proxy port where nothing listens.
const LOCAL_ONLY = [
  '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
  '--proxy-server=http://127.0.0.1:9',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-default-apps',
  '--disable-domain-reliability', '--disable-breakpad', '--no-pings', '--metrics-recording-only',
  '--disable-features=NetworkTimeServiceQuerying,OptimizationHints,MediaRouter,Translate,AutofillServerCommunication',
];

export async function launchBrowser(extraArgs = []) {
  const args = ['--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check', '--mute-audio',
    ...LOCAL_ONLY, ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: { width: 1366, height: 768 },
    protocolTimeout: 60000,
  });
}

// A new page that keeps what went wrong on it: script errors, console
// errors and policy violations (a CSP report).
export async function newPage(browser, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}${m.location()?.url ? ` (${m.location().url})` : ''}`);
  });
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()} for ${r.url()}`); });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  page.problems = problems;
  return page;
}

// Records the requests of every service worker and shared worker started
// from now on, each as 'worker URL', from their first instruction on (they
// wait for the recorder before they run). The page's own requests are
// page.on('request')'s.
export async function recordWorkerRequests(browser) {
  const requests = [];
  const cdp = await browser.target().createCDPSession();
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

// Opens the page and waits until it has drawn its first frame.
export async function openTanrelo(page, url) {
  await page.goto(url, { waitUntil: 'load', timeout: WAIT_MS });
  await ready(page);
}

export async function ready(page) {
  try {
    await page.waitForFunction(() => window.tanreloReady instanceof Promise, { timeout: WAIT_MS });
    await page.evaluate(() => window.tanreloReady);
    await page.waitForFunction(() => Number(document.documentElement.dataset.frame) >= 1, { timeout: WAIT_MS });
  } catch (e) {
    throw new Error(`the page did not get ready: ${e.message}\n${page.problems.join('\n')}`);
  }
}

export async function frameCount(page) {
  return page.evaluate(() => Number(document.documentElement.dataset.frame));
}

// Runs action and waits for the frame it causes.
export async function withFrame(page, action) {
  const before = await frameCount(page);
  await action();
  await page.waitForFunction((b) => Number(document.documentElement.dataset.frame) > b, { timeout: WAIT_MS }, before);
}

// Waits for two of the page's animation frames: whatever an input queued
// has then been drawn.
export async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// ---- the controls ----

// The CSS point that lies on design pixel (x, y) of a control, for a
// control drawn at designWidth design pixels across. Where the scale allows,
// a whole CSS pixel well inside the design pixel, so that the page maps it
// back to (x, y) whether it reads whole or fractional coordinates.
export async function cssPoint(page, id, x, y, designWidth) {
  const box = await page.$eval(`#${id}`, (el) => {
    const r = el.getBoundingClientRect();
    const k = el.offsetWidth > 0 ? r.width / el.offsetWidth : 1;
    return { left: r.left + el.clientLeft * k, top: r.top + el.clientTop * k, width: el.clientWidth * k };
  });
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

// Presses a control as a person does: a mouse click, or a tap.
export async function press(page, id, { touch = false } = {}) {
  const el = await page.$(`#${id}`);
  assert.ok(el, `no element #${id}`);
  if (!touch) {
    await el.click();
    return;
  }
  const box = await el.boundingBox();
  assert.ok(box, `#${id} is not shown`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

export async function pressAll(page, ids, options) {
  for (const id of ids) await press(page, id, options);
}

// Presses the drawing area at design pixel (x, y) and waits for its frame.
export async function clickArea(page, x, y, { touch = false } = {}) {
  const p = await cssPoint(page, 'PaintBox1', x, y);
  await withFrame(page, () => (touch ? page.touchscreen.tap(p.x, p.y) : page.mouse.click(p.x, p.y)));
}

// What the learner sees of the entry and the strip.
export async function view(page) {
  return page.evaluate(({ selectors, labels }) => {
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
    const bar = document.getElementById('ScrollBar1');
    return {
      pressed: selectors.filter((id) => document.getElementById(id).getAttribute('aria-pressed') === 'true'),
      colours: Object.fromEntries(selectors.map((id) => [id, captionColour(document.getElementById(id))])),
      labels: labels.map((id) => document.getElementById(id).textContent),
      position: Number(bar.getAttribute('aria-valuenow')),
      strip: strip(),
    };
  }, { selectors: SELECTORS, labels: LABELS });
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
  return page.evaluate(() => {
    const r = (id) => {
      const b = document.getElementById(id).getBoundingClientRect();
      return { left: b.left, right: b.right, top: b.top, bottom: b.bottom, x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 };
    };
    return { bar: r('ScrollBar1'), left: r('ScrollBar1-left'), right: r('ScrollBar1-right'), thumb: r('ScrollBar1-thumb') };
  });
}

export async function position(page) {
  return page.$eval('#ScrollBar1', (el) => Number(el.getAttribute('aria-valuenow')));
}

// ---- the drawing area's pixels ----

// The drawing area's pixels as RGB, row by row.
export async function areaPixels(page) {
  const got = await page.evaluate(() => {
    const c = document.getElementById('PaintBox1');
    let g = c.getContext('2d');
    if (!g) {  // drawn some other way: copied as shown
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
    }
    const rgba = g.getImageData(0, 0, c.width, c.height).data;
    const rgb = new Uint8Array(c.width * c.height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  assert.deepEqual([got.width, got.height], [AREA, AREA], 'the drawing area\'s canvas size');
  return Buffer.from(got.data, 'base64');
}

const referenceCache = new Map();

// The reference tool's picture after the actions (see Reference.cpp).
export function reference(actions) {
  const key = actions.join(' ');
  if (!referenceCache.has(key)) {
    const tool = process.env.TANRELO_WEB_REFERENCE;
    assert.ok(tool, 'TANRELO_WEB_REFERENCE (the web_reference tool) is not set');
    const rgb = execFileSync(tool, ['-', ...actions], { maxBuffer: AREA * AREA * 3 + 1024 });
    assert.equal(rgb.length, AREA * AREA * 3, 'the reference picture\'s size');
    referenceCache.set(key, rgb);
  }
  return referenceCache.get(key);
}

let artifactCount = 0;

// The page's drawing area must equal the reference picture after the
// actions, byte for byte. A difference is described (how many pixels, where,
// the first few) and both pictures are kept as PPM files.
export async function expectPicture(page, actions, what) {
  const got = await areaPixels(page);
  const want = reference(actions);
  if (got.equals(want)) return;
  let count = 0;
  let box = null;
  const first = [];
  for (let i = 0; i < want.length; i += 3) {
    if (got[i] === want[i] && got[i + 1] === want[i + 1] && got[i + 2] === want[i + 2]) continue;
    const p = i / 3;
    const x = p % AREA;
    const y = Math.floor(p / AREA);
    ++count;
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
    if (first.length < 6) first.push(`(${x},${y}) page ${got.subarray(i, i + 3).join(',')} reference ${want.subarray(i, i + 3).join(',')}`);
  }
  const dir = process.env.TANRELO_WEB_ARTIFACTS || path.join(os.tmpdir(), 'tanrelo-web-tests');
  fs.mkdirSync(dir, { recursive: true });
  const stem = path.join(dir, `${process.pid}-${++artifactCount}`);
  const header = Buffer.from(`P6\n${AREA} ${AREA}\n255\n`);
  fs.writeFileSync(`${stem}-page.ppm`, Buffer.concat([header, got]));
  fs.writeFileSync(`${stem}-reference.ppm`, Buffer.concat([header, want]));
  assert.fail(`${what}: the drawing area differs from the reference in ${count} pixels, within (${box.join(',')}); `
    + `${first.join('; ')}. Actions: ${actions.join(' ')}. Pictures: ${stem}-page.ppm, ${stem}-reference.ppm`);
}

// No script error, console error or policy violation so far.
export function expectNoProblems(page) {
  assert.deepEqual(page.problems, [], 'problems reported by the page');
}
