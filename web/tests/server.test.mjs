// The class server (tanrelo-server) on its own: what each file is served as, the headers every
// response carries, what it refuses, where it listens and how it stops.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serverProgram, startServer } from './harness.mjs';
import { ONE_FILE_POLICY, SERVED_POLICY } from './policy.mjs';

const SECURITY = {
  'content-security-policy': SERVED_POLICY,
  'x-content-type-options': 'nosniff',
  'referrer-policy': 'no-referrer',
  'cache-control': 'no-cache',
};

let root;
let served;
let server;

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-serve-'));
  served = path.join(root, 'site');
  fs.mkdirSync(path.join(served, 'fonts'), { recursive: true });
  fs.mkdirSync(path.join(served, 'empty'));
  fs.writeFileSync(path.join(root, 'secret.txt'), 'outside the served folder');
  const files = {
    'index.html': '<!doctype html><title>t</title>',
    'tanrelo.html': '<!doctype html><title>one</title>',
    'style.css': 'body{}',
    'app.js': '"use strict";',
    'module.mjs': 'export {};',
    'tanrelo_web.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
    'manifest.webmanifest': '{}',
    'fonts/face.woff2': Buffer.from('wOF2'),
    'icon.png': Buffer.from([0x89, 0x50, 0x4e, 0x47]),
    'icon.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>',
    'data.json': '{}',
    'unknown.xyz': 'x',
  };
  for (const [name, body] of Object.entries(files)) fs.writeFileSync(path.join(served, name), body);
  // Links: one that leads out of the folder, one to a folder outside, one
  // that stays inside.
  fs.mkdirSync(path.join(root, 'outside'));
  fs.writeFileSync(path.join(root, 'outside', 'secret.txt'), 'outside the served folder');
  fs.symlinkSync(path.join(root, 'secret.txt'), path.join(served, 'out.txt'));
  fs.symlinkSync(path.join(root, 'outside'), path.join(served, 'away'));
  fs.symlinkSync('style.css', path.join(served, 'same.css'));
  server = await startServer(served);
});

after(async () => {
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// A GET of the path exactly as written (fetch would tidy "..").
function get(rawPath, port = server.port) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('each file is served with its type, its bytes and the security headers', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', 'index.html'],
    ['/index.html', 'text/html; charset=utf-8', 'index.html'],
    ['/style.css', 'text/css; charset=utf-8', 'style.css'],
    ['/app.js', 'text/javascript; charset=utf-8', 'app.js'],
    ['/module.mjs', 'text/javascript; charset=utf-8', 'module.mjs'],
    ['/tanrelo_web.wasm', 'application/wasm', 'tanrelo_web.wasm'],
    ['/manifest.webmanifest', 'application/manifest+json', 'manifest.webmanifest'],
    ['/fonts/face.woff2', 'font/woff2', 'fonts/face.woff2'],
    ['/icon.png', 'image/png', 'icon.png'],
    ['/icon.svg', 'image/svg+xml', 'icon.svg'],
    ['/data.json', 'application/json', 'data.json'],
    ['/index.html?v=2', 'text/html; charset=utf-8', 'index.html'],
    ['/unknown.xyz', 'application/octet-stream', 'unknown.xyz'],
  ];
  for (const [url, type, file] of cases) {
    const res = await get(url);
    assert.equal(res.status, 200, url);
    assert.equal(res.headers['content-type'], type, url);
    assert.deepEqual(res.body, fs.readFileSync(path.join(served, file)), url);
    for (const [name, value] of Object.entries(SECURITY)) assert.equal(res.headers[name], value, `${url}: ${name}`);
  }
});

test('the page in one file is sent with only what its own policy cannot say', async () => {
  const cases = [
    ['/tanrelo.html', ONE_FILE_POLICY],
    ['/tanrelo.html?v=2', ONE_FILE_POLICY],
    ['/index.html', SERVED_POLICY],
  ];
  for (const [url, policy] of cases) {
    const res = await get(url);
    assert.equal(res.status, 200, url);
    assert.equal(res.headers['content-security-policy'], policy, url);
    assert.equal(res.headers['x-content-type-options'], 'nosniff', url);
  }
});

