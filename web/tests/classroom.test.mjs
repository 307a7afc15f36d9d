// The page in a class: served where /class/task answers as the class server
// does, the page sends each hit of the class's conditions to /class/hits,
// keeps the hits that got no answer and sends them again, and says so in a
// line outside the form. Elsewhere it does nothing of the kind.
//
// Most tests here play the class themselves, answering the page's class
// requests through request interception: that lets a test choose the class's
// answers (its task, a pause, a fault of the server) and see every request
// the page makes; the last runs the page against the class server itself.
// Interception is Chromium's (puppeteer); Firefox's
// WebDriver BiDi and WebKit's WebDriver have no way to answer a page's
// fetches, so these tests run in Chromium only. The page's code is the same
// in every engine, and the other engines still run every other test with
// the class absent.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  WORKED_EXAMPLE, clickArea, engineTest, expectNoProblems, openTanrelo, pressAll, settle, startServer, waitFor,
} from './harness.mjs';
import { PROFILES } from './profiles.mjs';

const CHROMIUM_ONLY = (engine) => (engine.name === 'chromium' ? {} : {
  skip: 'answering the page\'s requests needs request interception, which only puppeteer\'s Chromium has',
});

// The worked example's task, its hit at the start's zoom and a miss inside it.
const TASK = 'foci -3,0 3,0 sum 10';
const HIT = [330, 198];
const MISS = [330, 210];
const SPAN = 20;  // the zoom bar's first position's ViewSpan

// A class answering the page: its task, whether it takes hits, and what the
// next hits are answered (a status, or 'drop' for no answer at all). Every
// class request the page makes is kept in requests, in order.
async function fakeClass(page, { task = TASK, open = true, yours = 0, answers = 'class' } = {}) {
  // holdPolls: the next questions of the task are held, each answered
  // with the state of when it came, once releasePolls() is called.
  const lesson = { task, open, yours, requests: [], faults: [], unreachable: false, holdPolls: false, held: [] };
  const json = (status, body) => ({
    status, contentType: 'application/json', headers: { 'Cache-Control': 'no-store' }, body: JSON.stringify(body),
  });
  await page.raw.setRequestInterception(true);
  page.raw.on('request', (r) => {
    if (r.isInterceptResolutionHandled()) return;
    const url = new URL(r.url());
    if (!url.pathname.startsWith('/class/')) {
      r.continue();
      return;
    }
    const body = r.postData() ? JSON.parse(r.postData()) : null;
    lesson.requests.push({ method: r.method(), path: url.pathname, query: url.search, body, answered: !lesson.unreachable });
    if (lesson.unreachable) {
      r.abort('internetdisconnected');
    } else if (answers !== 'class') {
      r.respond({ status: 404, contentType: 'text/plain', body: 'Not Found' });
    } else if (url.pathname === '/class/task' && r.method() === 'GET') {
      const answer = json(200, { task: lesson.task, open: lesson.open, yours: lesson.yours });
      if (lesson.holdPolls) lesson.held.push(() => r.respond(answer));
      else r.respond(answer);
    } else if (url.pathname === '/class/hits' && r.method() === 'POST') {
      const fault = lesson.faults.shift();
      if (fault) r.respond(json(fault, {}));
      else if (!lesson.open) r.respond(json(409, { refused: 'paused' }));
      else if (body.task !== lesson.task) r.respond(json(409, { refused: 'task' }));
      else r.respond(json(200, { stored: true, yours: ++lesson.yours }));
    } else {
      r.respond({ status: 404, contentType: 'text/plain', body: 'Not Found' });
    }
  });
  lesson.hits = () => lesson.requests.filter((q) => q.path === '/class/hits');
  lesson.releasePolls = () => Promise.all(lesson.held.splice(0).map((answer) => answer()));
  return lesson;
}

async function classLine(page) {
  return page.evaluate(() => {
    const line = document.getElementById('ClassLine');
    return line.hidden ? null : line.textContent;
  });
}

async function lineSays(page, text) {
  await waitFor(page, (t) => {
    const line = document.getElementById('ClassLine');
    return !line.hidden && line.textContent.includes(t);
  }, text, { what: `the class's line saying ${text}` });
}

