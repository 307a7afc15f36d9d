// What the browser tests share: the served page, the engines and the page
// every test drives through them, the page's controls as the window's design
// names them, the drawing area's pixels and the native reference picture
// they are compared with.
//
// Environment (run.sh sets it):
//   TANRELO_WEB_URL         the served page (a server run.sh started); without
//                           it each file starts its own on TANRELO_WEB_DIR
//   TANRELO_WEB_DIR         the built folder that is served
//   TANRELO_WEB_REFERENCE   the native reference tool (web_reference)
//   TANRELO_WEB_NODE_MODULES  where npm ci put puppeteer-core (default: beside this file)
//   TANRELO_WEB_ARTIFACTS   where pictures that differ are written (PPM)
//   TANRELO_WEB_ENGINES     the engines to run in: chromium firefox webkit (the default: all)
//   TANRELO_WEB_TIMES       a file each engine's time in each test file is added to
//   CHROMIUM, FIREFOX       the browsers (default /usr/bin/chromium, /usr/bin/firefox-esr)
//   WEBKIT_WEBDRIVER, WEBKIT_MINIBROWSER  WebKitGTK's driver and browser
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { WebDriverSession, startXvfb, webDriverKey } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE_ROOT = path.resolve(here, '..', '..');
const DESIGN = path.join(SOURCE_ROOT, 'window', 'Quorvelsrc.ui');
const SERVER = path.join(SOURCE_ROOT, 'web', 'server', 'serve.py');

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

// The page's control table as the build wrote it from the window's design
// (web/make/make_page.py): the form's size, the selectors and entry labels in the
// model's order and the named colours are read from it, not typed again here.
function readDesignTable() {
  const dir = process.env.TANRELO_WEB_DIR;
  if (!dir) return null;
  const text = fs.readFileSync(path.join(dir, 'controls.js'), 'utf8');
  const m = /window\.TanreloDesign = ([^]*);\s*$/.exec(text);
  assert.ok(m, `${dir}/controls.js does not set window.TanreloDesign`);
  return JSON.parse(m[1]);
}
const TABLE = readDesignTable();

export const AREA = 660;                          // the drawing area, square
export const FORM = TABLE && { w: TABLE.surface.w, h: TABLE.surface.h };  // the form's design size
export const START_POSITION = 51;                 // the zoom scroll bar at the start
export const WAIT_MS = 20000;                     // for anything the page does by itself
export const TEST_TIMEOUT_MS = 300000;            // for one test in one engine

export const SELECTORS = TABLE?.speedButtons;   // the selectors, a selected one's caption red, the others' maroon
export const LABELS = TABLE?.entryLabels;        // the entry's five labels
export const RED = TABLE?.colors.clRed;
export const MAROON = TABLE?.colors.clMaroon;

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

// ---- the engines ----
//
// Every browser test is written once against the page below and runs in each
// engine the run asks for (TANRELO_WEB_ENGINES, default all three):
//   chromium  Debian's Chromium, headless, through puppeteer-core (DevTools)
//   firefox   Debian's Firefox ESR, headless, through puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver),
//             on a private Xvfb display
// What an engine cannot do is said in its entry, and a test that needs it is
// skipped there with that reason.

export const ENGINE_NAMES = ['chromium', 'firefox', 'webkit'];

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
// The same for Firefox, as preferences: a proxy where nothing listens for
// everything but loopback, and its own services off.
const LOCAL_ONLY_FIREFOX = {
  'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': 9, 'network.proxy.no_proxies_on': '127.0.0.1, localhost',
  'network.proxy.allow_hijacking_localhost': false, 'app.update.enabled': false, 'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false, 'network.connectivity-service.enabled': false,
  'extensions.update.enabled': false, 'browser.search.update': false, 'services.settings.server': 'http://127.0.0.1:9/',
  'dom.serviceWorkers.enabled': true, 'dom.serviceWorkers.testing.enabled': true,
};

