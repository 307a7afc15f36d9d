// Tanrelo's service worker: keeps the page's own files so that it opens and
// runs without a network.
//
// It holds exactly the files listed in SHELL, fetched when it installs, and
// nothing else: no request the page makes at run time is ever stored, so the
// cache knows nothing about the learner. Requests to other origins, the
// class's requests (/class/) and anything but GET pass by untouched: a class
// is there only while its server answers.
//
// The build writes a hash of the shell's files over the version token below,
// so every change to any of them gives a new worker with a new cache, filled
// whole when it installs. The new worker waits until no page runs the old
// one, or until a page that has started (and so holds every file it needs)
// lets it take over; the page's next load then runs the new build entirely,
// from the new cache. When it takes over, it deletes the old caches.

'use strict';

const CACHE_VERSION = '@CACHE_VERSION@';
const CACHE_PREFIX = 'tanrelo-shell-';
const CACHE_NAME = CACHE_PREFIX + CACHE_VERSION;

// Relative to this script, which lies beside index.html.
const SHELL = [
  './',
  'index.html',
  'directrix.html',
  'style.css',
  'app.js',
  'fromdisk.js',
  'controls.js',
  'directrix_controls.js',
  'tanrelo_web.js',
  'tanrelo_web.wasm',
  'directrix_web.js',
  'directrix_web.wasm',
  'manifest.webmanifest',
  'accessibility.html',
  'fonts/TanreloPGothic.woff2',
  'fonts/TanreloMincho.woff2',
  'fonts/TanreloPMincho.woff2',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/icon-maskable-512.png',
  'icons/favicon.png',
];

// The page itself, answered to a navigation the cache does not hold when the
// network is down.
const OFFLINE_PAGE = 'index.html';

// A response fit to store: a redirected one would be refused as the answer to
// a navigation, so its body and headers go into a fresh response.
async function storable(response) {
  if (!response.redirected) return response;
  return new Response(await response.blob(), {
    status: response.status,
    statusText: response.statusText,
    headers: response.headers,
  });
}

async function precache() {
  const cache = await caches.open(CACHE_NAME);
  // Fetched past the HTTP cache, so a new version never stores an old file.
  // Any file missing fails the install; the worker in place stays.
  await Promise.all(SHELL.map(async (path) => {
    const request = new Request(path, { cache: 'reload' });
    const response = await fetch(request);
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    await cache.put(request, await storable(response));
  }));
}

async function dropOldCaches() {
  const names = await caches.keys();
  // Only this worker's own caches: other pages of the same origin keep theirs.
  await Promise.all(names
    .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME)
    .map((name) => caches.delete(name)));
  await self.clients.claim();
}

async function respond(request) {
  const cache = await caches.open(CACHE_NAME);
  // The shell's files are the same whatever the request's headers say.
  const cached = await cache.match(request, { ignoreVary: true });
  if (cached) return cached;
  try {
    return await fetch(request);
  } catch (error) {
    if (request.mode === 'navigate') {
      // The same page with a query it was never stored under, else the
      // folder's first page.
      const page = await cache.match(request, { ignoreVary: true, ignoreSearch: true }) ||
        await cache.match(OFFLINE_PAGE, { ignoreVary: true });
      if (page) return page;
    }
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOldCaches());
});

// A started page lets a waiting worker take over (see worker.js).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || url.pathname.startsWith('/class/')) return;
  event.respondWith(respond(request));
});
