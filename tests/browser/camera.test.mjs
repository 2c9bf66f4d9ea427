// The camera and look-book in the browser: photos in three rooms kept through an offline
// reload, the parental gate, two windows writing at once, a full quota and records that are not
// photos, in Debian's Chromium against the build served on loopback.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  designToPage, events, mark, open, phoneContext, servedBuild, tap, waitForEvent, SLOW,
} from './harness.mjs';
import { buildOf, waitForKept } from './site.mjs';

const WEB_DIR = process.env.TIPLOW_WEB_DIR;
// Where the test leaves the pictures it took of the page, for a person to look at.
const SHOTS = process.env.TIPLOW_CAMERA_SHOTS || '';
const PLAY = [261.3, 465.1];
const ROOMS = {
  spa: { button: [384, 821], scene: 'SpaView' },
  makeup: { button: [200, 550], scene: 'MakeUpView' },
  salon: { button: [600, 550], scene: 'HairSalon' },
  dressup: { button: [384, 212], scene: 'DressUpView' },
};

const served = servedBuild(WEB_DIR);

async function toChooser(page) {
  await waitForEvent(page, { ev: 'scene', name: 'MainView' });
  const from = await mark(page);
  await page.waitForTimeout(1500);
  await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
  // On a loaded machine the game's clock runs behind (frames are capped at 0.1 s): the button
  // may still be bouncing in, so the tap is made again until it counts.
  for (let attempt = 0; ; ++attempt) {
    await tap(page, ...PLAY);
    try {
      await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from, attempt < 5 ? 3000 : SLOW);
      break;
    } catch (e) {
      if (attempt >= 5) throw e;
    }
  }
  await page.waitForTimeout(600);
}

async function enter(page, room) {
  const from = await mark(page);
  await tap(page, ...ROOMS[room].button);
  await waitForEvent(page, { ev: 'scene', name: ROOMS[room].scene }, from);
  // The scene's opening moves settle (the salon's hair, the panels sliding in).
  await page.waitForTimeout(1200);
}

async function leave(page) {
  const from = await mark(page);
  await page.keyboard.press('Escape');
  await waitForEvent(page, { ev: 'scene', name: 'LevelScreen' }, from);
  await page.waitForTimeout(600);
}

// The overlay's buttons and gate, in design points, as the page reports them.
async function overlay(page) {
  const from = await mark(page);
  assert.equal(await page.evaluate(() => Module.tiplowCommand('overlay')), true);
  return waitForEvent(page, { ev: 'overlay' }, from);
}

async function photograph(page) {
  const state = await overlay(page);
  assert.equal(state.shown, true, 'the camera shows in the activity');
  const from = await mark(page);
  await tap(page, ...state.camera);
  const photo = await waitForEvent(page, { ev: 'photo' }, from);
  await page.evaluate(() => window.tiplowLooks.idle());
  return photo;
}

async function openBook(page) {
  const state = await overlay(page);
  const from = await mark(page);
  await tap(page, ...state.book);
  return waitForEvent(page, { ev: 'book_open' }, from);
}

// One finger held on the gate's hand for at least `ms`, and on until the dots show: the hold
// counts the game's time, which a loaded machine runs behind the wall clock (frames are capped
// at 0.1 s).
async function hold(page, point, ms) {
  const cdp = await page.context().newCDPSession(page);
  const p = await designToPage(page, ...point);
  const touch = [{ x: p.x, y: p.y, id: 7, radiusX: 1, radiusY: 1, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touch });
  await page.waitForTimeout(ms);
  const deadline = Date.now() + SLOW;
  while ((await overlay(page)).gate !== 2 && Date.now() < deadline) await page.waitForTimeout(250);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The photo records in the page's IndexedDB, read past the game: [key, bytes] each.
async function storedPhotos(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('tiplow-looks');
    request.onsuccess = () => {
      const db = request.result;
      const out = [];
      const tx = db.transaction('photos', 'readonly');
      const cursor = tx.objectStore('photos').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        out.push([c.key, c.value && c.value.png ? c.value.png.byteLength : 0]);
        c.continue();
      };
      tx.oncomplete = () => { db.close(); resolve(out); };
      tx.onerror = () => reject(tx.error);
    };
    request.onerror = () => reject(request.error);
  }));
}

async function shot(page, name) {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, name), await page.locator('#canvas').screenshot());
}

