// The page's start, loaded by index.html once the worker is in charge: the build's list, the
// program and the pack's parts in the order the screens need them, and the program's hooks.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const bar = document.getElementById('bar');
  const restBar = document.getElementById('rest');
  const waiting = document.getElementById('waiting');
  const message = document.getElementById('message');
  const VERSION = document.querySelector('meta[name="tiplow-build"]').content;
  const progress = window.tiplowProgress;

  function showProgress(fraction, text) {
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) message.textContent = text;
  }

  function showError(text) {
    progress.failed = true;
    overlay.classList.remove('gone');
    overlay.classList.add('failed');
    message.textContent = text;
  }
  // Nothing to play: a picture and a retry, not a sentence a child cannot read.
  function showOffline() {
    showError('');
    overlay.classList.add('offline');
  }
  document.getElementById('retry').addEventListener('click', () => location.reload());

  // Launch options from the address, as the headless runner's flags:
  // ?seed=3&store=IsLocalAppLanguage=bool:true&stats=1&analytics-endpoint=...&tracking-id=...
  const args = [];
  const query = new URLSearchParams(window.location.search);
  for (const [name, value] of query) {
    if (name === 'stats') { if (value !== '0') args.push('--stats'); }
    else if (['seed', 'store', 'analytics-endpoint', 'tracking-id'].includes(name)) args.push('--' + name, value);
  }

  // A file named for its content (name.<first 16 hex of its SHA-256>.ext) is checked against
  // its name where the browser can hash (secure origins), and always against its length.
  async function intact(name, data, bytes) {
    if (bytes !== undefined && data.length !== bytes) return false;
    const m = /\.([0-9a-f]{16})\.[a-z]+$/.exec(name);
    if (!m || name.startsWith('build.') || !(window.crypto && crypto.subtle)) return true;
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
    return [...hash.slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('') === m[1];
  }

  // The whole file, reporting its bytes as they arrive. A damaged or cut copy is fetched
  // again past every cache, a few times with a pause between.
  async function download(name, bytes, onBytes) {
    let last = null;
    for (let attempt = 0; attempt < 4; ++attempt) {
      if (attempt > 1) await new Promise((r) => setTimeout(r, 1000 * attempt));
      try {
        const response = await fetch(name, attempt ? { cache: 'reload' } : {});
        if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
        const chunks = [];
        let got = 0;
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          chunks.push(value);
          got += value.length;
          if (onBytes) onBytes(got);
        }
        const data = new Uint8Array(got);
        let at = 0;
        for (const c of chunks) { data.set(c, at); at += c.length; }
        if (await intact(name, data, bytes)) return data;
        last = new Error(name + ' arrived damaged');
      } catch (e) {
        last = e;
      }
      console.warn('[tiplow] ' + last.message + '; fetching it again');
    }
    throw last;
  }

  // A chunk: a 4-byte little-endian length, that much JSON [[name, offset, size], ...], then
  // the files' bytes (offsets counted from the end of the index).
  function mount(data) {
    const length = data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24);
    const files = JSON.parse(new TextDecoder().decode(data.subarray(4, 4 + length)));
    const body = data.subarray(4 + length);
    const FS = window.Module.FS;
    FS.mkdirTree('/assets');
    for (const [name, offset, size] of files) {
      if (offset + size > body.length) throw new Error('pack part cut short at ' + name);
      FS.writeFile('/assets/' + name, body.subarray(offset, offset + size));
    }
  }

  async function start() {
    let build;
    try {
      build = window.tiplowBuild = JSON.parse(new TextDecoder().decode(
        await download('build.' + VERSION + '.json')));
    } catch (e) {
      console.warn('[tiplow] ' + e);
      showOffline();
      return;
    }
    const { chunks, groups } = build;

    // Chunks in the order the groups need them; a group the game asks for moves ahead.
    const mounted = new Set();
    const loading = new Map();  // chunk index -> promise of its bytes
    const present = new Set();
    let runtimeReady = false;
    const announce = () => {
      if (!runtimeReady) return;
      for (const g of groups) {
        if (present.has(g.name) || !g.chunks.every((c) => mounted.has(c))) continue;
        present.add(g.name);
        progress.present.push(g.name);
        window.Module.tiplowPartPresent(g.name);
      }
    };
    const fetchChunk = (i, onBytes) => {
      if (!loading.has(i)) loading.set(i, download(chunks[i].file, chunks[i].bytes, onBytes));
      return loading.get(i);
    };
    // The first group (the splash's picture) comes with the program, before the first frame;
    // the title's art follows during the splash, then the chooser's and the rest.
    const first = groups[0];
    const order = [];
    for (const g of groups.slice(1)) for (const c of g.chunks) if (!order.includes(c) && !first.chunks.includes(c)) order.push(c);
    progress.restTotal = order.reduce((n, c) => n + chunks[c].bytes, 0);
    const hooks = window.tiplowPack = {};
    hooks.want = (name) => {
      const g = groups.find((x) => x.name === name);
      if (!g) return false;
      for (const c of [...g.chunks].reverse()) {
        const at = order.indexOf(c);
        if (at > 0) { order.splice(at, 1); order.unshift(c); }
      }
      return true;
    };
    // A name no group has is nothing to wait for.
    hooks.isPresent = (name) => present.has(name) || !groups.some((g) => g.name === name);

    // Behind the splash and the title: two downloads at a time, each chunk mounted as it lands
    // once the program's file system is there.
    let runtimeUp;
    const runtimeIsUp = new Promise((resolve) => { runtimeUp = resolve; });
    let behindStarted = false;
    const loadBehind = () => {
      if (behindStarted) return;
      behindStarted = true;
      const worker = async () => {
        while (order.length) {
          const c = order.shift();
          try {
            const data = await fetchChunk(c);
            await runtimeIsUp;
            mount(data);
          } catch (e) {
            // The game plays on with what it has; the chunk is tried again later.
            console.warn('[tiplow] ' + e.message + '; trying again later');
            loading.delete(c);
            order.push(c);
            await new Promise((r) => setTimeout(r, 5000));
            continue;
          }
          mounted.add(c);
          progress.restLoaded += chunks[c].bytes;
          restBar.style.width = Math.round((100 * progress.restLoaded) / Math.max(1, progress.restTotal)) + '%';
          announce();
        }
      };
      Promise.all([worker(), worker()]).then(() => {
        progress.restDone = true;
        restBar.classList.add('done');
        // A first visit's build can now be kept whole.
        if ('serviceWorker' in navigator) navigator.serviceWorker.controller?.postMessage('adopt');
      });
    };

    // The program and the first group's chunks come first.
    const wasmSize = { loaded: 0, total: build.wasm_bytes };
    const firstBytes = first.chunks.map(() => 0);
    const firstTotal = first.chunks.reduce((n, c) => n + chunks[c].bytes, 0);
    const report = () => {
      progress.loaded = wasmSize.loaded + firstBytes.reduce((a, b) => a + b, 0);
      progress.total = wasmSize.total + firstTotal;
      showProgress(progress.total ? progress.loaded / progress.total : 0, 'Loading…');
    };
    const failed = (e) => {
      console.error('[tiplow] ' + e);
      showOffline();
    };
    const wasm = download(build.wasm, build.wasm_bytes, (n) => { wasmSize.loaded = n; report(); });
    const firstData = Promise.all(first.chunks.map((c, k) => fetchChunk(c, (n) => { firstBytes[k] = n; report(); })));
    wasm.catch(failed);
    firstData.catch(failed);
    // The title's art downloads while the program compiles and the splash shows; not sooner,
    // where it would share the link with what the first picture waits for.
    Promise.all([wasm, firstData]).then(loadBehind, () => {});

    window.Module = {
      arguments: args,
      canvas: canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      locateFile: (path) => (path.endsWith('.wasm') ? build.wasm : path),
      instantiateWasm: (imports, receive) => {
        wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((result) => receive(result.instance, result.module)).catch(failed);
        return {};
      },
      preRun: [() => {
        window.Module.addRunDependency('tiplow-first-part');
        firstData.then((list) => {
          list.forEach((data, k) => { mount(data); mounted.add(first.chunks[k]); });
          window.Module.removeRunDependency('tiplow-first-part');
        }).catch(failed);
      }],
      onRuntimeInitialized: () => {
        progress.loaded = progress.total;
        progress.done = true;
        showProgress(1, 'Starting…');
        runtimeUp();
      },
      onGameStarted: () => {
        runtimeReady = true;
        announce();
      },
      onFirstFrame: () => {
        overlay.classList.add('gone');
        canvas.focus();
      },
      onWaiting: (on) => waiting.classList.toggle('on', on),
      onAbort: () => showError('The game stopped. Reload the page to play again.'),
      showError: showError,
    };

    const script = document.createElement('script');
    script.src = build.js;
    script.async = true;
    script.onerror = () => showOffline();
    document.body.appendChild(script);
  }

  start().catch(failedToStart);
  function failedToStart(e) { console.error('[tiplow] ' + e); showOffline(); }
})();
