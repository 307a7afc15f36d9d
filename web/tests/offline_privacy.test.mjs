// Offline use and privacy: the page must work from its service worker's
// cache with the server gone, and a whole session must ask nothing of any
// other origin and leave nothing in cookies or storage.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  WAIT_MS, WORKED_EXAMPLE, clickArea, expectNoProblems, expectPicture, launchBrowser, newPage, openTanrelo, press,
  pressAll, ready, recordWorkerRequests, servedUrl, settle, startServer,
} from './harness.mjs';

let browser;
let served;

before(async () => {
  served = await servedUrl();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await served?.stop();
});

// Waits until the page's service worker is active.
async function serviceWorkerActive(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated';
  }, { timeout: WAIT_MS, polling: 100 });
}

test('after the first load the page starts and draws with the server gone', async () => {
  // A server of its own, to be stopped: its origin has its own service worker.
  const server = await startServer();
  const page = await newPage(browser);
  try {
    await openTanrelo(page, server.url);
    await serviceWorkerActive(page);
    // Controlled, if the worker claims the page it was registered from.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 2000 }).catch(() => {});

    await page.setOfflineMode(true);
    await server.stop();
    const failed = [];
    page.on('requestfailed', (r) => failed.push(`${r.url()}: ${r.failure()?.errorText}`));
    await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
    await ready(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true,
      'the page loaded offline is controlled by the service worker');
    assert.deepEqual(failed, [], 'requests that failed offline (files the worker did not keep)');

    await clickArea(page, 330, 198);
    await expectPicture(page, ['click:330,198'], 'a click offline');
    // The fonts are there too: every face the page uses has loaded.
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter((f) => f.status === 'error').map((f) => f.family);
    });
    assert.deepEqual(faces, [], 'font faces that failed to load offline');
    expectNoProblems(page);
  } finally {
    await page.setOfflineMode(false).catch(() => {});
    await page.close();
    await server.stop();
  }
});

test('a whole session asks nothing of another origin and stores nothing', async () => {
  const page = await newPage(browser);
  const origin = new URL(served.url).origin;
  // The page's requests (its frames' and dedicated workers'), and those of
  // its service worker, which fetches on its own.
  const requests = await recordWorkerRequests(browser);
  page.on('request', (r) => requests.push(r.url()));

  await openTanrelo(page, served.url);
  await serviceWorkerActive(page);
  await pressAll(page, WORKED_EXAMPLE);
  for (const [x, y] of [[330, 198], [330, 210], [100, 600]]) await clickArea(page, x, y);
  await page.focus('#ScrollBar1');
  for (const key of ['Home', 'ArrowRight', 'End', 'PageUp']) await page.keyboard.press(key);
  await press(page, 'BtnSai');
  await clickArea(page, 500, 100);
  await press(page, 'BtnSyuryo');
  await page.waitForFunction(() => !document.getElementById('Ended').hidden, { timeout: WAIT_MS });
  await page.click('#Restart');
  await page.waitForFunction(
    () => document.getElementById('Ended')?.hidden === true && window.tanreloReady instanceof Promise,
    { timeout: WAIT_MS });
  await ready(page);
  await clickArea(page, 330, 330);
  await settle(page);

  assert.ok(requests.some((u) => u.endsWith('.wasm')), `the module's request was not recorded: ${requests.join(' ')}`);
  assert.ok(requests.some((u) => u.startsWith('worker ')), 'no request of the service worker was recorded');
  const foreign = requests.map((u) => u.replace(/^worker /, ''))
    .filter((u) => !u.startsWith('data:') && !u.startsWith('blob:') && new URL(u).origin !== origin);
  assert.deepEqual(foreign, [], 'requests to another origin');

  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    localStorage: Object.keys(localStorage),
    sessionStorage: Object.keys(sessionStorage),
    indexedDB: (await indexedDB.databases()).map((d) => d.name),
  }));
  assert.deepEqual(stored, { cookie: '', localStorage: [], sessionStorage: [], indexedDB: [] }, 'what the page stored');
  const session = await page.createCDPSession();
  const { cookies } = await session.send('Storage.getCookies');
  assert.deepEqual(cookies.map((c) => `${c.domain} ${c.name}`), [], 'cookies in the browser');
  expectNoProblems(page);
  await page.close();
});
