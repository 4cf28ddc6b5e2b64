// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the site's own files in one cache and answers them from
// it, so that after one visit the game starts, plays and watches sessions with no network. The
// build (service_worker.cmake) fills in the files and the cache's name, a hash of all their
// contents: a new site has a new name and is fetched whole (revalidated against the server).
// One version at a time: a new one waits while a page of the old one is open (that page goes
// on answered from the old cache alone), and takes over when that page asks (its Reload) or
// once no page of the old one is left. Anything else of the site (a session file, the licence
// texts asked for by address) goes to the network as if there were no worker.
const CACHE = 'boltramixen-@SITE_HASH@';
const FILES = [@SITE_FILES@];
const KEPT = new Set(FILES.map((f) => new URL(f, self.registration.scope).pathname));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('boltramixen-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request, url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin || !KEPT.has(url.pathname)) return;
  event.respondWith((async () => {
    // Its own version's file (a page's ?test=1 or ?trace=1 aside), never stored afresh.
    const kept = await (await caches.open(CACHE)).match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
