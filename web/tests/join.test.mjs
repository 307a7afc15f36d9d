// A learner's page joining a class by its code, against a class server for
// many classes (board mode, its own for this file): by the join address
// (#class=CODE), carried on to the other exercise's page; by typing the code
// in the page's dialog, which says in one line why a code joins nothing;
// two classes on one server, each getting its own learners' hits only; a
// class that its teacher closes under a learner, who goes on alone; and the
// join button and its dialog on each screen, beside a form left as it was.
// With TANRELO_JOIN_SHOTS set to a folder, the dialog on each screen is left
// there. The laptop's class without codes is classroom.test.mjs's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after } from 'node:test';

import {
  CODE_ALPHABET, WORKED_EXAMPLE, clickArea, engineTest, navigation, openClass, openTanrelo, press, pressAll, settle,
  startServer, teacherRequest, waitFor,
} from './harness.mjs';
import { PROFILES } from './profiles.mjs';

const PASS = 'chalk and 7 boards';
const ELLIPSE = 'foci -3,0 3,0 sum 10';
// Design pixels of the drawing area at the start's span: the worked
// example's vertices, exactly on its ellipse.
const VERTICES = [[330, 198], [495, 330], [165, 330], [330, 462]];

const PROBLEMS = {
  malformed: 'コードは６文字です（英字と数字）。',
  code: 'そのコードのクラスはありません。コードを確かめてください。',
  closed: 'このクラスは終わりました。',
  rate: 'しばらく待ってから、もう一度入れてください。',
};

// One board server for the file; a test whose wrong codes must not count
// against the others starts its own.
let shared = null;
const board = () => {
  shared ??= startServer(undefined, { board: { pass: PASS }, stderr: 'ignore' });
  return shared;
};
after(async () => { if (shared) await (await shared).stop(); });

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// A class of the server with the worked example's ellipse as its task.
async function ellipseClass(server) {
  const lesson = await openClass(server, PASS);
  assert.equal((await teacherRequest(server, lesson, 'task', { task: ELLIPSE })).status, 200);
  return lesson;
}

async function state(server, lesson) {
  const response = await teacherRequest(server, lesson, 'state');
  assert.equal(response.status, 200, `the state of ${lesson.code}`);
  return response.json();
}

// A code of the alphabet that no class of these has.
function unknownCode(...lessons) {
  for (let i = 0; ; i += 1) {
    const code = Array.from({ length: 6 }, (_, k) => CODE_ALPHABET[(i * 7 + k * 5) % CODE_ALPHABET.length]).join('');
    if (!lessons.some((l) => l.code === code)) return code;
  }
}

async function lineSays(page, text) {
  await waitFor(page, (t) => {
    const line = document.getElementById('ClassLine');
    return !line.hidden && line.textContent === t;
  }, text, { what: `the class's line saying ${text}` });
}

// What the page shows of its class: the line, the join button, the dialog
// and what it says, the address's fragment and the other exercise's link.
function joinShown(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      line: $('ClassLine').hidden ? null : $('ClassLine').textContent,
      offer: !$('JoinOffer').hidden,
      dialog: $('Join').open,
      problem: $('JoinProblem').hidden ? null : $('JoinProblem').textContent,
      hash: window.location.hash,
      link: $('OtherPage').getAttribute('href'),
    };
  });
}

// Types text into the focused field, key by key.
async function type(page, text) {
  for (const ch of text) await page.key(ch);
}

// Nothing on the device: the class is in the address only.
async function expectNothingStored(page) {
  const stored = await page.evaluate(() => ({
    local: localStorage.length, session: sessionStorage.length, cookie: document.cookie,
  }));
  assert.deepEqual(stored, { local: 0, session: 0, cookie: '' }, 'what the page stored');
}

// The page's problems but the refusals a test asked for (a refused class's
// request is a failed load to the browser).
async function problemsBut(page, statuses) {
  const refused = new RegExp(`(${statuses.join('|')})\\b.*/class/`);
  return (await page.problems()).filter((p) => !refused.test(p));
}

