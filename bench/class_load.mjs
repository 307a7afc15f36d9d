// A class on the class server (a benchmark, not a test: nothing here passes
// or fails). On loopback only.
//
// Each of CLASSES servers (one per class, as a school's server would run
// them) takes LEARNERS simulated learners, each placing a hit about every
// 2 s (uniformly 1.5..2.5 s) for SECONDS, beside one teacher's view that
// follows the live stream and fetches the picture at each change, as the
// teacher's page does. A learner keeps one connection, as a browser does.
//
// The figures:
//  - from a learner's click (its request sent) to the dot on the teacher's
//    view (the picture fetched after the stream reported a version at least
//    the hit's): median, 99th percentile and maximum;
//  - each server's peak memory (VmHWM) and processor time, and its busiest
//    second;
//  - that every hit the server stored is in the lesson once (the teacher's
//    CSV), and how many were refused because a learner had 100 already.
//
//   TANRELO_WEB_DIR=build/www node bench/class_load.mjs [--learners 40]
//       [--seconds 300] [--classes 1]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const LEARNERS = option('--learners', 40);
const SECONDS = option('--seconds', 300);
const CLASSES = option('--classes', 1);
const dir = process.env.TANRELO_WEB_DIR;
if (!dir) throw new Error('TANRELO_WEB_DIR (the built page) is not set');
const program = process.env.TANRELO_SERVER || path.join(path.dirname(path.resolve(dir)), 'tanrelo-server');
const TASK = 'foci -3,0 3,0 sum 10';
const SPAN = 20;

