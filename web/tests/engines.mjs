// The engines the browser tests run in, and the page as every test sees it
// whatever drives the engine.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { WAIT_MS } from './design.mjs';
import { WebDriverSession, startXvfb, webDriverKey } from './webdriver.mjs';

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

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

// Whether a request is the page asking whether a class is there: a server
// that holds no class answers it 404, which the browser logs as a failed
// load. That is the page finding no class, not a fault.
export function classProbe(url) {
  try {
    return new URL(url).pathname === '/class/task';
  } catch {
    return false;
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
      if (m.type() !== 'error' || classProbe(m.location()?.url)) return;
      page.problemList.push(`console error: ${m.text()}${m.location()?.url ? ` (${m.location().url})` : ''}`);
    });
    raw.on('response', (r) => {
      if (r.status() >= 400 && !(r.status() === 404 && classProbe(r.url()))) page.problemList.push(`HTTP ${r.status()} for ${r.url()}`);
    });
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
  // A tap's touch and lift go out together, with no round trip to the test
  // between them: on a loaded machine that trip can outlast half a second,
  // and a page would see a held finger (the zoom bar's arrows repeat then).
  async tap(x, y) {
    const point = { x: Math.round(x), y: Math.round(y) };
    if (this.raw.browser().protocol === 'cdp') {
      this.session ??= await this.raw.createCDPSession();
      const touch = (type) => this.session.send('Input.dispatchTouchEvent',
        { type, touchPoints: [{ ...point, radiusX: 0.5, radiusY: 0.5, force: 0.5, id: 0 }] });
      await Promise.all([touch('touchStart'), touch('touchEnd')]);
    } else {
      await this.raw.mainFrame().browsingContext.performActions([{
        type: 'pointer', id: 'tanrelo-finger', parameters: { pointerType: 'touch' },
        actions: [{ type: 'pointerMove', ...point }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }]);
    }
  }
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
