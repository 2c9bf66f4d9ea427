// The page as a phone and tablet app: an activity picked before its art has arrived opens once
// it has, and the splash waits for the title's; it installs; it draws at the screen's density; the title's back leaves the page;
// sounds asked for while audio is locked are dropped; a player's page keeps a short log.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  events, launchPersistent, mark, open, phoneContext, servedBuild, tap, waitForEvent, SLOW,
} from './harness.mjs';
import { serve } from './server.mjs';
import { buildOf, copySite } from './site.mjs';

const WEB_DIR = process.env.TIPLOW_WEB_DIR;
const PLAY = [261.3, 465.1];
const SPA_BUTTON = [384, 821];

const served = servedBuild(WEB_DIR);

async function toChooser(page) {
  await waitForEvent(page, { ev: 'scene', name: 'MainView' });
  await waitForEvent(page, { ev: 'part_present', part: 'chooser' });
  await page.waitForTimeout(1500);  // the play button bounces in
  const from = await mark(page);
  await tap(page, ...PLAY);
  await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from);
  await page.waitForTimeout(600);
}

// The build's group of that name.
const group = (build, name) => build.groups.find((g) => g.name === name);

// Opens the game on a copy of the build whose chunks `heldOf(build)` names are held back until
// `release()`, and plays `play(opened, release)` there; the copy goes afterwards.
async function withChunksHeld(heldOf, play) {
  const site = copySite(WEB_DIR);
  const slow = await serve(site);
  const build = buildOf(site);
  const files = heldOf(build).map((c) => build.chunks[c].file);
  assert.ok(files.length > 0);
  const release = slow.hold(new RegExp('/(' + files.join('|').replace(/\./g, '\\.') + ')$'));
  const context = await phoneContext(served.browser);
  try {
    await play(await open(context, slow.url), release);
  } finally {
    release();
    await context.close();
    await slow.close();
    rmSync(site, { recursive: true, force: true });
  }
}

