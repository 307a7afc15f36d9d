// tanrelo.html, the page in one file, opened from disk: it does the whole
// exercise with the reference pixels, asks for nothing but itself, and
// keeps a strict policy. The folder's index.html opened from disk says that
// the folder must be served and points to it.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  WORKED_EXAMPLE, WORKED_LABELS, clickArea, engineTest, expectEntry, expectNoProblems, expectPicture, focus,
  navigation, openTanrelo, press, pressAll, ready, view, waitFor, withFrame,
} from './harness.mjs';
import { PAGE_POLICY, directivesOf } from './policy.mjs';

const WWW = process.env.TANRELO_WEB_DIR;
const SINGLE = WWW && path.join(WWW, 'tanrelo.html');

before(() => {
  assert.ok(WWW, 'TANRELO_WEB_DIR (the built page) is not set');
});

test('tanrelo.html holds everything, under a policy of hashes, with the font licence inside', () => {
  const html = fs.readFileSync(SINGLE, 'utf8');
  // No reference to another file: every src and href is a data URL.
  const refs = [...html.matchAll(/\b(?:src|href)\s*=\s*"([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(refs.filter((r) => !r.startsWith('data:')), [], 'references to other files');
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
