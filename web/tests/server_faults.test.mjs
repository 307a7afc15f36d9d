// The class server (tanrelo-server) and requests it cannot take: each gets a 4xx answer with the
// security headers, its connection is closed, and the server goes on
// serving. Also what it prints when it serves a class (--public).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, before, test } from 'node:test';

import { serverProgram, startServer } from './harness.mjs';

let root;
let server;
const TIMEOUT_S = 1;  // the server's time for a client to send its request

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-faults-'));
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>t</title>');
  server = await startServer(root, { args: ['--timeout', String(TIMEOUT_S)] });
});

after(async () => {
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// Sends the bytes (in pieces, with a pause after each but the last) on a
// connection of its own and reads until the server closes it. Resolves to
// { head, closed, ms }: the answer's status line and headers, whether the
// server closed the connection, and how long the answer took.
function exchange(pieces, { pauseMs = 0, waitMs = 10000, port = server.port } = {}) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const socket = net.connect({ host: '127.0.0.1', port });
    const chunks = [];
    const timer = setTimeout(() => {
      socket.destroy();
      resolve({ head: Buffer.concat(chunks).toString('latin1'), closed: false, ms: Date.now() - started });
    }, waitMs);
    socket.on('connect', async () => {
      for (let i = 0; i < pieces.length; ++i) {
        if (socket.destroyed) return;
        socket.write(pieces[i]);
        if (i + 1 < pieces.length) await new Promise((r) => setTimeout(r, pauseMs));
      }
    });
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', (e) => { if (e.code !== 'ECONNRESET' && e.code !== 'EPIPE') reject(e); });
    socket.on('close', () => {
      clearTimeout(timer);
      const text = Buffer.concat(chunks).toString('latin1');
      resolve({ head: text.split('\r\n\r\n')[0], closed: true, ms: Date.now() - started });
    });
  });
}

const status = (head) => Number((/^HTTP\/1\.[01] (\d{3}) /.exec(head) ?? [])[1]);
const header = (head, name) => (new RegExp(`^${name}: (.*)$`, 'im').exec(head) ?? [])[1];

test('every malformed request gets a 4xx with the headers, and the server keeps serving', async () => {
  const cases = [
    // [what, bytes sent, status]
    ['a NUL byte in the path', 'GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a NUL byte in a folder name', 'GET /a%00b/index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a lone surrogate in the path', 'GET /%ED%A0%80 HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a byte that is no UTF-8 in the path', 'GET /%FF.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a header line without a colon among good ones', 'GET / HTTP/1.1\r\nHost: x\r\nno colon\r\nAccept: */*\r\n\r\n', 400],
    ['an overlong path', `GET /${'a'.repeat(10000)} HTTP/1.1\r\nHost: x\r\n\r\n`, 414],
    ['a long path within the limit', `GET /${'a'.repeat(5000)} HTTP/1.1\r\nHost: x\r\n\r\n`, 404],
    ['an unknown method', 'BREW / HTTP/1.1\r\nHost: x\r\n\r\n', 405],
    ['POST', 'POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n', 405],
    ['DELETE', 'DELETE /index.html HTTP/1.1\r\nHost: x\r\n\r\n', 405],
    ['a request line of one word', 'GARBAGE\r\n\r\n', 400],
    ['a request line of two words (HTTP/0.9)', 'GET /\r\n\r\n', 400],
    ['a request line of four words', 'GET / HTTP/1.1 more\r\n\r\n', 400],
    ['a broken version', 'GET / HTTP/1.x\r\n\r\n', 400],
    ['no version', 'GET / hello\r\n\r\n', 400],
    ['a header line without a colon', 'GET / HTTP/1.1\r\nthis is no header\r\n\r\n', 400],
    ['an overlong header line', `GET / HTTP/1.1\r\nX-Long: ${'b'.repeat(70000)}\r\n\r\n`, 431],
    ['binary noise', '\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n', 400],
    // Where a body ends must be beyond doubt, or what follows it is read as
    // another request.
    ['a header line without a colon on a POST',
      'POST /class/hits HTTP/1.1\r\nHost: x\r\nno colon\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}', 400],
    ['two lengths, the shorter first',
      'POST /class/hits HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 40\r\n\r\n{}GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['two lengths, the longer first',
      'POST /class/hits HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\nContent-Length: 2\r\n\r\n{}GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a length beside a chunked body',
      'POST /class/hits HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n', 400],
    ['a GET with a body', 'GET /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello', 400],
    ['a POST with no length', 'POST /class/teacher/close HTTP/1.1\r\nHost: x\r\n\r\n', 411],
  ];
  for (const [what, bytes, expected] of cases) {
    const answer = await exchange([Buffer.from(bytes, 'latin1')]);
    assert.equal(status(answer.head), expected, `${what}: ${answer.head.split('\r\n')[0] || '(no answer)'}`);
    assert.equal(header(answer.head, 'X-Content-Type-Options'), 'nosniff', `${what}: the security headers`);
    if (expected === 405) assert.equal(header(answer.head, 'Allow'), 'GET, HEAD', `${what}: Allow`);
    assert.ok(answer.closed, `${what}: the connection is closed`);
    const next = await exchange(['GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n']);
    assert.equal(status(next.head), 200, `after ${what}: the next request`);
  }
});

