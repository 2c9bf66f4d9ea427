// The look-book's photos in the page's own IndexedDB: one record per photo under a key no other
// window can make ([time taken, this window's id, its count]), so windows writing at once never
// touch each other's records; encoded to PNG by the browser off the main thread; checked against
// the storage quota before each write; shared or downloaded for the parent. Nothing is sent.
mergeInto(LibraryManager.library, {
  $TiplowLooks__postset: 'TiplowLooks.init();',
  $TiplowLooks: {
    DB: 'tiplow-looks',
    STORE: 'photos',
    CHANNEL: 'tiplow-looks',
    // Kept free of the origin's quota beyond the photo itself: the worker's next build and
    // the settings need room too.
    RESERVE: 4 * 1024 * 1024,
    records: null,   // handle -> { key, bytes (Uint8Array, null while encoding), removed }
    handles: null,   // key as text -> handle
    nextHandle: 1,
    lost: [],
    changed: false,
    pending: 0,
    seq: 0,
    windowId: '',
    db: null,        // promise of the open database (null: the page has no IndexedDB)
    channel: null,
    idleWaiters: [],
    follows: 0,      // reads of the whole store begun so far

    init: function () {
      const L = TiplowLooks;
      L.records = new Map();
      L.handles = new Map();
      // Only needs to differ between windows open at once: it never leaves the device.
      const id = new Uint32Array(2);
      if (window.crypto && crypto.getRandomValues) crypto.getRandomValues(id);
      else { id[0] = Date.now() >>> 0; id[1] = (performance.now() * 1000) >>> 0; }
      L.windowId = id[0].toString(36) + id[1].toString(36);
      window.tiplowLooks = L;  // the browser tests read its state
    },

    log: function (text) {
      console.warn('[tiplow] look-book: ' + text);
    },

    keyText: function (key) { return JSON.stringify(key); },

    // Ours: [time, window, count] with a record { png: ArrayBuffer }. Anything else stays
    // where it is, unread.
    ours: function (key, value) {
      return Array.isArray(key) && key.length === 3 && typeof key[0] === 'number' && typeof key[1] === 'string' &&
        typeof key[2] === 'number' && value !== null && typeof value === 'object' && value.png instanceof ArrayBuffer;
    },

    open: function () {
      const L = TiplowLooks;
      if (L.db !== null || !window.indexedDB) return;
      L.db = new Promise(function (resolve, reject) {
        let request;
        try {
          request = indexedDB.open(L.DB, 1);
        } catch (e) {
          reject(e);
          return;
        }
        request.onupgradeneeded = function () { request.result.createObjectStore(L.STORE); };
        request.onsuccess = function () {
          const db = request.result;
          // A newer page wants the database: this one lets go rather than block it.
          db.onversionchange = function () { db.close(); };
          resolve(db);
        };
        request.onerror = function () { reject(request.error); };
        request.onblocked = function () { reject(new Error('the photo store is held by an older page')); };
      });
      L.db.catch(function (e) { L.log('no photo store: ' + e); });
      if (window.BroadcastChannel) {
        L.channel = new BroadcastChannel(L.CHANNEL);
        L.channel.onmessage = function () { L.follow(); };
      }
      L.follow();
    },

    // Reads what the store holds now: new records (another window's, or all of them at
    // start-up) join, records gone from it leave. Our own writes in flight stay.
    follow: function () {
      const L = TiplowLooks;
      if (!L.db) return;
      const started = ++L.follows;
      L.db.then(function (db) {
        return new Promise(function (resolve, reject) {
          const found = [];
          const tx = db.transaction(L.STORE, 'readonly');
          const request = tx.objectStore(L.STORE).openCursor();
          request.onsuccess = function () {
            const cursor = request.result;
            if (!cursor) return;
            if (L.ours(cursor.key, cursor.value)) found.push([cursor.key, new Uint8Array(cursor.value.png)]);
            else L.log('skipping a record that is not one of our photos');
            cursor.continue();
          };
          tx.oncomplete = function () { resolve(found); };
          tx.onerror = function () { reject(tx.error); };
        });
      }).then(function (found) {
        const present = new Set();
        // (No destructuring in loops: Emscripten's JS optimiser mangles it.)
        for (const entry of found) {
          const key = entry[0], bytes = entry[1];
          const text = L.keyText(key);
          present.add(text);
          if (L.handles.has(text)) {
            const record = L.records.get(L.handles.get(text));
            if (record && !record.bytes) record.bytes = bytes;
            continue;
          }
          const handle = L.nextHandle++;
          L.handles.set(text, handle);
          L.records.set(handle, { key: key, bytes: bytes, removed: false, landed: 0 });
          L.changed = true;
        }
        for (const handle of Array.from(L.records.keys())) {
          const record = L.records.get(handle);
          // A write of ours that landed after this read began is not in it, yet kept.
          if (record.bytes && record.landed < started && !present.has(L.keyText(record.key))) {
            L.records.delete(handle);
            L.handles.delete(L.keyText(record.key));
            L.changed = true;
          }
        }
      }).catch(function (e) { L.log('cannot read the photo store: ' + e); });
    },

    // Handles in the order the photos were taken.
    list: function () {
      const L = TiplowLooks;
      const all = [];
      L.records.forEach(function (record, handle) { if (!record.removed) all.push([record.key, handle]); });
      all.sort(function (a, b) { return indexedDB.cmp(a[0], b[0]); });
      return all.map(function (x) { return x[1]; });
    },

    encode: function (width, height, rgba) {
      const pixels = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
      if (typeof OffscreenCanvas !== 'undefined') {
        const canvas = new OffscreenCanvas(width, height);
        canvas.getContext('2d').putImageData(pixels, 0, 0);
        return canvas.convertToBlob({ type: 'image/png' });
      }
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').putImageData(pixels, 0, 0);
      return new Promise(function (resolve, reject) {
        canvas.toBlob(function (blob) { blob ? resolve(blob) : reject(new Error('the browser cannot encode PNG')); },
                      'image/png');
      });
    },

    // Room for `bytes` more within the origin's quota (true where the browser does not say).
    room: function (bytes) {
      const L = TiplowLooks;
      if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve(true);
      return navigator.storage.estimate().then(function (e) {
        return !(e && typeof e.quota === 'number' && typeof e.usage === 'number') ||
          e.usage + bytes + L.RESERVE <= e.quota;
      }, function () { return true; });
    },

    write: function (handle, width, height, rgba) {
      const L = TiplowLooks;
      if (!L.db) return 0;
      if (handle < L.nextHandle) handle = L.nextHandle;
      L.nextHandle = handle + 1;
      const key = [Date.now(), L.windowId, L.seq++];
      const record = { key: key, bytes: null, removed: false, landed: 0 };
      L.records.set(handle, record);
      L.handles.set(L.keyText(key), handle);
      ++L.pending;
      if (L.seq === 1 && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
      const lose = function (why) {
        L.log('the photo could not be kept (' + why + ')');
        if (L.records.get(handle) === record) {
          L.records.delete(handle);
          L.handles.delete(L.keyText(key));
          if (!record.removed) L.lost.push(handle);
        }
      };
      let bytes = null;
      L.encode(width, height, rgba).then(function (blob) {
        return blob.arrayBuffer();
      }).then(function (buffer) {
        bytes = buffer;
        return L.room(buffer.byteLength);
      }).then(function (fits) {
        if (!fits) throw new Error('the storage quota is full');
        return L.db;
      }).then(function (db) {
        return new Promise(function (resolve, reject) {
          const tx = db.transaction(L.STORE, 'readwrite');
          tx.objectStore(L.STORE).put({ png: bytes, width: width, height: height }, key);
          tx.oncomplete = resolve;
          tx.onabort = function () { reject(tx.error || new Error('the write was aborted')); };
          tx.onerror = function (e) { e.preventDefault(); };
        });
      }).then(function () {
        record.bytes = new Uint8Array(bytes);
        record.landed = L.follows;
        // Deleted while it was on its way: it goes now.
        if (record.removed) {
          L.records.delete(handle);
          L.handles.delete(L.keyText(key));
          L.deleteKeys([key]);
        } else {
          // Landed: the book may let its pixels go now and read them back when they show.
          L.changed = true;
          if (L.channel) L.channel.postMessage('changed');
        }
      }).catch(function (e) {
        lose(e && e.message ? e.message : String(e));
      }).then(function () {
        if (--L.pending === 0) L.idleWaiters.splice(0).forEach(function (f) { f(); });
      });
      return handle;
    },

    deleteKeys: function (keys) {
      const L = TiplowLooks;
      if (!L.db || keys.length === 0) return;
      L.db.then(function (db) {
        const tx = db.transaction(L.STORE, 'readwrite');
        const store = tx.objectStore(L.STORE);
        for (const key of keys) store.delete(key);
        tx.oncomplete = function () { if (L.channel) L.channel.postMessage('changed'); };
      }).catch(function (e) { L.log('cannot remove a photo: ' + e); });
    },

    remove: function (handle) {
      const L = TiplowLooks;
      const record = L.records.get(handle);
      if (!record) return;
      if (record.bytes) {
        L.records.delete(handle);
        L.handles.delete(L.keyText(record.key));
        L.deleteKeys([record.key]);
      } else {
        record.removed = true;  // the write in flight deletes it when it lands
      }
    },

    removeAll: function () {
      const L = TiplowLooks;
      // The parent's "delete all": the other windows' photos too.
      for (const handle of Array.from(L.records.keys())) {
        const record = L.records.get(handle);
        if (record.bytes) L.records.delete(handle);
        else record.removed = true;
      }
      L.handles.clear();
      L.records.forEach(function (record, handle) { L.handles.set(L.keyText(record.key), handle); });
      if (!L.db) return 1;
      L.db.then(function (db) {
        const tx = db.transaction(L.STORE, 'readwrite');
        const store = tx.objectStore(L.STORE);
        const request = store.openCursor();
        request.onsuccess = function () {
          const cursor = request.result;
          if (!cursor) return;
          if (L.ours(cursor.key, cursor.value)) cursor.delete();
          cursor.continue();
        };
        tx.oncomplete = function () { if (L.channel) L.channel.postMessage('changed'); };
      }).catch(function (e) { L.log('cannot remove the photos: ' + e); });
      return 1;
    },

    // Resolves once every write in flight has landed or been refused (the tests wait on it).
    idle: function () {
      const L = TiplowLooks;
      return L.pending === 0 ? Promise.resolve() : new Promise(function (r) { L.idleWaiters.push(r); });
    },

    // The parent's "save to the device": the share sheet with every photo where the browser
    // shares files, otherwise one PNG download each, newest first.
    save: function () {
      const L = TiplowLooks;
      const files = [];
      const order = L.list().reverse();
      for (const handle of order) {
        const record = L.records.get(handle);
        if (!record || !record.bytes) continue;
        const when = new Date(record.key[0]);
        const stamp = when.getFullYear() + '-' + String(when.getMonth() + 1).padStart(2, '0') + '-' +
          String(when.getDate()).padStart(2, '0') + '-' + String(when.getHours()).padStart(2, '0') +
          String(when.getMinutes()).padStart(2, '0') + String(when.getSeconds()).padStart(2, '0');
        files.push(new File([record.bytes], 'look-' + stamp + '-' + (files.length + 1) + '.png', { type: 'image/png' }));
      }
      if (files.length === 0) return;
      const share = function () {
        navigator.share({ files: files }).catch(function (e) {
          if (e && e.name !== 'AbortError') { L.log('sharing failed (' + e + '); downloading instead'); L.download(files); }
        });
      };
      if (navigator.share && navigator.canShare && navigator.canShare({ files: files })) {
        // The gate's last dot is tapped at the finger's touch; browsers let a page share only
        // from a gesture, which a touch becomes when it lifts.
        if (navigator.userActivation && !navigator.userActivation.isActive) {
          const once = function () {
            window.removeEventListener('touchend', once, true);
            window.removeEventListener('pointerup', once, true);
            share();
          };
          window.addEventListener('touchend', once, true);
          window.addEventListener('pointerup', once, true);
        } else {
          share();
        }
        return;
      }
      L.download(files);
    },

    download: function (files) {
      files.forEach(function (file, i) {
        // A moment between them: browsers drop downloads that start together.
        setTimeout(function () {
          const url = URL.createObjectURL(file);
          const a = document.createElement('a');
          a.href = url;
          a.download = file.name;
          a.style.display = 'none';
          document.body.appendChild(a);
          a.click();
          a.remove();
          setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        }, i * 300);
      });
    },
  },

  tiplowLooksOpen__deps: ['$TiplowLooks'],
  tiplowLooksOpen: function () { TiplowLooks.open(); },

  // Fills `out` with up to `max` handles, oldest first; returns how many there are.
  tiplowLooksList__deps: ['$TiplowLooks'],
  tiplowLooksList: function (out, max) {
    const handles = TiplowLooks.list();
    for (let i = 0; i < handles.length && i < max; ++i) HEAPU32[(out >> 2) + i] = handles[i];
    return handles.length;
  },

  // The PNG's size in bytes, -1 when its bytes are not here.
  tiplowLooksSize__deps: ['$TiplowLooks'],
  tiplowLooksSize: function (handle) {
    const record = TiplowLooks.records.get(handle);
    return record && record.bytes && !record.removed ? record.bytes.length : -1;
  },

  tiplowLooksCopy__deps: ['$TiplowLooks'],
  // Copies the PNG into `out`, `capacity` bytes long; returns the bytes copied (-1: none).
  tiplowLooksCopy: function (handle, out, capacity) {
    const record = TiplowLooks.records.get(handle);
    if (!record || !record.bytes || record.bytes.length > capacity) return -1;
    HEAPU8.set(record.bytes, out);
    return record.bytes.length;
  },

  // The handle the photo is kept under (at least `handle`), 0 when there is no store at all.
  tiplowLooksWrite__deps: ['$TiplowLooks'],
  tiplowLooksWrite: function (handle, width, height, rgba) {
    // Copied now: the heap is the program's again as soon as this returns.
    const pixels = HEAPU8.slice(rgba, rgba + width * height * 4);
    return TiplowLooks.write(handle, width, height, pixels);
  },

  tiplowLooksRemove__deps: ['$TiplowLooks'],
  tiplowLooksRemove: function (handle) { TiplowLooks.remove(handle); },

  tiplowLooksRemoveAll__deps: ['$TiplowLooks'],
  tiplowLooksRemoveAll: function () { return TiplowLooks.removeAll(); },

  tiplowLooksTakeLost__deps: ['$TiplowLooks'],
  tiplowLooksTakeLost: function (out, max) {
    const lost = TiplowLooks.lost.splice(0, max);
    for (let i = 0; i < lost.length; ++i) HEAPU32[(out >> 2) + i] = lost[i];
    return lost.length;
  },

  tiplowLooksTakeChanged__deps: ['$TiplowLooks'],
  tiplowLooksTakeChanged: function () {
    const changed = TiplowLooks.changed;
    TiplowLooks.changed = false;
    return changed ? 1 : 0;
  },

  tiplowLooksSave__deps: ['$TiplowLooks'],
  tiplowLooksSave: function () { TiplowLooks.save(); },
});
