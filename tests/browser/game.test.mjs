// The browser build end to end: loading, the title, play → chooser, the salon, settings, back
// key, background and offline play, in Debian's Chromium against the build served on loopback.
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  distinctColours, events, launch, mark, open, phoneContext, servedBuild, tap, touchDrag, waitForEvent,
  waitForFirstFrame, waitForLog, SLOW,
} from './harness.mjs';
import { recordingEndpoint, serve } from './server.mjs';
import { buildOf, copySite, restage, waitForKept } from './site.mjs';

const WEB_DIR = process.env.TIPLOW_WEB_DIR;
const PLAY = [261.3, 465.1];        // the title's play button, once it has bounced in
const SALON_BUTTON = [600, 550];    // the chooser's hair salon picture
const SPA_BUTTON = [384, 821];      // and its face spa picture

const served = servedBuild(WEB_DIR);

// Opens the game and waits for the title screen; returns the page and its problems list.
async function toTitle(context, query = '') {
  const opened = await open(context, served.server.url + query);
  await waitForEvent(opened.page, { ev: 'scene', name: 'MainView' });
  return opened;
}

async function toChooser(page) {
  // The play button bounces in during the title's first second; taps count once the whole
  // pack is in.
  const from = await mark(page);
  await page.waitForTimeout(1500);
  await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
  await tap(page, ...PLAY);
  await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from);
}

