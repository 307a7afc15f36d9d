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
import { after, before } from 'node:test';

import {
  classProbe, clickArea, engineTest, expectNoProblems, expectPicture, navigation, press, ready, startServer, waitFor,
} from './harness.mjs';

let root;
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
  await page.reload();
  await ready(page);
}

before(async () => {
  assert.ok(process.env.TANRELO_WEB_DIR, 'TANRELO_WEB_DIR (the built page) is not set');
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-update-'));
});

after(async () => {
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// It cuts the network for the page, which WebKit's driver cannot, and reads
// the bodies of the responses the page was given, which Chromium's own
// protocol alone hands over (Firefox's WebDriver BiDi gives none).
const needs = (engine) => {
  if (!engine.offline) return { skip: 'the network cannot be cut for a page' };
  if (!engine.devtools) return { skip: 'no response bodies over WebDriver BiDi' };
  return {};
};

engineTest('after an update the second load runs the new build entirely, and offline', needs, async (ctx) => {
  const a = makeBuild('A');
  const b = makeBuild('B');
  serve(a);
  server = await startServer(path.join(root, 'site'));
  const page = await ctx.newPage();
  const all = { A: 'A', B: 'B' };
  const as = (name) => ({ html: all[name], css: all[name], js: all[name] });

  // Build A: installed, controlling the page, and running offline.
  await page.goto(server.url);
  await ready(page);
  await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined, { what: 'the worker\'s control' });
  assert.deepEqual(await builds(page), as('A'));
  await page.setOffline(true);
  await reload(page);
  assert.deepEqual(await builds(page), as('A'), 'A offline');
  await page.setOffline(false);

  // The server now has B. The first load runs A, as it was installed, and
  // fetches B beside it; once B is ready, the page says so.
  serve(b);
  await reload(page);
  assert.deepEqual(await builds(page), as('A'), 'the first load after the update');
  await waitFor(page, () => !document.getElementById('Update').hidden, undefined, { what: 'the notice of B' });
  assert.deepEqual(await builds(page), as('A'), 'the page that says B is ready still runs A');
  assert.match(await page.evaluate(() => document.getElementById('Update').innerText), /新しい版があります/);

  // The next load runs B, every file, from a cache that holds B's files alone.
  const responses = [];
  page.raw.on('response', (r) => responses.push(r));
  await navigation(page, () => press(page, 'UpdateReload'));
  await ready(page);
  assert.deepEqual(await builds(page), as('B'), 'the load after the notice');
  assert.equal(await page.evaluate(() => document.getElementById('Update').hidden), true, 'no notice on the new build');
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
    // The page's question whether a class is there is no file of a build.
    if (url.origin !== new URL(server.url).origin || r.request().method() !== 'GET' || classProbe(r.url())) continue;
    const body = await r.buffer().catch(() => null);
    if (body === null) continue;
    const file = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    assert.equal(sha256(body), sha256(fs.readFileSync(path.join(b, file))), `the page loaded ${file} from B`);
    ++compared;
  }
  assert.ok(compared >= 3, `only ${compared} of the page's responses could be compared`);

  // B with the server gone.
  await server.stop();
  await page.setOffline(true);
  await reload(page);
  assert.deepEqual(await builds(page), as('B'), 'B offline');
  await clickArea(page, 330, 198);
  await expectPicture(page, ['click:330,198'], 'a click on B offline');
  await page.setOffline(false);
  await expectNoProblems(page);
  await page.close();
});