export const WEBKIT_BROWSER = process.env.WEBKIT_MINIBROWSER
  || ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
    '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'].find((p) => fs.existsSync(p))
  || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export const ENGINES = {
  chromium: {
    name: 'chromium',
    touch: true,            // a touch screen is emulated: touch events, a coarse pointer
    taps: true,             // taps can be sent
    initScripts: true,      // scripts that run before the page's own
    offline: true,          // the network can be cut for a page
    devtools: true,         // Chromium's own protocol (worker requests, cookies)
    minWidth: 0,            // the narrowest viewport it can be given
    pixelRatio: true,       // a device pixel ratio can be emulated
    buttons: true,          // the middle and right mouse buttons can be pressed
    subpixelPointer: true,  // the pointer can be put between whole CSS pixels
    wheel: true,            // wheel input can be sent
    keyRepeat: true,        // a second key down of a held key arrives as a repeat
    launch: () => launchPuppeteer('chrome'),
  },
  firefox: {
    name: 'firefox',
    touch: false,           // no touch screen is emulated ...
    taps: true,             // ... but taps arrive as touch pointer events
    initScripts: true,
    offline: true,
    devtools: false,
    minWidth: 0,
    pixelRatio: true,
    buttons: true,
    subpixelPointer: false, // the pointer lands on whole CSS pixels
    wheel: true,
    keyRepeat: true,
    launch: () => launchPuppeteer('firefox'),
  },
  webkit: {
    name: 'webkit',
    touch: false,
    taps: false,            // WebKitGTK's driver has no touch input
    initScripts: false,     // WebDriver classic runs scripts only in the loaded page
    offline: false,         // the server is stopped instead
    devtools: false,
    minWidth: 447,          // its window's toolbar keeps the viewport this wide at least
    pixelRatio: false,      // the window has the display's pixels, 1 to 1
    buttons: false,         // its driver presses the left button whichever is asked for
    subpixelPointer: false, // WebDriver's pointer positions are whole numbers
    wheel: false,           // its driver's wheel actions do not arrive as the wheel's notches
    keyRepeat: true,
    launch: () => launchWebKit(),
  },
};

export function selectedEngines() {
  const names = (process.env.TANRELO_WEB_ENGINES || ENGINE_NAMES.join(' ')).split(/[\s,]+/).filter(Boolean);
  for (const n of names) assert.ok(ENGINES[n], `TANRELO_WEB_ENGINES: no engine '${n}' (${ENGINE_NAMES.join(', ')})`);
  return names.map((n) => ENGINES[n]);
}

async function launchPuppeteer(browser) {
  if (browser === 'chrome') {
    const args = ['--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check', '--mute-audio', ...LOCAL_ONLY];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
    return new PuppeteerBrowser(ENGINES.chromium, await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args,
      defaultViewport: DEFAULT_VIEWPORT,
      protocolTimeout: 60000,
    }));
  }
  return new PuppeteerBrowser(ENGINES.firefox, await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    defaultViewport: DEFAULT_VIEWPORT,
    extraPrefsFirefox: LOCAL_ONLY_FIREFOX,
    protocolTimeout: 60000,
  }));
}

const DEFAULT_VIEWPORT = { width: 1366, height: 768 };

async function launchWebKit() {
  const x = await startXvfb();
  try {
    // WebKit's own network services have nothing to reach but loopback.
    const env = { ...process.env, DISPLAY: x.display, WAYLAND_DISPLAY: '', http_proxy: 'http://127.0.0.1:9',
      https_proxy: 'http://127.0.0.1:9', no_proxy: '127.0.0.1,localhost' };
    const session = await WebDriverSession.start({
      driver: process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver',
      env,
      capabilities: {
        alwaysMatch: {
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: WEBKIT_BROWSER, args: ['--automation'] },
        },
      },
    });
    return new WebDriverBrowser(ENGINES.webkit, session, x);
  } catch (e) {
    await x.stop();
    throw e;
  }
}

class PuppeteerBrowser {
  constructor(engine, browser) {
    this.engine = engine;
    this.raw = browser;
  }

