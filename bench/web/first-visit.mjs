// What a family's visits cost, in Debian's Chromium like the browser tests:
//  - a first visit at 1 and 10 Mbit/s: time from opening the page to the first picture, to Play
//    working (a tap on it reaches the chooser) and to the first activity's art being in;
//  - the bytes of a first visit, of a second one, of an update after one image changes and
//    after the program changes, and what the worker keeps after an update.
//
//   node bench/web/first-visit.mjs [WEB_DIR]      (default: build/web/web)
//
// The slow link is the test server's: every answer shares one link of that speed, the
// worker's own downloads included (Chromium's network emulation would not pace those).
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';

import { launch, mark, open, phoneContext, tap, waitForEvent, SLOW } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';
import { buildOf, copySite, restage, storedBytes, waitForKept } from '../../tests/browser/site.mjs';

const webDir = process.argv[2] || 'build/web/web';
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`first-visit: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}
const PLAY = [261.3, 465.1];
const bytesOf = (list) => list.reduce((n, s) => n + s.bytes, 0);

// Opens the page and taps Play every 0.3 s from the moment the title shows until the chooser
// comes: the time of the tap that worked is when Play started working.
async function timedVisit(browser, bitsPerSecond) {
  const site = copySite(webDir);
  const server = await serve(site, { bitsPerSecond });
  const context = await phoneContext(browser);
  try {
    const { page } = await open(context, server.url);
    await waitForEvent(page, { ev: 'scene', name: 'MainView' }, 0, SLOW * 4);
    const firstPicture = await page.evaluate(() => window.tiplowFirstFrameMs);
    let playWorks = null;
    for (let tries = 0; playWorks === null && tries < 400; ++tries) {
      const from = await mark(page);
      const at = await page.evaluate(() => performance.now());
      await tap(page, ...PLAY);
      await page.waitForTimeout(300);
      const scenes = await page.evaluate((f) => window.tiplowEvents.slice(f).filter((e) => e.ev === 'scene'), from);
      if (scenes.some((e) => e.name === 'LevelScreen')) playWorks = at;
    }
    await page.waitForFunction(() => window.tiplowProgress.present.includes('activity-2'), null, { timeout: SLOW * 4 });
    const spaIn = await page.evaluate(() => performance.now());
    return { firstPicture, playWorks, spaIn };
  } finally {
    await context.close();
    await server.close();
    rmSync(site, { recursive: true, force: true });
  }
}

// A visit on loopback that waits until the worker keeps `version`: the bytes sent meanwhile.
async function visit(context, server, version) {
  const from = server.sent.length;
  const { page } = await open(context, server.url);
  await waitForEvent(page, { ev: 'scene', name: 'MainView' });
  await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
  await waitForKept(page, version, SLOW);
  await page.waitForTimeout(500);
  const stored = await storedBytes(page);
  await page.close();
  return { bytes: bytesOf(server.sent.slice(from)), stored };
}

const browser = await launch();
const lines = [];
try {
  for (const mbit of [10, 1]) {
    const t = await timedVisit(browser, mbit * 1e6);
    lines.push(`first visit at ${mbit} Mbit/s: first picture ${(t.firstPicture / 1000).toFixed(2)} s, ` +
      `Play working ${(t.playWorks / 1000).toFixed(2)} s, the spa's art in ${(t.spaIn / 1000).toFixed(2)} s`);
  }

  const site = copySite(webDir);
  const server = await serve(site);
  const context = await phoneContext(browser);
  try {
    const a = buildOf(site);
    const first = await visit(context, server, a.version);
    const second = await visit(context, server, a.version);
    lines.push(`first visit ${first.bytes} bytes; second visit ${second.bytes} bytes; kept ${first.stored} bytes`);
    const image = restage(site, { image: 'spa.png' });
    const afterImage = await visit(context, server, image.version);
    const program = restage(site, { program: true });
    const afterProgram = await visit(context, server, program.version);
    const settled = await visit(context, server, program.version);
    lines.push(`update after one image changed (spa.png +16 bytes): ${afterImage.bytes} bytes`);
    lines.push(`update after the program changed (tiplow.js): ${afterProgram.bytes} bytes`);
    lines.push(`kept after the updates, once the new build starts: ${settled.stored} bytes ` +
      `(the build: ${Object.values(program.files).reduce((x, y) => x + y, 0)} bytes)`);
  } finally {
    await context.close();
    await server.close();
    rmSync(site, { recursive: true, force: true });
  }
} finally {
  await browser.close();
}
for (const line of lines) console.log(line);