engineTest('the join address joins its class, and the link to the other exercise keeps it', async (ctx) => {
  const server = await board();
  const lesson = await ellipseClass(server);
  const page = await ctx.newPage();
  // As typed from the board: lower case, with a hyphen.
  await openTanrelo(page, `${server.url}#class=${lesson.code.slice(0, 3).toLowerCase()}-${lesson.code.slice(3)}`);
  await lineSays(page, 'クラス　あなたの点 0');
  assert.deepEqual(await joinShown(page), {
    line: 'クラス　あなたの点 0', offer: false, dialog: false, problem: null, hash: `#class=${lesson.code}`,
    link: `directrix.html#class=${lesson.code}`,
  });
  await pressAll(page, WORKED_EXAMPLE);
  await clickArea(page, ...VERTICES[0]);
  await lineSays(page, 'クラス　あなたの点 1');
  const s = await state(server, lesson);
  assert.deepEqual([s.learners, s.points, s.code, s.closed], [1, 1, lesson.code, false]);
  assert.equal(s.join, `${server.url}#class=${lesson.code}`);
  await expectNothingStored(page);

  // The other exercise's page is in the same class, as another learner.
  await navigation(page, () => press(page, 'OtherPage'));
  await lineSays(page, 'クラス　あなたの点 0');
  assert.match(await page.url(), new RegExp(`/directrix\\.html#class=${lesson.code}$`));
  assert.equal((await joinShown(page)).link, `index.html#class=${lesson.code}`);
  assert.deepEqual(await page.problems(), []);
  await page.close();
});

engineTest('the dialog joins the class of a typed code, or says in one line why not', async (ctx) => {
  // A server of the test's own: its wrong codes count against no other test.
  const server = await startServer(undefined, { board: { pass: PASS }, stderr: 'ignore' });
  try {
    const lesson = await ellipseClass(server);
    const closed = await ellipseClass(server);
    assert.equal((await teacherRequest(server, closed, 'close', {})).status, 200);
    const page = await ctx.newPage();
    await openTanrelo(page, server.url);
    // The server takes codes: the page offers to join one, and is in no class.
    await waitFor(page, () => !document.getElementById('JoinOffer').hidden, undefined, { what: 'the join button' });
    assert.deepEqual(await joinShown(page), {
      line: null, offer: true, dialog: false, problem: null, hash: '', link: 'directrix.html',
    });

    await press(page, 'JoinOffer');
    assert.equal((await joinShown(page)).dialog, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'JoinCode');
    await press(page, 'JoinCancel');
    assert.equal((await joinShown(page)).dialog, false);

    await press(page, 'JoinOffer');
    for (const [typed, problem, how] of [
      ['ACDEF', PROBLEMS.malformed, 'Enter'],
      ['acdef0', PROBLEMS.malformed, 'JoinGo'],
      [unknownCode(lesson, closed), PROBLEMS.code, 'JoinGo'],
      [`${closed.code.slice(0, 2)} ${closed.code.slice(2)}`, PROBLEMS.closed, 'Enter'],
    ]) {
      await page.evaluate(() => {
        const field = document.getElementById('JoinCode');
        field.value = '';
        field.focus();
      });
      await type(page, typed);
      if (how === 'Enter') await page.key('Enter');
      else await press(page, how);
      await waitFor(page, (p) => document.getElementById('JoinProblem').textContent === p, problem,
        { what: `the line for ${typed}` });
      assert.deepEqual(await joinShown(page), {
        line: null, offer: true, dialog: true, problem, hash: '', link: 'directrix.html',
      }, `typed ${typed}`);
      assert.equal(await page.evaluate(() => document.getElementById('JoinCode').getAttribute('aria-invalid')), 'true');
    }

    await page.evaluate(() => { document.getElementById('JoinCode').value = ''; });
    await type(page, `${lesson.code.slice(0, 3).toLowerCase()}-${lesson.code.slice(3).toLowerCase()}`);
    await press(page, 'JoinGo');
    await lineSays(page, 'クラス　あなたの点 0');
    assert.deepEqual(await joinShown(page), {
      line: 'クラス　あなたの点 0', offer: false, dialog: false, problem: null, hash: `#class=${lesson.code}`,
      link: `directrix.html#class=${lesson.code}`,
    });
    await pressAll(page, WORKED_EXAMPLE);
    await clickArea(page, ...VERTICES[1]);
    await lineSays(page, 'クラス　あなたの点 1');
    assert.equal((await state(server, lesson)).points, 1);
    await expectNothingStored(page);
    assert.deepEqual(await problemsBut(page, [404, 410]), []);
    await page.close();
  } finally {
    await server.stop();
  }
});