  async newPage(viewport) {
    const raw = await this.raw.newPage();
    const page = new PuppeteerPage(this.engine, raw);
    if (viewport) await page.setViewport(viewport);
    raw.on('pageerror', (e) => page.problemList.push(`script error: ${e.message}`));
    raw.on('console', (m) => {
      if (m.type() === 'error') page.problemList.push(`console error: ${m.text()}${m.location()?.url ? ` (${m.location().url})` : ''}`);
    });
    raw.on('response', (r) => { if (r.status() >= 400) page.problemList.push(`HTTP ${r.status()} for ${r.url()}`); });
    raw.on('request', (r) => page.requestList.push(r.url()));
    await raw.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI}`);
      });
    });
    return page;
  }

  createBrowserContext() { return this.raw.createBrowserContext(); }
  async close() { await this.raw.close(); }
}

// Chromium alone, for the benchmarks, and its pages of the common kind.
export function launchBrowser() { return ENGINES.chromium.launch(); }
export function newPage(browser, viewport) { return browser.newPage(viewport); }

// The page as every test sees it, whatever drives the engine. Points are CSS
// pixels of the viewport.
class PuppeteerPage {
  constructor(engine, raw) {
    this.engine = engine;
    this.raw = raw;
    this.problemList = [];
    this.requestList = [];
  }

  async goto(url) { await this.raw.goto(url, { waitUntil: 'load', timeout: WAIT_MS }); }
  async reload() { await this.raw.reload({ waitUntil: 'load', timeout: WAIT_MS }); }
  evaluate(fn, ...args) { return this.raw.evaluate(fn, ...args); }
  async addInitScript(fn) { await this.raw.evaluateOnNewDocument(fn); }
  async setViewport(v) {
    const touch = Boolean(v.hasTouch) && this.engine.touch;
    await this.raw.setViewport({ width: v.width, height: v.height, hasTouch: touch, isMobile: touch,
      deviceScaleFactor: v.deviceScaleFactor ?? 1 });
  }
  url() { return this.evaluate(() => window.location.href); }
  // Every URL the page asked for since it was made, in order.
  async requests() { return [...this.requestList]; }
  async setOffline(offline) { await this.raw.setOfflineMode(offline); }
  viewport() { return this.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight })); }
  async click(x, y, { button = 'left' } = {}) { await this.raw.mouse.click(x, y, { button }); }
  async tap(x, y) { await this.raw.touchscreen.tap(x, y); }
  async down(x, y, { touch = false } = {}) {
    if (touch) {
      await this.raw.touchscreen.touchStart(x, y);
    } else {
      await this.raw.mouse.move(x, y);
      await this.raw.mouse.down();
    }
  }
  // The wheel turned by deltaY pixels with the pointer at (x, y).
  async wheel(x, y, deltaY) {
    await this.raw.mouse.move(x, y);
    await this.raw.mouse.wheel({ deltaY });
  }
  async move(x, y, { touch = false, steps = 1 } = {}) {
    if (touch) await this.raw.touchscreen.touchMove(x, y);
    else await this.raw.mouse.move(x, y, { steps });
  }
  async up({ touch = false } = {}) {
    if (touch) await this.raw.touchscreen.touchEnd();
    else await this.raw.mouse.up();
  }
  async key(name) { await this.raw.keyboard.press(name === 'Space' ? ' ' : name); }  // BiDi knows no 'Space'
  async keyDown(name) { await this.raw.keyboard.down(name === 'Space' ? ' ' : name); }
  async keyUp(name) { await this.raw.keyboard.up(name === 'Space' ? ' ' : name); }
  async screenshot(options = {}) { return Buffer.from(await this.raw.screenshot({ type: 'png', ...options })); }
  async problems() { return this.problemList; }
  async close() { await this.raw.close(); }
}

// WebKit's one window serves each test's page in turn.
class WebDriverBrowser {
  constructor(engine, session, display) {
    this.engine = engine;
    this.session = session;
    this.display = display;
  }

  async newPage(viewport) {
    const page = new WebDriverPage(this.engine, this.session);
    await this.session.navigate('about:blank');
    await page.setViewport(viewport ?? DEFAULT_VIEWPORT);
    return page;
  }

  async close() {
    await this.session.close();
    await this.display.stop();
  }
}

class WebDriverPage {
  constructor(engine, session) {
    this.engine = engine;
    this.session = session;
    this.pointerAt = { x: 0, y: 0 };
    this.lateScripts = [];
  }

  // Script errors and policy violations are recorded from the moment the
  // page has loaded (WebDriver runs nothing before the page's own scripts).
  async watch() {
    await this.evaluate(() => {
      if (window.tanreloProblems) return;
      window.tanreloProblems = [];
      window.addEventListener('error', (e) => window.tanreloProblems.push(`script error: ${e.message}`));
      window.addEventListener('unhandledrejection', (e) => window.tanreloProblems.push(`script error: ${e.reason}`));
      document.addEventListener('securitypolicyviolation', (e) => {
        window.tanreloProblems.push(`policy violation: ${e.violatedDirective} ${e.blockedURI}`);
      });
    });
    for (const fn of this.lateScripts) await this.evaluate(fn);
  }

  async goto(url) {
    await this.session.navigate(url);
    await this.watch();
  }

  async reload() {
    await this.session.refresh();
    await this.watch();
  }

  evaluate(fn, ...args) { return this.session.execute(fn, args); }
  // WebDriver classic runs nothing before the page's own scripts. A script
  // that only wraps what the page reads later, or listens for what happens
  // later, may say { late: true }: it then runs as soon as each page has loaded.
  async addInitScript(fn, { late = false } = {}) {
    if (!late) throw new Error('WebKit: no script can run before the page\'s own');
    this.lateScripts.push(fn);
  }
  url() { return this.session.send('GET', '/url'); }
  // What the page loaded, as its resource timing lists it (the driver
  // reports no requests): the document and every resource.
  requests() {
    return this.evaluate(() => [window.location.href, ...performance.getEntriesByType('resource').map((e) => e.name)]);
  }

  // The window is sized so that its viewport is the one asked for, as far
  // as the window may shrink.
  async setViewport(v) {
    for (let i = 0; i < 3; ++i) {
      const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === v.width && inner[1] === v.height) break;
      const rect = await this.session.windowRect();
      await this.session.windowRect({ width: rect.width + v.width - inner[0], height: rect.height + v.height - inner[1] });
    }
  }

  // The viewport as it is, which a window that cannot shrink so far leaves wider.
  viewport() { return this.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight })); }

  async setOffline() { throw new Error('WebKit: the network cannot be cut for a page'); }

  pointerActions(type, actions) {
    return this.session.actions([{ type: 'pointer', id: type, parameters: { pointerType: type }, actions }]);
  }

  async click(x, y, { button = 'left' } = {}) {
    const b = { left: 0, middle: 1, right: 2 }[button];
    await this.pointerActions('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: b }, { type: 'pointerUp', button: b }]);
    this.pointerAt = { x, y };
  }

  async wheel(x, y, deltaY) {
    await this.session.actions([{ type: 'wheel', id: 'wheel', actions: [
      { type: 'scroll', x: Math.round(x), y: Math.round(y), deltaX: 0, deltaY, origin: 'viewport' }] }]);
    this.pointerAt = { x, y };
  }

  async tap(x, y) {
    await this.pointerActions('touch', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  }

  async down(x, y, { touch = false } = {}) {
    await this.pointerActions(touch ? 'touch' : 'mouse', [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }, { type: 'pointerDown', button: 0 }]);
    this.pointerAt = { x, y };
  }

  async move(x, y, { touch = false, steps = 1 } = {}) {
    const from = this.pointerAt;
    const moves = [];
    for (let i = 1; i <= steps; ++i) {
      moves.push({ type: 'pointerMove', origin: 'viewport', duration: 0,
        x: Math.round(from.x + ((x - from.x) * i) / steps), y: Math.round(from.y + ((y - from.y) * i) / steps) });
    }
    await this.pointerActions(touch ? 'touch' : 'mouse', moves);
    this.pointerAt = { x, y };
  }

  async up({ touch = false } = {}) {
    await this.pointerActions(touch ? 'touch' : 'mouse', [{ type: 'pointerUp', button: 0 }]);
  }

  async key(name) {
    const value = webDriverKey(name);
    await this.session.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
  }

  async keyDown(name) {
    await this.session.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: webDriverKey(name) }] }]);
  }

  async keyUp(name) {
    await this.session.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: webDriverKey(name) }] }]);
  }

  screenshot() { return this.session.screenshot(); }
  problems() { return this.evaluate(() => window.tanreloProblems ?? []); }
  async close() { await this.session.navigate('about:blank').catch(() => {}); }
}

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
  await (touch ? page.tap(x, y) : page.click(x, y));
}

export async function pressAll(page, ids, options) {
  for (const id of ids) await press(page, id, options);
}

// Presses the drawing area at design pixel (x, y) and waits for its frame.
export async function clickArea(page, x, y, { touch = false } = {}) {
  const p = await cssPoint(page, 'PaintBox1', x, y);
  await withFrame(page, () => (touch ? page.tap(p.x, p.y) : page.click(p.x, p.y)));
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
  return page.evaluate(() => Number(document.getElementById('ScrollBar1').getAttribute('aria-valuenow')));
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
export async function expectNoProblems(page) {
  assert.deepEqual(await page.problems(), [], 'problems reported by the page');
}

// ---- taps on the drawing area at any scale ----

// Presses the drawing area as near design pixel (x, y) as whole CSS pixels
// allow, waits for its frame and returns the design pixel pressed: the one
// the page must have placed P on, floor((point - area's origin) / scale).
export async function pressAreaNear(page, x, y, { touch = false } = {}) {
  const box = await page.evaluate(() => {
    // The drawing area is on the page's first screen in every arrangement;
    // a page scrolled by a fraction of a pixel would move the finger.
    window.scrollTo(0, 0);
    const el = document.getElementById('PaintBox1');
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / el.width };
  });
  // A whole CSS pixel clear of the design pixel's edges, of (x, y) or the
  // nearest design pixel that has one: the page and the test need not agree
  // on the last bit of the scale.
  const near = (origin, d) => {
    const margin = Math.min(0.1, box.scale / 4);
    for (const o of [0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8, 9, -9, 10, -10]) {
      const a = origin + (d + o) * box.scale;
      const p = Math.ceil(a + margin);
      if (p < a + box.scale - margin) return p;
    }
    return Math.round(origin + (d + 0.5) * box.scale);
  };
  const px = near(box.left, x);
  const py = near(box.top, y);
  const pressed = [Math.floor((px - box.left) / box.scale), Math.floor((py - box.top) / box.scale)];
  await withFrame(page, () => (touch ? page.tap(px, py) : page.click(px, py)));
  return pressed;
}

// After a press near design pixel `at` (pressAreaNear's answer): the page's
// picture must equal the reference for a press on that pixel or, where a CSS
// pixel spans more than one design pixel and the browser rounds the finger's
// place its own way, on one next to it. Returns the pixel it matched.
export async function expectPictureNear(page, actions, [x, y], what) {
  const scale = await page.evaluate(() => {
    const el = document.getElementById('PaintBox1');
    return el.getBoundingClientRect().width / el.width;
  });
  if (scale < 1) {
    const got = await areaPixels(page);
    for (const [dx, dy] of [[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]]) {
      const at = [x + dx, y + dy];
      if (got.equals(reference([...actions, `click:${at[0]},${at[1]}`]))) return at;
    }
  }
  await expectPicture(page, [...actions, `click:${x},${y}`], what);
  return [x, y];
}
