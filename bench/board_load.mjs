// A board's service under its classes (a benchmark, not a test: nothing here
// passes or fails). On loopback only: the shipped nginx site and server
// settings (web/tests/board.mjs), with TLS.
//
// CLASSES teachers each open a class with the board's pass (timed: the
// opening's answer, which carries the join code), then follow their class's
// live stream and fetch its picture at each change, one fetch at a time
// with the newest last, as the teacher's page does. LEARNERS learners a
// class each join by the code, ask for the class's task every 3 s as the
// page does, and place a hit about every EVERY seconds (uniformly 0.75..1.25
// of it) for SECONDS, each on TLS connections of its own (a browser's),
// through nginx.
//
// The figures:
//  - the opening of a class: its answer, median and maximum;
//  - from a learner's click (its request sent) to the dot on its teacher's
//    view (the picture fetched after the stream reported a version at least
//    the hit's): median, 99th percentile and maximum;
//  - the server's and nginx's peak memory (VmHWM; nginx's workers summed)
//    and processor time, and the machine's load;
//  - that no class's teacher saw another class's hits (each view's points
//    are its own learners' hits).
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/board_load.mjs [--classes 100] [--learners 40] [--every 30] [--poll 3] [--seconds 120]
import fs from 'node:fs';
import https from 'node:https';

import { startBoard } from '../web/tests/board.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const CLASSES = option('--classes', 100);
const LEARNERS = option('--learners', 40);
const EVERY = option('--every', 30);
const SECONDS = option('--seconds', 120);
// The page asks for its class's task every 3 s; --poll 0 leaves it out.
const POLL_MS = option('--poll', 3) * 1000;
const PASS = 'a pass for the benchmark';
const TASK = 'foci -3,0 3,0 sum 10';
const SPAN = 20;

// Pixels of the area whose point lies well within the sum's tolerance
// (0.06) of 10 for the task at SPAN: the pixel (px, py) is the point
// ((px - 330) * SPAN / 660, (330 - py) * SPAN / 660).
function hitPixels() {
  const pixels = [];
  for (let py = 0; py < 660; py += 1) {
    for (let px = 0; px < 660; px += 1) {
      const x = ((px - 330) * SPAN) / 660;
      const y = ((330 - py) * SPAN) / 660;
      if (Math.abs(Math.hypot(x + 3, y) + Math.hypot(x - 3, y) - 10) < 0.02) pixels.push([px, py]);
    }
  }
  return pixels;
}

const board = await startBoard(process.env.TANRELO_WEB_DIR, { pass: PASS, workers: 2, connections: 16384 });
const base = new URL(board.base);
const ca = board.certs.caPem;

// Each class's school has an address of its own: the class's requests come
// from 127.0.C.1 (loopback takes every 127.x.y.z), as nginx then says.
const schoolOf = (c) => `127.0.${c % 250}.${1 + Math.floor(c / 250)}`;

