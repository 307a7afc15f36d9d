// The README's nginx configuration, as a school would use it: Debian's nginx,
// started unprivileged on a free port of 127.0.0.1, serves the built folder
// with the page's headers, every file as the folder has it, and the page
// (and the page in one file) starts in the browser. The board's site in
// deploy/ carries the same policies.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { SOURCE_ROOT, expectNoProblems, launchBrowser, newPage, openTanrelo } from './harness.mjs';
import { ONE_FILE_POLICY, SERVED_POLICY } from './policy.mjs';

const NGINX = process.env.NGINX || '/usr/sbin/nginx';
const COMMON = { 'x-content-type-options': 'nosniff', 'referrer-policy': 'no-referrer', 'cache-control': 'no-cache' };

let root;
let nginx;
let port;
let browser;
let errors = '';

// The server block the README shows for nginx.
function readmeServerBlock() {
  const readme = fs.readFileSync(path.join(SOURCE_ROOT, 'README.md'), 'utf8');
  const blocks = [...readme.matchAll(/```nginx\n([^]*?)```/g)].map((m) => m[1]);
  assert.equal(blocks.length, 1, 'the README shows one nginx configuration');
  return blocks[0];
}

// A page in one file: an HTML file that allows its inline parts by their
// hashes in its own policy (the folder's pages load their parts as files).
function isOneFilePage(file, body) {
  return file.endsWith('.html') && /<meta http-equiv="Content-Security-Policy" content="[^"]*'sha256-/.test(body);
}

async function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: p } = probe.address();
      probe.close(() => resolve(p));
    });
  });
}

async function get(file) {
  const res = await fetch(`http://127.0.0.1:${port}/${file}`);
  return { status: res.status, headers: res.headers, body: Buffer.from(await res.arrayBuffer()) };
}

before(async () => {
  assert.ok(process.env.TANRELO_WEB_DIR, 'TANRELO_WEB_DIR (the built page) is not set');
  assert.ok(fs.existsSync(NGINX), `no nginx at ${NGINX}: install Debian's nginx-light (scripts/setup.sh does)`);
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-nginx-'));
  fs.chmodSync(root, 0o755);
  const site = path.join(root, 'tanrelo');
  fs.cpSync(process.env.TANRELO_WEB_DIR, site, { recursive: true });
  port = await freePort();

  const block = readmeServerBlock();
  assert.match(block, /listen 80;/);
  assert.match(block, /root \/var\/www\/tanrelo;/);
  const server = block.replace('listen 80;', `listen 127.0.0.1:${port};`).replace('root /var/www/tanrelo;', `root ${site};`);
  const run = path.join(root, 'run');
  fs.mkdirSync(run, { mode: 0o777 });
  fs.chmodSync(run, 0o777);
  fs.copyFileSync('/etc/nginx/mime.types', path.join(root, 'mime.types'));
  // Everything nginx writes goes into the run folder; it needs no root.
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((t) => `  ${t}_temp_path ${run}/${t};`).join('\n');
  fs.writeFileSync(path.join(root, 'nginx.conf'), `worker_processes 1;
daemon off;
pid ${run}/nginx.pid;
error_log stderr;
events { worker_connections 64; }
http {
  access_log off;
${temp}
${server}
}
`);
  // Unprivileged: as nobody when the tests run as root.
  const command = [NGINX, '-p', run, '-c', path.join(root, 'nginx.conf')];
  const asUser = process.getuid() === 0 ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--'] : [];
  const argv = [...asUser, ...command];
  const check = spawnSync(argv[0], [...argv.slice(1), '-t'], { encoding: 'utf8' });
  assert.equal(check.status, 0, `nginx -t: ${check.stderr}`);
  nginx = spawn(argv[0], argv.slice(1), { stdio: ['ignore', 'ignore', 'pipe'] });
  nginx.stderr.on('data', (d) => { errors += d; });
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      await get('');
      break;
    } catch (e) {
      assert.ok(nginx.exitCode === null, `nginx stopped: ${errors}`);
      assert.ok(Date.now() < deadline, `nginx did not answer: ${e.message} ${errors}`);
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (nginx && nginx.exitCode === null) {
    nginx.kill('SIGQUIT');
    await new Promise((r) => nginx.once('exit', r));
  }
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

test('nginx with the README\'s configuration serves every file of the folder with the headers', async () => {
  const sums = fs.readFileSync(path.join(process.env.TANRELO_WEB_DIR, 'SHA256SUMS'), 'utf8').trim().split('\n')
    .map((line) => line.split(/\s+\*?/));
  assert.ok(sums.length >= 15, 'SHA256SUMS lists the folder');
  const types = {
    'index.html': /^text\/html; charset=utf-8$/, 'tanrelo.html': /^text\/html; charset=utf-8$/,
    'app.js': /^(application|text)\/javascript; charset=utf-8$/, 'style.css': /^text\/css; charset=utf-8$/,
    'tanrelo_web.wasm': /^application\/wasm$/, 'manifest.webmanifest': /^application\/manifest\+json$/,
    'fonts/TanreloPGothic.woff2': /^font\/woff2$/, 'icons/icon-192.png': /^image\/png$/,
  };
  for (const [digest, file] of [...sums, ['', 'SHA256SUMS']]) {
    const res = await get(file);
    assert.equal(res.status, 200, file);
    if (digest) assert.equal(createHash('sha256').update(res.body).digest('hex'), digest, `${file}'s bytes`);
    if (types[file]) assert.match(res.headers.get('content-type'), types[file], `${file}'s type`);
    const policy = isOneFilePage(file, res.body) ? ONE_FILE_POLICY : SERVED_POLICY;
    assert.equal(res.headers.get('content-security-policy'), policy, `${file}: the policy`);
    for (const [name, value] of Object.entries(COMMON)) assert.equal(res.headers.get(name), value, `${file}: ${name}`);
  }
  const missing = await get('missing.js');
  assert.equal(missing.status, 404);
  assert.equal(missing.headers.get('content-security-policy'), SERVED_POLICY, 'a 404 carries the policy too');
});

test('both pages and both pages in one file start in the browser from nginx', async () => {
  errors = '';  // the first test's 404 is logged as an error
  for (const file of ['', 'directrix.html', 'tanrelo.html', 'tanrelo-directrix.html']) {
    const page = await newPage(browser);
    await openTanrelo(page, `http://127.0.0.1:${port}/${file}`);
    await expectNoProblems(page);
    await page.close();
  }
  assert.doesNotMatch(errors, /\[(emerg|alert|crit|error)\]/, `nginx reported errors: ${errors}`);
});

// The board's site (deploy/nginx/tanrelo.conf, served in https.test.mjs)
// carries the same policies: the folder's for the server, the one file's in
// that file's own location, and no other.
test('the board\'s nginx site carries the page\'s policies as policy.py writes them', () => {
  const site = fs.readFileSync(path.join(SOURCE_ROOT, 'deploy', 'nginx', 'tanrelo.conf'), 'utf8');
  const parts = site.split(/(?=location ~ \^\/tanrelo\(-directrix\)\?\\\.html\$ \{)/);
  assert.equal(parts.length, 2, 'the site has the one-file pages\' location');
  const policies = (text) => [...text.matchAll(/add_header Content-Security-Policy "([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(policies(parts[0]), [SERVED_POLICY], 'the folder\'s policy');
  assert.deepEqual(policies(parts[1]), [ONE_FILE_POLICY], 'the one-file pages\' policy');
});
