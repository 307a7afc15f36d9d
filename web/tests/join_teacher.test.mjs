// The teacher's view on a class server for many classes (board mode), in
// Chromium: opened without a key it offers to open a class with the
// teacher's pass; the class's key leaves the address bar at once and is kept
// for the tab only; the view shows the code and the QR code learners join
// by; and closing the class asks first, then leaves the points to be saved.
// The view of the laptop's class is teacher.test.mjs's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  launchBrowser, newPage, openClass, selectedEngines, startServer, teacherRequest, waitFor,
} from './harness.mjs';

const CHROMIUM = selectedEngines().some((e) => e.name === 'chromium');
const PASS = 'chalk and 7 boards';
const ELLIPSE = 'foci -3,0 3,0 sum 10';

let server;
let browser;
let root;

const until = (page, fn, arg, what) => waitFor(page, fn, arg, { what });

async function openView(hash = '') {
  const page = await newPage(browser, { width: 1280, height: 720 });
  await page.goto(new URL(`teacher.html${hash}`, server.url).href);
  return page;
}

// What the view shows of its class and of opening one.
function shown(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      address: window.location.hash,
      openForm: !$('OpenForm').hidden,
      problem: $('OpenProblem').hidden ? null : $('OpenProblem').textContent,
      view: !$('Class').hidden,
      noKey: !$('NoKey').hidden,
      code: $('Join').hidden ? null : $('JoinCode').textContent,
      join: $('Join').hidden ? null : $('JoinAddress').textContent,
      closed: !$('Closed').hidden,
    };
  });
}

async function typePass(page, pass) {
  await page.raw.$eval('#Pass', (el) => { el.value = ''; });
  await page.raw.type('#Pass', pass);
  await page.raw.click('#OpenClass');
}

// The page's problems but its expected refusals of these routes.
async function problemsBut(page, routes) {
  return (await page.problems()).filter((p) => !routes.some((r) => p.includes(`/${r}`)));
}

// A learner's hit, as the learner's page sends it to its class.
async function hit(lesson, learner, seq, [x, y]) {
  const response = await fetch(new URL(`class/${lesson.code}/hits`, server.url), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ learner, seq, task: ELLIPSE, x, y, span: 20 }),
  });
  return response.status;
}