async function startServer(lesson) {
  const child = spawn(program, [dir, '0', '--lesson', lesson], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const it = lines[Symbol.asyncIterator]();
  const port = Number((await it.next()).value);
  const teacher = (await it.next()).value;
  lines.close();
  child.stdout.resume();
  const key = new URLSearchParams(new URL(teacher).hash.slice(1)).get('key');
  return { child, port, key };
}

function request(agent, port, method, pathname, { body, key } = {}) {
  return new Promise((resolve, reject) => {
    const headers = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (key) headers.Authorization = `Bearer ${key}`;
    const req = http.request({ host: '127.0.0.1', port, method, path: pathname, agent, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

// Pixels of the drawing area that hit the task at SPAN, found by asking a
// scratch server (in memory) with a learner of its own for each (a learner
// may send 10 a second, an address 40).
async function hitPixels() {
  const scratch = await startServer(':memory:');
  const agent = new http.Agent({ keepAlive: true, maxSockets: 8 });
  const candidates = [];
  // The ellipse x²/25 + y²/16 = 1 at 33 pixels a unit, centred on (330, 330).
  for (let i = 0; i < 720; i++) {
    const t = (i / 720) * 2 * Math.PI;
    candidates.push([Math.round(330 + 33 * 5 * Math.cos(t)), Math.round(330 - 33 * 4 * Math.sin(t))]);
  }
  const unique = [...new Map(candidates.map((c) => [c.join(','), c])).values()];
  const hits = [];
  let n = 0;
  await Promise.all(Array.from({ length: 8 }, async () => {
    while (unique.length) {
      const [x, y] = unique.pop();
      const learner = (n++).toString(16).padStart(32, '0');
      let answer;
      // The server takes 40 requests a second from one address: wait when
      // it says so.
      while ((answer = await request(agent, scratch.port, 'POST', '/class/hits',
        { body: { learner, seq: 0, task: TASK, x, y, span: SPAN } })).status === 429) {
        await new Promise((r) => setTimeout(r, 100));
      }
      if (answer.status === 200) hits.push([x, y]);
    }
  }));
  agent.destroy();
  scratch.child.kill('SIGTERM');
  return hits;
}

function procStat(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  const ticks = Number(stat[11]) + Number(stat[12]);  // utime + stime
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (name) => Number(status.match(new RegExp(`${name}:\\s+(\\d+)`))[1]);
  return { seconds: ticks / 100, hwmKb: kb('VmHWM'), threads: kb('Threads') };
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

async function runClass(index, pixels, tmp) {
  const server = await startServer(path.join(tmp, `lesson${index}.sqlite3`));
  const teacherAgent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  await request(teacherAgent, server.port, 'POST', '/class/teacher/task', { body: { task: TASK }, key: server.key });

  // The teacher's view: the stream, and the picture fetched at each change
  // (one fetch at a time, the newest wins).
  const shown = [];  // [time, version] for each picture drawn
  let latestVersion = 0;
  let fetching = false;
  let wanted = false;
  const waiting = [];  // { version, sent } hits not yet on the view
  const latencies = [];
  async function fetchPicture() {
    if (fetching) { wanted = true; return; }
    fetching = true;
    do {
      wanted = false;
      const version = latestVersion;
      await request(teacherAgent, server.port, 'GET', '/class/teacher/view.png', { key: server.key });
      const now = performance.now();
      shown.push([now, version]);
      for (let i = waiting.length - 1; i >= 0; i--) {
        if (waiting[i].version <= version) { latencies.push(now - waiting[i].sent); waiting.splice(i, 1); }
      }
    } while (wanted);
    fetching = false;
  }
  const stream = http.get({ host: '127.0.0.1', port: server.port, path: '/class/teacher/events',
    headers: { Authorization: `Bearer ${server.key}` } });
  stream.on('response', (res) => {
    let buffer = '';
    res.setEncoding('utf8');
    res.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n\n')) >= 0) {
        const event = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const data = event.split('\n').find((l) => l.startsWith('data: '));
        if (!data) continue;
        latestVersion = Math.max(latestVersion, JSON.parse(data.slice(6)).version);
        fetchPicture();
      }
    });
  });
  stream.on('error', () => {});

  const counts = { stored: 0, again: 0, full: 0, other: 0, failed: 0 };
  let busiest = 0;
  let last = procStat(server.child.pid);
  const sampler = setInterval(() => {
    const now = procStat(server.child.pid);
    busiest = Math.max(busiest, now.seconds - last.seconds);
    last = now;
  }, 1000);

  const t0 = performance.now();
  await Promise.all(Array.from({ length: LEARNERS }, async (_, l) => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const learner = Array.from({ length: 4 }, () => Math.floor(Math.random() * 2 ** 32).toString(16).padStart(8, '0')).join('');
    let seq = 0;
    await new Promise((r) => setTimeout(r, Math.random() * 2000));
    while (performance.now() - t0 < SECONDS * 1000) {
      const [x, y] = pixels[(l * 37 + seq * 11) % pixels.length];
      const sent = performance.now();
      try {
        const answer = await request(agent, server.port, 'POST', '/class/hits',
          { body: { learner, seq, task: TASK, x, y, span: SPAN } });
        const body = answer.body.length ? JSON.parse(answer.body) : {};
        if (answer.status === 200 && body.stored) {
          counts.stored++;
          waiting.push({ version: body.version ?? Infinity, sent });
        } else if (answer.status === 200) counts.again++;
        else if (answer.status === 409 && body.refused === 'full') counts.full++;
        else counts.other++;
      } catch {
        counts.failed++;
      }
      seq++;
      await new Promise((r) => setTimeout(r, 1500 + Math.random() * 1000));
    }
    agent.destroy();
  }));
  await new Promise((r) => setTimeout(r, 1000));
  clearInterval(sampler);
  const usage = procStat(server.child.pid);
  const csv = (await request(teacherAgent, server.port, 'GET', '/class/teacher/points.csv', { key: server.key })).body.toString();
  const rows = csv.trim().split('\n').slice(1).filter((l) => /^\d/.test(l));
  const orders = new Set(rows.map((r) => r.split(',')[0]));
  stream.destroy();
  teacherAgent.destroy();
  server.child.kill('SIGTERM');
  return { counts, latencies, usage, busiest, rows: rows.length, distinct: orders.size, unseen: waiting.length };
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-class-'));
const pixels = await hitPixels();
console.log(`${pixels.length} pixels hit ${TASK} at span ${SPAN}; ${CLASSES} class(es) of ${LEARNERS} learners for ${SECONDS} s`);
const results = await Promise.all(Array.from({ length: CLASSES }, (_, i) => runClass(i, pixels, tmp)));
const all = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
results.forEach((r, i) => {
  console.log(`class ${i + 1}: stored ${r.counts.stored}, resent ${r.counts.again}, refused as full ${r.counts.full}, `
    + `other answers ${r.counts.other}, failed ${r.counts.failed}; the lesson holds ${r.rows} points `
    + `(${r.distinct} distinct), ${r.unseen} never seen on the view; server: peak memory ${(r.usage.hwmKb / 1024).toFixed(1)} MiB, `
    + `processor ${r.usage.seconds.toFixed(2)} s in all (${(100 * r.usage.seconds / SECONDS).toFixed(1)} % of one core), `
    + `busiest second ${(100 * r.busiest).toFixed(0)} %, ${r.usage.threads} threads`);
});
console.log(`click to dot on the teacher's view over ${all.length} hits: median ${quantile(all, 0.5).toFixed(1)} ms, `
  + `99th percentile ${quantile(all, 0.99).toFixed(1)} ms, maximum ${all[all.length - 1].toFixed(1)} ms`);
fs.rmSync(tmp, { recursive: true, force: true });
process.exit(0);