test('nothing outside the folder, no folder listings, and errors carry the headers too', async () => {
  const cases = [
    ['/missing.js', 404],
    ['/empty/', 404],               // a folder without index.html is not listed
    ['/fonts/', 404],
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/fonts/../../secret.txt', 404],
    ['/%2e%2e/%2E%2E/secret.txt', 404],
    ['/..%2fsecret.txt', 404],
    ['//secret.txt', 404],
    ['/out.txt', 404],              // a link that leads out of the folder
    ['/away/secret.txt', 404],      // a linked folder outside it
    ['/away/', 404],
  ];
  for (const [url, status] of cases) {
    const res = await get(url);
    assert.equal(res.status, status, url);
    assert.ok(!res.body.toString().includes('outside the served folder'), `${url} served a file outside the folder`);
    assert.ok(!res.body.toString().includes('face.woff2'), `${url} listed a folder`);
    for (const [name, value] of Object.entries(SECURITY)) assert.equal(res.headers[name], value, `${url}: ${name}`);
  }
  const inside = await get('/same.css');
  assert.equal(inside.status, 200, 'a link that stays inside the folder is served');
  assert.equal(inside.headers['content-type'], 'text/css; charset=utf-8');
  const redirect = await get('/fonts');
  assert.equal(redirect.status, 301);
  assert.equal(redirect.headers.location, '/fonts/');
});

// The listening sockets of a port, as local addresses in /proc/net/tcp's hex.
function listeners(port) {
  const hexPort = port.toString(16).toUpperCase().padStart(4, '0');
  return fs.readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((f) => f.length > 3 && f[3] === '0A' && f[1].endsWith(`:${hexPort}`))
    .map((f) => f[1].split(':')[0]);
}

test('it listens on 127.0.0.1 only, unless told --public', { skip: !fs.existsSync('/proc/net/tcp') && 'no /proc/net/tcp' }, async () => {
  assert.deepEqual(listeners(server.port), ['0100007F']);
  const open = await startServer(served, { args: ['--public'] });
  try {
    assert.deepEqual(listeners(open.port), ['00000000']);
  } finally {
    await open.stop();
  }
});

test('a second server on a port in use, or a missing folder, fails with a message', () => {
  const busy = spawnSync(serverProgram(), [served, String(server.port)], { encoding: 'utf8', timeout: 20000 });
  assert.equal(busy.status, 1);
  assert.match(busy.stderr, /cannot listen on 127\.0\.0\.1:\d+/);
  const missing = spawnSync(serverProgram(), [path.join(root, 'nowhere'), '0'], { encoding: 'utf8', timeout: 20000 });
  assert.equal(missing.status, 2);
  assert.match(missing.stderr, /no such folder/);
  assert.equal(missing.stdout, '');
});

test('quiet while serving, and SIGTERM stops it cleanly', async () => {
  const own = await startServer(served, { stderr: 'pipe' });
  let stderr = '';
  own.child.stderr.on('data', (d) => { stderr += d; });
  assert.equal((await get('/', own.port)).status, 200);
  assert.equal((await get('/missing', own.port)).status, 404);
  const { code, signal } = await own.stop();
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  assert.equal(stderr, '');
  await assert.rejects(get('/', own.port), /ECONNREFUSED/);
});

test('a served link switched to a new build serves the new build at once', async () => {
  const builds = path.join(root, 'builds');
  for (const name of ['a', 'b']) {
    fs.mkdirSync(path.join(builds, name), { recursive: true });
    fs.writeFileSync(path.join(builds, name, 'index.html'), `build ${name}`);
  }
  const link = path.join(builds, 'current');
  fs.symlinkSync(path.join(builds, 'a'), link);
  const own = await startServer(link);
  try {
    assert.equal((await get('/', own.port)).body.toString(), 'build a');
    fs.symlinkSync(path.join(builds, 'b'), `${link}.new`);
    fs.renameSync(`${link}.new`, link);
    assert.equal((await get('/', own.port)).body.toString(), 'build b');
  } finally {
    await own.stop();
  }
});
