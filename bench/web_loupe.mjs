// Figures of placing P by finger on a phone held upright (390 × 844), in
// headless Chromium with a touch screen emulated (not a test: nothing here
// passes or fails).
//
// 1. A simulated finger aims at a design pixel chosen at random on the
//    drawing area, N times each way: it lands round the pixel's middle with
//    a spread of 1 mm (a normal spread of that standard deviation on each
//    axis; a phone has some 160 CSS px to the inch, so 1 mm is 6.3 CSS px),
//    at a whole CSS px as touch input arrives. A plain tap lifts at once; with
//    press–aim–lift the finger reads the aimed pixel off the loupe, slides
//    by what it sees is missing (STEP px a pixel, each slide off by a
//    further spread of 0.5 CSS px and a tenth of its length) and lifts once
//    the loupe shows the pixel,
//    giving up after ten slides. Counted: the share that placed P on the
//    aimed pixel, and the slides taken.
// 2. The frame time while aiming: a finger sliding to and fro across the
//    area, a move every 16 ms for 3 s; the time between animation frames and
//    the time the page's own frame callbacks (the loupe's drawing) take, at
//    full speed and with the CPU slowed 4× (Emulation.setCPUThrottlingRate).
//
// With --screenshot FILE it also writes the README's phone picture: the
// whole page at two device pixels to the CSS px, the worked example entered
// by taps and P placed on (0, 4) by a finger that landed beside it and slid;
// the form only, without the links below it.
//
//   TANRELO_WEB_DIR=build/www TANRELO_WEB_NODE_MODULES=build/web-tests/node_modules \
//     node bench/web_loupe.mjs [--attempts N] [--screenshot FILE]
import { SLOP, STEP } from '../web/page/aim.js';
import { DRAWING_ID, WORKED_EXAMPLE } from '../web/tests/design.mjs';
import { launchBrowser } from '../web/tests/engines.mjs';
import { startServer } from '../web/tests/server.mjs';

const argv = process.argv.slice(2);
const attempts = Number(argv[argv.indexOf('--attempts') + 1] || 200) || 200;
const shot = argv.includes('--screenshot') ? argv[argv.indexOf('--screenshot') + 1] : null;
const MM = 160 / 25.4;  // CSS px in a millimetre on a phone

