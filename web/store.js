// The preference store's lasting copy, and the one page that writes it.
//
// The game keeps its store (an SQLite file and its log) in /storage, a folder of the module's
// memory file system. After each commit the page writes every file of the folder, as one copy, to
// two places of the browser: IndexedDB and, where the browser has one, the origin's private file
// system. At start it loads the newest whole copy of the two. A write leaves the copy before it as
// it was until the new one is whole: IndexedDB takes the copy in one transaction, and the file
// system writes beside the file and swaps at close. Each copy carries its generation and a
// checksum, and a folder that holds no whole store is never written. Chromium throws away the
// origin's whole IndexedDB when a write meets a full disk: the other copy then keeps the saves.
//
// Only one page of the origin writes: the one that holds the Web Lock "salvo-store". A second page
// says so and offers to take over; the first then saves, stops and says so.
var salvoStore = (function () {
  var FOLDER = '/storage';
  var STORE_FILE = 'prefs.sqlite';
  var DATABASE = 'salvo-store', OBJECTS = 'copies', KEY = 'current';
  var FILE = 'salvo-store.copy';
  var LOCK = 'salvo-store';
  // Where earlier builds kept the folder (emscripten's IDBFS: one entry a file). Read when there is
  // no copy of the kind above, and deleted once its files are in one.
  var LEGACY_DATABASE = '/storage', LEGACY_OBJECTS = 'FILE_DATA';
  // How long loading may take before the page plays on from memory.
  var LOAD_MS = 5000;
  // How long a page taking over waits for the other to save and let go before it takes the lock.
  var TAKE_OVER_MS = 4000;
  // How long a page waits for the lock before it says that another page has it.
  var BUSY_MS = 500;
  var MAGIC = 'SALVOST1';

  var store = {
    loaded: false,   // the folder came from lasting storage and is written back to it
    owner: false,    // this page holds the lock (or the browser has no locks)
    stopped: false,  // another page took over
    failing: false,  // the last write kept no copy
    writes: 0,       // copies written (the tests wait for them)
  };
  var generation = 0;        // of the copy loaded or last written
  var writtenContent = null; // checksum of the files of that copy: nothing to write while they stay
  var loadedBytes = null;    // the copy as loaded, kept aside if the game finds it damaged
  var legacyFound = false;
  var fileSystemUsable = false;
  var diskFull = false;      // a recent write met a full disk

  // ---- the copy's bytes: MAGIC, generation (float64), file count, then each file's name and bytes
  // (lengths as uint32), and a CRC-32 of everything before it.

  var crcTable = (function () {
    var table = new Uint32Array(256);
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();
  function crc32(bytes, start, end) {
    var c = 0xffffffff;
    for (var i = start; i < end; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function encode(gen, files) {
    var names = Object.keys(files).sort();
    var utf8 = new TextEncoder();
    var encodedNames = names.map(function (n) { return utf8.encode(n); });
    var size = 8 + 8 + 4 + 4;
    names.forEach(function (n, i) { size += 8 + encodedNames[i].length + files[n].length; });
    var out = new Uint8Array(size);
    var view = new DataView(out.buffer);
    for (var m = 0; m < 8; m++) out[m] = MAGIC.charCodeAt(m);
    view.setFloat64(8, gen, true);
    view.setUint32(16, names.length, true);
    var at = 20;
    names.forEach(function (n, i) {
      view.setUint32(at, encodedNames[i].length, true);
      out.set(encodedNames[i], at + 4);
      at += 4 + encodedNames[i].length;
      view.setUint32(at, files[n].length, true);
      out.set(files[n], at + 4);
      at += 4 + files[n].length;
    });
    view.setUint32(at, crc32(out, 0, at), true);
    return out;
  }
  // The files part's checksum: the same folder at any generation.
  function contentOf(bytes) {
    return crc32(bytes, 16, bytes.length - 4);
  }
  // {generation, files}, or null for bytes that are not a whole copy.
  function decode(bytes) {
    if (!bytes || bytes.length < 24) return null;
    for (var m = 0; m < 8; m++) if (bytes[m] !== MAGIC.charCodeAt(m)) return null;
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var end = bytes.length - 4;
    if (view.getUint32(end, true) !== crc32(bytes, 0, end)) return null;
    var files = {};
    var count = view.getUint32(16, true);
    var at = 20;
    var utf8 = new TextDecoder();
    for (var i = 0; i < count; i++) {
      if (at + 4 > end) return null;
      var nameLength = view.getUint32(at, true);
      if (at + 4 + nameLength + 4 > end) return null;
      var name = utf8.decode(bytes.subarray(at + 4, at + 4 + nameLength));
      at += 4 + nameLength;
      var length = view.getUint32(at, true);
      if (at + 4 + length > end) return null;
      files[name] = bytes.slice(at + 4, at + 4 + length);
      at += 4 + length;
    }
    return at === end ? { generation: view.getFloat64(8, true), files: files } : null;
  }

  // ---- the folder

  function readFolder() {
    var files = {};
    FS.readdir(FOLDER).forEach(function (name) {
      var path = FOLDER + '/' + name;
      if (name !== '.' && name !== '..' && FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    });
    return files;
  }
  function clearFolder() {
    FS.readdir(FOLDER).forEach(function (name) {
      if (name !== '.' && name !== '..') FS.unlink(FOLDER + '/' + name);
    });
  }
  // A folder worth keeping holds the store itself, with SQLite's header: nothing else is written.
  function holdsWholeStore(files) {
    var data = files[STORE_FILE];
    if (!data || data.length < 100) return false;
    var header = 'SQLite format 3';
    for (var i = 0; i < header.length; i++) if (data[i] !== header.charCodeAt(i)) return false;
    return data[15] === 0;
  }

  // ---- IndexedDB

  var database = null;
  function openDatabase() {
    if (!database) {
      database = new Promise(function (resolve, reject) {
        if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
        var request = indexedDB.open(DATABASE, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(OBJECTS); };
        request.onsuccess = function () {
          var db = request.result;
          // A browser that closes the connection (on a disk error, say) gets a new one next time.
          db.onclose = db.onversionchange = function () { db.close(); database = null; };
          resolve(db);
        };
        request.onerror = function () { reject(request.error); };
      });
      database.catch(function () { database = null; });
    }
    return database;
  }
  // Runs `work(objectStore)` in one transaction; resolves with its request's result once the
  // transaction is complete, rejects with why it was not. After a failure the next call opens a
  // new connection (the browser may have closed this one: a disk error closes it).
  function inDatabase(mode, work) {
    return openDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        function fail(e) {
          if (database) db.close();
          database = null;
          reject(e);
        }
        var tx, request;
        try {
          tx = db.transaction(OBJECTS, mode, { durability: 'strict' });
          request = work(tx.objectStore(OBJECTS));
        } catch (e) {
          if (tx) try { tx.abort(); } catch (ignored) { /* already ended */ }
          fail(e);
          return;
        }
        tx.oncomplete = function () { resolve(request ? request.result : undefined); };
        tx.onabort = function () { fail(tx.error || new DOMException('the write was abandoned', 'AbortError')); };
      });
    });
  }

  function readLegacy() {
    return new Promise(function (resolve) {
      var request;
      try {
        request = indexedDB.open(LEGACY_DATABASE);
      } catch (e) {
        resolve(null);
        return;
      }
      // It did not exist: leave none behind.
      request.onupgradeneeded = function () { request.transaction.abort(); };
      request.onerror = function () { resolve(null); };
      request.onsuccess = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(LEGACY_OBJECTS)) {
          db.close();
          resolve(null);
          return;
        }
        var files = {};
        var tx = db.transaction(LEGACY_OBJECTS, 'readonly');
        tx.objectStore(LEGACY_OBJECTS).openCursor().onsuccess = function (e) {
          var cursor = e.target.result;
          if (!cursor) return;
          var key = String(cursor.key);
          var name = key.slice(FOLDER.length + 1);
          if (key.indexOf(FOLDER + '/') === 0 && name && name.indexOf('/') < 0 && cursor.value && cursor.value.contents)
            files[name] = new Uint8Array(cursor.value.contents);
          cursor.continue();
        };
        tx.oncomplete = function () {
          db.close();
          resolve(Object.keys(files).length ? files : null);
        };
        tx.onabort = function () {
          db.close();
          resolve(null);
        };
      };
    });
  }
  function dropLegacy() {
    if (!legacyFound) return;
    legacyFound = false;
    try { indexedDB.deleteDatabase(LEGACY_DATABASE); } catch (e) { /* kept; never read again once a copy exists */ }
  }

  // ---- the origin's private file system

  function directory() {
    return navigator.storage && navigator.storage.getDirectory
      ? navigator.storage.getDirectory()
      : Promise.reject(new Error('this browser has no private file system'));
  }
  function readFile(name) {
    return directory().then(function (dir) {
      fileSystemUsable = typeof FileSystemFileHandle !== 'undefined' && !!FileSystemFileHandle.prototype.createWritable;
      return dir.getFileHandle(name).then(function (handle) {
        return handle.getFile().then(function (file) { return file.arrayBuffer(); }).then(function (b) { return new Uint8Array(b); });
      }, function (e) {
        if (e && e.name === 'NotFoundError') return null;
        throw e;
      });
    });
  }
  // Written beside the file and swapped in at close: a write that fails leaves the file as it was.
  function writeFile(name, bytes) {
    return directory().then(function (dir) {
      return dir.getFileHandle(name, { create: true });
    }).then(function (handle) {
      return handle.createWritable();
    }).then(function (writable) {
      return writable.write(bytes).then(function () { return writable.close(); }, function (e) {
        return writable.abort().then(function () { throw e; }, function () { throw e; });
      });
    });
  }
  function removeFile(name) {
    return directory().then(function (dir) { return dir.removeEntry(name); }).catch(function () {});
  }

  // ---- loading

  function load() {
    return Promise.all([
      inDatabase('readonly', function (s) { return s.get(KEY); }).then(function (v) { return { bytes: v || null }; },
        function (e) { return { error: e }; }),
      readFile(FILE).then(function (b) { return { bytes: b }; }, function (e) { return { error: e }; }),
    ]).then(function (places) {
      if (places[0].error && places[1].error) return { refused: places[0].error };
      if (places[0].error) console.warn('salvo: IndexedDB refused: ' + describe(places[0].error));
      var found = places.map(function (p) { return p.bytes; }).filter(Boolean);
      var whole = found.map(decode).filter(Boolean).sort(function (a, b) { return b.generation - a.generation; });
      if (whole.length) return { copy: whole[0] };
      if (found.length) return { damaged: found[0] };
      return readLegacy().then(function (files) {
        legacyFound = !!files;
        return { copy: files ? { generation: 0, files: files } : null };
      });
    });
  }

  // ---- writing

  function describe(e) {
    return e ? (e.name ? e.name + ': ' : '') + (e.message || String(e)) : 'no reason given';
  }
  function fullDisk(e) {
    return e && (e.name === 'QuotaExceededError' || /NO_SPACE|full disk|quota/i.test(e.message || ''));
  }
  function writable() {
    return store.loaded && store.owner && !store.stopped;
  }

  function writeNow() {
    if (!writable()) return Promise.resolve(false);
    var files = readFolder();
    if (!holdsWholeStore(files)) return Promise.resolve(true);
    var bytes = encode(generation + 1, files);
    var content = contentOf(bytes);
    if (content === writtenContent) {
      store.failing = false;
      return Promise.resolve(true);
    }
    var places = [inDatabase('readwrite', function (s) { return s.put(bytes, KEY); })];
    if (fileSystemUsable) places.push(writeFile(FILE, bytes));
    return Promise.all(places.map(function (p) {
      return p.then(function () { return null; }, function (e) { return e || new Error('failed'); });
    })).then(function (errors) {
      errors.forEach(function (e) { if (e) console.warn('salvo: a copy of the store was not written: ' + describe(e)); });
      var failures = errors.filter(Boolean);
      // A full disk, once seen in one place, is why the other fails too, whatever it says.
      diskFull = failures.some(fullDisk) || (diskFull && failures.length > 0);
      if (failures.length === errors.length) {
        // Nothing kept this time: the player hears of it once, plays on from memory, and the next
        // commit (or the page going to the background) tries again.
        if (!store.failing) salvoUi.notice(diskFull ? salvoTexts.saveFailedFull : salvoTexts.saveFailed);
        store.failing = true;
        return false;
      }
      generation++;
      writtenContent = content;
      store.writes++;
      dropLegacy();
      if (store.failing) salvoUi.notice(salvoTexts.savedAgain);
      store.failing = false;
      return true;
    });
  }

  // Writes the folder as it is when the write before has ended; resolves with whether a copy of it
  // was kept. Calls made while one write waits join it.
  var chain = Promise.resolve(true);
  var queued = false;
  store.save = function () {
    if (!queued) {
      queued = true;
      chain = chain.then(function () {
        queued = false;
        return writeNow();
      }).catch(function (e) {
        console.warn('salvo: the store was not written: ' + describe(e));
        return false;
      });
    }
    return chain;
  };

  // ---- a store the game cannot read

  // Keeps the copy as loaded under a name of its own, in both places, and makes room for a new
  // store; resolves with whether it was kept.
  function setAside() {
    var name = 'set-aside-' + new Date().toISOString().replace(/[:.]/g, '-');
    var bytes = loadedBytes || encode(generation, readFolder());
    var places = [inDatabase('readwrite', function (s) { return s.put(bytes, name); })];
    if (fileSystemUsable) places.push(writeFile('salvo-store.' + name, bytes));
    return Promise.all(places.map(function (p) { return p.then(function () { return true; }, function () { return false; }); }))
      .then(function (kept) {
        if (kept.indexOf(true) < 0) return false;
        return Promise.all([
          inDatabase('readwrite', function (s) { return s.delete(KEY); }).catch(function () {}),
          removeFile(FILE),
        ]).then(function () {
          dropLegacy();
          clearFolder();
          loadedBytes = null;
          writtenContent = null;
          return true;
        });
      });
  }

  // Says what happened and asks: a new store (the damaged one kept aside), or play this time
  // without keeping anything. `start` starts the game either way.
  store.askAboutDamage = function (detail, start) {
    salvoUi.panel({
      title: salvoTexts.damagedTitle,
      lines: [salvoTexts.damagedBody, salvoTexts.damagedChoice],
      detail: detail,
      buttons: [
        {
          label: salvoTexts.restart,
          onTap: function () {
            setAside().then(function (kept) {
              if (!kept) {
                salvoUi.notice(salvoTexts.saveFailed);
                return;
              }
              store.loaded = true;
              salvoUi.closePanel();
              start();
            });
          },
        },
        {
          label: salvoTexts.later,
          second: true,
          onTap: function () {
            store.loaded = false;
            salvoUi.closePanel();
            salvoUi.notice(salvoTexts.laterNotice);
            start();
          },
        },
      ],
    });
  };

  // ---- one page at a time

  var releaseLock = null;
  var waiting = null;  // this page's request in the lock's queue
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LOCK) : null;
  var TAKE_OVER_FLAG = 'salvo-take-over';

  function hold(onOwner) {
    store.owner = true;
    salvoUi.closePanel();
    onOwner();
    return new Promise(function (release) { releaseLock = release; });
  }
  // The lock was taken from this page (which did not answer in time): it writes nothing more.
  function lost() {
    if (!store.owner) return;
    store.owner = false;
    stop(false);
  }
  function stop(saved) {
    store.stopped = true;
    salvoPage.setPause('elsewhere', true);
    salvoUi.panel({
      title: salvoTexts.stoppedTitle,
      lines: [saved ? salvoTexts.stoppedBody : salvoTexts.stoppedUnsaved],
      buttons: [{
        label: salvoTexts.takeOver,
        onTap: function () {
          try { sessionStorage.setItem(TAKE_OVER_FLAG, '1'); } catch (e) { /* it asks once more */ }
          location.reload();
        },
      }],
    });
  }
  // Another page asks to play: save, let go and say so.
  var yielding = false;
  function yieldToOther() {
    if (!store.owner || yielding) return;
    yielding = true;
    salvoPage.setPause('elsewhere', true);
    salvoPage.saveGame();
    store.save().then(function (kept) {
      store.owner = false;
      if (releaseLock) releaseLock();
      stop(kept && !store.failing);
    });
  }
  if (channel) channel.onmessage = function (e) { if (e.data === 'take-over') yieldToOther(); };

  function queue(onOwner) {
    if (waiting) return;
    waiting = new AbortController();
    navigator.locks.request(LOCK, { signal: waiting.signal }, function () {
      waiting = null;
      return hold(onOwner);
    }).catch(lost);
  }
  function takeOver(onOwner) {
    salvoUi.panel({ title: salvoTexts.otherPageTitle, lines: [salvoTexts.takingOver] });
    queue(onOwner);
    if (channel) channel.postMessage('take-over');
    // A page that does not answer (frozen in the background) loses the lock.
    setTimeout(function () {
      if (store.owner || !waiting) return;
      waiting.abort();
      waiting = null;
      navigator.locks.request(LOCK, { steal: true }, function () { return hold(onOwner); }).catch(lost);
    }, TAKE_OVER_MS);
  }
  function claim(onOwner) {
    // Without Web Locks (a page served over plain HTTP to another machine) each page writes.
    if (!navigator.locks) {
      store.owner = true;
      onOwner();
      return;
    }
    var asked = false;
    try {
      asked = sessionStorage.getItem(TAKE_OVER_FLAG) === '1';
      sessionStorage.removeItem(TAKE_OVER_FLAG);
    } catch (e) { /* no session storage: it asks */ }
    if (asked) {
      takeOver(onOwner);
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) return hold(onOwner);
      // Another page plays: wait for it (it may be this page's own last visit, still closing as a
      // reload begins), and after a moment say so; start here by itself once it is closed.
      queue(onOwner);
      setTimeout(function () {
        if (store.owner || !waiting) return;
        salvoUi.panel({
          title: salvoTexts.otherPageTitle,
          lines: [salvoTexts.otherPageBody],
          buttons: [{ label: salvoTexts.takeOver, onTap: function () { takeOver(onOwner); } }],
        });
      }, BUSY_MS);
      return null;
    }).catch(lost);
  }

  // Once this page owns the store, loads it into the folder and calls `ready`; where the browser
  // refuses storage, or gives no answer, the game plays from memory and says so.
  store.start = function (ready) {
    FS.mkdir(FOLDER);
    claim(function () {
      var done = false;
      var timer = setTimeout(function () { finish({ refused: new Error('no answer in ' + LOAD_MS + ' ms') }); }, LOAD_MS);
      load().then(finish, function (e) { finish({ refused: e }); });
      function finish(found) {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (found.refused) {
          console.warn('salvo: no lasting storage: ' + describe(found.refused));
          salvoUi.notice(salvoTexts.storageRefused);
          ready();
          return;
        }
        if (found.damaged) {
          loadedBytes = found.damaged;
          store.askAboutDamage('the saved copy is incomplete or altered (its checksum does not match)', ready);
          return;
        }
        if (found.copy) {
          Object.keys(found.copy.files).forEach(function (name) { FS.writeFile(FOLDER + '/' + name, found.copy.files[name]); });
          generation = found.copy.generation;
          loadedBytes = encode(generation, found.copy.files);
          writtenContent = legacyFound ? null : contentOf(loadedBytes);
        }
        store.loaded = true;
        ready();
      }
    });
  };

  return store;
})();
