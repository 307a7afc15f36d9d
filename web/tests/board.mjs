// A school board's service as it ships, for the tests and the benchmarks:
// deploy/nginx/tanrelo.conf under Debian's nginx, unprivileged on free ports
// of 127.0.0.1, ending TLS with a certificate from an authority of its own,
// in front of the real tanrelo-server started with deploy/tanrelo/server.conf
// (board mode). Both files are used as they ship, with only their paths and
// ports replaced; a line that is no longer there stops the start.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { SOURCE_ROOT } from './design.mjs';
import { serverProgram } from './server.mjs';
import { makeCertificates } from './tls.mjs';

export const NGINX = process.env.NGINX || '/usr/sbin/nginx';
export const SITE = path.join(SOURCE_ROOT, 'deploy', 'nginx', 'tanrelo.conf');
export const SETTINGS = path.join(SOURCE_ROOT, 'deploy', 'tanrelo', 'server.conf');

export async function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: p } = probe.address();
      probe.close(() => resolve(p));
    });
  });
}

// text with each shipped line replaced, each found exactly as often as said.
export function substitute(text, replacements, what) {
  for (const [shipped, here, times = 1] of replacements) {
    assert.equal(text.split(shipped).length - 1, times, `${what}: '${shipped}' ${times} time(s)`);
    text = text.replaceAll(shipped, here);
  }
  return text;
}

async function waitForPort(port, child, what, log = () => '') {
  const deadline = Date.now() + 20000;
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    assert.ok(child.exitCode === null, `${what} stopped: ${log()}`);
    assert.ok(Date.now() < deadline, `${what} did not listen within 20 s: ${log()}`);
    await new Promise((r) => { setTimeout(r, 100); });
  }
}

async function stop(child, signal) {
  if (child && child.exitCode === null && child.signalCode === null) {
    child.kill(signal);
    await new Promise((r) => child.once('exit', r));
  }
}

// Starts the service on a copy of the built page in `www` with the teacher
// pass `pass`; `workers` and `connections` size nginx (one worker of 256
// connections unless said). Resolves to { base (https://127.0.0.1:PORT/),
// httpPort, certs (makeCertificates'), root, server, nginx (the two
// processes), log() (what both said on stderr), stop() }.
export async function startBoard(www, { pass, workers = 1, connections = 256 } = {}) {
  assert.ok(www, 'the built page (TANRELO_WEB_DIR) is not set');
  assert.ok(fs.existsSync(NGINX), `no nginx at ${NGINX}: install Debian's nginx-light (scripts/setup.sh does)`);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-board-'));
  fs.chmodSync(root, 0o755);
  const certs = makeCertificates(root);
  const site = path.join(root, 'www');
  fs.cpSync(www, site, { recursive: true });
  let serverLog = '';
  let nginxLog = '';
  let server;
  let nginx;
  const stopAll = async () => {
    await stop(nginx, 'SIGQUIT');
    await stop(server, 'SIGTERM');
    fs.rmSync(root, { recursive: true, force: true });
  };
  try {
    // The server with the board's settings.
    const serverPort = await freePort();
    const passFile = path.join(root, 'teacher-pass');
    fs.writeFileSync(passFile, `${pass}\n`, { mode: 0o600 });
    const settings = path.join(root, 'server.conf');
    fs.writeFileSync(settings, substitute(fs.readFileSync(SETTINGS, 'utf8'), [
      ['pass-file = /etc/tanrelo/teacher-pass\n', `pass-file = ${passFile}\n`],
      ['lesson = /var/lib/tanrelo/lesson.sqlite3\n', `lesson = ${path.join(root, 'lesson.sqlite3')}\n`],
      ['folder = /usr/share/tanrelo/www\n', `folder = ${site}\n`],
      ['port = 8080\n', `port = ${serverPort}\n`],
    ], 'server.conf'));
    server = spawn(serverProgram(), ['--config', settings], { stdio: ['ignore', 'ignore', 'pipe'] });
    server.stderr.on('data', (d) => { serverLog += d; });
    await waitForPort(serverPort, server, 'the server', () => serverLog);

    // nginx with the board's site.
    const httpPort = await freePort();
    const httpsPort = await freePort();
    const conf = substitute(fs.readFileSync(SITE, 'utf8'), [
      ['listen 80;', `listen 127.0.0.1:${httpPort};`],
      ['listen [::]:80;', '# (IPv6 left out here)'],
      ['listen 443 ssl http2;', `listen 127.0.0.1:${httpsPort} ssl http2;`],
      ['listen [::]:443 ssl http2;', '# (IPv6 left out here)'],
      ['ssl_certificate /etc/ssl/certs/tanrelo.pem;', `ssl_certificate ${certs.chain};`],
      ['ssl_certificate_key /etc/ssl/private/tanrelo.key;', `ssl_certificate_key ${certs.key};`],
      ['root /usr/share/tanrelo/www;', `root ${site};`],
      ['proxy_pass http://127.0.0.1:8080;', `proxy_pass http://127.0.0.1:${serverPort};`, 2],
    ], 'the nginx site');
    const run = path.join(root, 'run');
    fs.mkdirSync(run, { mode: 0o777 });
    fs.chmodSync(run, 0o777);
    fs.copyFileSync('/etc/nginx/mime.types', path.join(root, 'mime.types'));
    // Everything nginx writes goes into the run folder; it needs no root.
    const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((t) => `  ${t}_temp_path ${run}/${t};`).join('\n');
    fs.writeFileSync(path.join(root, 'nginx.conf'), `worker_processes ${workers};
daemon off;
pid ${run}/nginx.pid;
error_log stderr;
events { worker_connections ${connections}; }
http {
  access_log off;
${temp}
${conf}
}
`);
    const command = [NGINX, '-p', run, '-c', path.join(root, 'nginx.conf')];
    const asUser = process.getuid() === 0 ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--'] : [];
    const argv = [...asUser, ...command];
    const check = spawnSync(argv[0], [...argv.slice(1), '-t'], { encoding: 'utf8' });
    assert.equal(check.status, 0, `nginx -t: ${check.stderr}`);
    nginx = spawn(argv[0], argv.slice(1), { stdio: ['ignore', 'ignore', 'pipe'] });
    nginx.stderr.on('data', (d) => { nginxLog += d; });
    await waitForPort(httpsPort, nginx, 'nginx', () => nginxLog);
    return {
      base: `https://127.0.0.1:${httpsPort}/`,
      httpPort,
      certs,
      root,
      server,
      nginx,
      log: () => `server: ${serverLog}\nnginx: ${nginxLog}`,
      stop: stopAll,
    };
  } catch (error) {
    await stopAll();
    throw error;
  }
}