// A seeded generator, so that each run aims at the same pixels.
let seed = 20261213;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const normal = () => Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random());
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.raw.newPage();  // puppeteer's own page
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  // Every animation frame callback timed: while a finger aims, the page's
  // only one is the loupe's drawing.
  await page.evaluateOnNewDocument(() => {
    window.frameCosts = [];
    window.frameTimes = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (fn) => raf((t) => {
      const t0 = performance.now();
      fn(t);
      window.frameCosts.push(performance.now() - t0);
    });
  });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.evaluate(() => window.tanreloReady);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const box = await page.evaluate((id) => {
    window.scrollTo(0, 0);
    const el = document.getElementById(id);
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / el.width, w: el.width, h: el.height };
  }, DRAWING_ID);
  const aimed = () => page.evaluate(() => {
    const el = document.getElementById('Loupe');
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(
      el.hidden ? null : el.dataset.aim.split(',').map(Number)))));
  });
  // Targets away from the area's edges by 3 mm, so that a finger lands on it.
  const margin = Math.ceil((3 * MM) / box.scale);
  const target = () => [margin + Math.floor(random() * (box.w - 2 * margin)), margin + Math.floor(random() * (box.h - 2 * margin))];
  const landing = ([tx, ty], spread) => ({
    x: Math.round(box.left + (tx + 0.5) * box.scale + normal() * spread),
    y: Math.round(box.top + (ty + 0.5) * box.scale + normal() * spread),
  });

  // ---- a tap, and press–aim–lift ----
  let taps = 0;
  let aims = 0;
  const slides = [];
  const misses = [];
  for (let i = 0; i < attempts; ++i) {
    const t = target();
    const p = landing(t, MM);
    await touch('touchStart', [{ ...p, id: 1 }]);
    const at = await aimed();
    await touch('touchEnd', []);
    if (at && at[0] === t[0] && at[1] === t[1]) ++taps;
  }
  for (let i = 0; i < attempts; ++i) {
    const t = target();
    const f = landing(t, MM);
    await touch('touchStart', [{ ...f, id: 1 }]);
    let at = await aimed();
    let n = 0;
    let moved = false;
    while (at && (at[0] !== t[0] || at[1] !== t[1]) && n < 10) {
      const dx = t[0] - at[0];
      const dy = t[1] - at[1];
      // The first slide leaves the first spot too.
      const off = moved ? 0 : SLOP / Math.hypot(dx, dy);
      const sx = dx * (STEP + off);
      const sy = dy * (STEP + off);
      f.x = Math.round(f.x + sx + normal() * (0.5 + 0.1 * Math.abs(sx)));
      f.y = Math.round(f.y + sy + normal() * (0.5 + 0.1 * Math.abs(sy)));
      moved = true;
      await touch('touchMove', [{ ...f, id: 1 }]);
      at = await aimed();
      ++n;
    }
    await touch('touchEnd', []);
    if (at && at[0] === t[0] && at[1] === t[1]) {
      ++aims;
      slides.push(n);
    } else {
      misses.push(at ? `(${t}) not reached in ${n} slides` : `(${t}) cancelled, the finger off the area at (${f.x}, ${f.y})`);
    }
  }
  console.log(`a finger with a 1 mm spread on the phone upright (a design pixel ${box.scale.toFixed(3)} CSS px), `
    + `${attempts} attempts each:`);
  console.log(`  a plain tap placed P on the aimed design pixel ${taps} times (${((100 * taps) / attempts).toFixed(1)} %)`);
  console.log(`  press–aim–lift: ${aims} times (${((100 * aims) / attempts).toFixed(1)} %), `
    + `slides: median ${quantile(slides, 0.5)}, 95th percentile ${quantile(slides, 0.95)}, most ${Math.max(...slides)}`);
  for (const m of misses) console.log(`    missed: ${m}`);

  console.log(`  (the area spans ${box.left.toFixed(1)}–${(box.left + box.w * box.scale).toFixed(1)} × `
    + `${box.top.toFixed(1)}–${(box.top + box.h * box.scale).toFixed(1)} CSS px)`);

  // ---- the frame time while aiming ----
  for (const rate of [1, 4]) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const y = Math.round(box.top + 300 * box.scale);
    const x0 = Math.round(box.left + 100 * box.scale);
    await touch('touchStart', [{ x: x0, y, id: 1 }]);
    await page.evaluate(() => {
      window.frameCosts = [];
      window.frameTimes = [];
      window.counting = true;
      const tick = (t) => {
        if (!window.counting) return;
        window.frameTimes.push(t);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const started = Date.now();
    for (let i = 0; Date.now() - started < 3000; ++i) {
      const x = x0 + Math.round(120 * Math.abs(Math.sin(i / 40)));
      await touch('touchMove', [{ x, y: y + (i % 7), id: 1 }]);
      await new Promise((r) => { setTimeout(r, 16); });
    }
    const { times, costs, drawn } = await page.evaluate(() => {
      window.counting = false;
      return { times: window.frameTimes, costs: window.frameCosts, drawn: document.getElementById('Loupe').dataset.aim };
    });
    await touch('touchEnd', []);
    const gaps = times.slice(1).map((t, i) => t - times[i]);
    // The frame callbacks other than the counter's own: the loupe's.
    const loupeCosts = costs.filter((c) => c > 0.02);
    console.log(`aiming with the CPU at 1/${rate} speed: ${gaps.length} frames in 3 s, between frames median `
      + `${quantile(gaps, 0.5).toFixed(1)} ms, 95th percentile ${quantile(gaps, 0.95).toFixed(1)} ms, longest `
      + `${Math.max(...gaps).toFixed(1)} ms; a frame's callbacks median ${quantile(costs, 0.5).toFixed(2)} ms, `
      + `95th percentile ${quantile(costs, 0.95).toFixed(2)} ms, longest ${Math.max(...costs).toFixed(2)} ms `
      + `(${loupeCosts.length} over 0.02 ms; the loupe on ${drawn})`);
  }

  if (shot) {
    const phone = await browser.raw.newPage();
    await phone.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    await phone.goto(server.url, { waitUntil: 'load' });
    await phone.evaluate(() => window.tanreloReady);
    for (const key of WORKED_EXAMPLE) {
      const r = await phone.evaluate((id) => {
        const el = document.getElementById(id);
        el.scrollIntoView({ block: 'nearest' });
        const b = el.getBoundingClientRect();
        return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
      }, key);
      await phone.touchscreen.tap(r.x, r.y);
    }
    const at = await phone.evaluate((id) => {
      window.scrollTo(0, 0);
      const el = document.getElementById(id);
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, scale: r.width / el.width };
    }, DRAWING_ID);
    // The finger lands on (325, 206), 5 and 8 design pixels off, and slides
    // right off its first spot, then the rest of the way.
    const f = { x: Math.round(at.left + 325.5 * at.scale), y: Math.round(at.top + 206.5 * at.scale), id: 1 };
    const phoneCdp = await phone.createCDPSession();
    const fingerAt = (type, points) => phoneCdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await fingerAt('touchStart', [f]);
    const landed = await phone.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(
      () => resolve(document.getElementById('Loupe').dataset.aim.split(',').map(Number))))));
    await fingerAt('touchMove', [{ ...f, x: f.x + SLOP }]);
    await fingerAt('touchMove', [{ ...f, x: f.x + SLOP + (330 - landed[0]) * STEP, y: f.y + (198 - landed[1]) * STEP }]);
    await fingerAt('touchEnd', []);
    const strip = await phone.evaluate(() => document.getElementById('StripPoint').textContent);
    // The stage, the whole form; the links under it are the page's, not the form's.
    const height = await phone.evaluate(() => Math.ceil(document.getElementById('Stage').getBoundingClientRect().bottom));
    await phone.screenshot({ path: shot, captureBeyondViewport: true, clip: { x: 0, y: 0, width: 390, height } });
    console.log(`screenshot: ${shot}: the finger landed on (${landed}), the strip says ${strip}`);
  }
} finally {
  await browser.close();
  await server.stop();
}
