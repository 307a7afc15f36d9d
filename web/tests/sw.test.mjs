// The service worker run in a stand-in worker scope: its caches, fetch and
// clients are fakes that record what the worker does with them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SW_PATH = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'page', 'sw.js');
const SOURCE = readFileSync(SW_PATH, 'utf8');
const ORIGIN = 'https://learn.example';
const SW_URL = `${ORIGIN}/tanrelo/sw.js`;
const at = (p) => new URL(p, SW_URL).href;

const SHELL = ['./', 'index.html', 'directrix.html', 'style.css', 'app.js', 'fromdisk.js', 'controls.js',
  'directrix_controls.js', 'tanrelo_web.js', 'tanrelo_web.wasm', 'directrix_web.js', 'directrix_web.wasm',
  'manifest.webmanifest', 'accessibility.html', 'fonts/TanreloPGothic.woff2', 'fonts/TanreloMincho.woff2', 'fonts/TanreloPMincho.woff2', 'icons/icon-192.png',
  'icons/icon-512.png', 'icons/icon-maskable-512.png', 'icons/favicon.png'];

class FakeCache {
  constructor() { this.entries = new Map(); this.puts = 0; }
  async match(req, { ignoreSearch = false } = {}) {
    const url = new URL(typeof req === 'string' ? at(req) : req.url);
    if (ignoreSearch) url.search = '';
    return this.entries.get(url.href)?.clone();
  }
  async put(req, res) { this.puts++; this.entries.set(typeof req === 'string' ? at(req) : req.url, res); }
}

// A worker scope; network(url, init) answers fetch (throw for "offline").
function worker({ version = 'v2', network, caches: existing = {} } = {}) {
  const stores = new Map(Object.entries(existing));
  const listeners = {};
  const fetched = [];
  let claimed = false;
  const caches = {
    async open(name) { if (!stores.has(name)) stores.set(name, new FakeCache()); return stores.get(name); },
    async keys() { return [...stores.keys()]; },
    async delete(name) { return stores.delete(name); },
  };
  class WorkerRequest extends Request {
    constructor(input, init) { super(typeof input === 'string' ? at(input) : input, init); }
  }
  const scope = {
    location: new URL(SW_URL),
    clients: { async claim() { claimed = true; } },
    addEventListener(type, fn) { listeners[type] = fn; },
  };
  const context = vm.createContext({
    self: scope, caches, Request: WorkerRequest, Response, URL, Error, Promise,
    async fetch(req) {
      const url = typeof req === 'string' ? at(req) : req.url;
      fetched.push({ url, cache: req.cache });
      return network(url);
    },
  });
  vm.runInContext(SOURCE.replace('@CACHE_VERSION@', version), context);

  const lifecycle = async (type) => {
    let done;
    listeners[type]({ waitUntil(p) { done = p; } });
    await done;
  };
  // The promise given to respondWith, or null when the worker left the
  // request alone.
  const request = (req) => {
    let answer = null;
    listeners.fetch({ request: req, respondWith(p) { answer = p; } });
    return answer;
  };
  return { stores, fetched, lifecycle, request, claimed: () => claimed };
}

const serveAll = (url) => new Response(`body of ${url}`, { status: 200 });
const offline = () => { throw new TypeError('network down'); };
const get = (p, mode = 'no-cors') => ({ url: at(p), method: 'GET', mode });

test('sw.js carries the version token once, for the build to stamp', () => {
  assert.equal(SOURCE.split('@CACHE_VERSION@').length - 1, 1);
});

test('install fetches every shell file past the HTTP cache into the versioned cache', async () => {
  const w = worker({ version: 'abc123', network: serveAll });
  await w.lifecycle('install');
  assert.deepEqual([...w.stores.keys()], ['tanrelo-shell-abc123']);
  const stored = [...w.stores.get('tanrelo-shell-abc123').entries.keys()].sort();
  assert.deepEqual(stored, SHELL.map(at).sort());
  assert.ok(w.fetched.every((f) => f.cache === 'reload'));
});

