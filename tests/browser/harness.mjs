// Drives the web build in Debian's Chromium: launch, the page's event log, design-space touches.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

import { serve } from './server.mjs';

export const CHROMIUM = process.env.TIPLOW_CHROMIUM || '/usr/bin/chromium';
// Software WebGL is slow: screens take a few real seconds, far more on a loaded CI machine.
export const SLOW = Number(process.env.TIPLOW_BROWSER_TIMEOUT_MS || 60000);

const DESIGN_W = 768;
const DESIGN_H = 1024;

function chromiumArgs(extraArgs) {
  const args = [
    // The network is closed here: nothing may phone home or wait for it.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check',
    // WebGL on the CPU (no GPU on CI machines).
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // Audio plays without a gesture in the test, and no sound device is needed.
    '--autoplay-policy=no-user-gesture-required', '--mute-audio',
    ...extraArgs,
  ];
  // Chromium's sandbox refuses to start as root; a normal user keeps it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

export async function launch(extraArgs = []) {
  if (!existsSync(CHROMIUM)) throw new Error(`no Chromium at ${CHROMIUM} (apt-get install chromium)`);
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: chromiumArgs(extraArgs) });
}

// A browser with a profile in `dir` (a context that is not private), with context `options`.
// One served web build and one browser for a whole test file: `site.server` and `site.browser`
// are there from the file's first test to its last.
export function servedBuild(webDir) {
  const site = { server: null, browser: null };
  before(async () => {
    assert.ok(webDir && existsSync(join(webDir, 'build.json')), `no web build in ${webDir}`);
    site.server = await serve(webDir);
    site.browser = await launch();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
  });
  return site;
}

export async function launchPersistent(dir, options = {}) {
  if (!existsSync(CHROMIUM)) throw new Error(`no Chromium at ${CHROMIUM} (apt-get install chromium)`);
  return chromium.launchPersistentContext(dir, { executablePath: CHROMIUM, headless: true, args: chromiumArgs([]), ...options });
}

// A phone in portrait: touch input, a high-density screen. serviceWorkers: 'block' for a
// browser that runs none.
export async function phoneContext(browser, { serviceWorkers = 'allow', deviceScaleFactor = 2 } = {}) {
  return browser.newContext({
    viewport: { width: 390, height: 640 },
    deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
    serviceWorkers,
  });
}

// Opens the page and records what the tests check: console errors and uncaught exceptions.
export async function open(context, url) {
  const page = await context.newPage();
  // The page keeps its whole event log only when one is there before it runs.
  await page.addInitScript(() => { window.tiplowEvents = []; });
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

// Index of the next event, so a wait sees only what happens after this moment.
export async function mark(page) {
  return page.evaluate(() => (window.tiplowEvents || []).length);
}

// Waits for an event whose fields include every field of `match`, at or after index `from`.
export async function waitForEvent(page, match, from = 0, timeout = SLOW) {
  const handle = await page.waitForFunction(
    ([m, start]) => {
      const log = window.tiplowEvents || [];
      for (let i = start; i < log.length; ++i) {
        const e = log[i];
        if (Object.keys(m).every((k) => JSON.stringify(e[k]) === JSON.stringify(m[k]))) return e;
      }
      return null;
    },
    [match, from],
    { timeout, polling: 50 },
  );
  return handle.jsonValue();
}

// Waits until `fn(arg)`, evaluated in the page, resolves to something truthy, and returns it.
// For a check that must await (the worker's stores): page.waitForFunction takes the promise an
// async function returns for a truthy answer and would return at once.
export async function waitUntilTrue(page, fn, arg, timeout = SLOW, polling = 200) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waitUntilTrue: still false after ${timeout} ms: ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, polling));
  }
}

export async function events(page, from = 0) {
  return page.evaluate((start) => (window.tiplowEvents || []).slice(start), from);
}

// A design point (768 x 1024 canvas, y up) in page CSS pixels, through the canvas's box.
export async function designToPage(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + (x / DESIGN_W) * box.width, y: box.y + (1 - y / DESIGN_H) * box.height };
}

export async function tap(page, x, y) {
  const p = await designToPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// One finger down at the first design point, `steps` moves a frame or two apart, up at the last.
export async function touchDrag(page, from, to, steps = 20) {
  const cdp = await page.context().newCDPSession(page);
  const a = await designToPage(page, from[0], from[1]);
  const b = await designToPage(page, to[0], to[1]);
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 1, radiusY: 1, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(a) });
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(30);
    const k = i / steps;
    const p = { x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
  }
  await page.waitForTimeout(30);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Waits until the pack is loaded and the first frame is on the canvas.
export async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.tiplowFirstFrameMs !== undefined, null, { timeout: SLOW });
}

// Distinct colours among a 64 x 64 grid of samples of a screenshot, decoded by the page
// itself (no image library needed here): a flat or blank canvas gives one or two.
export async function distinctColours(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 64;
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 0, 0, 64, 64);
    const data = context.getImageData(0, 0, 64, 64).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

// Waits for a log event whose text contains `part`.
export async function waitForLog(page, part, from = 0, timeout = SLOW) {
  const handle = await page.waitForFunction(
    ([text, start]) => (window.tiplowEvents || []).slice(start).find((e) => e.ev === 'log' && e.text.includes(text)),
    [part, from],
    { timeout, polling: 50 },
  );
  return handle.jsonValue();
}
