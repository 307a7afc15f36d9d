// The teacher's view (teacher.html) of the laptop's class, against the
// class server, in Chromium: the class's code and key from the address (or
// from the server, on its own computer), taken out of the address bar and
// kept for the tab, the state and the class's picture as the server has
// them, a hit sent by a learner's request followed live, the actions (task,
// pause, clear, reveal, zoom), the saved PNG and CSV, and the one sentence a
// view opened from disk shows. A server for many classes is
// join_teacher.test.mjs's. With TANRELO_TEACHER_SHOTS
// set to a folder, it also leaves there the view of a class's ellipse at a
// small and a large projector's size.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  WAIT_MS, WORKED_EXAMPLE, clickArea, launchBrowser, newPage, openTanrelo, pressAll, selectedEngines, startServer, waitFor,
} from './harness.mjs';

const WWW = process.env.TANRELO_WEB_DIR;
const CHROMIUM = selectedEngines().some((e) => e.name === 'chromium');

const ELLIPSE = 'foci -3,0 3,0 sum 10';
const ELLIPSE_LABEL = 'F1 (−3, 0), F2 (3, 0), 和＝10';
// Pixels of the drawing area at span 20 (33 pixels a unit, the origin at
// 330, 330): the ellipse's vertices, exactly on it, and its centre, a miss.
const VERTICES = [[495, 330], [330, 198], [165, 330], [330, 462]];
const CENTRE = [330, 330];

let server;
let browser;
let root;

// A teacher's request from the test itself.
async function teacher(route, body) {
  const response = await fetch(new URL(`class/teacher/${route}`, server.url), {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${server.secret}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.equal(response.status, 200, `teacher ${route}`);
  return route.endsWith('.png') || route.endsWith('.csv') ? Buffer.from(await response.arrayBuffer()) : response.json();
}

// A learner's hit as the learner's page sends it; resolves to the status and
// the answer. A request refused for its rate is sent again a little later.
let seqs = new Map();
async function hit(learner, [x, y], { task = ELLIPSE, span = 20 } = {}) {
  const seq = seqs.get(learner) ?? 0;
  seqs.set(learner, seq + 1);
  for (;;) {
    const response = await fetch(new URL('class/hits', server.url), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ learner, seq, task, x, y, span }),
    });
    if (response.status !== 429) return { status: response.status, answer: await response.json() };
    await new Promise((resolve) => { setTimeout(resolve, 200); });
  }
}

const learnerId = (n) => n.toString(16).padStart(32, '0');

async function openView(viewport = { width: 1280, height: 720 }, hash = `#code=${server.code}&key=${server.secret}`) {
  const page = await newPage(browser, viewport);
  await page.goto(new URL(`teacher.html${hash}`, server.url).href);
  return page;
}

// What the view shows, as a reader of the screen gets it.
function shown(page) {
  return page.evaluate(() => {
    const visible = (id) => !document.getElementById(id).hidden;
    const text = (id) => document.getElementById(id).textContent;
    return {
      noKey: visible('NoKey'), view: visible('Class'), task: text('Task'), learners: text('Learners'),
      points: text('Points'), intake: text('Intake'), span: text('Span'),
      revealed: document.getElementById('Reveal').getAttribute('aria-pressed'),
      version: Number(document.getElementById('ClassView').dataset.version ?? -1),
    };
  });
}

// The canvas's pixels, and a PNG's (given as bytes) decoded by the browser.
function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('ClassView');
    return [c.width, c.height, Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)];
  });
}
function pngPixels(page, bytes) {
  return page.evaluate(async (base64) => {
    const blob = new Blob([Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0))], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return [c.width, c.height, Array.from(g.getImageData(0, 0, c.width, c.height).data)];
  }, bytes.toString('base64'));
}

// Files the page saves land in a folder of the test's own.
async function downloadsTo(page, folder) {
  fs.mkdirSync(folder, { recursive: true });
  const cdp = await page.raw.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}