describe('web build', { concurrency: false }, () => {
  test('loads with a progress bar, no console error, and shows the splash then the title', async (t) => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await open(context, served.server.url);
    await waitForFirstFrame(page);
    const progress = await page.evaluate(() => window.tiplowProgress);
    assert.equal(progress.done, true);
    // The bar counts what the first picture waits for: the program and the pack's first part.
    const build = JSON.parse(readFileSync(join(WEB_DIR, 'build.json'), 'utf8'));
    assert.equal(progress.total, build.wasm_bytes + build.groups[0].chunks.reduce((n, c) => n + build.chunks[c].bytes, 0));
    assert.equal(progress.loaded, progress.total);
    assert.equal(await page.locator('#bar').evaluate((e) => e.style.width), '100%');
    await waitForEvent(page, { ev: 'scene', name: 'SplashScreen' });
    await waitForEvent(page, { ev: 'scene', name: 'MainView' });
    // The overlay is gone and the canvas shows a picture, not one flat colour.
    await page.waitForFunction(() => document.getElementById('overlay').classList.contains('gone'));
    const shot = await page.locator('#canvas').screenshot();
    // The title's music and sounds were handed to Web Audio, and the browser decoded them.
    await page.waitForFunction(() => {
      const files = [...Module.tiplowAudio.files.values()];
      return files.length > 0 && files.every((f) => f.buffer || f.failed);
    }, null, { timeout: SLOW });
    const failed = await page.evaluate(() =>
      [...Module.tiplowAudio.files].filter(([, f]) => f.failed).map(([name]) => name));
    assert.deepEqual(failed, []);
    const firstFrameMs = await page.evaluate(() => window.tiplowFirstFrameMs);
    t.diagnostic(`page to first frame: ${firstFrameMs.toFixed(0)} ms`);
    assert.ok((await distinctColours(page, shot)) > 50, 'the title shows a picture, not a flat canvas');
    assert.deepEqual(problems, []);
    await context.close();
  });

  // Phone, tablet, desktop and two absurd windows: the frame keeps 2:3 to 3:4, centred, at the
  // screen's pixel density; the first three still play.
  for (const [label, width, height, plays] of [
    ['phone 390x844', 390, 844, true], ['tablet 810x1080', 810, 1080, true],
    ['desktop 1440x900', 1440, 900, true], ['window 10000x100', 10000, 100, false],
    ['window 1x1', 1, 1, false],
  ]) {
    test(`${label}: the frame keeps its shape${plays ? ' and play reaches the chooser' : ''}`, async () => {
      const context = await served.browser.newContext({ viewport: { width, height }, hasTouch: true, deviceScaleFactor: 2 });
      const { page, problems } = await toTitle(context);
      const box = await page.locator('#canvas').boundingBox();
      const aspect = box.width / box.height;
      assert.ok(aspect >= 2 / 3 - 0.01 && aspect <= 3 / 4 + 0.01 || box.width <= 1, `${JSON.stringify(box)}: aspect ${aspect}`);
      assert.ok(Math.abs(box.x * 2 + box.width - width) <= 1 && Math.abs(box.y * 2 + box.height - height) <= 1, 'centred');
      assert.ok(box.width === width || box.height === height, 'as large as fits');
      const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      assert.deepEqual(size, [Math.max(1, Math.round(box.width * 2)), Math.max(1, Math.round(box.height * 2))]);
      if (plays) {
        if (box.width < width || box.height < height) {
          // A tap on a bar, where a stretched picture would have had the play button, is no tap.
          await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
          const from = await mark(page);
          const bar = box.height < height ? { x: width / 2, y: box.y / 2 } : { x: box.x / 2, y: height / 2 };
          await page.touchscreen.tap(bar.x, bar.y);
          await page.waitForTimeout(500);
          assert.deepEqual((await events(page, from)).filter((e) => e.ev === 'scene'), []);
        }
        await toChooser(page);
      }
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test('a tap on play reaches the chooser; the browser back button returns to the title', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await toTitle(context);
    await toChooser(page);
    const from = await mark(page);
    await page.goBack();
    await waitForEvent(page, { ev: 'scene', name: 'MainView' }, from);
    // The guard entry is back: a second press is caught again instead of leaving the page.
    await toChooser(page);
    const again = await mark(page);
    await page.keyboard.press('Escape');
    await waitForEvent(page, { ev: 'scene', name: 'MainView' }, again);
    assert.ok(page.url().startsWith(served.server.url));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a touch drag in the salon runs a tool, within the draw-call budget', async (t) => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await toTitle(context, '?stats=1');
    await toChooser(page);
    await page.waitForTimeout(600);
    const from = await mark(page);
    await tap(page, ...SALON_BUTTON);
    const outcome = await Promise.race([
      waitForEvent(page, { ev: 'scene', name: 'HairSalon' }, from),
      waitForEvent(page, { ev: 'log', text: 'activity not available: 5' }, from),
    ]);
    if (outcome.ev === 'log') {
      t.skip('the hair salon is not in this build yet');
      await context.close();
      return;
    }
    await page.waitForTimeout(1500);
    const drawn = await mark(page);
    // 216 strands share three images: the renderer must batch them.
    const stats = await waitForEvent(page, { ev: 'render_stats' }, drawn);
    assert.ok(stats.draw_calls <= 25, `salon drew ${stats.draw_calls} draw calls`);
    const dragFrom = await mark(page);
    // Across the hair with the tool chosen at start (the shampoo): its sound loop runs while
    // the finger rubs and stops when it lifts.
    await touchDrag(page, [280, 780], [480, 700], 25);
    await waitForEvent(page, { ev: 'effects_stop_all' }, dragFrom);
    const during = await events(page, dragFrom);
    const loop = during.findIndex((e) => e.ev === 'effect' && e.loop === true);
    const stop = during.findIndex((e) => e.ev === 'effects_stop_all');
    assert.ok(loop >= 0 && loop < stop, JSON.stringify(during.filter((e) => e.ev !== 'log')));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a screen at rest is copied from the still layer and still shows its picture', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await toTitle(context, '?stats=1');
    await toChooser(page);
    await page.waitForTimeout(600);
    const from = await mark(page);
    await tap(page, ...SPA_BUTTON);
    await waitForEvent(page, { ev: 'scene', name: 'SpaView' }, from);
    // The girl and her backdrop, once the room has come in.
    await page.waitForTimeout(3000);
    const settled = await mark(page);
    const copied = await page.waitForFunction(
      (start) => (window.tiplowEvents || []).slice(start).find((e) => e.ev === 'render_stats' && e.still_quads > 0),
      settled, { timeout: SLOW, polling: 100 });
    const stats = await copied.jsonValue();
    assert.ok(stats.still_quads <= stats.quads, JSON.stringify(stats));
    const shot = await page.locator('#canvas').screenshot();
    assert.ok((await distinctColours(page, shot)) > 50, 'the copy shows the room, not a flat canvas');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('stored settings survive a reload', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await toTitle(context, '?store=WebProbe=int:42');
    await toChooser(page);  // the chooser stores "OpenFirstTime" = false
    // Without the address's store option this time: only localStorage can bring them back.
    await page.goto(served.server.url, { waitUntil: 'load' });
    await waitForEvent(page, { ev: 'scene', name: 'MainView' });
    const from = await mark(page);
    assert.equal(await page.evaluate(() => Module.tiplowCommand('settings')), true);
    const settings = await waitForEvent(page, { ev: 'settings' }, from);
    assert.equal(settings.WebProbe, 42);
    assert.equal(settings.OpenFirstTime, false);
    assert.equal(settings.SpineResetData, 1000);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('an analytics hit goes out through fetch and its answer comes back to the game', async () => {
    const endpoint = await recordingEndpoint();
    try {
      const context = await phoneContext(served.browser);
      const query = `?analytics-endpoint=${encodeURIComponent(endpoint.url)}&tracking-id=UA-WEB-1`;
      const { page, problems } = await toTitle(context, query);
      const http = await waitForEvent(page, { ev: 'http', method: 'GET' });
      assert.ok(http.url.startsWith(endpoint.url + '/collect?'), http.url);
      // The completion runs in the game: it logs the status of the answer.
      await waitForEvent(page, { ev: 'log', text: 'Success. Thank You' });
      const hit = endpoint.requests.find((r) => r.url.includes('cd=Tiplow_Spa_MainView'));
      assert.ok(hit, JSON.stringify(endpoint.requests));
      assert.match(hit.url, /[?&]tid=UA-WEB-1(&|$)/);
      assert.deepEqual(problems, []);
      await context.close();
    } finally {
      await endpoint.close();
    }
  });

  test('hiding the page sends the game to the background and back', async () => {
    const context = await phoneContext(served.browser);
    const { page } = await toTitle(context);
    const from = await mark(page);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await waitForEvent(page, { ev: 'music_volume', value: 0 }, from);
    await setHidden(false);
    await waitForEvent(page, { ev: 'effects_volume', value: 0.5 }, from);
    await waitForEvent(page, { ev: 'music_volume', value: 0.3 }, from);
    await context.close();
  });

  test('a hidden tab suspends the audio and a shown one resumes it', async () => {
    const context = await phoneContext(served.browser);
    const { page } = await toTitle(context);
    await tap(page, 384, 300);  // a gesture: browsers keep audio suspended until one
    const state = () => page.evaluate(() => window.Module.tiplowAudio.ctx.state);
    await page.waitForFunction(() => window.Module.tiplowAudio.ctx.state === 'running', null, { timeout: SLOW });
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await page.waitForFunction(() => window.Module.tiplowAudio.ctx.state === 'suspended', null, { timeout: SLOW });
    await setHidden(false);
    await page.waitForFunction(() => window.Module.tiplowAudio.ctx.state === 'running', null, { timeout: SLOW });
    assert.equal(await state(), 'running');
    await context.close();
  });

  test('a lost WebGL context comes back with the picture', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await toTitle(context);
    await waitForFirstFrame(page);
    const from = await mark(page);
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl');
      window.tiplowLoseContext = gl.getExtension('WEBGL_lose_context');
      window.tiplowLoseContext.loseContext();
    });
    await waitForLog(page, 'WebGL context was lost', from);
    await page.evaluate(() => window.tiplowLoseContext.restoreContext());
    await waitForLog(page, 'WebGL context is back', from);
    await page.waitForTimeout(500);
    const shot = await page.locator('#canvas').screenshot();
    assert.ok((await distinctColours(page, shot)) > 50, 'the title is drawn again, not a black canvas');
    assert.deepEqual(problems.filter((p) => !p.includes('WebGL')), []);
    await context.close();
  });

  test('a broken image in the pack shows as a placeholder and the game plays on', async () => {
    const context = await phoneContext(served.browser);
    // Spoils one file of the pack as the page writes it, whenever its part arrives.
    await context.addInitScript((name) => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
          if (m && !m.spoiled) {
            m.spoiled = true;
            const ready = m.onRuntimeInitialized;
            m.onRuntimeInitialized = () => {
              const write = m.FS.writeFile;
              m.FS.writeFile = (path, data, ...rest) => write(path, path === '/assets/' + name ? 'not a png' : data, ...rest);
              if (ready) ready();
            };
          }
          module = m;
        },
      });
    }, 'play-button.png');
    const { page, problems } = await toTitle(context);
    await waitForLog(page, 'image "play-button.png" could not be decoded');
    // The stand-in sits where the button was and still leads on.
    await toChooser(page);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('without WebGL the page says why and the game does not start', async () => {
    const noGL = await launch(['--disable-webgl', '--disable-3d-apis']);
    try {
      const context = await noGL.newContext();
      const { page, problems } = await open(context, served.server.url);
      await page.waitForFunction(() => window.tiplowProgress.failed, null, { timeout: SLOW });
      assert.match(await page.locator('#message').textContent(), /WebGL/);
      assert.equal(await page.locator('#overlay').isVisible(), true);
      assert.ok(problems.some((p) => p.includes('WebGL')), problems.join('\n'));
      const scenes = (await events(page)).filter((e) => e.ev === 'scene');
      assert.deepEqual(scenes, []);
    } finally {
      await noGL.close();
    }
  });

  test('each file crosses the network once; a later visit fetches only the version; a rebuild only what changed', async () => {
    const site = copySite(WEB_DIR);
    // No validators and no compression: only the worker can spare a download.
    const bare = await serve(site);
    const gameFiles = (list) => list.filter((s) => /\.[0-9a-f]{16}\.(js|wasm|data)$/.test(s.path));
    const bytes = (list) => list.reduce((n, s) => n + s.bytes, 0);
    const visit = async (context, settle) => {
      const from = bare.sent.length;
      const { page, problems } = await open(context, bare.url);
      await waitForEvent(page, { ev: 'scene', name: 'MainView' });
      await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
      // The worker keeps the first build, or fetches a newer one, behind the game.
      await waitForKept(page, settle, SLOW);
      // What the browser fetches on its own for the page (its icons) counts to this visit.
      await page.waitForTimeout(1500);
      const build = await page.evaluate(() => window.tiplowBuild.version);
      await page.close();
      assert.deepEqual(problems, []);
      return { sent: bare.sent.slice(from), build };
    };
    try {
      const context = await phoneContext(served.browser);
      const original = buildOf(site);
      const first = await visit(context, original.version);
      const names = gameFiles(first.sent).map((s) => s.path).sort();
      // The program's two files, the page's script and every chunk of the pack.
      assert.equal(names.length, 3 + original.chunks.length, JSON.stringify(first.sent));
      assert.equal(new Set(names).size, names.length, 'no game file twice');
      // A family's first visit stays light: page, worker, program and pack within 4 MB.
      assert.ok(bytes(first.sent) <= 4e6, `the first visit sent ${bytes(first.sent)} bytes`);
      const second = await visit(context, original.version);
      assert.deepEqual(gameFiles(second.sent), []);
      // The worker asks which build the server has; the browser checks the worker's script.
      assert.deepEqual(second.sent.filter((s) => !['/version.json', '/sw.js'].includes(s.path)), []);
      assert.ok(bytes(second.sent) < 20000, JSON.stringify(second.sent));

      // A rebuild that changes the program only: the next visit still plays the kept build and
      // fetches the new program alone behind it; the one after plays the new build.
      const rebuilt = restage(site, { program: true });
      const third = await visit(context, rebuilt.version);
      assert.equal(third.build, first.build, 'the kept build plays while the new one comes in');
      assert.deepEqual(gameFiles(third.sent).map((s) => s.path), ['/' + rebuilt.js]);
      const fourth = await visit(context, rebuilt.version);
      assert.equal(fourth.build, rebuilt.version, 'the new build plays on the next start');
      assert.deepEqual(gameFiles(fourth.sent), []);

      // And with the server gone, the kept build still plays.
      await bare.close();
      const offline = await open(context, bare.url);
      await waitForEvent(offline.page, { ev: 'scene', name: 'MainView' });
      assert.equal(await offline.page.evaluate(() => window.tiplowBuild.version), rebuilt.version);
      await context.close();
      console.log(`# bytes sent: visit 1 ${bytes(first.sent)}, visit 2 ${bytes(second.sent)}, ` +
        `after a rebuild ${bytes(third.sent)}, then ${bytes(fourth.sent)}`);
    } finally {
      await bare.close().catch(() => {});
      rmSync(site, { recursive: true, force: true });
    }
  });

  test('a damaged stored part is fetched again, not played', async () => {
    const context = await phoneContext(served.browser);
    const { page } = await toTitle(context);
    await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
    // Cut the kept first part short, as an interrupted write or a full disk would.
    await page.evaluate(async () => {
      const cache = await caches.open('tiplow-files');
      const build = window.tiplowBuild;
      const name = new URL(build.chunks[build.groups[0].chunks[0]].file, location.href).href;
      const kept = new Uint8Array(await (await cache.match(name)).arrayBuffer());
      await cache.put(name, new Response(kept.slice(0, kept.length >> 1)));
    });
    const { page: again, problems } = await open(context, served.server.url);
    await waitForEvent(again, { ev: 'scene', name: 'MainView' });
    await toChooser(again);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
