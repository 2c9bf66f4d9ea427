// A served copy of the web build that a test can rebuild (a new program, one changed image),
// and what the page's worker keeps of it.
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { waitUntilTrue } from './harness.mjs';

const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const WEB_SOURCES = join(SOURCE, 'engine', 'platform', 'web');

export function copySite(webDir) {
  const site = mkdtempSync(join(tmpdir(), 'tiplow-site-'));
  cpSync(webDir, site, { recursive: true });
  return site;
}

export function buildOf(site) {
  return JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
}

// Stages `site` again from its own program and pack: with `program`, the program changes (a
// comment at the end of its script); with `image`, that file of the pack gains 16 bytes after
// its end, which image decoders ignore. Returns the new build list.
export function restage(site, { program = false, image = null } = {}) {
  const build = buildOf(site);
  const programDir = mkdtempSync(join(tmpdir(), 'tiplow-program-'));
  const pack = mkdtempSync(join(tmpdir(), 'tiplow-pack-'));
  try {
    cpSync(join(site, build.js), join(programDir, 'tiplow.js'));
    cpSync(join(site, build.wasm), join(programDir, 'tiplow.wasm'));
    if (program) appendFileSync(join(programDir, 'tiplow.js'), `\n// rebuilt ${Date.now()}\n`);
    execFileSync('/usr/bin/python3', ['-B', join(SOURCE, 'tests', 'browser', 'unpack.py'), site, pack]);
    if (image) appendFileSync(join(pack, image), Buffer.from('tiplow-rebuilt-1'));
    execFileSync('/usr/bin/python3', ['-B', join(WEB_SOURCES, 'stage.py'), '--program', programDir,
      '--pack', pack, '--page', WEB_SOURCES, '--parts', join(WEB_SOURCES, 'parts.txt'), '--out', site]);
  } finally {
    rmSync(programDir, { recursive: true, force: true });
    rmSync(pack, { recursive: true, force: true });
  }
  return buildOf(site);
}

// The version of the build the worker would start now (null: none complete), read in `page`.
export async function keptVersion(page) {
  return page.evaluate(async () => {
    const answer = await (await caches.open('tiplow-state')).match('current.json');
    return answer ? (await answer.json()).version : null;
  });
}

// Bytes the worker keeps, over every store of the page's origin.
export async function storedBytes(page) {
  return page.evaluate(async () => {
    let total = 0;
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const request of await cache.keys()) total += (await (await cache.match(request)).arrayBuffer()).byteLength;
    }
    return total;
  });
}

// Waits until the worker's current build is `version`.
export async function waitForKept(page, version, timeout) {
  await waitUntilTrue(page, async (v) => {
    const answer = await (await caches.open('tiplow-state')).match('current.json');
    return answer && (await answer.json()).version === v;
  }, version, timeout);
}