async function saved(folder, name) {
  const file = path.join(folder, name);
  const deadline = Date.now() + 10000;
  while (!fs.existsSync(file)) {
    assert.ok(Date.now() < deadline, `${name} was not saved`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  return fs.readFileSync(file);
}

const until = (page, fn, arg, what) => waitFor(page, fn, arg, { what });

describe('the teacher\'s view', { skip: !CHROMIUM && 'Chromium is not among the engines' }, () => {
  before(async () => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-teacher-'));
    server = await startServer();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (root) fs.rmSync(root, { recursive: true, force: true });
  });

  test('on the server\'s computer it shows the server\'s own class, with or without a key; from disk it says how to open it',
    async () => {
      const unchanged = await teacher('state');
      for (const [what, hash, address] of [
        ['no key', '', `#code=${server.code}`],
        ['the code alone', `#code=${server.code}`, `#code=${server.code}`],
        ['a wrong key', `#code=${server.code}&key=${'0'.repeat(32)}`, `#code=${server.code}`],
        ['an empty key', '#key=', `#code=${server.code}`],
        // The address the server printed before it had codes: its routes without one.
        ['the key alone', `#key=${server.secret}`, ''],
      ]) {
        const page = await openView(undefined, hash);
        const asked = [];
        page.raw.on('request', (r) => asked.push(new URL(r.url()).pathname));
        await until(page, (c) => document.getElementById('JoinCode').textContent === c, server.code, `the view (${what})`);
        const v = await shown(page);
        assert.deepEqual([v.noKey, v.view], [false, true], what);
        // The key is out of the address bar, and kept for the tab.
        assert.equal(await page.evaluate(() => window.location.hash), address, what);
        assert.equal(await page.evaluate(() => JSON.parse(sessionStorage.getItem('tanrelo-teacher')).key), server.secret,
          what);
        await page.reload();
        await until(page, (c) => document.getElementById('JoinCode').textContent === c, server.code,
          `the view after a reload (${what})`);
        assert.equal(await page.evaluate(() => window.location.hash), address, `${what}, reloaded`);
        const routes = [...new Set(asked.filter((p) => p.includes('/teacher/')).map((p) => p.replace(/\/[^/]*$/, '/')))];
        assert.deepEqual(routes, [address ? `/class/${server.code}/teacher/` : '/class/teacher/'], `${what}: the routes`);
        assert.equal(await page.evaluate(() => document.getElementById('JoinAddress').textContent),
          `${server.url}#class=${server.code}`);
        await page.close();
      }
      const page = await newPage(browser);
      await page.goto(`${pathToFileURL(path.join(WWW, 'teacher.html')).href}#key=${server.secret}`);
      await until(page, () => !document.getElementById('NoKey').hidden, undefined, 'the sentence (from disk)');
      assert.match(await page.evaluate(() => document.getElementById('NoKey').textContent), /127\.0\.0\.1:…\/teacher\.html/);
      assert.equal((await shown(page)).view, false);
      await page.close();
      // Nothing the view asked changed the class.
      assert.deepEqual(await teacher('state'), unchanged);
    });

  test('shows the state and follows a hit live; pause, clear, reveal and zoom act on the class', async () => {
    await teacher('task', { task: ELLIPSE });
    const page = await openView();
    await until(page, (t) => document.getElementById('Task').textContent === t, ELLIPSE_LABEL, 'the task');
    let v = await shown(page);
    assert.deepEqual([v.noKey, v.view, v.learners, v.points, v.intake, v.span, v.revealed],
      [false, true, '0', '0', '受付中', '幅 20', 'false']);

    // A learner's hit: the counts and the picture follow, pushed by the
    // server (how fast, under a class's load, is the class benchmark's
    // figure; a busy test machine says nothing about it).
    assert.equal((await hit(learnerId(1), VERTICES[0])).status, 200);
    const version = (await teacher('state')).version;
    await page.raw.waitForFunction((n) => document.getElementById('Points').textContent === '1'
      && Number(document.getElementById('ClassView').dataset.version) >= n, { polling: 'raf', timeout: WAIT_MS },
    version);
    const [w, h, drawn] = await canvasPixels(page);
    assert.deepEqual([w, h], [660, 660]);
    assert.deepEqual(drawn, (await pngPixels(page, await teacher('view.png')))[2], 'the canvas is the server\'s picture');

    // A miss and a second learner.
    assert.equal((await hit(learnerId(2), CENTRE)).status, 422);
    assert.equal((await hit(learnerId(2), VERTICES[1])).status, 200);
    await until(page, () => document.getElementById('Learners').textContent === '2', undefined, 'two learners');
    assert.equal((await shown(page)).points, '2');

    // Pause from the keyboard, and back.
    await page.raw.focus('#Open');
    await page.raw.keyboard.press('Enter');
    await until(page, () => document.getElementById('Intake').textContent === '一時停止中', undefined, 'paused');
    assert.equal((await teacher('state')).open, false);
    const refused = await hit(learnerId(1), VERTICES[2]);
    assert.deepEqual([refused.status, refused.answer], [409, { refused: 'paused' }]);
    await page.raw.keyboard.press('Space');
    await until(page, () => document.getElementById('Intake').textContent === '受付中', undefined, 'taking hits');

    // Reveal and zoom.
    await page.raw.click('#Reveal');
    await until(page, () => document.getElementById('Reveal').getAttribute('aria-pressed') === 'true', undefined,
      'revealed');
    await page.raw.click('#ZoomOut');
    await until(page, () => document.getElementById('Span').textContent === '幅 21', undefined, 'the wider span');
    assert.deepEqual([(await teacher('state')).revealed, (await teacher('state')).span], [true, 21]);
    await page.raw.click('#ZoomIn');
    await page.raw.click('#Reveal');
    await until(page, () => document.getElementById('Span').textContent === '幅 20'
      && document.getElementById('Reveal').getAttribute('aria-pressed') === 'false', undefined, 'span 20, hidden');

    // Clear asks first: "no" keeps the points, "yes" clears them.
    await page.raw.click('#Clear');
    assert.equal(await page.evaluate(() => document.getElementById('ConfirmClear').open), true);
    await page.raw.click('#ClearNo');
    assert.equal((await teacher('state')).points, 2);
    await page.raw.click('#Clear');
    await page.raw.click('#ClearYes');
    await until(page, () => document.getElementById('Points').textContent === '0', undefined, 'cleared');
    v = await shown(page);
    assert.deepEqual([v.learners, v.task], ['0', ELLIPSE_LABEL]);
    assert.equal((await teacher('state')).points, 0);
    assert.deepEqual(await page.problems(), []);
    await page.close();
  });

  test('the task form sets either exercise, or the first learner\'s', async () => {
    const page = await openView();
    await until(page, () => !document.getElementById('Class').hidden, undefined, 'the view');
    await page.raw.click('#ShowTaskForm');
    await page.raw.click('input[name="kind"][value="directrix"]');
    await page.raw.click('#SetTask');
    // The live picture may bring the new task before the form has its
    // answer and closes.
    await until(page, (t) => document.getElementById('Task').textContent === t
      && document.getElementById('TaskForm').hidden, 'F (0, 2), ℓ: y＝−2, e＝1.0', 'the directrix task, the form closed');
    assert.equal((await teacher('state')).task, 'directrix 0,2 y=-2 e=10');

    // Out of range: said on the form, nothing sent.
    await page.raw.click('#ShowTaskForm');
    await page.raw.click('input[name="kind"][value="foci"]');
    await page.raw.$eval('input[name="value"]', (el) => { el.value = '100'; });
    await page.raw.click('#SetTask');
    assert.equal(await page.evaluate(() => document.getElementById('TaskProblem').hidden), false);
    assert.equal((await teacher('state')).task, 'directrix 0,2 y=-2 e=10');

    await page.raw.click('#FirstLearner');
    await until(page, () => document.getElementById('Task').classList.contains('waiting'), undefined, 'no task');
    assert.equal((await teacher('state')).task, null);
    // The first learner's hit sets it.
    assert.equal((await hit(learnerId(3), VERTICES[3])).status, 200);
    await until(page, (t) => document.getElementById('Task').textContent === t, ELLIPSE_LABEL, 'the learner\'s task');
    await page.close();
  });

  test('the saved PNG is the picture on the canvas; the CSV has the points', async () => {
    const page = await openView();
    const folder = path.join(root, 'saved');
    await downloadsTo(page, folder);
    await until(page, () => document.getElementById('Points').textContent !== '0', undefined, 'the points');
    await until(page, () => document.getElementById('ClassView').width > 0, undefined, 'the picture');
    await page.raw.click('#SavePng');
    const png = await saved(folder, 'tanrelo-class.png');
    assert.deepEqual(await pngPixels(page, png), await canvasPixels(page));
    assert.ok(png.equals(await teacher('view.png')), 'the saved file is the server\'s PNG, byte for byte');
    await page.raw.click('#SaveCsv');
    const csv = (await saved(folder, 'tanrelo-class.csv')).toString('utf8');
    assert.equal(csv, (await teacher('points.csv')).toString('utf8'));
    assert.match(csv, /\n\d+,0\.00,-4\.00\s*$/);
    await page.close();
  });

  test('the whole class: two learners\' pages and the view', async () => {
    await teacher('task', { task: ELLIPSE });
    await teacher('clear', {});
    const view = await openView();
    await until(view, () => document.getElementById('Points').textContent === '0', undefined, 'an empty class');
    const learners = [];
    for (const conditions of [WORKED_EXAMPLE, WORKED_EXAMPLE,
      // Another ellipse: F1 (−3, 0), F2 (3, 0), 和＝8.
      [...WORKED_EXAMPLE.slice(0, -3), 'Btn08', 'BtnKettei']]) {
      const page = await newPage(browser, { width: 1280, height: 800 });
      await openTanrelo(page, server.url);
      await pressAll(page, conditions);
      learners.push(page);
    }
    // Hits of the class's ellipse from both, a miss from one.
    // Only the page in front draws frames: each learner's in turn.
    const click = async (page, x, y) => {
      await page.raw.bringToFront();
      await clickArea(page, x, y);
    };
    await click(learners[0], ...VERTICES[0]);
    await click(learners[0], ...CENTRE);
    await click(learners[1], ...VERTICES[1]);
    await click(learners[1], ...VERTICES[2]);
    await until(view, () => document.getElementById('Points').textContent === '3'
      && document.getElementById('Learners').textContent === '2', undefined, 'three points of two learners');
    // A hit of the other ellipse (its vertex (4, 0)) adds nothing.
    await click(learners[2], 462, 330);
    await new Promise((resolve) => { setTimeout(resolve, 1000); });
    const state = await teacher('state');
    assert.deepEqual([state.learners, state.points], [2, 3]);
    assert.deepEqual([(await shown(view)).learners, (await shown(view)).points], ['2', '3']);
    // Paused, a learner's hit waits or is dropped, and is not counted.
    await view.raw.bringToFront();
    await view.raw.click('#Open');
    await until(view, () => document.getElementById('Intake').textContent === '一時停止中', undefined, 'paused');
    await click(learners[0], ...VERTICES[3]);
    await view.raw.bringToFront();
    await new Promise((resolve) => { setTimeout(resolve, 1000); });
    assert.equal((await teacher('state')).points, 3);
    await view.raw.click('#Open');
    // The saved picture is the view's.
    const folder = path.join(root, 'whole');
    await downloadsTo(view, folder);
    await view.raw.click('#SavePng');
    assert.deepEqual(await pngPixels(view, await saved(folder, 'tanrelo-class.png')), await canvasPixels(view));
    await view.raw.click('#Clear');
    await view.raw.click('#ClearYes');
    await until(view, () => document.getElementById('Points').textContent === '0', undefined, 'cleared');
    for (const page of learners) {
      // The hit made while paused is refused, as it should be.
      const problems = (await page.problems()).filter((p) => !/409 .*\/class\/hits\)?$/.test(p));
      assert.deepEqual(problems, []);
      await page.close();
    }
    await view.close();
  });

  test('a class\'s ellipse at a projector\'s sizes', { skip: !process.env.TANRELO_TEACHER_SHOTS }, async () => {
    await teacher('task', { task: ELLIPSE });
    await teacher('clear', {});
    // 40 learners, three hits each, spread round the ellipse.
    const sends = [];
    for (let n = 0; n < 40; n += 1) {
      sends.push((async () => {
        for (let k = 0; k < 3; k += 1) {
          const t = 2 * Math.PI * ((n * 3 + k) * 0.618034 % 1);
          await hit(learnerId(100 + n), [Math.round(330 + 33 * 5 * Math.cos(t)), Math.round(330 - 33 * 4 * Math.sin(t))]);
        }
      })());
    }
    await Promise.all(sends);
    const points = (await teacher('state')).points;
    for (const [w, h] of [[1280, 720], [1920, 1080]]) {
      const page = await openView({ width: w, height: h });
      await until(page, (p) => document.getElementById('Points').textContent === String(p), points, 'the points');
      await page.raw.waitForFunction(() => Number(document.getElementById('ClassView').dataset.version) >= 0);
      await page.raw.screenshot({ path: path.join(process.env.TANRELO_TEACHER_SHOTS, `teacher-view-${w}x${h}.png`) });
      await page.close();
    }
  });
});
