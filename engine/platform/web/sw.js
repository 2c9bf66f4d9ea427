// Offline play and updates that cannot break it. Every file but the entry points is named for
// its content, so a kept copy is always right. One complete build is "current": a start is
// answered with its page, and that page asks for its own build's files, so page, program and
// data always belong together. A newer build is fetched behind the game (resuming where a cut
// download stopped) and becomes current only once every file of it is kept; the next start
// plays it and the files no build needs any more are deleted.
'use strict';

const FILES = 'tiplow-files';      // content-named files, by URL
const STATE = 'tiplow-state';      // current.json, target.json, first.json, runs/<tab>
const PARTIAL = 'tiplow-partial';  // the bytes of a cut download, by URL, to resume from
const CONTENT = /\/((tiplow|p|page|manifest|icon-[a-z0-9-]+)\.([0-9a-f]{16})\.[a-z]+|build\.[0-9a-f]{16}\.json)$/;
// Layouts of earlier versions of this worker.
const OLD_CACHES = ['tiplow-meta'];

const scoped = (name) => new URL(name, self.registration.scope).href;

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function readState(key) {
  const answer = await (await caches.open(STATE)).match(key);
  return answer ? answer.json().catch(() => null) : null;
}

async function writeState(key, value) {
  await (await caches.open(STATE)).put(key, new Response(JSON.stringify(value),
    { headers: { 'Content-Type': 'application/json' } }));
}

// What is kept and which build starts change one step at a time: making a build current, naming
// the build to fetch, noting a tab's build, deleting files. Across every copy of this worker the
// browser runs at once, too (one still finishing an update while its successor serves another
// tab), through the origin's locks where the browser has them. A step never waits for the
// network, and never takes the lock again from inside.
let queue = Promise.resolve();
function exclusively(step) {
  const locks = self.navigator && self.navigator.locks;
  if (locks) return locks.request('tiplow-store', () => step());
  const run = queue.then(() => step());
  queue = run.catch(() => {});
  return run;
}

// The newest build the server has named: { seen, version, build }, `seen` the time the asking
// began, `build` its list while it is being fetched, null once it is current. An answer that
// was asked for earlier than the one recorded never overrides it, so an update that was
// overtaken cannot bring back an older build.
async function readTarget() {
  const target = await readState('target.json');
  if (target && typeof target.version === 'string') return target;
  // The previous layout kept only the list being fetched.
  const next = await readState('next.json');
  return next && typeof next.version === 'string' ? { seen: 0, version: next.version, build: next } : null;
}

async function writeTarget(target) {
  await writeState('target.json', target);
}

// A clock set back would leave a recorded time in the future; it then no longer counts.
function overtaken(target, seen) {
  return target && target.seen > seen && target.seen <= Date.now();
}

// The program first, then the pack in the order the page needs it, then the rest.
function namesOf(build) {
  const first = [build.js, build.wasm, ...build.chunks.map((c) => c.file)];
  const others = Object.keys(build.files).filter((n) => !first.includes(n));
  return [...first, ...others, 'build.' + build.version + '.json'];
}