// Nothing on the device: no cookie, nothing in either storage, no database.
async function expectNothingStored(page) {
  const stored = await page.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    cookie: document.cookie,
  }));
  assert.deepEqual(stored, { local: 0, session: 0, databases: 0, cookie: '' }, 'what the page stored');
  assert.deepEqual(await page.raw.cookies(), [], 'cookies');
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

async function openInClass(ctx, options) {
  const page = await ctx.newPage();
  const lesson = await fakeClass(page, options);
  await openTanrelo(page, ctx.url);
  return { page, lesson };
}

engineTest('in a class, a hit of the class\'s task is sent once, a miss is not', CHROMIUM_ONLY, async (ctx) => {
  const { page, lesson } = await openInClass(ctx);
  await lineSays(page, 'あなたの点');
  const probe = lesson.requests[0];
  assert.equal(probe.path, '/class/task');
  const learner = new URLSearchParams(probe.query).get('learner');
  assert.match(learner, /^[0-9a-f]{32}$/, 'the learner is 128 random bits in hex');

  await pressAll(page, WORKED_EXAMPLE);
  await clickArea(page, ...MISS);
  await clickArea(page, ...HIT);
  await waitFor(page, () => document.getElementById('ClassLine').textContent.endsWith('あなたの点 1'), undefined,
    { what: 'the class counting the hit' });
  await clickArea(page, ...MISS);
  await sleep(500);
  assert.deepEqual(lesson.hits().map((q) => q.body), [{ learner, seq: 0, task: TASK, x: HIT[0], y: HIT[1], span: SPAN }],
    'the one hit, as the class takes it');
  assert.equal(await classLine(page), 'クラス　あなたの点 1');
  assert.equal(await page.evaluate(() => document.getElementById('ClassLine').getAttribute('role')), 'status');
  await expectNothingStored(page);
  await expectNoProblems(page);

  // A new page is a new learner. Once the service worker holds the page, it
  // still neither answers nor keeps the class's requests.
  await waitFor(page, async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated',
    undefined, { what: 'the service worker' });
  const fromWorker = [];
  page.raw.on('response', (r) => { if (r.url().includes('/class/') && r.fromServiceWorker()) fromWorker.push(r.url()); });
  await page.raw.reload();
  await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined, { what: 'the worker\'s page' });
  await waitFor(page, () => !document.getElementById('ClassLine').hidden, undefined, { what: 'the line again' });
  await clickArea(page, ...MISS);
  const again = lesson.requests.filter((q) => q.path === '/class/task').at(-1);
  assert.notEqual(new URLSearchParams(again.query).get('learner'), learner, 'a reloaded page is another learner');
  assert.deepEqual(fromWorker, [], 'class requests the service worker answered');
  const kept = await page.evaluate(async () => {
    const urls = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) urls.push(request.url);
    }
    return urls.filter((url) => url.includes('/class/'));
  });
  assert.deepEqual(kept, [], 'class requests in the worker\'s cache');
  await page.close();
});

engineTest('a poll that left before a hit was answered does not undo the hit\'s count', CHROMIUM_ONLY, async (ctx) => {
  const { page, lesson } = await openInClass(ctx);
  await lineSays(page, 'あなたの点 0');
  await pressAll(page, WORKED_EXAMPLE);
  // The page's next poll is held with the class's state before the hit.
  lesson.holdPolls = true;
  const deadline = Date.now() + 10000;  // the page asks every 3 s
  while (lesson.held.length === 0 && Date.now() < deadline) await sleep(50);
  assert.equal(lesson.held.length, 1, 'a poll on its way');
  lesson.holdPolls = false;
  await clickArea(page, ...HIT);
  await lineSays(page, 'あなたの点 1');
  const finished = new Promise((resolve) => {
    page.raw.on('requestfinished', (r) => { if (r.url().includes('/class/task')) resolve(); });
  });
  await lesson.releasePolls();
  await finished;
  await settle(page);
  assert.equal(await classLine(page), 'クラス　あなたの点 1', 'the line after the late answer');
  await expectNoProblems(page);
  await page.close();
});

