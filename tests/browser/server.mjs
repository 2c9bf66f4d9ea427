// A static file server on 127.0.0.1 for the browser tests: serves the web build's folder.
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves `root` on an ephemeral port; resolves to { url, sent, setRoot(dir), close(), ... }.
// Every answer says "no-cache" and carries no validator (no Last-Modified, no ETag), so the
// browser's own cache can never answer: what crosses the network is up to the page and its
// worker. `sent` lists each answer's path, body bytes, status and whether it was cut, in order.
// A test can break the connection: `cut(pattern, bytes)` drops the connection of every answer
// whose path matches once that many bytes of it are sent; `offline(true)` drops every request;
// `hold(pattern)` keeps matching answers back until the returned function is called. A Range
// request for the rest of a file is answered 206, as servers that let downloads resume do.
// With `bitsPerSecond`, every answer shares one link of that speed (a slow connection that
// the service worker's own requests also cross, unlike the browser's network emulation).
// With `compress`, a whole answer of text, JSON or WebAssembly goes gzipped (zlib's default
// level) to a browser that accepts it, as a static host set up for a web app does; pictures,
// sounds and pack parts are compressed already and go as they are, and so does a range. `sent`
// then counts the bytes on the wire, and `raw` the file's.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.json', '.webmanifest', '.wasm']);
export async function serve(root, { bitsPerSecond = 0, compress = false } = {}) {
  let base = normalize(root + sep);
  const sent = [];
  const started = performance.now();
  let linkFreeAt = 0;
  const cuts = [];
  const holds = [];
  let dropAll = false;
  const zipped = new Map();  // file -> { mtimeMs, size, body } of its gzipped copy
  const gzipped = async (file, body) => {
    const { mtimeMs, size } = await stat(file);
    const known = zipped.get(file);
    if (known && known.mtimeMs === mtimeMs && known.size === size) return known.body;
    const copy = { mtimeMs, size, body: gzipSync(body) };
    zipped.set(file, copy);
    return copy.body;
  };
  const paced = async (response, body) => {
    const CHUNK = 16384;
    for (let at = 0; at < body.length; at += CHUNK) {
      const piece = body.subarray(at, at + CHUNK);
      linkFreeAt = Math.max(linkFreeAt, performance.now()) + (piece.length * 8 * 1000) / bitsPerSecond;
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, linkFreeAt - performance.now())));
      response.write(piece);
    }
    response.end();
  };
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (dropAll) {
        sent.push({ path, bytes: 0, status: 0, cut: true });
        request.socket.destroy();
        return;
      }
      for (const h of holds) if (h.pattern.test(path)) await h.gate;
      let file = normalize(join(base, path));
      if (!file.startsWith(base)) throw new Error('outside the root');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      let body = await readFile(file);
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Accept-Ranges': 'bytes',
      };
      let status = 200;
      const range = /^bytes=(\d+)-$/.exec(request.headers.range || '');
      if (range && Number(range[1]) < body.length) {
        status = 206;
        headers['Content-Range'] = `bytes ${range[1]}-${body.length - 1}/${body.length}`;
        body = body.subarray(Number(range[1]));
      }
      const raw = body.length;
      if (compress && status === 200 && COMPRESSED.has(extname(file)) &&
          /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        body = await gzipped(file, body);
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(status, headers);
      const cut = request.method === 'HEAD' ? null : cuts.find((c) => c.pattern.test(path));
      if (cut) {
        // Part of the answer, a moment for it to reach the reader, then the connection breaks.
        await new Promise((resolve) => response.write(body.subarray(0, Math.min(cut.bytes, body.length - 1)), resolve));
        await new Promise((resolve) => setTimeout(resolve, 300));
        sent.push({ path, bytes: Math.min(cut.bytes, body.length - 1), status, cut: true });
        request.socket.destroy();
        return;
      }
      if (request.method === 'HEAD') response.end();
      else if (bitsPerSecond > 0) await paced(response, body);
      else response.end(body);
      sent.push({ path, bytes: request.method === 'HEAD' ? 0 : body.length, raw: request.method === 'HEAD' ? 0 : raw,
                  status, ms: Math.round(performance.now() - started) });
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    sent,
    setRoot: (dir) => { base = normalize(dir + sep); },
    cut: (pattern, bytes) => { cuts.length = 0; if (pattern) cuts.push({ pattern, bytes }); },
    offline: (on) => { dropAll = on; if (on) server.closeAllConnections?.(); },
    hold: (pattern) => {
      let release;
      const gate = new Promise((resolve) => { release = resolve; });
      const h = { pattern, gate };
      holds.push(h);
      return () => { holds.splice(holds.indexOf(h), 1); release(); };
    },
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); }),
  };
}

// A collection endpoint that records each request and answers 200 to any origin (the page
// and the endpoint are on different ports, so the browser asks for CORS consent).
export async function recordingEndpoint() {
  const requests = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      if (request.method !== 'OPTIONS') requests.push({ method: request.method, url: request.url, body });
      response.writeHead(200, {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Headers': '*',
        'Content-Type': 'image/gif',
      });
      response.end('GIF89a');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); }),
  };
}