test('a slow client gets 408 once its time is up, while others are served', async () => {
  const cases = [
    // [what, pieces sent, with a pause of this many ms between them]
    ['silent after connecting', [''], 0],
    ['half a request line', ['GET /index.ht'], 0],
    ['the headers never end', ['GET /index.html HTTP/1.1\r\n', 'Host: x\r\n'], 300],
  ];
  const slow = cases.map(([, pieces, pauseMs]) => exchange(pieces.map((p) => Buffer.from(p)), { pauseMs }));
  // Served at once, while the slow ones hang.
  const started = Date.now();
  const quick = await exchange(['GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n']);
  assert.equal(status(quick.head), 200);
  assert.ok(Date.now() - started < TIMEOUT_S * 1000, 'a request made while slow clients wait is answered at once');
  const answers = await Promise.all(slow);
  cases.forEach(([what], i) => {
    assert.equal(status(answers[i].head), 408, `${what}: ${answers[i].head.split('\r\n')[0] || '(no answer)'}`);
    assert.ok(answers[i].closed, `${what}: closed`);
    assert.ok(answers[i].ms >= TIMEOUT_S * 1000 - 50 && answers[i].ms < TIMEOUT_S * 1000 + 8000,
      `${what}: answered after ${answers[i].ms} ms`);
  });
});