engineTest('a join address whose code joins nothing opens the dialog with why, and leaves the address',
  async (ctx) => {
    const server = await startServer(undefined, { board: { pass: PASS }, stderr: 'ignore' });
    try {
      const closed = await ellipseClass(server);
      assert.equal((await teacherRequest(server, closed, 'close', {})).status, 200);
      for (const [written, problem] of [
        [closed.code, PROBLEMS.closed],
        [unknownCode(closed), PROBLEMS.code],
        ['ACD', PROBLEMS.malformed],
      ]) {
        const page = await ctx.newPage();
        await openTanrelo(page, `${server.url}#class=${written}`);
        await waitFor(page, () => document.getElementById('Join').open, undefined, { what: `the dialog for ${written}` });
        assert.deepEqual(await joinShown(page), {
          line: null, offer: true, dialog: true, problem, hash: '', link: 'directrix.html',
        }, written);
        assert.equal(await page.evaluate(() => document.getElementById('JoinCode').value), written);
        await page.key('Escape');
        await waitFor(page, () => !document.getElementById('Join').open, undefined, { what: 'the dialog closed' });
        assert.deepEqual(await problemsBut(page, [404, 410]), [], written);
        await page.close();
      }
    } finally {
      await server.stop();
    }
  });

engineTest('too many wrong codes: the dialog asks the learner to wait', (engine) => (engine.name === 'chromium' ? {} : {
  skip: 'answering the page\'s requests needs request interception, which only puppeteer\'s Chromium has',
}), async (ctx) => {
  // The server's own limit is its test's; here the page is given its answer.
  const server = await board();
  const page = await ctx.newPage();
  await page.raw.setRequestInterception(true);
  page.raw.on('request', (r) => {
    if (/\/class\/[A-Z0-9]{6}\/task/.test(r.url())) {
      r.respond({ status: 429, contentType: 'application/json', body: '{"refused":"rate"}' });
    } else {
      r.continue();
    }
  });
  await openTanrelo(page, server.url);
  await waitFor(page, () => !document.getElementById('JoinOffer').hidden, undefined, { what: 'the join button' });
  await press(page, 'JoinOffer');
  await type(page, 'ACDEFG');
  await page.key('Enter');
  await waitFor(page, (p) => document.getElementById('JoinProblem').textContent === p, PROBLEMS.rate,
    { what: 'the line asking to wait' });
  assert.equal((await joinShown(page)).line, null);
  await page.close();
});