describe('the app', { concurrency: false }, () => {
  test('an activity picked before its art has arrived shows the wait, then opens', async () => {
    const spaOnly = (build) => {
      const early = new Set([...group(build, 'title').chunks, ...group(build, 'chooser').chunks]);
      return group(build, 'activity-2').chunks.filter((c) => !early.has(c));
    };
    await withChunksHeld(spaOnly, async ({ page, problems }, release) => {
      await toChooser(page);
      const from = await mark(page);
      await tap(page, ...SPA_BUTTON);
      await waitForEvent(page, { ev: 'waiting', part: 'activity-2' }, from);
      await page.waitForFunction(() => document.getElementById('waiting').classList.contains('on'));
      // Taps meanwhile count for nothing, and nothing opens while the art is held back.
      await tap(page, ...SPA_BUTTON);
      await page.waitForTimeout(1500);
      const shot = await page.screenshot();
      assert.ok(shot.length > 0);
      assert.equal((await page.evaluate((f) => window.tiplowEvents.slice(f), from)).filter((e) => e.ev === 'scene').length, 0);
      release();
      await waitForEvent(page, { ev: 'scene', name: 'SpaView' }, from);
      assert.equal(await page.evaluate(() => document.getElementById('waiting').classList.contains('on')), false);
      const scenes = (await page.evaluate((f) => window.tiplowEvents.slice(f), from)).filter((e) => e.ev === 'scene');
      assert.deepEqual(scenes.map((e) => e.name), ['SpaView'], 'opened once');
      assert.deepEqual(problems, []);
    });
  });

  test("the splash stays past its two seconds while the title's art is on its way, then the title follows", async () => {
    const titleOnly = (build) => {
      assert.equal(build.groups[0].name, 'splash', 'the splash alone comes before the first picture');
      return group(build, 'title').chunks.filter((c) => !group(build, 'splash').chunks.includes(c));
    };
    await withChunksHeld(titleOnly, async ({ page, problems }, release) => {
      const splash = await waitForEvent(page, { ev: 'scene', name: 'SplashScreen' });
      await waitForEvent(page, { ev: 'waiting', part: 'title' });
      await page.waitForTimeout(1000);
      assert.equal((await events(page)).filter((e) => e.ev === 'scene').length, 1, 'still the splash');
      assert.equal(await page.evaluate(() => document.getElementById('waiting').classList.contains('on')), true);
      release();
      const title = await waitForEvent(page, { ev: 'scene', name: 'MainView' });
      assert.ok(title.t - splash.t >= 2.9, `the title came ${title.t - splash.t} s after the splash`);
      assert.equal(await page.evaluate(() => document.getElementById('waiting').classList.contains('on')), false);
      // Its pictures are all there: Play leads on as ever.
      await waitForEvent(page, { ev: 'part_present', part: 'chooser' });
      await page.waitForTimeout(1500);
      const from = await mark(page);
      await tap(page, ...PLAY);
      await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from);
      assert.deepEqual(problems, []);
    });
  });

  test('installable: no installability errors; icons, favicon and apple-touch-icon load', async () => {
    // A browser profile of its own: Chromium offers no install in a private window.
    const profile = mkdtempSync(join(tmpdir(), 'tiplow-profile-'));
    const context = await launchPersistent(profile, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const { page, problems } = await open(context, served.server.url);
    await waitForEvent(page, { ev: 'scene', name: 'MainView' });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: SLOW });
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'fullscreen');
    assert.deepEqual(parsed.icons.map((i) => `${i.sizes} ${i.purpose}`), ['192x192 any', '512x512 any', '512x512 maskable']);
    const sizes = await page.evaluate(async (icons) => {
      const links = [...document.querySelectorAll('link[rel="icon"], link[rel="apple-touch-icon"]')].map((l) => l.href);
      const out = [];
      for (const src of [...icons, ...links]) {
        const image = new Image();
        image.src = new URL(src, location.href).href;
        await image.decode();
        out.push(image.naturalWidth);
      }
      return out;
    }, parsed.icons.map((i) => i.src));
    assert.deepEqual(sizes, [192, 512, 512, 32, 180]);
    assert.deepEqual(problems, []);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  });

  // The canvas holds a pixel per device pixel up to a density of 3.
  for (const density of [1, 2, 3, 4]) {
    test(`at a density of ${density} the frame is drawn at ${Math.min(density, 3)}x`, async () => {
      const context = await phoneContext(served.browser, { deviceScaleFactor: density });
      const { page } = await open(context, served.server.url);
      await waitForEvent(page, { ev: 'scene', name: 'MainView' });
      const [box, size] = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return [[r.width, r.height], [c.width, c.height]];
      });
      const ratio = Math.min(density, 3);
      assert.deepEqual(size, [Math.round(box[0] * ratio), Math.round(box[1] * ratio)]);
      await context.close();
    });
  }

  for (const how of ['the back button', 'the Escape key']) {
    test(`${how} on the title leaves the page`, async () => {
      const context = await phoneContext(served.browser);
      const page = await context.newPage();
      await page.addInitScript(() => { window.tiplowEvents = []; });
      await page.goto('about:blank');
      await page.goto(served.server.url);
      await waitForEvent(page, { ev: 'scene', name: 'MainView' });
      await waitForEvent(page, { ev: 'part_present', part: 'chooser' });
      await page.waitForTimeout(1200);
      const left = page.waitForURL('about:blank', { timeout: SLOW });
      if (how === 'the back button') await page.goBack({ waitUntil: 'commit' }).catch(() => {});
      else await page.keyboard.press('Escape');
      await left;
      await context.close();
    });
  }

  test('a sound asked for while audio is locked is dropped, not played on the first tap', async () => {
    const context = await phoneContext(served.browser);
    // Audio stays locked until the test lets go, as in a browser before the first tap.
    await context.addInitScript(() => {
      const proto = AudioContext.prototype;
      const resume = proto.resume;
      window.tiplowUnlock = () => { proto.resume = resume; };
      proto.resume = function () { return Promise.resolve(); };
      const Original = window.AudioContext;
      window.AudioContext = function (...args) {
        const ctx = new Original(...args);
        ctx.suspend();
        return ctx;
      };
    });
    const { page } = await open(context, served.server.url);
    // The title says its name a second after it appears.
    await waitForEvent(page, { ev: 'effect', file: 'tiplo makeover salon.mp3' });
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.tiplowUnlock(); });
    await tap(page, 384, 300);
    await page.waitForFunction(() => window.Module.tiplowAudio.ctx.state === 'running', null, { timeout: SLOW });
    await page.waitForTimeout(300);
    const audio = await page.evaluate(() => ({ dropped: window.Module.tiplowAudio.dropped || 0, playing: window.Module.tiplowAudio.playing.size }));
    assert.ok(audio.dropped >= 1, JSON.stringify(audio));
    assert.equal(audio.playing, 0, 'nothing left over to play late');
    await context.close();
  });

  test("a player's page keeps a short log, however long the title waits", async () => {
    const context = await phoneContext(served.browser);
    const page = await context.newPage();  // without the tests' request for the whole log
    await page.goto(served.server.url);
    await page.waitForFunction(() => (window.tiplowEvents || []).some((e) => e.ev === 'scene' && e.name === 'MainView'), null, { timeout: SLOW });
    await page.waitForTimeout(10000);  // 60 host calls a second on the title
    const length = await page.evaluate(() => window.tiplowEvents.length);
    assert.ok(length <= 400, `${length} entries`);
    await context.close();
  });
});
