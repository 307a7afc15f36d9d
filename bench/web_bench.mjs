// Figures of the web edition in headless Chromium (not a test: nothing here
// passes or fails): every byte a cold load fetches, the time from the start
// of navigation to the first complete frame, and a click's time to its frame.
// With --screenshot FILE it also writes the page with the worked example
// found point by point, for the README.
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/web_bench.mjs [--runs N] [--screenshot FILE]
import { DRAWING_ID, WORKED_EXAMPLE } from '../web/tests/design.mjs';
import { launchBrowser, newPage } from '../web/tests/engines.mjs';
import { clickArea, pressAll, ready } from '../web/tests/page.mjs';
import { startServer } from '../web/tests/server.mjs';

const argv = process.argv.slice(2);
const runs = Number(argv[argv.indexOf('--runs') + 1] || 15) || 15;
const shot = argv.includes('--screenshot') ? argv[argv.indexOf('--screenshot') + 1] : null;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const server = await startServer();
const browser = await launchBrowser();
try {
  const loads = [];
  const bytes = [];
  for (let i = 0; i < runs; ++i) {
    // A fresh context each time: no cache, no service worker.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1017, height: 713 });
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Network.setCacheDisabled', { cacheDisabled: true });
    let total = 0;
    client.on('Network.loadingFinished', (e) => { total += e.encodedDataLength; });
    await page.goto(server.url, { waitUntil: 'load' });
    const ms = await page.evaluate(async () => {
      await window.tanreloReady;
      await new Promise((r) => requestAnimationFrame(() => r()));
      return performance.now();
    });
    await page.evaluate(() => navigator.serviceWorker.ready);
    loads.push(ms);
    bytes.push(total);
    await context.close();
  }

  const page = await newPage(browser, { width: 1017, height: 713 });
  await page.goto(server.url);
  await ready(page);
  await pressAll(page, WORKED_EXAMPLE);
  const clicks = await page.evaluate(async ({ n, id }) => {
    const area = document.getElementById(id);
    const r = area.getBoundingClientRect();
    const times = [];
    for (let i = 0; i < n; ++i) {
      const x = 60 + (i * 37) % 540;
      const y = 60 + (i * 53) % 540;
      const t0 = performance.now();
      area.dispatchEvent(new PointerEvent('pointerdown', {
        bubbles: true, clientX: r.left + x + 0.5, clientY: r.top + y + 0.5, button: 0,
      }));
      const t1 = performance.now();
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      times.push([t1 - t0, performance.now() - t0]);
    }
    return times;
  }, { n: 200, id: DRAWING_ID });
  console.log(`page weight, cold load: ${median(bytes)} bytes (${(median(bytes) / 1024).toFixed(0)} KiB)`);
  console.log(`navigation start to the first complete frame: median ${median(loads).toFixed(0)} ms over ${runs} cold loads`
              + ` (range ${Math.min(...loads).toFixed(0)}–${Math.max(...loads).toFixed(0)} ms)`);
  console.log(`click to its frame drawn (handler, picture and strip): median ${median(clicks.map((c) => c[0])).toFixed(2)} ms;`
              + ` to the next animation frame: median ${median(clicks.map((c) => c[1])).toFixed(2)} ms`);

  if (shot) {
    // The ellipse of the worked example, found point by point, on a fresh page.
    await page.goto(server.url);
    await ready(page);
    await pressAll(page, WORKED_EXAMPLE);
    const hits = [[495, 330], [165, 330], [330, 462], [429, 462], [231, 462], [429, 198], [231, 198], [330, 210],
      [330, 198]];
    for (const [x, y] of hits) {
      await clickArea(page, x, y);
    }
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
  }
} finally {
  await browser.close();
  await server.stop();
}
