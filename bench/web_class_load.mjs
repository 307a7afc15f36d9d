// A class opening the page at once from one laptop running tanrelo-server (a
// benchmark, not a test: nothing here passes or fails). On loopback only.
//
// N simulated learners (40 unless --learners) each make a first visit as a
// browser makes it: the page, then what it names in the order it names it,
// over at most six connections to the server (a browser's limit for one
// HTTP/1.1 host), with the request headers a browser sends (compression
// offered, nothing cached yet). Each learner's clock stops at the last byte
// of what the first frame needs (the page, its style, its three scripts, the
// module, the three fonts); after the first frame the page's service worker
// fetches the shell once more (cache: 'reload'), which is timed apart. While
// the N run, a few real headless Chromium pages (3 unless --pages) load the
// page cold and time their first complete frame, as bench/web_first_frame.mjs
// does. The server's peak memory is its resident high-water mark (VmHWM).
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/web_class_load.mjs [--learners 40] [--pages 3] [--rounds 3]
//
// All N learners and the Chromium pages run on this machine, beside the
// server: their processor time is the class's devices' in a real room, and
// is counted against the server here.
import fs from 'node:fs';
import http from 'node:http';

import { launchBrowser } from '../web/tests/engines.mjs';
import { startServer } from '../web/tests/server.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const learners = option('--learners', 40);
const pages = option('--pages', 3);
const rounds = option('--rounds', 3);

// What the first frame needs, in the order the page asks for it (its head:
// the stylesheet, the preloads, the deferred scripts), then what the page
// asks for besides (the manifest, the icon), then the service worker.
const FIRST_FRAME = ['style.css', 'tanrelo_web.wasm', 'fonts/TanreloPGothic.woff2', 'fonts/TanreloMincho.woff2',
  'fonts/TanreloPMincho.woff2', 'controls.js', 'tanrelo_web.js', 'fromdisk.js', 'app.js'];
const BESIDES = ['manifest.webmanifest', 'icons/favicon.png'];
const WORKER_SHELL = ['./', 'index.html', 'style.css', 'app.js', 'fromdisk.js', 'controls.js', 'tanrelo_web.js',
  'tanrelo_web.wasm', 'manifest.webmanifest', 'fonts/TanreloPGothic.woff2', 'fonts/TanreloMincho.woff2',
  'fonts/TanreloPMincho.woff2', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png', 'icons/favicon.png'];

const HEADERS = {
  'User-Agent': 'Mozilla/5.0 (X11; Linux x86_64) learner',
  'Accept-Encoding': 'gzip, deflate, br, zstd',
  'Accept-Language': 'ja,en;q=0.8',
};

const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

function get(agent, base, file, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(new URL(file, base), { agent, headers: { ...HEADERS, ...headers } }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => {
        if (response.statusCode !== 200) reject(new Error(`${file}: ${response.statusCode}`));
        else resolve(bytes);
      });
      response.on('error', reject);
    });
    request.setTimeout(60000, () => request.destroy(new Error(`${file}: no answer in 60 s`)));
    request.on('error', reject);
  });
}

// One learner's first visit; times in milliseconds from the class's start.
async function learner(base, t0) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 6 });
  try {
    let bytes = await get(agent, base, './', { Accept: 'text/html,application/xhtml+xml,*/*;q=0.8' });
    const page = performance.now() - t0;
    const needed = FIRST_FRAME.map((f) => get(agent, base, f));
    const besides = BESIDES.map((f) => get(agent, base, f));
    for (const b of await Promise.all(needed)) bytes += b;
    const firstFrame = performance.now() - t0;
    await Promise.all(besides);
    await get(agent, base, 'sw.js', { 'Service-Worker': 'script' });
    for (const b of await Promise.all(WORKER_SHELL.map((f) => get(agent, base, f, { 'Cache-Control': 'no-cache' })))) {
      bytes += b;
    }
    return { page, firstFrame, done: performance.now() - t0, bytes };
  } finally {
    agent.destroy();
  }
}

// A real page's cold load: navigation to the first complete frame.
async function chromiumFrame(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1017, height: 713 });
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    return await page.evaluate(async () => {
      await window.tanreloReady;
      await new Promise((resolve) => { requestAnimationFrame(() => resolve()); });
      return performance.now();
    });
  } finally {
    await context.close();
  }
}

const peakKiB = (pid) => Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
// Processor seconds (user and system) a process has taken so far.
const cpuSeconds = (pid) => {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in clock ticks (USER_HZ 100)
};
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

const browser = pages > 0 ? await launchBrowser() : null;
let s = await startServer();
try {
  // Chromium alone first: the same pages' first frames with no class beside them.
  const alone = [];
  if (browser) {
    await chromiumFrame(browser, s.url);  // warms the disk and the browser
    for (let i = 0; i < pages; ++i) alone.push(await chromiumFrame(browser, s.url));
  }
  for (let r = 0; r < rounds; ++r) {
    if (r > 0) {
      await s.stop();
      s = await startServer();  // a fresh server each round: its peak is this round's
    }
    const idleKiB = rssKiB(s.child.pid);
    const serverCpu0 = cpuSeconds(s.child.pid);
    const ownCpu0 = process.cpuUsage();
    const t0 = performance.now();
    const class_ = Promise.all(Array.from({ length: learners }, () => learner(s.url, t0)));
    const real = browser ? Promise.all(Array.from({ length: pages }, () => chromiumFrame(browser, s.url))) : [];
    const results = await class_;
    const wall = (performance.now() - t0) / 1000;
    const ownCpu = process.cpuUsage(ownCpu0);
    const serverCpu = cpuSeconds(s.child.pid) - serverCpu0;
    const frames = await real;
    const ff = results.map((x) => x.firstFrame);
    console.log(`round ${r + 1}: ${learners} learners, first-frame files: median ${percentile(ff, 0.5).toFixed(0)} ms, `
      + `90th ${percentile(ff, 0.9).toFixed(0)} ms, last ${Math.max(...ff).toFixed(0)} ms; `
      + `with the worker's copy, last ${Math.max(...results.map((x) => x.done)).toFixed(0)} ms; `
      + `${(results.reduce((a, x) => a + x.bytes, 0) / 1048576).toFixed(1)} MiB served; `
      + `server peak ${(peakKiB(s.child.pid) / 1024).toFixed(1)} MiB (before the round ${(idleKiB / 1024).toFixed(1)} MiB)`
      + `; processor time while the learners ran (${wall.toFixed(1)} s): server ${serverCpu.toFixed(2)} s, `
      + `the ${learners} simulated learners ${((ownCpu.user + ownCpu.system) / 1e6).toFixed(2)} s`
      + (frames.length ? `; Chromium pages' first frame ${frames.map((x) => x.toFixed(0)).join(', ')} ms` : ''));
  }
  if (alone.length) console.log(`Chromium pages alone (no class): first frame ${alone.map((x) => x.toFixed(0)).join(', ')} ms`);
} finally {
  await browser?.close();
  await s.stop();
}