engineTest('two classes on one server: each class gets its own learners\' hits, and its view shows them',
  async (ctx) => {
    const server = await board();
    const lessons = [await ellipseClass(server), await ellipseClass(server)];
    assert.notEqual(lessons[0].code, lessons[1].code);
    // One learner in each class, one after the other: two hits in the first,
    // three in the second.
    for (const [lesson, hits] of [[lessons[0], VERTICES.slice(0, 2)], [lessons[1], VERTICES.slice(1)]]) {
      const page = await ctx.newPage();
      await openTanrelo(page, `${server.url}#class=${lesson.code}`);
      await lineSays(page, 'クラス　あなたの点 0');
      await pressAll(page, WORKED_EXAMPLE);
      for (const at of hits) await clickArea(page, ...at);
      await lineSays(page, `クラス　あなたの点 ${hits.length}`);
      assert.deepEqual(await page.problems(), []);
      await page.close();
    }
    const [first, second] = [await state(server, lessons[0]), await state(server, lessons[1])];
    assert.deepEqual([first.learners, first.points, second.learners, second.points], [1, 2, 1, 3]);
    // A class's key is its own: the other class's routes refuse it.
    assert.equal((await teacherRequest(server, { code: lessons[1].code, key: lessons[0].key }, 'state')).status, 401);

    // Each teacher's view shows its own class's points.
    for (const [lesson, points] of [[lessons[0], '2'], [lessons[1], '3']]) {
      const view = await ctx.newPage({ width: 1280, height: 720 });
      await view.goto(`${server.url}teacher.html#code=${lesson.code}&key=${lesson.key}`);
      await waitFor(view, (p) => document.getElementById('Points').textContent === p, points,
        { what: `${points} points in ${lesson.code}'s view` });
      assert.equal(await view.evaluate(() => document.getElementById('JoinCode').textContent), lesson.code);
      await view.close();
    }
  });

engineTest('a class closed under a learner: the line says so, the page stops asking and goes on alone',
  async (ctx) => {
    const server = await board();
    const lesson = await ellipseClass(server);
    const page = await ctx.newPage();
    await openTanrelo(page, `${server.url}#class=${lesson.code}`);
    await pressAll(page, WORKED_EXAMPLE);
    await clickArea(page, ...VERTICES[0]);
    await lineSays(page, 'クラス　あなたの点 1');

    assert.equal((await teacherRequest(server, lesson, 'close', {})).status, 200);
    await lineSays(page, 'クラスは終わりました');  // the next poll
    const shown = await joinShown(page);
    assert.deepEqual([shown.hash, shown.link, shown.offer], ['', 'directrix.html', false]);
    const asked = (await page.requests()).filter((u) => u.includes('/class/')).length;
    // Hits made now are the learner's own: the strip shows each, nothing goes.
    await clickArea(page, ...VERTICES[2]);
    await waitFor(page, () => /誤差＝0\.00/.test(document.getElementById('StripResult').textContent), undefined,
      { what: 'the strip showing the hit' });
    await sleep(4000);  // longer than the page's poll
    assert.equal((await page.requests()).filter((u) => u.includes('/class/')).length, asked,
      'requests to the class after it closed');
    assert.equal((await joinShown(page)).line, 'クラスは終わりました');
    assert.equal((await state(server, lesson)).points, 1);
    assert.deepEqual(await problemsBut(page, [410]), []);
    await page.close();
  });

// A screenshot of the page once it has settled: the same twice running (a
// scroll just made can reach Firefox's screen a frame late).
async function steadyShot(page) {
  let last = null;
  for (let i = 0; i < 10; i += 1) {
    await settle(page);
    const shot = await page.screenshot();
    if (last?.equals(shot)) return shot;
    last = shot;
  }
  return last;
}

// The pixels of two screenshots (PNG) that differ outside a box of CSS
// pixels, decoded by the page.
function differingOutside(page, a, b, box) {
  return page.evaluate(async (one, two, r) => {
    const pixels = async (base64) => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [p, q] = [await pixels(one), await pixels(two)];
    if (p.width !== q.width || p.height !== q.height) return [`sizes ${p.width}×${p.height}, ${q.width}×${q.height}`];
    const k = p.width / window.innerWidth;
    const differing = [];
    for (let y = 0; y < p.height; y += 1) {
      for (let x = 0; x < p.width; x += 1) {
        const inside = x >= Math.floor(r.left * k) && x < Math.ceil(r.right * k)
          && y >= Math.floor(r.top * k) && y < Math.ceil(r.bottom * k);
        const i = (y * p.width + x) * 4;
        if (!inside && (p.data[i] !== q.data[i] || p.data[i + 1] !== q.data[i + 1] || p.data[i + 2] !== q.data[i + 2])) {
          if (differing.length < 5) differing.push(`${x},${y}`);
        }
      }
    }
    return differing;
  }, a.toString('base64'), b.toString('base64'), box);
}