describe('the teacher\'s view of a server for many classes', { skip: !CHROMIUM && 'Chromium is not among the engines' },
  () => {
    before(async () => {
      root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-board-'));
      server = await startServer(undefined, { board: { pass: PASS }, stderr: 'ignore' });
      browser = await launchBrowser();
    });

    after(async () => {
      await browser?.close();
      await server?.stop();
      if (root) fs.rmSync(root, { recursive: true, force: true });
    });

    test('opened without a key it opens a class with the teacher\'s pass; a wrong pass is said', async () => {
      const page = await openView();
      await until(page, () => !document.getElementById('OpenForm').hidden, undefined, 'the form that opens a class');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'Pass');
      assert.equal(await page.evaluate(() => document.getElementById('Pass').type), 'password');
      await typePass(page, 'not the pass');
      await until(page, () => !document.getElementById('OpenProblem').hidden, undefined, 'the wrong pass said');
      assert.deepEqual(await shown(page), {
        address: '', openForm: true, problem: 'パスが違います。', view: false, noKey: false, code: null, join: null,
        closed: false,
      });

      await typePass(page, PASS);
      await until(page, () => !document.getElementById('Class').hidden
        && document.getElementById('JoinCode').textContent !== '', undefined, 'the new class\'s view');
      const v = await shown(page);
      assert.match(v.code, /^[ACDEFGHJKMNPRTWXY34679]{6}$/);
      assert.deepEqual(v, {
        address: `#code=${v.code}`, openForm: false, problem: null, view: true, noKey: false, code: v.code,
        join: `${server.url}#class=${v.code}`, closed: false,
      });
      // The class's key is this tab's: a reload shows the same class.
      const key = await page.evaluate(() => JSON.parse(sessionStorage.getItem('tanrelo-teacher')).key);
      assert.equal((await teacherRequest(server, { code: v.code, key }, 'state')).status, 200);
      await page.reload();
      await until(page, (c) => document.getElementById('JoinCode').textContent === c, v.code, 'the class after a reload');
      assert.equal((await shown(page)).address, `#code=${v.code}`);
      // The QR code is the server's, as an image of the page's own (a data:
      // address, which the page's policy allows; it allows no blob:).
      await until(page, () => document.getElementById('JoinQr').complete
        && document.getElementById('JoinQr').naturalWidth > 0, undefined, 'the QR code');
      const src = await page.evaluate(() => document.getElementById('JoinQr').src);
      assert.match(src, /^data:image\/svg\+xml;base64,/);
      const served = await teacherRequest(server, { code: v.code, key }, 'join.svg');
      assert.equal(served.status, 200);
      assert.equal(Buffer.from(src.split(',')[1], 'base64').toString('utf8'), await served.text());
      // The board has no class of its own (404), and the wrong pass was refused (401).
      assert.deepEqual(await problemsBut(page, ['class/laptop', 'class/open']), []);
      await page.close();
    });

    test('the key leaves the address bar at once; a tab without it cannot see the class', async () => {
      const lesson = await openClass(server, PASS);
      const page = await openView(`#code=${lesson.code}&key=${lesson.key}`);
      await until(page, (c) => document.getElementById('JoinCode').textContent === c, lesson.code, 'the class');
      assert.equal(await page.evaluate(() => window.location.href), `${server.url}teacher.html#code=${lesson.code}`);
      await page.close();
      // Another tab, at the address the bar showed: no key, so the form.
      const other = await openView(`#code=${lesson.code}`);
      await until(other, () => !document.getElementById('OpenForm').hidden, undefined, 'the form that opens a class');
      assert.equal((await shown(other)).view, false);
      await other.close();
    });

    test('closing the class asks first; then the view says so and its points can still be saved', async () => {
      const lesson = await openClass(server, PASS);
      await teacherRequest(server, lesson, 'task', { task: ELLIPSE });
      assert.equal(await hit(lesson, '1'.padStart(32, '0'), 0, [330, 198]), 200);
      const page = await openView(`#code=${lesson.code}&key=${lesson.key}`);
      await until(page, () => document.getElementById('Points').textContent === '1', undefined, 'the point');
      await page.raw.click('#CloseClass');
      assert.equal(await page.evaluate(() => document.getElementById('ConfirmClose').open), true);
      await page.raw.click('#CloseNo');
      assert.equal((await (await teacherRequest(server, lesson, 'state')).json()).closed, false);
      await page.raw.click('#CloseClass');
      await page.raw.click('#CloseYes');
      await until(page, () => !document.getElementById('Closed').hidden, undefined, 'the class closed');
      assert.equal((await (await teacherRequest(server, lesson, 'state')).json()).closed, true);
      assert.equal(await hit(lesson, '2'.padStart(32, '0'), 0, [330, 462]), 410);
      const v = await shown(page);
      assert.deepEqual([v.closed, v.code], [true, null], 'closed, with no code to join by');
      assert.equal(await page.evaluate(() => document.getElementById('Closed').textContent),
        'このクラスは終わりました。点と画像はまだ保存できます。');
      const actions = await page.evaluate(() => [...document.querySelectorAll('#Actions > *')]
        .filter((el) => !el.hidden).map((el) => el.id));
      assert.deepEqual(actions, ['SavePng', 'SaveCsv']);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'SaveCsv');

      const folder = path.join(root, 'closed');
      fs.mkdirSync(folder);
      const cdp = await page.raw.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await page.raw.click('#SaveCsv');
      const file = path.join(folder, 'tanrelo-class.csv');
      const deadline = Date.now() + 10000;
      while (!fs.existsSync(file) && Date.now() < deadline) await new Promise((resolve) => { setTimeout(resolve, 50); });
      assert.equal(fs.readFileSync(file, 'utf8'), await (await teacherRequest(server, lesson, 'points.csv')).text());
      assert.deepEqual(await page.problems(), []);
      await page.close();
    });

    test('a server with no teacher\'s pass says that opening a class is not set up', async () => {
      const own = await startServer(undefined, { board: { pass: '' }, stderr: 'ignore' });
      try {
        const page = await newPage(browser, { width: 1280, height: 720 });
        await page.goto(new URL('teacher.html', own.url).href);
        await until(page, () => !document.getElementById('OpenForm').hidden, undefined, 'the form');
        await typePass(page, 'anything');
        await until(page, () => !document.getElementById('OpenProblem').hidden, undefined, 'the problem');
        assert.equal(await page.evaluate(() => document.getElementById('OpenProblem').textContent),
          'この機能は設定されていません。');
        await page.close();
      } finally {
        await own.stop();
      }
    });
  });
