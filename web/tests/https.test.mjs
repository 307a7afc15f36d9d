// A school board's service as it ships: deploy/nginx/tanrelo.conf under
// Debian's nginx, unprivileged on free ports of 127.0.0.1, ending TLS with a
// certificate from an authority of the test's own, in front of the real
// tanrelo-server started with deploy/tanrelo/server.conf (board mode). Both
// files are used as they ship with only their paths and ports replaced.
// Plain HTTP is sent on to HTTPS; HTTPS answers carry HSTS and the page's
// headers; the page loads and its service worker installs; two learners
// join a class by its code and their hits reach that class's teacher, in
// its state and at once in its live stream through nginx, and not another
// class's; what a client says of its own address is not believed.
import assert from 'node:assert/strict';
import tls from 'node:tls';
import { after, before, test } from 'node:test';

import {
  TEST_TIMEOUT_MS, WORKED_EXAMPLE, clickArea, expectNoProblems, openTanrelo, pressAll, selectedEngines, waitFor,
} from './harness.mjs';
import { ONE_FILE_POLICY, SERVED_POLICY } from './policy.mjs';
import { startBoard } from './board.mjs';
import { httpsRequest, launchTrusting, openEventStream } from './tls.mjs';

const HSTS = 'max-age=31536000';
const PASS = 'the board\'s teacher pass';

// The worked example's task and its hit at the start's zoom (classroom.test.mjs).
const HIT = [330, 198];

let board;
let certs;
let httpPort;
let base;  // https://127.0.0.1:PORT/
let logFrom = 0;  // what nginx and the server said before this is not looked at

// What nginx and the server said since logFrom.
const nginxErrors = () => board.log().slice(logFrom);

before(async () => {
  board = await startBoard(process.env.TANRELO_WEB_DIR, { pass: PASS });
  ({ certs, httpPort, base } = board);
});

after(async () => {
  await board?.stop();
});

const request = (url, options) => httpsRequest(new URL(url, base), certs.caPem, options);

// A new class, opened with the board's pass: { code, key }.
async function openClass() {
  const res = await request('class/open', {
    method: 'POST', body: '{}', headers: { Authorization: `Bearer ${PASS}`, 'Content-Type': 'application/json' },
  });
  assert.equal(res.status, 201, `POST /class/open: ${res.status} ${res.body}`);
  return JSON.parse(res.body);
}

async function teacherState({ code, key }) {
  const res = await request(`class/${code}/teacher/state`, { headers: { Authorization: `Bearer ${key}` } });
  assert.equal(res.status, 200, `the teacher's state of ${code}: ${res.status} ${res.body}`);
  return JSON.parse(res.body);
}

test('plain HTTP goes on to HTTPS, and HTTPS answers with HSTS and the page\'s headers', async () => {
  const plain = await fetch(`http://127.0.0.1:${httpPort}/teacher.html?x=1`, { redirect: 'manual' });
  assert.equal(plain.status, 301);
  // nginx names the host as the browser asked for it, without the port.
  assert.equal(plain.headers.get('location'), 'https://127.0.0.1/teacher.html?x=1');

  const answers = {
    '': [200, SERVED_POLICY], 'sw.js': [200, SERVED_POLICY], 'tanrelo.html': [200, ONE_FILE_POLICY],
    'tanrelo-directrix.html': [200, ONE_FILE_POLICY], 'missing.js': [404, SERVED_POLICY],
  };
  for (const [file, [status, policy]] of Object.entries(answers)) {
    const res = await request(file);
    assert.equal(res.status, status, file);
    assert.equal(res.headers['strict-transport-security'], HSTS, `${file}: HSTS`);
    assert.equal(res.headers['content-security-policy'], policy, `${file}: the policy`);
    assert.equal(res.headers['x-content-type-options'], 'nosniff', `${file}: nosniff`);
    assert.equal(res.headers['cache-control'], 'no-cache', `${file}: Cache-Control`);
  }
  // The class routes come from the server, with HSTS from nginx and no
  // second Cache-Control.
  const task = await request('class/task');
  assert.deepEqual([task.status, JSON.parse(task.body)], [404, { refused: 'code' }], 'board mode: no code-less class');
  assert.equal(task.headers['strict-transport-security'], HSTS, '/class/task: HSTS');
  assert.equal(task.headers['cache-control'], 'no-store', '/class/task: the server\'s Cache-Control alone');

  // Nothing larger than 4 KiB reaches the server.
  const big = await request('class/AAAAAA/hits', {
    method: 'POST', body: 'x'.repeat(5000), headers: { 'Content-Type': 'application/json' },
  });
  assert.equal(big.status, 413, 'a 5000-byte body');

  // TLS 1.2 and 1.3, and HTTP/2 offered.
  for (const [versions, expected] of [[{ maxVersion: 'TLSv1.2' }, 'TLSv1.2'], [{ minVersion: 'TLSv1.3' }, 'TLSv1.3']]) {
    const socket = await new Promise((resolve, reject) => {
      const s = tls.connect({ host: '127.0.0.1', port: new URL(base).port, ca: certs.caPem, ALPNProtocols: ['h2', 'http/1.1'],
        ...versions }, () => resolve(s));
      s.on('error', reject);
    });
    assert.deepEqual([socket.getProtocol(), socket.alpnProtocol], [expected, 'h2'], `a connection asking ${expected}`);
    socket.destroy();
  }
});

