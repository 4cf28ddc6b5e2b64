// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the site's files in a cache and answers from it, so that
// after one visit the game starts and plays with no network. The build (service_worker.cmake)
// fills in the files and the cache's name, a hash of their contents: a new site has a new
// name, is fetched whole (revalidated against the server) and replaces the old cache.
const CACHE = 'boltramixen-@SITE_HASH@';
const FILES = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('boltramixen-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (a page's ?test=1 or ?trace=1 aside); anything else of
// the site (the licence texts) from the network, kept once fetched.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok) cache.put(request, response.clone());
    return response;
  })());
});
