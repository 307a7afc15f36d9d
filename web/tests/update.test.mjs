// An update on the server: build A is installed (service worker) and runs
// offline; then the server has build B, which differs in three files of the
// shell. The first load after that still runs A and says that a new version
// is there; the next runs B entirely, every file B's and none A's, from a
// cache that holds B alone; and B runs offline.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  WAIT_MS, clickArea, expectNoProblems, expectPicture, launchBrowser, newPage, ready, startServer,
} from './harness.mjs';

let root;
let browser;
let server;

// A copy of the built folder marked as build NAME in index.html, style.css
// and app.js, its worker's cache named after it as the build names it.
function makeBuild(name) {
  const dir = path.join(root, `build-${name}`);
  fs.cpSync(process.env.TANRELO_WEB_DIR, dir, { recursive: true });
  const edit = (file, change) => {
    const p = path.join(dir, file);
    const before = fs.readFileSync(p, 'utf8');
    const after = change(before);
    assert.notEqual(after, before, `build ${name}: ${file} was not changed`);
    fs.writeFileSync(p, after);
  };
  edit('index.html', (s) => s.replace('<head>', `<head>\n<meta name="tanrelo-build" content="${name}">`));
  edit('style.css', (s) => `${s}:root { --tanrelo-build: "${name}"; }\n`);
  edit('app.js', (s) => `${s}document.documentElement.dataset.build = '${name}';\n`);
  edit('sw.js', (s) => s.replace(/const CACHE_VERSION = '[^']*';/, `const CACHE_VERSION = 'build-${name}';`));
  return dir;
}

// The served folder is a link, turned from one build to the other at once,
// as a school replaces its folder.
function serve(dir) {
  const link = path.join(root, 'site');
  fs.symlinkSync(dir, `${link}.new`);
  fs.renameSync(`${link}.new`, link);
}

const sha256 = (data) => createHash('sha256').update(data).digest('hex');

// Which build each of the page's marked files says it is.
async function builds(page) {
  return page.evaluate(() => ({
    html: document.querySelector('meta[name="tanrelo-build"]')?.content,
    css: getComputedStyle(document.documentElement).getPropertyValue('--tanrelo-build').trim().replace(/"/g, ''),
    js: document.documentElement.dataset.build,
  }));
}

// The worker's caches, each as { name: { path: sha256 } }.
async function cached(page) {
  return page.evaluate(async () => {
    const hex = (buf) => [...new Uint8Array(buf)].map((b) => b.toString(16).padStart(2, '0')).join('');
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = {};
      for (const request of await cache.keys()) {
        const body = await (await cache.match(request)).arrayBuffer();
        out[name][new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest('SHA-256', body));
      }
    }
    return out;
  });
}

async function reload(page) {
  await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
  await ready(page);
}

before(async () => {
  assert.ok(process.env.TANRELO_WEB_DIR, 'TANRELO_WEB_DIR (the built page) is not set');
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-update-'));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

test('after an update the second load runs the new build entirely, and offline', async () => {
  const a = makeBuild('A');
  const b = makeBuild('B');
  serve(a);
  server = await startServer(path.join(root, 'site'));
  const page = await newPage(browser);
  const all = { A: 'A', B: 'B' };
  const as = (name) => ({ html: all[name], css: all[name], js: all[name] });

  // Build A: installed, controlling the page, and running offline.
  await page.goto(server.url, { waitUntil: 'load', timeout: WAIT_MS });
  await ready(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: WAIT_MS });
  assert.deepEqual(await builds(page), as('A'));
  await page.setOfflineMode(true);
  await reload(page);
  assert.deepEqual(await builds(page), as('A'), 'A offline');
  await page.setOfflineMode(false);

  // The server now has B. The first load runs A, as it was installed, and
  // fetches B beside it; once B is ready, the page says so.
  serve(b);
  await reload(page);
  assert.deepEqual(await builds(page), as('A'), 'the first load after the update');
  await page.waitForFunction(() => !document.getElementById('Update').hidden, { timeout: WAIT_MS });
  assert.deepEqual(await builds(page), as('A'), 'the page that says B is ready still runs A');
  assert.match(await page.$eval('#Update', (el) => el.innerText), /新しい版があります/);

  // The next load runs B, every file, from a cache that holds B's files alone.
  const responses = [];
  page.on('response', (r) => responses.push(r));
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: WAIT_MS }), page.click('#UpdateReload')]);
  await ready(page);
  assert.deepEqual(await builds(page), as('B'), 'the load after the notice');
  assert.equal(await page.$eval('#Update', (el) => el.hidden), true, 'no notice on the new build');
  const caches = await cached(page);
  assert.deepEqual(Object.keys(caches), ['tanrelo-shell-build-B'], 'the caches after the update');
  for (const [file, digest] of Object.entries(caches['tanrelo-shell-build-B'])) {
    const onDisk = path.join(b, file === '' ? 'index.html' : file);
    assert.equal(digest, sha256(fs.readFileSync(onDisk)), `the cached ${file || './'} is B's`);
  }
  // What the page loaded, file by file, is B's (bodies the browser kept).
  let compared = 0;
  for (const r of responses) {
    const url = new URL(r.url());
    if (url.origin !== new URL(server.url).origin || r.request().method() !== 'GET') continue;
    const body = await r.buffer().catch(() => null);
    if (body === null) continue;
    const file = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    assert.equal(sha256(body), sha256(fs.readFileSync(path.join(b, file))), `the page loaded ${file} from B`);
    ++compared;
  }
  assert.ok(compared >= 3, `only ${compared} of the page's responses could be compared`);

  // B with the server gone.
  await server.stop();
  await page.setOfflineMode(true);
  await reload(page);
  assert.deepEqual(await builds(page), as('B'), 'B offline');
  await clickArea(page, 330, 198);
  await expectPicture(page, ['click:330,198'], 'a click on B offline');
  await page.setOfflineMode(false);
  expectNoProblems(page);
  await page.close();
});