engineTest('conditions other than the class\'s, and a paused intake, send nothing and say so', CHROMIUM_ONLY,
  async (ctx) => {
    const { page, lesson } = await openInClass(ctx, { task: 'foci -4,1 5,-2 diff 3' });
    await lineSays(page, 'あなたの点');
    await pressAll(page, WORKED_EXAMPLE);
    await clickArea(page, ...HIT);
    await lineSays(page, '条件がクラスと違います');

    lesson.task = TASK;
    lesson.open = false;
    await lineSays(page, '停止中');  // the next poll
    await clickArea(page, ...HIT);
    await sleep(300);
    const line = await classLine(page);
    assert.doesNotMatch(line, /条件/, 'the conditions are the class\'s now');
    await sleep(1500);
    assert.equal(lesson.hits().length, 0, 'hits sent to a paused class');
    assert.ok(lesson.hits().every((q) => q.body.task === TASK), 'only hits of the class\'s task are sent');
    await expectNoProblems(page);
    await page.close();
  });

engineTest('offline for a while: the hits made meanwhile arrive afterwards, once each, in order', CHROMIUM_ONLY,
  async (ctx) => {
    const { page, lesson } = await openInClass(ctx);
    await lineSays(page, 'あなたの点');
    await pressAll(page, WORKED_EXAMPLE);
    await clickArea(page, ...HIT);
    await lineSays(page, 'あなたの点 1');

    // A fault of the server: the hit waits and goes again with the same number.
    lesson.faults.push(503);
    await clickArea(page, ...HIT);
    await lineSays(page, 'あなたの点 2');
    assert.deepEqual(lesson.hits().map((q) => q.body.seq), [0, 1, 1], 'a hit answered 503 is sent again as it was');

    await page.raw.setOfflineMode(true);
    lesson.unreachable = true;
    for (let i = 0; i < 3; ++i) await clickArea(page, ...HIT);
    await lineSays(page, '通信切断　送信待ち 3');
    // The learner's own exercise goes on offline: the strip shows the hit.
    assert.match(await page.evaluate(() => document.getElementById('StripResult').textContent), /誤差＝0\.00/);
    await sleep(2500);  // a few resends that get no answer

    lesson.unreachable = false;
    await page.raw.setOfflineMode(false);
    await lineSays(page, 'あなたの点 5');
    await sleep(1500);
    // Each hit reached the class once; the one answered 503 twice, as it was.
    assert.deepEqual(lesson.hits().filter((q) => q.answered).map((q) => q.body.seq), [0, 1, 1, 2, 3, 4],
      'the hits that reached the class, in order');
    assert.ok(lesson.hits().some((q) => !q.answered), 'the page tried while offline');
    assert.equal(lesson.yours, 5, 'each hit counted once');
    assert.doesNotMatch(await classLine(page), /通信/);
    await expectNothingStored(page);
    await page.close();
  });

engineTest('without a class (a static server, /class/task 404) the page shows no line and asks once',
  CHROMIUM_ONLY, async (ctx) => {
    const page = await ctx.newPage();
    const lesson = await fakeClass(page, { answers: 404 });
    await openTanrelo(page, ctx.url);
    await pressAll(page, WORKED_EXAMPLE);
    await clickArea(page, ...HIT);
    await sleep(4000);  // longer than the class's poll
    assert.equal(await classLine(page), null, 'no class line');
    assert.equal(await page.evaluate(() => document.getElementById('JoinOffer').hidden), true,
      'no offer to join a class by its code');
    assert.deepEqual(lesson.requests.map((q) => q.path), ['/class/task'], 'one question, no hit and no polling');
    await expectNothingStored(page);
    await expectNoProblems(page);
    await page.close();
  });

engineTest('a page in one file is in no class, even where a class answers', CHROMIUM_ONLY, async (ctx) => {
  for (const file of ['tanrelo.html', 'tanrelo-directrix.html']) {
    const page = await ctx.newPage();
    const lesson = await fakeClass(page);
    await openTanrelo(page, new URL(file, ctx.url).href);
    await sleep(500);
    assert.equal(await classLine(page), null, `${file}: no class line`);
    assert.deepEqual(lesson.requests, [], `${file}: class requests`);
    await expectNoProblems(page);
    await page.close();
  }
});

