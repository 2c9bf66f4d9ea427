// The page's service worker run under Node, against stores and a server the test controls, so
// that two copies of the worker, a held download or a start in the middle of an update happen
// exactly when a test says. Several workers share one origin: its stores and its locks.
import { createHash, webcrypto } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const WORKER = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'engine', 'platform', 'web', 'sw.js');
export const SCOPE = 'https://game.test/';

const hex16 = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// A small build whose files are named for their content as the real ones are; `tag` makes its
// bytes (and so its names and version) its own.
export function makeBuild(tag) {
  const files = {};
  const bytesOf = {};
  const add = (stem, ext, text) => {
    const bytes = Buffer.from(text.repeat(50));
    const name = `${stem}.${hex16(bytes)}.${ext}`;
    files[name] = bytes.length;
    bytesOf[name] = bytes;
    return name;
  };
  const page = add('page', 'html', `<!doctype html><!-- ${tag} -->`);
  const js = add('tiplow', 'js', `// program ${tag}\n`);
  const wasm = add('tiplow', 'wasm', `wasm ${tag} `);
  const chunk = add('p', 'data', `chunk ${tag} `);
  const manifest = add('manifest', 'webmanifest', `{"name":"${tag}"}`);
  const version = hex16(Buffer.from('build ' + tag));
  const build = {
    version, page, js, wasm, wasm_bytes: files[wasm], manifest,
    chunks: [{ file: chunk, bytes: files[chunk] }], groups: [{ name: 'title', chunks: [0] }], files,
  };
  bytesOf[`build.${version}.json`] = Buffer.from(JSON.stringify(build));
  return { build, bytesOf };
}

class FakeCache {
  constructor() { this.entries = new Map(); }
  static key(request) { return new URL(typeof request === 'string' ? request : request.url, SCOPE).href; }
  async match(request) {
    const e = this.entries.get(FakeCache.key(request));
    return e ? new Response(e.bytes, { status: e.status, headers: e.headers }) : undefined;
  }
  async put(request, response) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    this.entries.set(FakeCache.key(request), { bytes, status: response.status, headers: [...response.headers] });
  }
  async delete(request) { return this.entries.delete(FakeCache.key(request)); }
  async keys() { return [...this.entries.keys()].map((url) => ({ url })); }
}

// One origin: its stores, its locks (exclusive, in the order asked), the server it talks to
// and the tabs open on it.
export function makeOrigin() {
  const stores = new Map();
  const caches = {
    async open(name) { if (!stores.has(name)) stores.set(name, new FakeCache()); return stores.get(name); },
    async delete(name) { return stores.delete(name); },
    async keys() { return [...stores.keys()]; },
  };
  const tails = new Map();
  const locks = {
    request(name, step) {
      const run = (tails.get(name) || Promise.resolve()).then(() => step());
      tails.set(name, run.catch(() => {}));
      return run;
    },
  };
  // The server: file name -> bytes, and held answers (a gate per name) that the test opens.
  const server = { files: new Map(), holds: new Map(), asked: [] };
  server.serve = ({ bytesOf }) => { for (const [n, b] of Object.entries(bytesOf)) server.files.set(n, b); };
  server.name = (version) => server.files.set('version.json', Buffer.from(JSON.stringify({ version })));
  server.hold = (name) => {
    let open;
    server.holds.set(name, new Promise((resolve) => { open = resolve; }));
    return () => { server.holds.delete(name); open(); };
  };
  const fetch = async (input, init = {}) => {
    const url = new URL(typeof input === 'string' ? input : input.url, SCOPE);
    const name = url.pathname.slice(1);
    server.asked.push(name);
    if (server.holds.has(name)) await server.holds.get(name);
    const body = server.files.get(name);
    if (!body) return new Response('not found', { status: 404 });
    const range = /^bytes=(\d+)-$/.exec((init.headers && init.headers.Range) || '');
    if (range) {
      const from = Number(range[1]);
      if (from >= body.length) return new Response('', { status: 416 });
      return new Response(body.subarray(from), {
        status: 206, headers: { 'Content-Range': `bytes ${from}-${body.length - 1}/${body.length}` },
      });
    }
    return new Response(body, { status: 200 });
  };
  const tabs = new Set();
  return { caches, locks, server, fetch, tabs, stores };
}

// A copy of the worker in `origin`. Its events are dispatched with `message(data)` and
// `start(tabId)`; `settled()` waits for everything they handed to waitUntil.
export function startWorker(origin) {
  const listeners = new Map();
  const pending = [];
  const self = {
    registration: { scope: SCOPE },
    location: { origin: new URL(SCOPE).origin },
    navigator: { locks: origin.locks },
    clients: {
      claim: async () => {},
      matchAll: async () => [...origin.tabs].map((id) => ({ id })),
    },
    skipWaiting: () => {},
    addEventListener: (type, fn) => listeners.set(type, fn),
  };
  const context = vm.createContext({
    self, caches: origin.caches, fetch: origin.fetch, crypto: webcrypto, Response, Headers, URL,
    TextDecoder, TextEncoder, setTimeout, clearTimeout, console,
  });
  vm.runInContext(readFileSync(WORKER, 'utf8'), context, { filename: WORKER });
  const waitUntil = (p) => { pending.push(Promise.resolve(p).catch(() => {})); };
  return {
    message(data, sourceId) {
      listeners.get('message')({ data, source: sourceId ? { id: sourceId } : null, waitUntil });
    },
    // A navigation by a new tab; resolves to the page's text.
    async start(tabId) {
      let answer;
      listeners.get('fetch')({
        request: { url: SCOPE, method: 'GET', mode: 'navigate', cache: 'default' },
        clientId: '', resultingClientId: tabId,
        respondWith: (p) => { answer = p; }, waitUntil,
      });
      return (await answer).text();
    },
    async settled() {
      for (let seen = -1; seen !== pending.length;) {
        seen = pending.length;
        await Promise.all(pending);
      }
    },
  };
}

// The build the worker would start now, or null.
export async function currentVersion(origin) {
  const answer = await (await origin.caches.open('tiplow-state')).match('current.json');
  return answer ? (await answer.json()).version : null;
}

// Stores `made` as the kept, current build, as a worker leaves it after an update.
export async function keepAsCurrent(origin, { build, bytesOf }) {
  const files = await origin.caches.open('tiplow-files');
  for (const [name, bytes] of Object.entries(bytesOf)) await files.put(SCOPE + name, new Response(bytes));
  await (await origin.caches.open('tiplow-state')).put('current.json', new Response(JSON.stringify(build)));
}

export async function keptNames(origin) {
  return (await (await origin.caches.open('tiplow-files')).keys()).map((r) => r.url.slice(SCOPE.length));
}
