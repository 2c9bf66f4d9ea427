// Offline play and one download per build: every file the page loads passes through here once
// and is kept; later visits are answered from the kept copies, whatever the server's headers.
'use strict';

// Files named for their content never change, so a kept copy is always right. build.json
// names one complete set of them (the build's version); the page and its icon file follow it.
const FILES = 'tiplow-files';
const META = 'tiplow-meta';
const HASHED = /\/(tiplow|first|rest)\.[0-9a-f]{16}\.(js|wasm|data)$/;
// Navigations (to ./ or index.html, with any query) are answered with the kept index.html.
const PAGE = ['index.html', 'manifest.webmanifest'];
// How long a visit waits for the network's build.json before the kept build starts: a new
// build is taken at once on a good connection, a weak one never holds the start up.
const VERSION_WAIT_MS = 300;

self.addEventListener('install', (event) => {
  // The page itself (a few kB) is the one thing the worker fetches on its own: the first
  // visit's page arrived before the worker existed.
  event.waitUntil(caches.open(META)
    .then((cache) => cache.addAll(PAGE.map((p) => new Request(p, { cache: 'no-store' }))))
    .catch(() => {})
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// Stores a copy; a full quota or an evicted store only costs the offline copy, never the game.
async function keep(cacheName, request, response) {
  try {
    const cache = await caches.open(cacheName);
    await cache.put(request, response);
    return true;
  } catch (e) {
    return false;
  }
}

function namesOf(build) {
  return [build.js, build.wasm, ...build.parts.map((p) => p.file)];
}

async function complete(build) {
  const cache = await caches.open(FILES);
  for (const name of namesOf(build)) {
    if (!(await cache.match(new URL(name, self.registration.scope).href))) return false;
  }
  return true;
}

// Makes `build` the kept version once every file it names is kept, and drops files that
// neither it nor the version before it names.
async function promoteWhenComplete(build) {
  if (!(await complete(build))) return false;
  const meta = await caches.open(META);
  const before = await meta.match('build.json');
  const previous = before ? await before.json().catch(() => null) : null;
  if (previous && previous.version !== build.version) {
    // The version covers the page too: bring its new copy along with the switch.
    await meta.addAll(PAGE.map((p) => new Request(p, { cache: 'no-store' }))).catch(() => {});
  }
  await keep(META, 'build.json', new Response(JSON.stringify(build), { headers: { 'Content-Type': 'application/json' } }));
  await keep(META, 'pending.json', new Response('null'));
  const wanted = new Set([...namesOf(build), ...(previous ? namesOf(previous) : [])]
    .map((n) => new URL(n, self.registration.scope).href));
  const files = await caches.open(FILES);
  for (const request of await files.keys()) {
    if (!wanted.has(request.url)) await files.delete(request);
  }
  return true;
}

async function pending() {
  const meta = await caches.open(META);
  const answer = await meta.match('pending.json');
  return answer ? answer.json().catch(() => null) : null;
}

// Brings a newer build's files in behind the running game, then switches to it for the next
// visit; an interrupted download leaves the kept version whole and is resumed next time.
async function fetchInBackground(build) {
  const files = await caches.open(FILES);
  for (const name of namesOf(build)) {
    const url = new URL(name, self.registration.scope).href;
    if (await files.match(url)) continue;
    const response = await fetch(url, { cache: 'no-store' }).catch(() => null);
    if (!response || !response.ok || !(await keep(FILES, url, response))) return;
  }
  await promoteWhenComplete(build);
}

async function answerVersion(event) {
  const meta = await caches.open(META);
  const kept = await meta.match('build.json');
  const network = fetch(event.request.url, { cache: 'no-store' })
    .then(async (response) => (response.ok ? { response, build: await response.clone().json() } : null))
    .catch(() => null);
  const keptBuild = kept ? await kept.clone().json().catch(() => null) : null;
  if (!keptBuild) {
    const fresh = await network;
    if (!fresh) return kept || Response.error();
    await keep(META, 'pending.json', new Response(JSON.stringify(fresh.build)));
    return fresh.response;
  }
  const early = await Promise.race([network, new Promise((r) => setTimeout(() => r('late'), VERSION_WAIT_MS))]);
  if (early && early !== 'late' && early.build.version !== keptBuild.version) {
    // The page loads the new set through here; it becomes the kept one once all of it is in.
    await keep(META, 'pending.json', new Response(JSON.stringify(early.build)));
    event.waitUntil(network.then(() => undefined));
    return early.response;
  }
  // Too late or unchanged: the kept build plays; a newer one is fetched for the next visit.
  event.waitUntil(network.then((fresh) => {
    if (fresh && fresh.build.version !== keptBuild.version) {
      return keep(META, 'pending.json', new Response(JSON.stringify(fresh.build)))
        .then(() => fetchInBackground(fresh.build));
    }
    return undefined;
  }));
  return kept;
}

async function answerFile(event) {
  const request = event.request;
  const files = await caches.open(FILES);
  // "reload": the page found its copy damaged and wants the network's.
  if (request.cache !== 'reload') {
    const kept = await files.match(request.url);
    if (kept) return kept;
  }
  const response = await fetch(request.url, { cache: 'no-store' });
  if (response.ok) {
    const copy = response.clone();
    event.waitUntil(keep(FILES, request.url, copy).then(async () => {
      const build = await pending();
      if (build) await promoteWhenComplete(build);
    }));
  }
  return response;
}

async function answerPage(event) {
  const request = event.request;
  const kept = request.mode === 'navigate'
    ? await caches.match('index.html', { cacheName: META })
    : await caches.match(request, { ignoreSearch: true, cacheName: META });
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) event.waitUntil(keep(META, request, response.clone()));
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('/build.json')) event.respondWith(answerVersion(event));
  else if (HASHED.test(url.pathname)) event.respondWith(answerFile(event));
  else if (request.mode === 'navigate' || PAGE.some((p) => url.pathname.endsWith('/' + p)))
    event.respondWith(answerPage(event));
});
