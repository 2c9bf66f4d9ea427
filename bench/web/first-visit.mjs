// What a family's visits cost, in Debian's Chromium like the browser tests:
//  - a first visit at 1 and 10 Mbit/s: time from opening the page to the first picture, to the
//    title, to Play working (the first tap on it that the game answers; the chooser follows) and
//    to the first activity's art being in;
//  - the bytes of a first visit, of a second one, of an update after one image changes and
//    after the program changes, and what the worker keeps after an update.
//
//   node bench/web/first-visit.mjs [--plain] [WEB_DIR]      (default: build/web/web)
//
// The slow link is the test server's: every answer shares one link of that speed, the
// worker's own downloads included (Chromium's network emulation would not pace those). The
// server gzips the page, the worker, the program and the lists as a static host set up for a
// web app does (pictures, sounds and pack parts go as they are); --plain sends every file as
// it is. Bytes are those on the wire, and the files' own in brackets where they differ.
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';

import { launch, open, phoneContext, tap, waitForEvent, SLOW } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';
import { buildOf, copySite, restage, storedBytes, waitForKept } from '../../tests/browser/site.mjs';

const flags = process.argv.slice(2);
const compress = !flags.includes('--plain');
const webDir = flags.find((a) => !a.startsWith('--')) || 'build/web/web';
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`first-visit: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}
const PLAY = [261.3, 465.1];
const wire = (list) => list.reduce((n, s) => n + s.bytes, 0);
const raw = (list) => list.reduce((n, s) => n + (s.raw ?? s.bytes), 0);
const bytesOf = (list) => (wire(list) === raw(list) ? `${wire(list)}` : `${wire(list)} (${raw(list)})`);

// Opens the page and taps Play about every 50 ms from the moment the title shows: Play works
// from the tap that the game answers with the button's sound (the chooser follows 0.1 s later,
// or the waiting drops while its part is on its way). Each event and each touch is stamped in
// the page, so the time is that tap's own, not the end of a wait after it.
async function timedVisit(browser, bitsPerSecond) {
  const site = copySite(webDir);
  const server = await serve(site, { bitsPerSecond, compress });
  const context = await phoneContext(browser);
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      const log = window.tiplowEvents = [];
      log.push = (...events) => {
        for (const e of events) e.ms = performance.now();
        return Array.prototype.push.apply(log, events);
      };
      window.touchesMs = [];
      document.addEventListener('touchstart', () => window.touchesMs.push(performance.now()), { capture: true });
    });
    await page.goto(server.url, { waitUntil: 'load' });
    const title = await waitForEvent(page, { ev: 'scene', name: 'MainView' }, 0, SLOW * 4);
    const firstPicture = await page.evaluate(() => window.tiplowFirstFrameMs);
    let answered = null;
    for (let tries = 0; !answered && tries < 2000; ++tries) {
      await tap(page, ...PLAY);
      await page.waitForTimeout(50);
      answered = await page.evaluate(() => window.tiplowEvents.find((e) => e.ev === 'effect' && e.file === 'play button.mp3'));
    }
    if (!answered) throw new Error('Play never answered');
    const playWorks = await page.evaluate((at) => Math.max(...window.touchesMs.filter((t) => t <= at)), answered.ms);
    const chooser = await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, 0, SLOW * 4);
    await page.waitForFunction(() => window.tiplowProgress.present.includes('activity-2'), null, { timeout: SLOW * 4 });
    const spaIn = await page.evaluate(() => performance.now());
    return { firstPicture, title: title.ms, playWorks, chooser: chooser.ms, spaIn };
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
    const s = (ms) => (ms / 1000).toFixed(2) + ' s';
    lines.push(`first visit at ${mbit} Mbit/s: first picture ${s(t.firstPicture)}, title ${s(t.title)}, ` +
      `Play working ${s(t.playWorks)} (the chooser ${s(t.chooser)}), the spa's art in ${s(t.spaIn)}`);
  }

  const site = copySite(webDir);
  const server = await serve(site, { compress });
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
console.log(compress ? 'page, worker, program and lists gzipped' : 'every file as it is');
for (const line of lines) console.log(line);