const SCREENS = [{ name: 'a 1024×640 laptop', width: 1024, height: 640, touch: false }, ...PROFILES];

for (const screen of SCREENS) {
  engineTest(`${screen.name}: the join button covers nothing of the form, and its dialog fits the screen`,
    (engine) => ({ skip: screen.width < engine.minWidth && `its window is at least ${engine.minWidth} CSS px wide` }),
    async (ctx) => {
      const server = await board();
      const page = await ctx.newPage({ width: screen.width, height: screen.height, hasTouch: screen.touch });
      await openTanrelo(page, server.url);
      await waitFor(page, () => !document.getElementById('JoinOffer').hidden, undefined, { what: 'the join button' });
      // The page with the button is the page without it but for the corner
      // (seen from its top, as it opens, where a page that scrolls has its
      // form).
      const corner = await page.evaluate(() => {
        const r = document.getElementById('OtherExercise').getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      const withOffer = await steadyShot(page);
      await page.evaluate(() => {
        document.getElementById('JoinOffer').hidden = true;
        document.getElementById('OtherExercise').classList.remove('joinable');
      });
      const without = await steadyShot(page);
      await page.evaluate(() => {
        document.getElementById('JoinOffer').hidden = false;
        document.getElementById('OtherExercise').classList.add('joinable');
      });
      assert.deepEqual(await differingOutside(page, withOffer, without, corner), [], 'pixels that differ beside the corner');

      const geometry = await page.evaluate(() => {
        const box = (el) => {
          const r = el.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        const offer = document.getElementById('JoinOffer');
        offer.scrollIntoView({ block: 'nearest' });
        const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const parts = [...document.querySelectorAll('#Form button, #Form canvas, #Form [role="scrollbar"], #Form .group'),
          document.getElementById('ClassLine'), document.getElementById('ContrastToggle'),
          document.getElementById('Statement'), document.getElementById('OtherPage')];
        const at = box(offer);
        return {
          offer: at,
          covers: parts.filter((el) => el.getClientRects().length > 0 && meets(at, box(el))).map((el) => el.id || el.className),
          page: document.scrollingElement.scrollWidth <= document.documentElement.clientWidth,
          reached: document.elementFromPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2) === offer,
        };
      });
      assert.deepEqual(geometry.covers, [], 'what the join button covers');
      assert.ok(geometry.page, 'the page scrolls sideways');
      assert.ok(geometry.reached, 'a press on the join button reaches it');
      // Less than 24 px tall, it has no other target within 24 px of its middle.
      assert.ok(geometry.offer.bottom - geometry.offer.top >= 22 && geometry.offer.right - geometry.offer.left >= 44,
        'the join button\'s size');

      await press(page, 'JoinOffer');
      await type(page, 'ACD');
      await page.key('Enter');
      await waitFor(page, () => !document.getElementById('JoinProblem').hidden, undefined, { what: 'the line' });
      const dialog = await page.evaluate(() => {
        const $ = (id) => document.getElementById(id);
        const r = $('Join').getBoundingClientRect();
        const field = getComputedStyle($('JoinCode'));
        return {
          inside: r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight,
          field: parseFloat(field.fontSize),
          buttons: ['JoinGo', 'JoinCancel'].map((id) => Math.round($(id).getBoundingClientRect().height)),
        };
      });
      assert.ok(dialog.inside, 'the dialog is inside the screen');
      assert.ok(dialog.field >= 16, 'the field\'s text is large enough that a phone does not zoom into it');
      assert.ok(dialog.buttons.every((h) => h >= 44), `the dialog's buttons are ${dialog.buttons} px tall`);
      if (process.env.TANRELO_JOIN_SHOTS) {
        fs.writeFileSync(path.join(process.env.TANRELO_JOIN_SHOTS,
          `join-${ctx.engine.name}-${screen.width}x${screen.height}.png`), await page.screenshot());
      }
      await page.close();
    });
}
