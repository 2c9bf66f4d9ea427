// Updates that cannot break play: a new build cut off while it downloads (its program, its
// data, its worker) never leaves a start that fails, online or offline; the kept build plays
// until the new one is complete, which then takes over on the next start and the old one's
// files go.
import assert from 'node:assert/strict';
import { appendFileSync, existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch, open, phoneContext, waitForEvent, waitUntilTrue, SLOW } from './harness.mjs';
import { serve } from './server.mjs';
import { buildOf, copySite, keptVersion, restage, storedBytes, waitForKept } from './site.mjs';
import { currentVersion, keepAsCurrent, keptNames, makeBuild, makeOrigin, SCOPE, startWorker } from './worker-env.mjs';

const WEB_DIR = process.env.TIPLOW_WEB_DIR;
const escape = (name) => name.replace(/[.]/g, '\\.');

let browser;
before(async () => {
  assert.ok(WEB_DIR && existsSync(join(WEB_DIR, 'build.json')), `no web build in ${WEB_DIR}`);
  browser = await launch();
});
after(async () => { await browser?.close(); });

describe('updates', { concurrency: false }, () => {
  test('an update cut off in its program, its data or its worker never stops the game', async (t) => {
    const site = copySite(WEB_DIR);
    const server = await serve(site);
    const context = await phoneContext(browser);
    // One start: the title must come, from the build named.
    const start = async (label, version) => {
      const { page, problems } = await open(context, server.url);
      await waitForEvent(page, { ev: 'scene', name: 'MainView' });
      assert.equal(await page.evaluate(() => window.tiplowBuild.version), version, label);
      assert.equal(await page.evaluate(() => window.tiplowProgress.failed), false, label);
      assert.deepEqual(problems.filter((p) => !p.includes('Failed to load resource')), [], label);
      return page;
    };
    const cutDone = async (pattern) => {
      const deadline = Date.now() + SLOW;
      while (!server.sent.some((s) => s.cut && pattern.test(s.path))) {
        assert.ok(Date.now() < deadline, `no cut answer for ${pattern}`);
        await new Promise((r) => setTimeout(r, 100));
      }
      await new Promise((r) => setTimeout(r, 500));  // the worker stores what came
    };
    try {
      const a = buildOf(site);
      let page = await start('first visit', a.version);
      await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
      await waitForKept(page, a.version, SLOW);
      await page.close();

      // The next build changes the program and one image (one chunk of the pack).
      const b = restage(site, { program: true, image: 'spa.png' });
      const fresh = Object.keys(b.files).filter((n) => !(n in a.files));
      const freshChunk = fresh.find((n) => n.endsWith('.data'));
      assert.ok(freshChunk && fresh.filter((n) => n.endsWith('.data')).length === 1, JSON.stringify(fresh));

      // 1. The program cut at 32 KiB: the kept build plays, online and offline.
      server.cut(new RegExp(escape(b.js) + '$'), 32768);
      page = await start('program cut', a.version);
      await cutDone(/\.js$/);
      assert.equal(await keptVersion(page), a.version);
      await page.close();
      server.offline(true);
      (await start('offline after the program cut', a.version)).close();
      server.offline(false);

      // 2. The data cut halfway: the program resumes from 32 KiB (a range answer), the data
      //    chunk is cut; still the kept build, online and offline.
      server.cut(new RegExp(escape(freshChunk) + '$'), b.files[freshChunk] >> 1);
      page = await start('data cut', a.version);
      await cutDone(new RegExp(escape(freshChunk)));
      const resumed = server.sent.filter((s) => s.path === '/' + b.js && s.status === 206);
      assert.equal(resumed.length, 1, JSON.stringify(server.sent.filter((s) => s.path.endsWith('.js'))));
      assert.equal(resumed[0].bytes, b.files[b.js] - 32768, 'only the rest of the program crossed again');
      assert.equal(await keptVersion(page), a.version);
      await page.close();
      server.offline(true);
      (await start('offline after the data cut', a.version)).close();
      server.offline(false);

      // 3. A new worker cut off: the browser keeps the old one; the data resumes, the new build
      //    completes behind the kept one and becomes the one kept.
      appendFileSync(join(site, 'sw.js'), '\n// a newer worker\n');
      server.cut(/\/sw\.js$/, 200);
      page = await start('worker cut', a.version);
      await waitForKept(page, b.version, SLOW);
      // The browser's own check of the worker runs beside the update and may end after it.
      await cutDone(/^\/sw\.js$/);
      await page.close();
      server.cut(null);

      // 4. The next start plays the new build, from its own page; offline too. The old
      //    build's files are gone.
      page = await start('after the update', b.version);
      await page.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
      await page.waitForTimeout(500);
      const keptNames = await page.evaluate(async () => {
        const cache = await caches.open('tiplow-files');
        return (await cache.keys()).map((r) => r.url.slice(r.url.lastIndexOf('/') + 1));
      });
      const stored = await storedBytes(page);
      await page.close();
      const allowed = new Set([...Object.keys(b.files), `build.${b.version}.json`]);
      assert.deepEqual(keptNames.filter((n) => !allowed.has(n)), [], 'nothing of the old build is kept');
      const bBytes = Object.values(b.files).reduce((x, y) => x + y, 0);
      assert.ok(stored < bBytes * 1.05 + 20000, `stored ${stored} bytes for a build of ${bBytes}`);
      server.offline(true);
      (await start('offline after the update', b.version)).close();
      t.diagnostic(`stored after the update: ${stored} bytes (the build: ${bBytes})`);
    } finally {
      await context.close();
      await server.close();
      rmSync(site, { recursive: true, force: true });
    }
  });

  test('a tab still playing the old build keeps its files until it closes', async () => {
    const site = copySite(WEB_DIR);
    const server = await serve(site);
    const context = await phoneContext(browser);
    const title = { ev: 'scene', name: 'MainView' };
    const keeps = (page, name) => page.evaluate(async (n) =>
      (await (await caches.open('tiplow-files')).keys()).some((r) => r.url.endsWith('/' + n)), name);
    try {
      const a = buildOf(site);
      const { page: old } = await open(context, server.url);
      await waitForEvent(old, title);
      await old.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
      await waitForKept(old, a.version, SLOW);

      // One image changes: one chunk of the old build is in no newer one.
      const b = restage(site, { image: 'spa.png' });
      const oldOnly = Object.keys(a.files).filter((n) => n.endsWith('.data') && !(n in b.files));
      assert.equal(oldOnly.length, 1, JSON.stringify(oldOnly));

      // A second tab starts the kept build and brings the new one in behind it.
      const { page: second } = await open(context, server.url);
      await waitForEvent(second, title);
      await waitForKept(second, b.version, SLOW);
      await second.close();

      // A third start plays the new build and tidies the store: the old tab's chunk stays,
      // and the old tab reads it from there with the network gone.
      const { page: third } = await open(context, server.url);
      await waitForEvent(third, title);
      assert.equal(await third.evaluate(() => window.tiplowBuild.version), b.version);
      await third.waitForFunction(() => window.tiplowProgress.restDone, null, { timeout: SLOW });
      await third.waitForTimeout(500);
      assert.equal(await keeps(third, oldOnly[0]), true, 'the old build is deleted under a tab that plays it');
      server.offline(true);
      assert.equal(await old.evaluate(async (n) => (await fetch(n)).ok, oldOnly[0]), true);
      server.offline(false);

      // Once no tab plays the old build, the next start deletes its files.
      await old.close();
      const { page: fourth } = await open(context, server.url);
      await waitForEvent(fourth, title);
      await waitUntilTrue(fourth, async (n) =>
        !(await (await caches.open('tiplow-files')).keys()).some((r) => r.url.endsWith('/' + n)),
      oldOnly[0]);
      assert.equal(await keeps(fourth, b.js), true);
    } finally {
      await context.close();
      await server.close();
      rmSync(site, { recursive: true, force: true });
    }
  });

  test('with nothing kept and no connection, a picture with a retry, and the retry plays', async () => {
    const site = copySite(WEB_DIR);
    const server = await serve(site);
    const context = await phoneContext(browser);
    try {
      // The page arrives, its build list does not: the picture, no sentence.
      server.cut(/\/build\.[0-9a-f]{16}\.json$/, 10);
      const { page } = await open(context, server.url);
      await page.waitForFunction(() => window.tiplowProgress.failed, null, { timeout: SLOW });
      assert.equal(await page.locator('#retry').isVisible(), true);
      assert.equal(await page.locator('#message').isVisible(), false);
      server.cut(null);
      await page.locator('#retry').click();
      await waitForEvent(page, { ev: 'scene', name: 'MainView' });
    } finally {
      await context.close();
      await server.close();
      rmSync(site, { recursive: true, force: true });
    }
  });
});

