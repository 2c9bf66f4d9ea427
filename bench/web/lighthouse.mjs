// Lighthouse's mobile audit of the served browser build (performance, accessibility, best
// practices, SEO), in Debian's Chromium: the scores, the page's main-thread tasks over 12.5 ms
// from the trace, and every audit that did not pass. Its blocking time is simulated at 4x
// slowdown from what this machine ran, so a loaded machine scores lower: on a shared one run it
// a few times (nice -n -10 helps) and take the median.
//
//   node bench/web/lighthouse.mjs [WEB_DIR] [REPORT.json]     (default: build/web/web)
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

import { CHROMIUM } from '../../tests/browser/harness.mjs';
import { serve } from '../../tests/browser/server.mjs';

const webDir = process.argv[2] || 'build/web/web';
if (!existsSync(join(webDir, 'build.json'))) {
  console.error(`lighthouse: no web build in ${webDir} (cmake --preset web && cmake --build --preset web)`);
  process.exit(2);
}
const server = await serve(webDir);
const flags = ['--headless=new', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM, chromeFlags: flags });
try {
  // The default configuration is the mobile one: a mid-range phone, slow 4G, 4x CPU slowdown.
  const result = await lighthouse(server.url, {
    port: chrome.port, output: 'json', logLevel: 'error',
    onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
  });
  const { categories, audits } = result.lhr;
  if (process.argv[3]) writeFileSync(process.argv[3], result.report);
  for (const c of Object.values(categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
  for (const key of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index', 'interactive']) {
    if (audits[key]) console.log(`  ${audits[key].title}: ${audits[key].displayValue}`);
  }
  // The page's own main-thread tasks as the trace saw them (unthrottled; blocking time counts
  // four times each one's length past 12.5 ms), with what ran longest inside each.
  const events = result.artifacts.Trace.traceEvents;
  const main = events.find((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain' &&
    events.some((f) => f.pid === e.pid && f.name === 'navigationStart'));
  if (main) {
    const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
    const start = events.find((e) => e.name === 'navigationStart' && e.pid === main.pid)?.ts || 0;
    const tasks = onMain.filter((e) => e.name === 'RunTask' && e.dur > 12500);
    for (const task of tasks) {
      const inside = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur && e.dur > 2000 &&
        ['FunctionCall', 'EvaluateScript', 'FireAnimationFrame', 'TimerFire', 'EventDispatch', 'v8.compile',
         'ParseHTML', 'Layout', 'UpdateLayoutTree', 'Paint', 'GPUTask', 'v8.wasm.compileLazy', 'RunMicrotasks',
         'XHRLoad', 'ResourceReceivedData'].includes(e.name));
      const what = inside.slice(0, 6).map((e) => `${e.name}${e.args?.data?.functionName ? ' ' + e.args.data.functionName : ''} ${(e.dur / 1000).toFixed(0)}`).join(', ');
      console.log(`  task at ${((task.ts - start) / 1000).toFixed(0)} ms for ${(task.dur / 1000).toFixed(0)} ms: ${what}`);
    }
  }
  for (const c of Object.values(categories)) {
    for (const ref of c.auditRefs) {
      const a = audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 0.9) {
        console.log(`not passed (${c.title}): ${a.id}: ${a.title}${a.displayValue ? ' — ' + a.displayValue : ''}`);
      }
    }
  }
} finally {
  await chrome.kill();
  await server.close();
}
