// The camera in the browser at 4x CPU slowdown (the DevTools protocol's throttling, as Lighthouse
// rates a mid-range phone): from the finger's touch to the end of the frame that draws the flash
// (and to the next animation frame, by when it is on the screen), the time of the capturing
// frame that follows it against the frames around them, and the task after it that hands the
// photo to the browser. Frame times are the main thread's (the GPU's own work is elsewhere,
// except the read-back, which waits for it).
//
//   node bench/web/camera.mjs [WEB_DIR] [PHOTOS] [RATE]   (default: build/web/web 12 4)
//
// Each animation frame's callback is timed by wrapping requestAnimationFrame; the game marks its
// capturing frame and the photo's task (performance marks "tiplow-capture-frame-*" and
// "tiplow-photo-*").
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { designToPage, launch, mark, open, phoneContext, tap, waitForEvent, SLOW } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';

const webDir = process.argv[2] || 'build/web/web';
const photos = Number(process.argv[3] || 12);
const rate = Number(process.argv[4] || 4);
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`camera: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const fmt = (xs) => `median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

const server = await serve(webDir);
const browser = await launch();
try {
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    const frames = window.tiplowFrames = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => raf((time) => {
      const start = performance.now();
      try {
        callback(time);
      } finally {
        frames.push([start, performance.now()]);
        if (frames.length > 4000) frames.splice(0, 2000);
      }
    });
    window.tiplowTouches = [];
    window.addEventListener('touchstart', (e) => window.tiplowTouches.push(e.timeStamp), { capture: true });
  });
  const { page } = await open(context, server.url);
  await waitForEvent(page, { ev: 'scene', name: 'MainView' });
  await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
  await page.waitForTimeout(1500);
  let from = await mark(page);
  await tap(page, 261.3, 465.1);
  await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from);
  await page.waitForTimeout(800);
  from = await mark(page);
  await tap(page, 384, 821);
  await waitForEvent(page, { ev: 'scene', name: 'SpaView' }, from);
  await page.waitForTimeout(1500);
  from = await mark(page);
  await page.evaluate(() => Module.tiplowCommand('overlay'));
  const state = await waitForEvent(page, { ev: 'overlay' }, from);
  if (!state.shown) throw new Error(`no camera in the spa: ${JSON.stringify(state)}`);
  const camera = await designToPage(page, ...state.camera);

  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(1000);
  const point = [{ x: camera.x, y: camera.y, id: 3, radiusX: 1, radiusY: 1, force: 1 }];
  for (let i = 0; i < photos; ++i) {
    const before = await mark(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForEvent(page, { ev: 'photo' }, before);
    await page.evaluate(() => window.tiplowLooks.idle());
    await page.waitForTimeout(1200);
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });

  const result = await page.evaluate(() => {
    const byName = (name) => performance.getEntriesByName(name).map((e) => e.startTime);
    return {
      frames: window.tiplowFrames,
      touches: window.tiplowTouches,
      flashEnd: byName('tiplow-flash-frame-end'),
      captureStart: byName('tiplow-capture-frame-start'),
      captureEnd: byName('tiplow-capture-frame-end'),
      photoStart: byName('tiplow-photo-start'),
      photoEnd: byName('tiplow-photo-end'),
    };
  });
  const touchToFlash = [];
  const touchToScreen = [];
  const captureFrames = [];
  const otherFrames = [];
  const photoTasks = [];
  const captureIndex = new Set();
  result.captureEnd.forEach((end, i) => {
    const touch = [...result.touches].reverse().find((t) => t <= result.captureStart[i]);
    const flash = result.flashEnd.find((t) => t >= touch && t <= end);
    const at = result.frames.findIndex(([s, e]) => s <= result.captureStart[i] && e >= end);
    const flashAt = result.frames.findIndex(([s, e]) => s <= flash && e >= flash);
    if (touch === undefined || flash === undefined || at < 0 || flashAt < 0) return;
    captureIndex.add(at);
    captureIndex.add(flashAt);
    touchToFlash.push(result.frames[flashAt][1] - touch);
    touchToScreen.push(result.frames[flashAt + 1][0] - touch);
    captureFrames.push(result.frames[at][1] - result.frames[at][0]);
    // The frames just before and after each photo's, as the child sees the game run.
    for (const k of [at - 3, at - 2, at - 1, at + 2, at + 3, at + 4]) {
      if (k >= 0 && k < result.frames.length && !captureIndex.has(k)) otherFrames.push(result.frames[k][1] - result.frames[k][0]);
    }
  });
  result.photoEnd.forEach((end, i) => photoTasks.push(end - result.photoStart[i]));
  console.log(`camera in the spa, ${touchToFlash.length} photos, CPU slowed ${rate}x, frame ${state.size.toFixed(0)}-point buttons`);
  console.log(`touch to the end of the flash's frame: ${fmt(touchToFlash)}`);
  console.log(`touch to the next animation frame (flash on screen): ${fmt(touchToScreen)}`);
  console.log(`the capturing frame (scene drawn twice, one read-back): ${fmt(captureFrames)}`);
  console.log(`frames around it: ${fmt(otherFrames)}`);
  console.log(`the photo's task after the frame (halving, hand-off to the browser's encoder): ${fmt(photoTasks)}`);
} finally {
  await browser.close();
  await server.close();
}