async function hex16(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash.slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// A content-named file is right when its bytes hash to its name (the build list: its version,
// which is not a hash of it, so only its JSON is checked).
async function intact(name, bytes, expected) {
  if (expected !== undefined && bytes.length !== expected) return false;
  const m = /\.([0-9a-f]{16})\.[a-z]+$/.exec(name);
  if (!m) return false;
  if (name.startsWith('build.')) {
    try { return JSON.parse(new TextDecoder().decode(bytes)).version === m[1]; } catch (e) { return false; }
  }
  return (await hex16(bytes)) === m[1];
}

function typeOf(name) {
  if (name.endsWith('.js')) return 'text/javascript';
  if (name.endsWith('.wasm')) return 'application/wasm';
  if (name.endsWith('.html')) return 'text/html; charset=utf-8';
  if (name.endsWith('.json')) return 'application/json';
  if (name.endsWith('.webmanifest')) return 'application/manifest+json';
  if (name.endsWith('.png')) return 'image/png';
  return 'application/octet-stream';
}

async function kept(url) {
  return (await caches.open(FILES)).match(url);
}

async function complete(build) {
  const files = await caches.open(FILES);
  for (const name of namesOf(build)) if (!(await files.match(scoped(name)))) return false;
  return true;
}

// Stored whole before the partial copy goes: a worker stopped between the two loses nothing.
async function keep(url, name, bytes) {
  await (await caches.open(FILES)).put(url, new Response(bytes, { headers: { 'Content-Type': typeOf(name) } }));
  await (await caches.open(PARTIAL)).delete(url);
}

// Downloads one file into the store, going on from the bytes a cut attempt left (a server
// that honours Range answers 206 with the rest; any other answer starts it afresh).
async function fetchResuming(name, expected) {
  const url = scoped(name);
  const partials = await caches.open(PARTIAL);
  const left = await partials.match(url);
  let have = left ? new Uint8Array(await left.arrayBuffer()) : new Uint8Array(0);
  // A cut after the last byte leaves the whole file, and no range can follow it: it is kept if
  // right; a leftover as long or longer that is not right is thrown away.
  if (expected !== undefined && have.length >= expected) {
    if (await intact(name, have, expected)) return keep(url, name, have);
    await partials.delete(url);
    have = new Uint8Array(0);
  }
  const headers = have.length ? { Range: 'bytes=' + have.length + '-' } : {};
  const response = await fetch(url, { cache: 'no-store', headers });
  if (response.status === 200) have = new Uint8Array(0);
  else if (response.status !== 206 || !(response.headers.get('Content-Range') || '').startsWith('bytes ' + have.length + '-')) {
    // The server has no such range of it (416): the next try starts from the first byte.
    if (have.length) await partials.delete(url);
    throw new Error(name + ': HTTP ' + response.status);
  }
  const chunks = [have];
  let got = have.length;
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
    }
  } catch (e) {
    // Keep what came, for the next try.
    const sofar = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { sofar.set(c, at); at += c.length; }
    if (got > have.length) await partials.put(url, new Response(sofar)).catch(() => {});
    throw e;
  }
  const bytes = new Uint8Array(got);
  let at = 0;
  for (const c of chunks) { bytes.set(c, at); at += c.length; }
  if (!(await intact(name, bytes, expected))) {
    await partials.delete(url);
    throw new Error(name + ' arrived damaged');
  }
  await keep(url, name, bytes);
}

// Still the build to fetch: nothing newer was named, and it is not current yet.
async function stillWanted(build) {
  const target = await readTarget();
  return Boolean(target && target.version === build.version && target.build);
}

// Brings every file of `build` into the store, one after another, and makes it current if it
// is still the newest build named and every file of it is there. An update overtaken by a newer
// one stops; what it stored is deleted at a later start.
async function bringIn(build) {
  const files = await caches.open(FILES);
  for (const name of namesOf(build)) {
    if (!(await stillWanted(build))) return;
    if (await files.match(scoped(name))) continue;
    if (name === 'build.' + build.version + '.json') {
      const text = JSON.stringify(build);
      await files.put(scoped(name), new Response(text, { headers: { 'Content-Type': 'application/json' } }));
      continue;
    }
    await fetchResuming(name, build.files[name]);
  }
  await exclusively(async () => {
    const target = await readTarget();
    if (!target || target.version !== build.version || !target.build) return;
    // Checked again where no deletion can interleave: the start after this must find it whole.
    if (!(await complete(build))) return;
    await writeState('current.json', build);
    await writeTarget({ seen: target.seen, version: build.version, build: null });
  });
}

const VERSION = /^[0-9a-f]{16}$/;

// A build list as the server may send it: only one whose fields are what this worker reads.
function buildList(value, version) {
  return value && value.version === version && typeof value.page === 'string' && typeof value.js === 'string' &&
    typeof value.wasm === 'string' && Array.isArray(value.chunks) && value.files && typeof value.files === 'object';
}