// The worker's own steps, interleaved exactly: two copies of it at once (browsers may keep an
// old one finishing its update while its successor serves another tab), a tab starting while
// an update takes over, a download cut after its last byte.
describe('the worker, step by step', { concurrency: false }, () => {
  test('an update overtaken by a newer one, in another copy of the worker, never replaces it', async () => {
    const origin = makeOrigin();
    const [a, b, c] = ['a', 'b', 'c'].map(makeBuild);
    await keepAsCurrent(origin, a);
    origin.server.serve(b);
    origin.server.name(b.build.version);
    const release = origin.server.hold(b.build.chunks[0].file);
    const first = startWorker(origin);
    first.message('update');
    while (!origin.server.asked.includes(b.build.chunks[0].file)) await new Promise((r) => setTimeout(r, 5));

    // The server moves on to c; a second worker brings it in whole.
    origin.server.serve(c);
    origin.server.name(c.build.version);
    const second = startWorker(origin);
    second.message('update');
    await second.settled();
    assert.equal(await currentVersion(origin), c.build.version);

    // The first worker's b arrives now.
    release();
    await first.settled();
    assert.equal(await currentVersion(origin), c.build.version, 'the older build took over from the newer');
    assert.match(await startWorker(origin).start('tab'), /<!-- c -->/);
  });

  test('a tab started just before a newer build took over keeps its build while it loads', async () => {
    const origin = makeOrigin();
    const [a, b] = ['a', 'b'].map(makeBuild);
    await keepAsCurrent(origin, a);
    origin.server.serve(a);
    origin.server.name(a.build.version);
    const worker = startWorker(origin);
    // The tab's page is answered; its page has not run yet, so the browser lists no tab.
    assert.match(await worker.start('early'), /<!-- a -->/);
    await worker.settled();
    origin.server.serve(b);
    origin.server.name(b.build.version);
    worker.message('update');
    await worker.settled();
    assert.equal(await currentVersion(origin), b.build.version);
    // Another start tidies the store meanwhile.
    origin.tabs.add('later');
    assert.match(await worker.start('later'), /<!-- b -->/);
    await worker.settled();
    const kept = new Set(await keptNames(origin));
    assert.deepEqual(Object.keys(a.build.files).filter((n) => !kept.has(n)), [], 'files of the build the early tab loads were deleted');
  });

  test('a download cut after its last byte completes without asking for more', async () => {
    const origin = makeOrigin();
    const [a, b] = ['a', 'b'].map(makeBuild);
    await keepAsCurrent(origin, a);
    origin.server.serve(b);
    origin.server.name(b.build.version);
    // The whole program came, then the connection broke before the end was read.
    await (await origin.caches.open('tiplow-partial')).put(SCOPE + b.build.js, new Response(b.bytesOf[b.build.js]));
    const worker = startWorker(origin);
    worker.message('update');
    await worker.settled();
    assert.equal(await currentVersion(origin), b.build.version);
    assert.equal(origin.server.asked.includes(b.build.js), false);
    assert.deepEqual(await (await origin.caches.open('tiplow-partial')).keys(), []);
  });
});