function request(agent, method, path, { body, key, from } = {}) {
  return new Promise((resolve, reject) => {
    const headers = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (key) headers.Authorization = `Bearer ${key}`;
    const req = https.request({
      host: base.hostname, port: base.port, method, path, agent, headers, ca, localAddress: from,
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

function procStat(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  const ticks = Number(stat[11]) + Number(stat[12]);
  const hwm = Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  return { cpu: ticks / 100, hwmKb: hwm, ppid: Number(stat[1]) };
}
// A process and its children (nginx's workers).
function familyStat(pid) {
  let cpu = 0;
  let hwmKb = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const s = procStat(Number(entry));
      if (Number(entry) === pid || s.ppid === pid) {
        cpu += s.cpu;
        hwmKb += s.hwmKb;
      }
    } catch { /* gone meanwhile */ }
  }
  return { cpu, hwmKb };
}

const pixels = hitPixels();
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
const ms = (x) => `${x.toFixed(1)} ms`;

// The teachers open their classes, one after another as they arrive.
const openings = [];
const classes = [];
for (let c = 0; c < CLASSES; c += 1) {
  const agent = new https.Agent({ keepAlive: true, maxSockets: 2 });
  const started = performance.now();
  const answer = await request(agent, 'POST', '/class/open', { body: {}, key: PASS, from: schoolOf(c) });
  openings.push(performance.now() - started);
  if (answer.status !== 201) throw new Error(`opening a class: ${answer.status} ${answer.body}`);
  const { code, key } = JSON.parse(answer.body);
  await request(agent, 'POST', `/class/${code}/teacher/task`, { body: { task: TASK }, key, from: schoolOf(c) });
  classes.push({ code, key, agent, from: schoolOf(c), pending: [], latencies: [], stored: 0, seen: 0, drawn: -1, wanted: -1, busy: false });
}

// Each teacher's view: the stream, and a picture fetched at each change.
function follow(room) {
  async function fetchPicture() {
    room.busy = true;
    while (room.wanted > room.drawn) {
      const version = room.wanted;
      await request(room.agent, 'GET', `/class/${room.code}/teacher/view.png`, { key: room.key, from: room.from });
      room.drawn = version;
      const now = performance.now();
      room.pending = room.pending.filter((hit) => {
        if (hit.version > version) return true;
        room.latencies.push(now - hit.sent);
        return false;
      });
    }
    room.busy = false;
  }
  return new Promise((resolve, reject) => {
    const req = https.request({
      host: base.hostname, port: base.port, path: `/class/${room.code}/teacher/events`, ca, agent: false,
      localAddress: room.from,
      headers: { Authorization: `Bearer ${room.key}` },
    }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (d) => {
        text += d;
        for (let end; (end = text.indexOf('\n\n')) >= 0; text = text.slice(end + 2)) {
          if (!text.startsWith('data: ')) continue;
          const state = JSON.parse(text.slice(6, end));
          room.seen = state.points;
          room.wanted = Math.max(room.wanted, state.version);
          if (!room.busy) fetchPicture().catch(reject);
        }
      });
      res.on('end', () => { room.ended = true; });
      resolve(req);
    });
    req.on('error', reject);
    req.end();
  });
}
const streams = await Promise.all(classes.map(follow));

// The learners: each joins by the code, then places its hits.
const serverBefore = procStat(board.server.pid);
const nginxBefore = familyStat(board.nginx.pid);
const loadBefore = fs.readFileSync('/proc/loadavg', 'utf8');
let refused = 0;
let polls = 0;
let pollsFailed = 0;
const refusals = {};
const end = performance.now() + SECONDS * 1000;
const learnerRuns = [];
classes.forEach((room, c) => {
  for (let l = 0; l < LEARNERS; l += 1) {
    learnerRuns.push((async () => {
      const agent = new https.Agent({ keepAlive: true, maxSockets: 2 });
      const learner = `${c.toString(16).padStart(8, '0')}${l.toString(16).padStart(8, '0')}`.padEnd(32, 'f');
      // Learners arrive over the first seconds, not all at once.
      await new Promise((r) => { setTimeout(r, Math.random() * Math.min(EVERY, 30) * 1000); });
      await request(agent, 'GET', `/class/${room.code}/task?learner=${learner}`, { from: room.from });
      // The page's poll of the class's task.
      const poll = POLL_MS > 0 ? setInterval(() => {
        request(agent, 'GET', `/class/${room.code}/task?learner=${learner}`, { from: room.from })
          .then(() => { polls += 1; }, () => { pollsFailed += 1; });
      }, POLL_MS) : 0;
      for (let seq = 0; performance.now() < end && EVERY > 0; seq += 1) {
        const [x, y] = pixels[(c * 7919 + l * 104729 + seq * 31) % pixels.length];
        const sent = performance.now();
        const answer = await request(agent, 'POST', `/class/${room.code}/hits`, {
          body: { learner, seq, task: TASK, x, y, span: SPAN }, from: room.from,
        });
        const body = answer.body.length > 0 ? JSON.parse(answer.body) : {};
        if (answer.status === 200 && body.stored) {
          room.stored += 1;
          room.pending.push({ version: body.version, sent });
        } else {
          refused += 1;
          refusals[answer.status] = (refusals[answer.status] ?? 0) + 1;
        }
        const pause = Math.min(EVERY * 1000 * (0.75 + Math.random() / 2), end - performance.now());
        await new Promise((r) => { setTimeout(r, Math.max(0, pause)); });
      }
      clearInterval(poll);
      agent.destroy();
    })());
  }
});
await Promise.all(learnerRuns);
// The last dots.
await new Promise((r) => { setTimeout(r, 3000); });
const serverAfter = procStat(board.server.pid);
const nginxAfter = familyStat(board.nginx.pid);
const loadAfter = fs.readFileSync('/proc/loadavg', 'utf8');
for (const s of streams) s.destroy();

const latencies = classes.flatMap((room) => room.latencies).sort((a, b) => a - b);
const stored = classes.reduce((n, room) => n + room.stored, 0);
const apart = classes.every((room) => room.seen === room.stored);
const openSorted = [...openings].sort((a, b) => a - b);
console.log(`${CLASSES} classes of ${LEARNERS} learners, a hit each about every ${EVERY} s, for ${SECONDS} s, `
  + 'through nginx with TLS');
console.log(`opening a class (its answer, with the code): median ${ms(percentile(openSorted, 50))}, `
  + `max ${ms(openSorted[openSorted.length - 1])}`);
console.log(`hits stored ${stored} (${(stored / SECONDS).toFixed(0)} a second), refused ${refused} ${JSON.stringify(refusals)}; `
  + `dots drawn ${latencies.length}; task polls answered ${polls} (${(polls / SECONDS).toFixed(0)} a second), `
  + `failed ${pollsFailed}`);
console.log(`click to dot: median ${ms(percentile(latencies, 50))}, 99th percentile ${ms(percentile(latencies, 99))}, `
  + `max ${ms(latencies[latencies.length - 1])}`);
console.log(`server: processor ${(serverAfter.cpu - serverBefore.cpu).toFixed(1)} s over the run `
  + `(${(((serverAfter.cpu - serverBefore.cpu) / stored) * 1e3).toFixed(2)} ms a hit, its views' pictures included), `
  + `peak memory ${(serverAfter.hwmKb / 1024).toFixed(0)} MB`);
console.log(`nginx: processor ${(nginxAfter.cpu - nginxBefore.cpu).toFixed(1)} s, `
  + `memory (its processes' peaks summed) ${(nginxAfter.hwmKb / 1024).toFixed(0)} MB`);
console.log(`load average before ${loadBefore.split(' ').slice(0, 3).join(' ')}, after ${loadAfter.split(' ').slice(0, 3).join(' ')}`);
console.log(`each teacher saw exactly its own class's hits: ${apart ? 'yes' : 'NO'}`);
if (!apart) console.log(classes.map((r) => `${r.seen}/${r.stored}${r.ended ? ' (stream ended)' : ''}`).join(' '));
await board.stop();