// One update at a time in this worker; a start while one runs joins it.
let updating = null;
function update() {
  if (updating) return updating;
  updating = (async () => {
    const seen = Date.now();
    // A few bytes say which build the server has; its list is fetched only when it is new.
    const answer = await fetch(scoped('version.json'), { cache: 'no-store' });
    if (!answer.ok) return;
    const { version } = await answer.json();
    if (typeof version !== 'string' || !VERSION.test(version)) return;
    let next = await exclusively(async () => {
      const target = await readTarget();
      if (overtaken(target, seen)) return null;
      const current = await readState('current.json');
      if (current && current.version === version) {
        await writeTarget({ seen, version, build: null });
        return null;
      }
      if (target && target.version === version && target.build) {
        await writeTarget({ ...target, seen });
        return target.build;
      }
      return undefined;
    });
    if (next === null) return;
    if (next === undefined) {
      const listing = await fetch(scoped('build.' + version + '.json'), { cache: 'no-store' });
      if (!listing.ok) return;
      const list = await listing.json();
      if (!buildList(list, version)) return;
      next = await exclusively(async () => {
        const target = await readTarget();
        if (overtaken(target, seen)) return null;
        const current = await readState('current.json');
        if (current && current.version === version) return null;
        await writeTarget({ seen, version, build: list });
        return list;
      });
      if (!next) return;
    }
    await bringIn(next);
  })().catch(() => {}).finally(() => { updating = null; });
  return updating;
}

// Which build each open tab plays, by client id: a tab started before an update took over
// still loads its own build's chunks, so those stay while it is open. Kept in the store, as the
// browser stops an idle worker and its memory with it.
// A record { version, at, running } is written when the start is answered, before the tab
// exists, and marked running once its page asks for its files. The browser lists a tab only
// once its page runs, so a tab not yet running counts as open for a while.
const RUNS = 'runs/';
const STARTING_MS = 15000;

async function noteRun(clientId, version, running) {
  if (!clientId) return;
  const key = RUNS + clientId;
  const known = await readState(key);
  if (known && known.version === version && (known.running || !running)) return;
  await writeState(key, { version, at: Date.now(), running });
}

// The builds the open tabs play; records of closed tabs are dropped on the way.
async function buildsInPlay() {
  const state = await caches.open(STATE);
  const open = new Set((await self.clients.matchAll({ type: 'all', includeUncontrolled: true })).map((c) => c.id));
  const versions = new Set();
  const now = Date.now();
  for (const request of await state.keys()) {
    const key = new URL(request.url).pathname.split('/').slice(-2).join('/');
    if (!key.startsWith(RUNS)) continue;
    let run = await (await state.match(request)).json().catch(() => null);
    if (typeof run === 'string') run = { version: run, at: 0, running: true };  // the previous layout
    const starting = run && !run.running && now - run.at >= 0 && now - run.at < STARTING_MS;
    if (!run || (!open.has(key.slice(RUNS.length)) && !starting)) { await state.delete(request); continue; }
    if (typeof run.version === 'string') versions.add(run.version);
  }
  return versions;
}

// Drops every kept file that no build in use names: the current one, the one being fetched,
// and any an open tab still plays.
async function tidy() {
  const current = await readState('current.json');
  if (!current) return;
  const target = await readTarget();
  const builds = [current, ...(target && target.build ? [target.build] : [])];
  const files = await caches.open(FILES);
  for (const version of await buildsInPlay()) {
    if (builds.some((b) => b.version === version)) continue;
    const list = await files.match(scoped('build.' + version + '.json'));
    const build = list ? await list.json().catch(() => null) : null;
    // A tab whose build list is gone keeps nothing it could name; it fetches from the network.
    if (build && build.version === version) builds.push(build);
  }
  const wanted = new Set(builds.flatMap(namesOf).map(scoped));
  for (const cacheName of [FILES, PARTIAL]) {
    const cache = await caches.open(cacheName);
    for (const request of await cache.keys()) if (!wanted.has(request.url)) await cache.delete(request);
  }
  for (const name of OLD_CACHES) await caches.delete(name);
  await (await caches.open(STATE)).delete('next.json');
}

// The first visit's build (the page came from the network, before this worker existed)
// becomes current once the page has brought in all of it; the worker then fetches what the
// page itself never asks for (its own page's copy, the manifest, the icons), after the game's
// own files so as not to slow them down.
async function adoptFirst() {
  if (await readState('current.json')) return;
  const build = await readState('first.json');
  if (!build) return;
  const files = await caches.open(FILES);
  // Its script too, should the worker have taken charge too late to keep it on its way.
  const pageFiles = Object.keys(build.files).filter((n) => n.startsWith('icon-') || n.startsWith('page.'));
  for (const name of [build.page, build.manifest, ...pageFiles]) {
    if (!(await files.match(scoped(name)))) await fetchResuming(name, build.files[name]).catch(() => {});
  }
}