engineTest('the class\'s line covers no control of the form, landscape and upright', CHROMIUM_ONLY, async (ctx) => {
  const viewports = [[1024, 640], [1024, 768], ...PROFILES.map((p) => [p.width, p.height])];
  for (const [[width, height], open] of viewports.flatMap((v) => [[v, true], [v, false]])) {
    const page = await ctx.newPage({ width, height });
    // The line's texts with a full count (a learner has at most 100 points).
    await fakeClass(page, { open, yours: 100 });
    await openTanrelo(page, ctx.url);
    await lineSays(page, 'あなたの点 100');
    const overlaps = await page.evaluate(() => {
      const line = document.getElementById('ClassLine').getBoundingClientRect();
      const link = document.getElementById('OtherPage').getBoundingClientRect();
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const parts = [...document.querySelectorAll('#Form button, #Form canvas, #Form [role="scrollbar"], #Form .group')];
      return [...parts.filter((el) => meets(line, el.getBoundingClientRect())).map((el) => el.id || el.className),
        ...(meets(line, link) ? ['the link'] : [])];
    });
    assert.deepEqual(overlaps, [], `${width}×${height}, ${open ? 'open' : 'paused'}: what the line covers`);
    await page.close();
  }
});

// The learner id a page sent with its questions to the class.
function learnerOf(page, asked) {
  const url = asked.find((u) => u.includes('/class/task?learner='));
  return url ? new URL(url).searchParams.get('learner') : null;
}

engineTest('with the class server: hits arrive once each, and offline hits afterwards',
  (engine) => (engine.name === 'chromium' ? {} : { skip: 'cutting one page\'s network is Chromium\'s (puppeteer)' }),
  async (ctx) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-class-'));
    let server = null;
    try {
      server = await startServer(undefined, { args: ['--lesson', path.join(dir, 'lesson.sqlite3')], stderr: 'ignore' });
      assert.equal((await fetch(new URL('class/task', server.url))).status, 200, 'the server\'s class');
      const yours = async (learner) => (await (await fetch(new URL(`class/task?learner=${learner}`, server.url))).json()).yours;
      // Two learners: one with the worked example, one with other conditions.
      const pages = [];
      for (const keys of [WORKED_EXAMPLE, ['BtnMinus', 'Btn04', 'SbnY1Zahyo', 'Btn01', 'SbnX2Zahyo', 'Btn05',
        'SbnY2Zahyo', 'BtnMinus', 'Btn02', 'SbnKyori', 'BtnKyoriSa', 'Btn03', 'BtnKettei']]) {
        const page = await ctx.newPage();
        const asked = [];
        page.raw.on('request', (r) => asked.push(r.url()));
        await openTanrelo(page, server.url);
        await lineSays(page, 'あなたの点 0');
        await pressAll(page, keys);
        pages.push({ page, learner: learnerOf(page, asked) });
      }
      const [a, b] = pages;
      // The first hit sets the class's task; a miss adds nothing.
      await clickArea(a.page, ...HIT);
      await lineSays(a.page, 'あなたの点 1');
      await clickArea(a.page, ...MISS);
      // The other learner's hit is of other conditions: it is not sent.
      await clickArea(b.page, 336, 7);
      await lineSays(b.page, '条件がクラスと違います');
      await sleep(500);
      assert.deepEqual([await yours(a.learner), await yours(b.learner)], [1, 0], 'the learners\' points');

      // Offline: the other three vertices wait, then arrive once each.
      await a.page.raw.setOfflineMode(true);
      for (const [x, y] of [[330, 462], [495, 330], [165, 330]]) await clickArea(a.page, x, y);
      await lineSays(a.page, '送信待ち 3');
      await sleep(2000);
      await a.page.raw.setOfflineMode(false);
      await lineSays(a.page, 'あなたの点 4');
      await sleep(1500);
      assert.equal(await yours(a.learner), 4, 'each hit stored once');
      for (const { page } of pages) {
        await expectNothingStored(page);
        await page.close();
      }
    } finally {
      await server?.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
