// A board's service from a teacher's and a learner's browser (a benchmark,
// not a test: nothing here passes or fails). On loopback only: the shipped
// nginx site and server settings (web/tests/board.mjs), with TLS, in
// headless Chromium, each run in a fresh browser context (a first visit: no
// cache, no service worker).
//
// The figures, each a median over RUNS and its maximum:
//  - a teacher opening a class: from pressing クラスを開く on teacher.html,
//    with the pass typed, to the class's join code on the screen;
//  - a learner joining by the join address (its QR code): from the start of
//    navigation to the first complete frame of the exercise with the
//    class's line shown;
//  - a learner joining by typing the code on the page already open: from
//    pressing 参加 to the class's line shown.
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/board_first.mjs [--runs 15]
import { createRequire } from 'node:module';
import path from 'node:path';

import { startBoard } from '../web/tests/board.mjs';

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

const argv = process.argv.slice(2);
const RUNS = argv.includes('--runs') ? Number(argv[argv.indexOf('--runs') + 1]) : 15;
const PASS = 'a pass for the benchmark';

const board = await startBoard(process.env.TANRELO_WEB_DIR, { pass: PASS });
const args = ['--disable-dev-shm-usage', '--no-first-run', '--mute-audio',
  `--ignore-certificate-errors-spki-list=${board.certs.spki}`,
  '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1', '--disable-background-networking'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  defaultViewport: { width: 1366, height: 768 },
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fresh = async (work) => {
  const context = await browser.createBrowserContext();
  try {
    return await work(await context.newPage());
  } finally {
    await context.close();
  }
};
// The page's own clock, from the start of its navigation.
const now = (page) => page.evaluate(() => performance.now());

const opening = [];
const scanning = [];
const typing = [];
try {
  for (let run = 0; run <= RUNS; run += 1) {
    // The teacher: the pass typed, the button pressed, the code shown.
    const { code, ms } = await fresh(async (page) => {
      await page.goto(new URL('teacher.html', board.base).href, { waitUntil: 'load' });
      await page.waitForSelector('#OpenForm:not([hidden])');
      await page.type('#Pass', PASS);
      const pressed = await now(page);
      await page.click('#OpenClass');
      await page.waitForFunction(() => /^[A-Z0-9]{6}$/.test(document.getElementById('JoinCode').textContent));
      return {
        code: await page.evaluate(() => document.getElementById('JoinCode').textContent),
        ms: (await now(page)) - pressed,
      };
    });
    // A learner who scans the QR code.
    const scanned = await fresh(async (page) => {
      await page.goto(new URL(`#class=${code}`, board.base).href, { waitUntil: 'load' });
      return page.evaluate(async () => {
        await window.tanreloReady;
        await new Promise((resolve) => {
          const shown = () => !document.getElementById('ClassLine').hidden;
          if (shown()) resolve();
          else new MutationObserver(() => { if (shown()) resolve(); })
            .observe(document.getElementById('ClassLine'), { attributes: true });
        });
        await new Promise((resolve) => { requestAnimationFrame(() => resolve()); });
        return performance.now();
      });
    });
    // A learner who types the code on the page already open.
    const typed = await fresh(async (page) => {
      await page.goto(board.base, { waitUntil: 'load' });
      await page.waitForSelector('#JoinOffer:not([hidden])');
      await page.click('#JoinOffer');
      await page.type('#JoinCode', code.toLowerCase());
      const pressed = await now(page);
      await page.click('#JoinGo');
      await page.waitForFunction(() => !document.getElementById('ClassLine').hidden);
      return (await now(page)) - pressed;
    });
    if (run === 0) continue;  // the first warms the disk and the browser
    opening.push(ms);
    scanning.push(scanned);
    typing.push(typed);
  }
  const line = (what, xs) => console.log(`${what}: median ${median(xs).toFixed(0)} ms, max ${Math.max(...xs).toFixed(0)} ms`);
  console.log(`${RUNS} runs in headless Chromium through nginx with TLS, each a first visit`);
  line('a teacher opens a class, to its code on the screen', opening);
  line('a learner opens the join address, to the first frame in the class', scanning);
  line('a learner types the code and presses 参加, to the class\'s line', typing);
} finally {
  await browser.close();
  await board.stop();
}
