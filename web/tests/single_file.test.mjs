// tanrelo.html, the page in one file, opened from disk: it does the whole
// exercise with the reference pixels, asks for nothing but itself, and
// keeps a strict policy. The folder's index.html opened from disk says that
// the folder must be served and points to it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import vm from 'node:vm';

import {
  WORKED_EXAMPLE, WORKED_LABELS, clickArea, engineTest, expectEntry, expectNoProblems, expectPicture, focus,
  navigation, openTanrelo, press, pressAll, ready, view, waitFor, withFrame,
} from './harness.mjs';
import { PAGE_POLICY, directivesOf } from './policy.mjs';

const WWW = process.env.TANRELO_WEB_DIR;
const SINGLE = WWW && path.join(WWW, 'tanrelo.html');
const BUNDLE = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'make', 'bundle.py');

before(() => {
  assert.ok(WWW, 'TANRELO_WEB_DIR (the built page) is not set');
});

// The bundler that makes the served app.js and the one file's module, run on
// small folders of modules: the bundle in a script's scope (it imports and
// exports nothing) leaves what the entry computed in `result`.
test('the bundler orders the modules by their imports, keeps each one\'s scope and refuses what it cannot read', () => {
  const bundle = (files, entry = 'main.js') => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-bundle-'));
    try {
      for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
      const out = path.join(dir, 'out.js');
      const run = spawnSync('python3', [BUNDLE, dir, entry, out], { encoding: 'utf8' });
      return { status: run.status, stderr: run.stderr, text: run.status === 0 ? fs.readFileSync(out, 'utf8') : null };
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  };
  const result = (text) => {
    const scope = vm.createContext({});
    vm.runInContext(`'use strict';\n${text}\nglobalThis.result = result;`, scope);
    return scope.result;
  };
  // A diamond: both sides import base.js, which runs once; each module's own
  // `n` stays its own.
  const diamond = {
    'base.js': 'let n = 0;\nexport function next() { n += 1; return n; }\nexport const BASE = 10;\n',
    'left.js': "import { next, BASE } from './base.js';\nconst n = 'left';\n"
      + 'export const left = () => `${n}${BASE + next()}`;\n',
    'right.js': "import { next } from './base.js';\nconst n = 'right';\n"
      + 'export async function right() { return `${n}${next()}`; }\n',
    'main.js': "import { left } from './left.js';\nimport { right } from './right.js';\nconst n = 'main';\n"
      + 'const result = [n, left(), right()];\n',
  };
  const made = bundle(diamond);
  assert.equal(made.status, 0, made.stderr);
  assert.deepEqual([...made.text.matchAll(/^\/\/ (\w+\.js)$/gm)].map((m) => m[1]), ['base.js', 'left.js', 'right.js']);
  const [main, left, right] = result(made.text);
  assert.equal(main, 'main');
  assert.equal(left, 'left11');
  return right.then((r) => {
    assert.equal(r, 'right2', 'one base.js for both');
    // A bundle imports nothing, so it bundles to itself: the one file inlines
    // the served app.js unchanged.
    assert.equal(bundle({ 'main.js': made.text }).text, made.text);

    for (const [what, files, message] of [
      ['a circle', { 'a.js': "import { b } from './b.js';\nexport const a = 1;\n",
        'b.js': "import { a } from './a.js';\nexport const b = 2;\n",
        'main.js': "import { a } from './a.js';\nconst result = a;\n" }, /circle: main\.js -> a\.js -> b\.js -> a\.js/],
      ['a default export', { 'a.js': 'export default 1;\n', 'main.js': "import { a } from './a.js';\n" },
        /a\.js imports or exports in a form/],
      ['a namespace import', { 'main.js': "import * as a from './a.js';\n", 'a.js': '' },
        /main\.js imports or exports in a form/],
      ['an import of a file that is not there', { 'main.js': "import { a } from './a.js';\n" }, /No such file/],
      ['an entry that exports', { 'main.js': 'export const result = 1;\n' }, /the entry main\.js exports result/],
    ]) {
      const refused = bundle(files);
      assert.notEqual(refused.status, 0, what);
      assert.match(refused.stderr, message, what);
    }
  });
});

test('the folder serves the page\'s modules as one app.js, and the one file runs that same text', () => {
  const served = fs.readFileSync(path.join(WWW, 'app.js'), 'utf8');
  assert.doesNotMatch(served, /^\s*(?:import|export)\b/m, 'app.js imports or exports');
  const html = fs.readFileSync(SINGLE, 'utf8');
  assert.equal(/<script type="module">([^]*?)<\/script>/.exec(html)?.[1], served);
  const index = fs.readFileSync(path.join(WWW, 'index.html'), 'utf8');
  const scripts = [...index.matchAll(/<script\b[^>]*\bsrc="([^"]+)"|<link rel="modulepreload" href="([^"]+)"/g)]
    .map((m) => m[1] ?? `modulepreload ${m[2]}`);
  assert.deepEqual(scripts, ['controls.js', 'tanrelo_web.js', 'fromdisk.js', 'app.js']);
  const pageDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'page');
  // Served as they are: the start-up bundle, the classic script, the worker
  // and the teacher's view, a page of its own.
  const bundled = fs.readdirSync(pageDir)
    .filter((n) => n.endsWith('.js') && !['app.js', 'fromdisk.js', 'sw.js', 'teacher.js'].includes(n));
  assert.ok(bundled.length > 0, 'the page has modules besides app.js');
  for (const name of bundled) {
    assert.ok(!fs.existsSync(path.join(WWW, name)), `${name} is served beside the bundle`);
  }
});

