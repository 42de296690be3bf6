// Keeps the page playable offline: every answer from the server is kept, and when the server
// cannot be reached the last one kept is served instead.
'use strict';

const CACHE = 'velkor2';
const FILES = ['./', 'index.html', 'page.js', 'records.js', 'velkor2.js', 'velkor2.wasm', 'velkor2.svg',
               'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

// The network first, so that a new build is played as soon as it is served.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, {ignoreSearch: true}).then(kept => kept || Response.error())));
});