describe('camera and look-book', { concurrency: false }, () => {
  test('three photos in three rooms are in the book after an offline reload', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await open(context, served.server.url);
    await toChooser(page);
    const taken = [];
    for (const room of ['spa', 'makeup', 'salon']) {
      await enter(page, room);
      await shot(page, `camera-${room}.png`);
      taken.push(await photograph(page));
      await leave(page);
    }
    assert.deepEqual(taken.map((p) => p.count), [1, 2, 3]);
    for (const p of taken) assert.ok(p.w > 100 && p.h > p.w, JSON.stringify(p));
    const stored = await storedPhotos(page);
    assert.equal(stored.length, 3);
    assert.ok(stored.every(([, bytes]) => bytes > 1000), JSON.stringify(stored));

    // With the build kept by the worker, the server goes away and the page starts again.
    await waitForKept(page, buildOf(WEB_DIR).version, SLOW);
    served.server.offline(true);
    try {
      await page.reload({ waitUntil: 'load' });
      await toChooser(page);
      await enter(page, 'dressup');
      const opened = await openBook(page);
      assert.equal(opened.count, 3);
      await page.waitForTimeout(500);
      await shot(page, 'camera-book.png');
      // Nothing of the photos went anywhere: every request was the game's own files.
      assert.ok(served.server.sent.every((s) => !/look|photo/i.test(s.path)), JSON.stringify(served.server.sent.map((s) => s.path)));
    } finally {
      served.server.offline(false);
    }
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('the parental gate refuses a single tap; three seconds and the two dots save the photos', async () => {
    const context = await served.browser.newContext({
      viewport: { width: 390, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, acceptDownloads: true,
    });
    const { page, problems } = await open(context, served.server.url);
    const downloads = [];
    page.on('download', (d) => downloads.push(d.suggestedFilename()));
    await toChooser(page);
    await enter(page, 'spa');
    await photograph(page);
    await photograph(page);
    await openBook(page);
    let state = await overlay(page);
    assert.equal(state.book_open, true);

    // A tap on the folder opens the gate; a tap on its hand does nothing more.
    await tap(page, ...state.save);
    state = await overlay(page);
    assert.equal(state.gate, 1);
    const from = await mark(page);
    await tap(page, ...state.hold);
    await page.waitForTimeout(3500);
    state = await overlay(page);
    assert.equal(state.gate, 1, 'a tap on the hand shows no dots');
    // The dots' places are not known to a child: a tap anywhere shuts the gate.
    await tap(page, 384, 200);
    state = await overlay(page);
    assert.equal(state.gate, 0);
    assert.deepEqual((await events(page, from)).filter((e) => e.ev === 'book_save'), []);
    assert.deepEqual(downloads, []);

    // The parent: hold the hand three seconds, then the dots in the order they light.
    await tap(page, ...state.save);
    state = await overlay(page);
    await hold(page, state.hold, 3300);
    state = await overlay(page);
    assert.equal(state.gate, 2);
    await tap(page, ...state.dots[0]);
    await tap(page, ...state.dots[1]);
    await waitForEvent(page, { ev: 'book_save', count: 2 }, from);
    // Headless Chromium on Linux shares no files: one PNG download each.
    await page.waitForFunction(() => true, null, { timeout: 100 });
    const deadline = Date.now() + 10000;
    while (downloads.length < 2 && Date.now() < deadline) await page.waitForTimeout(100);
    assert.equal(downloads.length, 2, JSON.stringify(downloads));
    assert.ok(downloads.every((name) => /^look-\d{4}-\d{2}-\d{2}-\d{6}-\d+\.png$/.test(name)), JSON.stringify(downloads));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('where the browser shares files, the parent gets the share sheet with every photo', async () => {
    const context = await phoneContext(served.browser);
    await context.addInitScript(() => {
      window.tiplowShared = [];
      navigator.canShare = (data) => Array.isArray(data.files) && data.files.length > 0;
      navigator.share = (data) => {
        window.tiplowShared.push(data.files.map((f) => [f.type, f.size]));
        return Promise.resolve();
      };
    });
    const { page, problems } = await open(context, served.server.url);
    await toChooser(page);
    await enter(page, 'spa');
    await photograph(page);
    await openBook(page);
    let state = await overlay(page);
    await tap(page, ...state.save);
    state = await overlay(page);
    await hold(page, state.hold, 3300);
    state = await overlay(page);
    assert.equal(state.gate, 2);
    await tap(page, ...state.dots[0]);
    await tap(page, ...state.dots[1]);
    await page.waitForFunction(() => window.tiplowShared.length > 0, null, { timeout: SLOW });
    const shared = await page.evaluate(() => window.tiplowShared);
    assert.equal(shared.length, 1);
    assert.equal(shared[0].length, 1);
    assert.equal(shared[0][0][0], 'image/png');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('two windows taking photos at once keep both windows\' photos', async () => {
    const context = await phoneContext(served.browser);
    const a = await open(context, served.server.url);
    const b = await open(context, served.server.url);
    await toChooser(a.page);
    await toChooser(b.page);
    await enter(a.page, 'spa');
    await enter(b.page, 'makeup');
    const [stateA, stateB] = [await overlay(a.page), await overlay(b.page)];
    // Both windows photograph at the same moment each round; the next round waits for both
    // photos (a tap while the last photo is still being kept takes none).
    const photos = async (page) => (await events(page)).filter((e) => e.ev === 'photo').length;
    for (let round = 0; round < 3; ++round) {
      await Promise.all([tap(a.page, ...stateA.camera), tap(b.page, ...stateB.camera)]);
      await Promise.all([a.page, b.page].map(async (page) => {
        const deadline = Date.now() + SLOW;
        while ((await photos(page)) < round + 1 && Date.now() < deadline) await page.waitForTimeout(100);
        await page.evaluate(() => window.tiplowLooks.idle());
      }));
    }
    await Promise.all([a.page.evaluate(() => window.tiplowLooks.idle()), b.page.evaluate(() => window.tiplowLooks.idle())]);
    assert.equal((await events(a.page)).filter((e) => e.ev === 'photo').length, 3);
    assert.equal((await events(b.page)).filter((e) => e.ev === 'photo').length, 3);
    const stored = await storedPhotos(a.page);
    assert.equal(stored.length, 6, JSON.stringify(stored));
    // Each window sees the other's photos in its book once the other's writes land.
    await a.page.waitForFunction(() => window.tiplowLooks.list().length === 6, null, { timeout: SLOW });
    assert.equal((await openBook(a.page)).count, 6);
    // A third window, started afresh, reads all six.
    const c = await open(context, served.server.url);
    await toChooser(c.page);
    await enter(c.page, 'salon');
    assert.equal((await openBook(c.page)).count, 6);
    assert.deepEqual([...a.problems, ...b.problems, ...c.problems], []);
    await context.close();
  });

  test('a full quota loses that photo with the gentle sound; records that are not photos are skipped', async () => {
    const context = await phoneContext(served.browser);
    const { page, problems } = await open(context, served.server.url);
    await toChooser(page);
    await enter(page, 'spa');
    await photograph(page);
    // Someone else's record and a damaged photo beside ours.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('tiplow-looks');
      request.onsuccess = () => {
        const tx = request.result.transaction('photos', 'readwrite');
        const store = tx.objectStore('photos');
        store.put('a note', 'not-a-photo');
        store.put({ png: new Uint8Array([137, 80, 78, 71, 1, 2, 3]).buffer }, [1, 'elsewhere', 0]);
        store.put({ png: 'not bytes' }, [2, 'elsewhere', 1]);
        tx.oncomplete = () => { request.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    // The storage says it is full.
    await page.evaluate(() => {
      navigator.storage.estimate = () => Promise.resolve({ usage: 1000, quota: 1000 });
    });
    const from = await mark(page);
    const state = await overlay(page);
    await tap(page, ...state.camera);
    await waitForEvent(page, { ev: 'photo', count: 2 }, from);
    const lost = await waitForEvent(page, { ev: 'photo_lost' }, from);
    assert.equal(lost.count, 1);
    const after = await events(page, from);
    assert.ok(after.some((e) => e.ev === 'effect' && e.file === 'host-refused.mp3'), JSON.stringify(after));
    assert.equal((await storedPhotos(page)).length, 4);

    // Started afresh, the book holds the one photo; the others are skipped, and stay.
    const again = await open(context, served.server.url);
    await toChooser(again.page);
    await enter(again.page, 'spa');
    const opened = await openBook(again.page);
    assert.equal(opened.count, 1);
    assert.equal((await storedPhotos(again.page)).length, 4);
    assert.deepEqual([...problems, ...again.problems], []);
    await context.close();
  });
});
