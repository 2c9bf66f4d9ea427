// Where the start-up's main-thread time goes: the page opened in Debian's Chromium with the
// V8 sampling profiler on, and for every stretch of work longer than a threshold (the browser's
// long tasks; Lighthouse's blocking time counts each one's time past 50 ms, at 4x slowdown) the
// functions it spent most time in, callers included.
//
//   node bench/web/startup-profile.mjs [WEB_DIR] [SECONDS] [MIN_MS]   (default: build/web/web 6 12)
//
// TOP=N lists N functions a stretch (default 14). Stretches are joined across gaps under 2 ms,
// so back-to-back tasks read as one; `node bench/web/lighthouse.mjs` lists the tasks one by one.
// The program's own functions have names only in a build linked with --profiling-funcs, e.g.
//   cmake --preset web -B build/web-prof -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   cmake --build build/web-prof --target tiplow -j6
//   node bench/web/startup-profile.mjs build/web-prof/web
// otherwise they show as wasm-function[N].
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { launch, phoneContext } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';

const webDir = process.argv[2] || 'build/web/web';
const seconds = Number(process.argv[3] || 6);
const minMs = Number(process.argv[4] || 12);
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`startup-profile: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}

const server = await serve(webDir);
const browser = await launch();
try {
  // No worker: a first visit's work, every file from the network.
  const context = await phoneContext(browser, { serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await page.goto(server.url);
  await page.waitForTimeout(seconds * 1000);
  const { profile } = await cdp.send('Profiler.stop');

  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const nameOf = (id) => byId.get(id).callFrame.functionName || '(anonymous)';
  const idle = (id) => ['(idle)', '(root)'].includes(nameOf(id));

  // Stretches of samples with no idle gap over 2 ms between them.
  const stretches = [];
  let current = null;
  let t = 0;
  profile.samples.forEach((id, i) => {
    const d = (profile.timeDeltas[i] || 0) / 1000;
    t += d;
    if (!idle(id)) {
      if (!current) current = { start: t, end: t, samples: [] };
      current.end = t;
      current.samples.push([id, d]);
    } else if (current && t - current.end > 2) {
      stretches.push(current);
      current = null;
    }
  });
  if (current) stretches.push(current);

  let blocking = 0;
  for (const s of stretches) {
    const length = s.end - s.start;
    if (length < minMs) continue;
    blocking += Math.max(0, 4 * length - 50);
    const inclusive = new Map();
    for (const [id, d] of s.samples) {
      const seen = new Set();
      for (let x = id; x !== undefined; x = parent.get(x)) {
        const name = nameOf(x).slice(0, 90);
        if (seen.has(name) || idle(x)) continue;
        seen.add(name);
        inclusive.set(name, (inclusive.get(name) || 0) + d);
      }
    }
    console.log(`work at ${s.start.toFixed(0)} ms for ${length.toFixed(0)} ms:`);
    for (const [name, ms] of [...inclusive].sort((a, b) => b[1] - a[1]).slice(0, Number(process.env.TOP || 14))) {
      console.log(`  ${ms.toFixed(1).padStart(7)} ms  ${name}`);
    }
  }
  console.log(`blocking time these stretches would make at 4x slowdown: about ${Math.round(blocking)} ms`);
} finally {
  await browser.close();
  await server.close();
}
