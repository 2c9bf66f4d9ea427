// Offline play for the browser build: a copy of every file of the game, used when the network fails.
'use strict';

// Network first, so a new build is never hidden behind an old copy; the copy answers only when
// the server cannot be reached. The first visit stores the whole game at once, so it also
// plays offline when the player never reached a screen that loads a given file.
const CACHE = 'tiplow-game';
const FILES = ['./', 'index.html', 'tiplow.js', 'tiplow.wasm', 'tiplow.data', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(async () =>
        (await caches.match(request, { ignoreSearch: true })) ||
        (request.mode === 'navigate' && (await caches.match('index.html'))) ||
        Response.error()));
});
