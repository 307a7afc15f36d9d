// Tanrelo's first frame against the floor (a benchmark, not a test: nothing
// here passes or fails). In one run of headless Chromium, cold loads of the
// page alternate with cold loads of a blank page holding one 660 × 660 canvas
// that one script fills, served the same way by tanrelo-server; each clock runs
// from the start of navigation to the animation frame after the picture is
// drawn. Also: the bytes a cold load fetches, and where Tanrelo's time goes
// (the last file in, the document parsed, the scripts run, the fonts and the
// module ready).
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/web_first_frame.mjs [--runs N] [--cpu RATE]
//
// --cpu 4 slows Chromium's CPU four times, as a slow school laptop.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser } from '../web/tests/engines.mjs';
import { startServer } from '../web/tests/server.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const runs = option('--runs', 15);
const cpu = option('--cpu', 1);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentileOf = (xs, p) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) * p)];

// The floor: the same server, one canvas, one deferred script that fills it.
const blankDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-blank-'));
fs.writeFileSync(path.join(blankDir, 'index.html'), '<!doctype html><html lang="ja"><head><meta charset="utf-8">'
  + '<meta name="viewport" content="width=device-width, initial-scale=1"><title>blank</title>'
  + '<script src="blank.js" defer></script></head><body><canvas id="c" width="660" height="660"></canvas></body></html>\n');
fs.writeFileSync(path.join(blankDir, 'blank.js'), `'use strict';
window.blankReady = new Promise((resolve) => {
  const g = document.getElementById('c').getContext('2d');
  const image = g.createImageData(660, 660);
  new Uint32Array(image.data.buffer).fill(0xffffffff);
  g.putImageData(image, 0, 0);
  resolve();
});
`);

const tanrelo = await startServer();
const blank = await startServer(blankDir);
const browser = await launchBrowser();

// One cold load in a fresh context: milliseconds to the first complete
// frame, bytes fetched, and Tanrelo's milestones.
async function load(url, promiseName) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1017, height: 713 });
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (cpu !== 1) await client.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    let bytes = 0;
    client.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(url, { waitUntil: 'load' });
    const figures = await page.evaluate(async (promiseName) => {
      await window[promiseName];
      await new Promise((resolve) => { requestAnimationFrame(() => resolve()); });
      const frame = performance.now();
      const nav = performance.getEntriesByType('navigation')[0];
      const files = performance.getEntriesByType('resource');
      const lastFile = Math.max(nav.responseEnd, ...files.map((f) => f.responseEnd));
      const byName = (end) => files.find((f) => f.name.endsWith(end))?.responseEnd ?? NaN;
      return {
        frame, lastFile, domContentLoaded: nav.domContentLoadedEventEnd, loaded: nav.loadEventEnd,
        wasmIn: byName('.wasm'), appIn: byName('app.js'), fontsIn: Math.max(...files.filter((f) => f.name.endsWith('.woff2')).map((f) => f.responseEnd)),
      };
    }, promiseName);
    return { ...figures, bytes };
  } finally {
    await context.close();
  }
}

try {
  const t = [];
  const b = [];
  for (let i = 0; i < runs + 1; ++i) {
    const a = await load(tanrelo.url, 'tanreloReady');
    const z = await load(blank.url, 'blankReady');
    if (i === 0) continue;  // the first of each warms the disk and the browser
    t.push(a);
    b.push(z);
  }
  const m = (xs, k) => median(xs.map((x) => x[k]));
  console.log(`CPU ${cpu === 1 ? 'as is' : `slowed ${cpu}×`}, ${runs} cold loads of each, alternating`);
  console.log(`page weight, cold load: ${m(t, 'bytes')} bytes (${(m(t, 'bytes') / 1024).toFixed(0)} KiB); blank page ${m(b, 'bytes')} bytes`);
  console.log(`first complete frame: Tanrelo median ${m(t, 'frame').toFixed(0)} ms, blank page median ${m(b, 'frame').toFixed(0)} ms, `
    + `ratio ${(m(t, 'frame') / m(b, 'frame')).toFixed(2)}`);
  // Each load against the blank load right after it: steadier than the ratio
  // of the medians when other work on the machine comes and goes.
  const paired = t.map((x, i) => x.frame / b[i].frame);
  console.log(`paired ratio (each load against the blank load after it): median ${median(paired).toFixed(2)}, `
    + `quartiles ${percentileOf(paired, 0.25).toFixed(2)}–${percentileOf(paired, 0.75).toFixed(2)}`);
  console.log(`Tanrelo's load, medians from the start of navigation: app.js in ${m(t, 'appIn').toFixed(0)} ms, module in `
    + `${m(t, 'wasmIn').toFixed(0)} ms, fonts in ${m(t, 'fontsIn').toFixed(0)} ms, last file ${m(t, 'lastFile').toFixed(0)} ms, `
    + `document parsed ${m(t, 'domContentLoaded').toFixed(0)} ms, load event ${m(t, 'loaded').toFixed(0)} ms, frame ${m(t, 'frame').toFixed(0)} ms`);
  console.log(`blank page: document parsed ${m(b, 'domContentLoaded').toFixed(0)} ms, load event ${m(b, 'loaded').toFixed(0)} ms`);
} finally {
  await browser.close();
  await tanrelo.stop();
  await blank.stop();
  fs.rmSync(blankDir, { recursive: true, force: true });
}
