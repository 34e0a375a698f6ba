// The page's side of the web build, run inside the module before main: lasting storage in
// IndexedDB, sound that waits for the first touch, the back button, messages over the canvas and
// salvoReport(). platform/web/page.cpp reads and calls Module.salvoPage.
var salvoPage = (Module.salvoPage = Module.salvoPage || {});
salvoPage.storageLoaded = false;
salvoPage.backPresses = 0;
salvoPage.persists = 0;

// Copies /storage to IndexedDB. A copy asked for while one runs follows it, so the last commit
// is always written.
(function () {
  var copying = false;
  var again = false;
  salvoPage.persist = function () {
    if (!salvoPage.storageLoaded) return;
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.warn('salvo: the store could not be copied to IndexedDB: ' + err);
      else salvoPage.persists++;
      if (again) {
        again = false;
        salvoPage.persist();
      }
    });
  };
})();

// Every sound the module plays goes through emscripten's OpenAL, one Web Audio context each.
salvoPage.audioContexts = function () {
  var list = [];
  if (typeof AL !== 'undefined' && AL.contexts)
    for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
  return list;
};
salvoPage.soundPaused = false;
salvoPage.setSoundPaused = function (paused) {
  salvoPage.soundPaused = paused;
  salvoPage.audioContexts().forEach(function (c) {
    if (paused) c.suspend();
    else c.resume();
  });
};
// Browsers start sound only from a player's gesture: every touch, click or key resumes it.
['touchend', 'pointerdown', 'mousedown', 'keydown'].forEach(function (type) {
  window.addEventListener(type, function () {
    if (salvoPage.soundPaused) return;
    salvoPage.audioContexts().forEach(function (c) {
      if (c.state !== 'running') c.resume();
    });
  }, true);
});

// The browser's back button is the game's Back: each press is kept for the next frame, and the
// page stays where it is.
history.pushState({ salvo: true }, '');
window.addEventListener('popstate', function () {
  salvoPage.backPresses++;
  history.pushState({ salvo: true }, '');
});

salvoPage.showError = function (line) {
  var box = document.getElementById('error');
  if (box) {
    box.textContent = line;
    box.hidden = false;
  }
  if (Module.canvas) Module.canvas.hidden = true;
  console.log(line);
};
salvoPage.showNotice = function (text) {
  var box = document.getElementById('notice');
  if (!box) return;
  box.textContent = text;
  box.hidden = false;
  setTimeout(function () {
    box.hidden = true;
  }, 6000);
};
// A test or tool holds the game at a game time by setting window.salvoHoldAt.
salvoPage.holdAt = function () {
  return typeof window.salvoHoldAt === 'number' ? window.salvoHoldAt : Infinity;
};
salvoPage.firstFrame = function () {
  salvoPage.firstFrameMs = performance.now();
};

// The JSON report that --report writes, for the page's own scripts and the browser tests.
window.salvoReport = function () {
  return JSON.parse(UTF8ToString(_SalvoReportJson()));
};

// Where the UI entity at `path` is, in reference pixels (1080 x 1920, origin bottom left), or null.
window.salvoElementCenter = function (path) {
  return JSON.parse(UTF8ToString(ccall('SalvoElementCenter', 'number', ['string'], [path])));
};

// The first draws of the game's generator for a seed (see SalvoRandomDraws).
window.salvoRandomDraws = function (seed) {
  return JSON.parse(UTF8ToString(_SalvoRandomDraws(seed)));
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SALVO_CONTENT_DIR = '/content';
  ENV.SALVO_FONT = '/fonts/salvo.ttf';
  FS.mkdir('/storage');
  // The store is read from IndexedDB before the first scene. Private browsing or a refusal
  // (an error, or no answer at all) leaves the folder in memory: the game says so and plays on.
  var done = false;
  function finish(loaded) {
    if (done) return;
    done = true;
    salvoPage.storageLoaded = loaded;
    removeRunDependency('salvo-storage');
  }
  addRunDependency('salvo-storage');
  setTimeout(function () {
    finish(false);
  }, 5000);
  try {
    if (!window.indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, '/storage');
    FS.syncfs(true, function (err) {
      finish(!err);
    });
  } catch (e) {
    finish(false);
  }
});