// Only where no build is current: a newer one made current meanwhile stays.
function promoteFirst() {
  return exclusively(async () => {
    if (await readState('current.json')) return;
    const build = await readState('first.json');
    if (build && (await complete(build))) await writeState('current.json', build);
  });
}

// A picture a child understands, for a start with nothing kept and no connection: a cloud
// with a broken plug, and a big round arrow that tries again.
const NO_GAME = `<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>Tiplow Spa Salon</title>
<style>html,body{margin:0;height:100%;background:#2b1736;display:flex;align-items:center;justify-content:center}
button{background:none;border:0;padding:0;cursor:pointer}</style></head><body>
<button aria-label="Try again" onclick="location.reload()"><svg width="260" height="320" viewBox="0 0 260 320">
<path d="M60 130a40 40 0 0 1 20-74a55 55 0 0 1 100 10a36 36 0 0 1 20 64z" fill="#cdb7e0"/>
<path d="M110 150v30M150 150v30" stroke="#ff7ac0" stroke-width="10" stroke-linecap="round"/>
<circle cx="130" cy="255" r="48" fill="#ff7ac0"/><path d="M152 240a26 26 0 1 0 4 26" fill="none" stroke="#fff" stroke-width="10" stroke-linecap="round"/>
<path d="M160 224l-2 24-22-6z" fill="#fff"/></svg></button></body></html>`;

async function answerStart(event) {
  // The build is chosen and the new tab noted as playing it in one step: files a tidy deletes
  // after a newer build took over are never this tab's.
  const page = await exclusively(async () => {
    const current = await readState('current.json');
    const copy = current ? await kept(scoped(current.page)) : null;
    if (copy) await noteRun(event.resultingClientId, current.version, false);
    return copy;
  });
  if (page) {
    event.waitUntil(exclusively(tidy).then(update).catch(() => {}));
    return new Response(page.body, { headers: { 'Content-Type': 'text/html; charset=utf-8' } });
  }
  try {
    return await fetch(event.request, { cache: 'no-store' });
  } catch (e) {
    return new Response(NO_GAME, { headers: { 'Content-Type': 'text/html; charset=utf-8' } });
  }
}

async function answerFile(event, url) {
  const request = event.request;
  // "reload": the page found its copy damaged and wants the network's.
  if (request.cache !== 'reload') {
    const copy = await kept(url);
    if (copy) return copy;
  }
  const response = await fetch(url, { cache: 'no-store' });
  if (response.ok) {
    const name = url.slice(url.lastIndexOf('/') + 1);
    const copy = response.clone();
    event.waitUntil((async () => {
      const bytes = new Uint8Array(await copy.arrayBuffer());
      if (!(await intact(name, bytes))) return;
      await (await caches.open(FILES)).put(url, new Response(bytes, { headers: { 'Content-Type': typeOf(name) } }));
      if (name.startsWith('build.')) {
        const build = JSON.parse(new TextDecoder().decode(bytes));
        await exclusively(async () => {
          if (!(await readState('current.json'))) await writeState('first.json', build);
        });
      }
      await promoteFirst();
    })().catch(() => {}));
  }
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const path = url.pathname;
  if (CONTENT.test(path)) {
    const listed = /\/build\.([0-9a-f]{16})\.json$/.exec(path);
    if (listed) event.waitUntil(noteRun(event.clientId, listed[1], true).catch(() => {}));
    event.respondWith(answerFile(event, url.origin + path));
  }
  else if (request.mode === 'navigate' || path.endsWith('/index.html')) event.respondWith(answerStart(event));
});

// The page asks for a check when the connection comes back, says which build it plays, and
// says when it has the whole pack of a first visit.
self.addEventListener('message', (event) => {
  if (event.data === 'update') event.waitUntil(update());
  else if (event.data && typeof event.data.playing === 'string' && /^[0-9a-f]{16}$/.test(event.data.playing)) {
    event.waitUntil(noteRun(event.source && event.source.id, event.data.playing, true).catch(() => {}));
  }
  else if (event.data === 'adopt') event.waitUntil(adoptFirst().then(promoteFirst).catch(() => {}));
});