test('--public prints one line with the address learners type, then its QR code', async () => {
  // A free port: listen on 0, close, hand the number over.
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: p } = probe.address();
      probe.close(() => resolve(p));
    });
  });
  const lessons = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-lesson-'));
  const child = spawn(serverProgram(), [root, String(port), '--public', '--lesson', path.join(lessons, 'lesson.sqlite3')],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  try {
    const lines = [];
    const reader = readline.createInterface({ input: child.stdout });
    reader.on('line', (l) => lines.push(l));
    // The line comes once the server listens; it is then asked on loopback
    // (only loopback is ever asked here).
    const deadline = Date.now() + 20000;
    while (lines.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    const answer = await exchange(['GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'], { port });
    assert.equal(status(answer.head), 200, 'served on 127.0.0.1 as well');
    const more = Date.now() + 3000;
    while (lines.length < 12 && Date.now() < more) await new Promise((r) => setTimeout(r, 100));
    // The learners' line, its QR code, then where the teacher's view opens:
    // on this computer, with no key for a camera to take from the projector.
    const teacherLine = lines.findIndex((l) => l.startsWith("Teacher's view"));
    assert.ok(teacherLine > 0, `the teacher's view's address follows: ${lines.join('\n')}`);
    assert.equal(lines[teacherLine], `Teacher's view: open http://127.0.0.1:${port}/teacher.html on this computer`);
    assert.ok(lines.every((l) => !/[0-9a-f]{32}/.test(l)), 'no key is printed');
    const servers = lines.slice(0, teacherLine).filter((l) => /https?:\/\//.test(l));
    assert.equal(servers.length, 1, `one line with the learners' address: ${lines.join('\n')}`);
    const m = /^Tanrelo for the class: learners type http:\/\/(\d+\.\d+\.\d+\.\d+):(\d+)\/.* \(class [ACDEFGHJKMNPRTWXY34679]{6}; Ctrl\+C stops\)$|^Tanrelo: http:\/\/127\.0\.0\.1:(\d+)\/ on this computer only/.exec(servers[0]);
    assert.ok(m, servers[0]);
    assert.equal(Number(m[2] ?? m[3]), port);
    if (m[1]) {
      assert.ok(!m[1].startsWith('127.'), 'the address is one the other computers can reach');
      // The QR code: rows of half-block characters, all of one width.
      const code = lines.slice(lines.indexOf(servers[0]) + 1, teacherLine).filter((l) => l.length > 0);
      assert.ok(code.length >= 10, `a QR code follows: ${code.length} lines`);
      assert.ok(code.every((l) => /^[ █▀▄]+$/.test(l) && [...l].length === [...code[0]].length), 'the QR code\'s rows');
    }
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    fs.rmSync(lessons, { recursive: true, force: true });
  }
});

test('revalidation goes by content: a changed file with the same time is served anew', async () => {
  const file = path.join(root, 'sw.js');
  const get = async (headers = '') => {
    const answer = await exchange([`GET /sw.js HTTP/1.1\r\nHost: x\r\n${headers}Connection: close\r\n\r\n`]);
    return { status: status(answer.head), etag: header(answer.head, 'ETag') };
  };
  fs.writeFileSync(file, "const CACHE_VERSION = 'aaaa';\n");
  const time = new Date('2024-01-01T00:00:00Z');
  fs.utimesSync(file, time, time);
  const first = await get();
  assert.equal(first.status, 200);
  assert.match(first.etag, /^"[0-9a-f]{32}"$/);
  const since = `If-Modified-Since: ${new Date('2025-01-01T00:00:00Z').toUTCString()}\r\n`;
  assert.equal((await get(`If-None-Match: ${first.etag}\r\n${since}`)).status, 304, 'unchanged');
  // A new build's file, of the same size and with the same time.
  fs.writeFileSync(file, "const CACHE_VERSION = 'bbbb';\n");
  fs.utimesSync(file, time, time);
  const second = await get(`If-None-Match: ${first.etag}\r\n${since}`);
  assert.equal(second.status, 200, 'changed');
  assert.notEqual(second.etag, first.etag);
});

test('a class at once: 300 connections opened together are all answered', async () => {
  // Forty browsers open several connections each; a short listen queue
  // resets most of them.
  const answers = await Promise.all(Array.from({ length: 300 },
    () => exchange(['GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'], { waitMs: 60000 })));
  const statuses = answers.map((a) => status(a.head));
  assert.deepEqual(statuses.filter((s) => s !== 200), [], 'connections not answered 200');
});

test('the verbose log names no learner and no address', async () => {
  const verbose = await startServer(root, { args: ['--verbose'], stderr: 'pipe' });
  let log = '';
  verbose.child.stderr.on('data', (d) => { log += d; });
  try {
    const learner = 'c0ffee'.padEnd(32, '1');
    const url = `http://127.0.0.1:${verbose.port}/`;
    await fetch(`${url}class/task?learner=${learner}`);
    await fetch(`${url}class/${verbose.code}/task?learner=${learner}`);
    await fetch(`${url}class/hits`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ learner, seq: 0, task: 'foci -3,0 3,0 sum 10', x: 330, y: 198, span: 20 }),
    });
    await fetch(`${url}index.html`, { headers: { 'User-Agent': 'Browser/1.0 (a learner\'s tablet)' } });
    await new Promise((r) => { setTimeout(r, 200); });
    assert.match(log, /"GET \/class\/task HTTP\/1\.1" 200/, 'a line for each request');
    assert.match(log, /"POST \/class\/hits HTTP\/1\.1" 200/);
    for (const named of [learner, '127.0.0.1', 'tablet', verbose.secret]) {
      assert.ok(!log.includes(named), `the log names ${named}: ${log}`);
    }
  } finally {
    await verbose.stop();
  }
});