for (const engine of selectedEngines()) {
  test(`${engine.name}: the page over HTTPS installs its worker, and two learners' hits reach their class alone`,
    { timeout: TEST_TIMEOUT_MS }, async () => {
      logFrom = board.log().length;  // the first test's 404 and 413 are logged as errors
      const browser = await launchTrusting(engine, certs.spki);
      const streams = [];
      try {
        const page = await browser.newPage();
        await openTanrelo(page, base);
        const worker = await page.evaluate(() => Promise.race([
          navigator.serviceWorker.ready.then((r) => r.active?.scriptURL ?? null),
          new Promise((resolve) => { setTimeout(() => resolve('not ready within 15 s'), 15000); }),
        ]));
        assert.equal(worker, `${base}sw.js`, 'the service worker');
        await expectNoProblems(page);
        await page.close();

        // Two classes; the teacher of the first watches its live view.
        const [mine, other] = [await openClass(), await openClass()];
        assert.notEqual(mine.code, other.code);
        for (const c of [mine, other]) {
          const stream = await openEventStream(new URL(`class/${c.code}/teacher/events`, base), certs.caPem,
            { Authorization: `Bearer ${c.key}` });
          assert.equal(stream.status, 200, `${c.code}'s live view`);
          assert.match(stream.headers['content-type'], /^text\/event-stream/);
          streams.push(stream);
        }
        const [mineLive, otherLive] = streams;
        await mineLive.next((e) => e.points === 0, 10000);

        // Two learners join by the join address and hit, one after the other
        // (WebKit's one window holds one page at a time).
        for (let i = 0; i < 2; ++i) {
          const learner = await browser.newPage();
          await openTanrelo(learner, `${base}#class=${mine.code}`);
          await waitFor(learner, () => document.getElementById('ClassLine').textContent.includes('あなたの点 0'),
            undefined, { what: 'the class\'s line' });
          await pressAll(learner, WORKED_EXAMPLE);
          await clickArea(learner, ...HIT);
          await waitFor(learner, () => document.getElementById('ClassLine').textContent.includes('あなたの点 1'),
            undefined, { what: 'the class counting the hit' });
          await expectNoProblems(learner);
          await learner.close();
        }

        // The teacher's live view saw both while it was open.
        const seen = await mineLive.next((e) => e.points === 2, 10000);
        assert.equal(seen.learners, 2, 'the live view\'s learners');
        const state = await teacherState(mine);
        assert.deepEqual([state.code, state.points, state.learners, state.closed], [mine.code, 2, 2, false]);
        // Over HTTPS, with the name the browser asked for.
        assert.equal(state.join, `https://127.0.0.1/#class=${mine.code}`, 'the join address');
        const untouched = await teacherState(other);
        assert.deepEqual([untouched.points, untouched.learners], [0, 0], 'the other class');
        assert.ok(otherLive.events.length >= 1 && otherLive.events.every((e) => e.points === 0),
          `the other class's live view: ${JSON.stringify(otherLive.events)}`);
        assert.doesNotMatch(nginxErrors(), /\[(emerg|alert|crit|error)\]/, `nginx reported errors: ${nginxErrors()}`);
      } finally {
        for (const s of streams) s.close();
        await browser.close();
      }
    });
}

// Last: it leaves 127.0.0.1 throttled for a while.
test('what a client says of its address (X-Real-IP, X-Forwarded-Proto) is not believed', async () => {
  // nginx sends the scheme it was reached by, whatever the client says.
  const c = await openClass();
  const forged = await request(`class/${c.code}/teacher/state`,
    { headers: { Authorization: `Bearer ${c.key}`, 'X-Forwarded-Proto': 'http' } });
  assert.equal(JSON.parse(forged.body).join, `https://127.0.0.1/#class=${c.code}`);

  // Wrong codes, each claiming another address: the server counts them all
  // against the one real address, and refuses it.
  const alphabet = 'ACDEFGHJKMNPRTWXY34679';
  const statuses = [];
  for (let i = 0; i < 400 && !statuses.includes(429); ++i) {
    const code = Array.from({ length: 6 }, (_, k) => alphabet[(i * 7 + k * 13 + 5) % alphabet.length]).join('');
    const res = await request(`class/${code}/task`, { headers: { 'X-Real-IP': `203.0.113.${i % 250}` } });
    statuses.push(res.status);
  }
  assert.ok(statuses.includes(429), `no 429 in ${statuses.length} wrong codes from changing X-Real-IP`);
  assert.ok(statuses.slice(0, -1).every((s) => s === 404), `before the 429: ${statuses.join(' ')}`);
});