test('install fails when a shell file cannot be had', async () => {
  for (const [what, network] of [
    ['404', (url) => new Response('', { status: url.endsWith('.wasm') ? 404 : 200 })],
    ['offline', offline],
  ]) {
    const w = worker({ network });
    await assert.rejects(w.lifecycle('install'), undefined, what);
  }
});

test('a redirected shell file is stored as a plain response', async () => {
  const w = worker({
    network: (url) => {
      const r = new Response('page', { status: 200, headers: { 'content-type': 'text/html' } });
      if (url === at('./')) Object.defineProperty(r, 'redirected', { value: true });
      return r;
    },
  });
  await w.lifecycle('install');
  const root = w.stores.get('tanrelo-shell-v2').entries.get(at('./'));
  assert.equal(root.redirected, false);
  assert.equal(await root.text(), 'page');
  assert.equal(root.headers.get('content-type'), 'text/html');
});

test('activate deletes this app\'s older caches only, and claims the pages', async () => {
  const w = worker({
    version: 'new',
    network: serveAll,
    caches: { 'tanrelo-shell-old': new FakeCache(), 'another-app': new FakeCache() },
  });
  await w.lifecycle('install');
  await w.lifecycle('activate');
  assert.deepEqual([...w.stores.keys()].sort(), ['another-app', 'tanrelo-shell-new']);
  assert.ok(w.claimed());
});

test('fetch: which requests the worker answers, and from where', async () => {
  const up = (u) => new Response(`net ${u}`);
  const cases = [
    // [what, request, network after install, expected body (null: left alone,
    //  'reject': fails), whether the network is asked]
    ['cached file, network up', get('app.js'), up, `body of ${at('app.js')}`, false],
    ['cached file, offline', get('tanrelo_web.wasm'), offline, `body of ${at('tanrelo_web.wasm')}`, false],
    ['cached start page, offline', get('./', 'navigate'), offline, `body of ${at('./')}`, false],
    ['uncached file, network up', get('extra.txt'), up, `net ${at('extra.txt')}`, true],
    ['uncached page, network up', get('index.html?a=1', 'navigate'), up, `net ${at('index.html?a=1')}`, true],
    ['uncached page, offline', get('index.html?a=1', 'navigate'), offline, `body of ${at('index.html')}`, true],
    ['the other page with a query, offline: that page', get('directrix.html?a=1', 'navigate'), offline,
      `body of ${at('directrix.html')}`, true],
    ['a page never stored, offline: the first page', get('nowhere.html', 'navigate'), offline,
      `body of ${at('index.html')}`, true],
    ['uncached file, offline', get('extra.txt'), offline, 'reject', true],
    ['other origin', { url: 'https://cdn.example/x.js', method: 'GET', mode: 'cors' }, up, null, false],
    ['POST', { ...get('app.js'), method: 'POST' }, up, null, false],
    ['HEAD', { ...get('app.js'), method: 'HEAD' }, up, null, false],
  ];
  for (const [what, req, network, expected, asksNetwork] of cases) {
    let installed = false;
    const w = worker({ network: (u) => (installed ? network(u) : serveAll(u)) });
    await w.lifecycle('install');
    installed = true;
    const before = w.fetched.length;
    const answer = w.request(req);
    if (expected === null) {
      assert.equal(answer, null, what);
    } else if (expected === 'reject') {
      await assert.rejects(answer, TypeError, what);
    } else {
      assert.equal(await (await answer).text(), expected, what);
    }
    assert.equal(w.fetched.length > before, asksNetwork, `${what}: network asked`);
  }
});

test('nothing the page requests at run time is stored', async () => {
  const w = worker({ network: serveAll });
  await w.lifecycle('install');
  const cache = w.stores.get('tanrelo-shell-v2');
  const puts = cache.puts;
  for (const p of ['extra.txt?x=1', 'data.json', 'app.js']) await (await w.request(get(p)));
  assert.equal(cache.puts, puts);
  assert.equal(cache.entries.size, SHELL.length);
});
