// Offline use and privacy: the page must work from its service worker's
// cache with the server gone, and a whole session must ask nothing of any
// other origin and leave nothing in cookies or storage.
import assert from 'node:assert/strict';

import {
  WORKED_EXAMPLE, classProbe, clickArea, engineTest, expectNoProblems, expectPicture, focus, openTanrelo, press, pressAll,
  ready, recordWorkerRequests, settle, startServer, waitFor,
} from './harness.mjs';

// Waits until the page's service worker is active.
async function serviceWorkerActive(page) {
  await waitFor(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated';
  }, undefined, { what: 'the service worker' });
}

engineTest('after the first load the page starts and draws with the server gone', async (ctx, t) => {
  // A server of its own, to be stopped: its origin has its own service worker.
  const server = await startServer();
  const page = await ctx.newPage();
  try {
    await openTanrelo(page, server.url);
    if (!await page.evaluate(() => 'serviceWorker' in navigator)) {
      t.skip(`${ctx.engine.name}: this browser runs no service worker`);
      return;
    }
    await serviceWorkerActive(page);
    // Controlled, if the worker claims the page it was registered from.
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined, { timeout: 2000 }).catch(() => {});

    if (ctx.engine.offline) await page.setOffline(true);
    await server.stop();
    const failed = [];
    // The page asks whether a class is there (classroom.js), which no
    // worker answers: no answer offline is no class, not a missing file.
    page.raw?.on('requestfailed', (r) => { if (!classProbe(r.url())) failed.push(`${r.url()}: ${r.failure()?.errorText}`); });
    await page.reload();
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
    await expectNoProblems(page);
  } finally {
    if (ctx.engine.offline) await page.setOffline(false).catch(() => {});
    await page.close();
    await server.stop();
  }
});

engineTest('a whole session asks nothing of another origin and stores nothing', async (ctx) => {
  const page = await ctx.newPage();
  const origin = new URL(ctx.url).origin;
  // The page's requests (its frames' and dedicated workers'), and, where
  // the engine tells them, those of its service worker, which fetches on
  // its own. Without a protocol that tells them, the page's own record of
  // what it loaded stands in.
  const requests = ctx.engine.devtools ? await recordWorkerRequests(ctx.browser) : [];
  page.raw?.on('request', (r) => requests.push(r.url()));

  await openTanrelo(page, ctx.url);
  if (await page.evaluate(() => 'serviceWorker' in navigator)) await serviceWorkerActive(page);
  await pressAll(page, WORKED_EXAMPLE);
  for (const [x, y] of [[330, 198], [330, 210], [100, 600]]) await clickArea(page, x, y);
  await focus(page, 'ScrollBar1');
  for (const key of ['Home', 'ArrowRight', 'End', 'PageUp']) await page.key(key);
  await press(page, 'BtnSai');
  await clickArea(page, 500, 100);
  await press(page, 'BtnSyuryo');
  await waitFor(page, () => !document.getElementById('Ended').hidden, undefined, { what: '#Ended' });
  await press(page, 'Restart');
  await waitFor(page, () => document.getElementById('Ended')?.hidden === true && window.tanreloReady instanceof Promise,
    undefined, { what: 'the restart' });
  await ready(page);
  await clickArea(page, 330, 330);
  await settle(page);
  if (!page.raw) requests.push(...await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)));

  assert.ok(requests.some((u) => u.endsWith('.wasm')), `the module's request was not recorded: ${requests.join(' ')}`);
  if (ctx.engine.devtools) assert.ok(requests.some((u) => u.startsWith('worker ')), 'no request of the service worker was recorded');
  const foreign = requests.map((u) => u.replace(/^worker /, ''))
    .filter((u) => !u.startsWith('data:') && !u.startsWith('blob:') && new URL(u).origin !== origin);
  assert.deepEqual(foreign, [], 'requests to another origin');

  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    localStorage: Object.keys(localStorage),
    sessionStorage: Object.keys(sessionStorage),
    indexedDB: indexedDB.databases ? (await indexedDB.databases()).map((d) => d.name) : [],
  }));
  assert.deepEqual(stored, { cookie: '', localStorage: [], sessionStorage: [], indexedDB: [] }, 'what the page stored');
  if (ctx.engine.devtools) {
    const session = await page.raw.createCDPSession();
    const { cookies } = await session.send('Storage.getCookies');
    assert.deepEqual(cookies.map((c) => `${c.domain} ${c.name}`), [], 'cookies in the browser');
  }
  await expectNoProblems(page);
  await page.close();
});