test('tanrelo.html holds everything, under a policy of hashes, with the font licence inside', () => {
  const html = fs.readFileSync(SINGLE, 'utf8');
  // No reference to another file: every src and href is a data URL, but
  // the link to the other exercise's one file beside it.
  const refs = [...html.matchAll(/\b(?:src|href)\s*=\s*"([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(refs.filter((r) => !r.startsWith('data:')), ['tanrelo-directrix.html'], 'references to other files');
  assert.ok(!html.includes('rel="manifest"'), 'a manifest link');

  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)?.[1];
  assert.ok(policy, 'the policy');
  const directives = directivesOf(policy);
  assert.deepEqual(directives['default-src'], ["'none'"]);
  assert.deepEqual(directives['font-src'], ['data:']);
  assert.deepEqual(directives['object-src'], ["'none'"]);
  assert.ok(!policy.includes('unsafe-inline') && !policy.includes("'self'") && !/\*|https?:/.test(policy), policy);
  // What the page forbids outright, the one file forbids too.
  for (const [name, sources] of Object.entries(directivesOf(PAGE_POLICY))) {
    if (!sources.includes("'self'")) assert.deepEqual(directives[name], sources, name);
  }
  // Every inline script and style is allowed by its own hash, and nothing else is.
  const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  const inline = [...html.matchAll(/<script( type="module")?>([^]*?)<\/script>/g)];
  const scripts = inline.map((m) => hash(m[2]));
  const styles = [...html.matchAll(/<style>([^]*?)<\/style>/g)].map((m) => hash(m[1]));
  assert.equal(scripts.length, 4, 'the control table, the loader, the module\'s bytes and the page\'s script');
  assert.deepEqual(inline.map((m) => Boolean(m[1])), [false, false, false, true], 'the page\'s modules run last, as one');
  assert.deepEqual(directives['script-src'], [...scripts, "'wasm-unsafe-eval'"]);
  assert.deepEqual(directives['style-src'], styles);

  // The fonts' licence terms, as the folder carries them.
  for (const name of ['FONTS.txt', 'LICENSE-IPA.txt']) {
    const text = fs.readFileSync(path.join(WWW, 'fonts', name), 'utf8').trim();
    assert.ok(html.includes(text), `fonts/${name} is inside tanrelo.html`);
  }
});

engineTest('opened from disk it does the whole exercise with the reference pixels and asks for nothing', async (ctx) => {
  const page = await ctx.newPage();
  const requests = [];
  const url = pathToFileURL(SINGLE).href;
  await openTanrelo(page, url);
  await expectPicture(page, [], 'at the start');

  await pressAll(page, WORKED_EXAMPLE.slice(0, -1));
  await withFrame(page, () => press(page, 'BtnKettei'));
  expectEntry(await view(page), { selected: null, labels: WORKED_LABELS, strip: ['', ''] }, 'after confirming');
  const actions = [...WORKED_EXAMPLE];
  for (const [x, y] of [[100, 600], [330, 210], [330, 198]]) {
    await clickArea(page, x, y);
    actions.push(`click:${x},${y}`);
  }
  expectEntry(await view(page), { selected: null, strip: ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'] },
    'after the clicks');
  await expectPicture(page, actions, 'after the clicks');
  await focus(page, 'ScrollBar1');
  for (const key of ['End', 'PageUp']) await withFrame(page, () => page.key(key));
  await expectPicture(page, [...actions, 'scroll:99'], 'zoomed');
  await press(page, 'BtnSai');
  await clickArea(page, 400, 400);
  await expectPicture(page, [...actions, 'scroll:99', 'BtnSai', 'click:400,400'], 'after retry');

  // 終わる, then a fresh start: the file loads again.
  await press(page, 'BtnSyuryo');
  await waitFor(page, () => !document.getElementById('Ended').hidden, undefined, { what: 'the end' });
  requests.push(...await page.requests());
  await navigation(page, () => press(page, 'Restart'));
  await ready(page);
  await expectPicture(page, [], 'after a fresh start');

  const faces = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].map((f) => `${f.family} ${f.status}`).sort();
  });
  assert.ok(faces.length >= 1 && faces.every((f) => !f.endsWith(' error')), `the fonts: ${faces.join(', ')}`);
  requests.push(...await page.requests());
  assert.deepEqual(requests.filter((u) => u !== url && !u.startsWith('data:')), [], 'requests for anything but the file');
  assert.equal(await page.evaluate(() => navigator.serviceWorker?.controller ?? null), null, 'no service worker');
  await expectNoProblems(page);
  await page.close();
});

engineTest('the folder\'s index.html opened from disk says it must be served and points to tanrelo.html', async (ctx) => {
  const page = await ctx.newPage();
  await page.goto(pathToFileURL(path.join(WWW, 'index.html')).href);
  const fromDisk = () => {
    const el = document.getElementById('FromDisk');
    return el && !el.hidden && el.getBoundingClientRect().height > 0 && el.innerText;
  };
  await waitFor(page, fromDisk, undefined, { what: 'the message for a page opened from disk' });
  const shown = await page.evaluate(fromDisk);
  assert.match(shown, /ウェブサーバー/);
  assert.equal(await page.evaluate(() => document.getElementById('Failed').hidden), true, 'the failure message stays hidden');
  const link = await page.evaluate(() => {
    const a = document.querySelector('#FromDisk a');
    a.scrollIntoView({ block: 'nearest' });
    const r = a.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  });
  await navigation(page, () => page.click(link.x, link.y));
  assert.equal(await page.url(), pathToFileURL(SINGLE).href);
  await ready(page);
  await page.close();
});
