// What a family's first visit costs: bytes per kind of file, and the time from opening the page
// to the game's first picture, on loopback and on a 10 Mbit/s connection; then what a second
// visit sends. Runs the browser build in Debian's Chromium, like the browser tests.
//
//   node bench/web/first-visit.mjs [WEB_DIR]      (default: build/web/web)
//
// Two 10 Mbit/s links: a test server that sends every answer through one shared link of that
// speed, and Chromium's own network emulation (CDP). The emulation paces only what the page
// fetches itself, not what the service worker fetches on its behalf (the game files, on a
// secure origin), so it runs without the worker, as on a plain LAN address (the page then
// sees no service worker support and fetches every file itself).
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launch, phoneContext, SLOW } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';

const webDir = process.argv[2] || 'build/web/web';
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`first-visit: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}
const TEN_MBIT = 10e6;

function kind(path) {
  if (path === '/' || path.endsWith('.html')) return 'html';
  const m = /\.(js|wasm|data)$/.exec(path);
  return m ? m[1] : 'other';
}

// One visit in `context`: milliseconds to the first picture and the bytes the server sent.
async function visit(context, server, cdpBitsPerSecond) {
  const from = server.sent.length;
  const page = await context.newPage();
  if (cdpBitsPerSecond) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, uploadThroughput: -1, downloadThroughput: cdpBitsPerSecond / 8,
    });
  }
  await page.goto(server.url);
  await page.waitForFunction(() => window.tiplowFirstFrameMs !== undefined, null, { timeout: SLOW });
  const firstPicture = await page.evaluate(() => window.tiplowFirstFrameMs);
  await page.waitForFunction(() => window.tiplowProgress && window.tiplowProgress.restDone, null,
    { timeout: SLOW * 4 });
  await page.waitForTimeout(1000);   // the worker settles the build it keeps
  await page.close();
  const bytes = {};
  for (const s of server.sent.slice(from)) bytes[kind(s.path)] = (bytes[kind(s.path)] || 0) + s.bytes;
  return { firstPicture, bytes, total: Object.values(bytes).reduce((a, b) => a + b, 0) };
}

const browser = await launch();
const rows = [];
try {
  for (const [label, serverBits, cdpBits, serviceWorkers] of [
    ['loopback', 0, 0, 'allow'],
    ['10 Mbit/s (shared server link)', TEN_MBIT, 0, 'allow'],
    ['10 Mbit/s (CDP emulation, no worker)', 0, TEN_MBIT, 'block'],
  ]) {
    const site = mkdtempSync(join(tmpdir(), 'tiplow-first-visit-'));
    cpSync(webDir, site, { recursive: true });
    const server = await serve(site, { bitsPerSecond: serverBits });
    const context = await phoneContext(browser, { serviceWorkers });
    if (serviceWorkers === 'block') {
      await context.addInitScript(() => { delete Navigator.prototype.serviceWorker; });
    }
    try {
      const first = await visit(context, server, cdpBits);
      const second = await visit(context, server, cdpBits);
      rows.push({ label, first, second });
    } finally {
      await context.close();
      await server.close();
      rmSync(site, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
}

for (const { label, first, second } of rows) {
  const parts = Object.entries(first.bytes).map(([k, n]) => `${k} ${n}`).join(', ');
  console.log(`${label}: first picture ${(first.firstPicture / 1000).toFixed(2)} s; ` +
    `visit 1 ${first.total} bytes (${parts}); visit 2 ${second.total} bytes, ` +
    `first picture ${(second.firstPicture / 1000).toFixed(2)} s`);
}
