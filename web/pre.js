// The page's side of the web build, run inside the module before main: the page's lifecycle (a
// hidden, closed or sideways page, a lost GL context), sound that waits for the first touch, the
// back button, leaving the game, messages over the canvas and salvoReport(). The store's lasting
// copy is web/store.js, the panels web/panels.js, the texts web/texts.js.
// platform/web/page.cpp and platform/web/lifecycle.cpp read and call Module.salvoPage.
var salvoPage = (Module.salvoPage = Module.salvoPage || {});
salvoPage.backPresses = 0;
// The page the tests build says so before the module loads; a link cannot (see scripts and
// tests/web/harness.mjs). It then takes the options that write the saves.
salvoPage.testPage = window['salvoTestPage'] === true;
// Copies of the store written to lasting storage (read by the tests).
Object.defineProperty(salvoPage, 'persists', { get: function () { return salvoStore.writes; } });

salvoPage.storageLoaded = function () {
  return salvoStore.loaded;
};
salvoPage.persist = function () {
  salvoStore.save();
};
// Saves what the game holds in memory into the store's folder, then writes the copy.
salvoPage.saveGame = function () {
  if (runtimeInitialized && typeof _SalvoSaveNow === 'function') _SalvoSaveNow();
  return salvoStore.save();
};

// ---- sound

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

// ---- the lifecycle

// Why the game stands still now: hidden, sideways, its drawing lost, left, or handed to another
// page. The page's own events set and clear each reason, and the sound stops and starts with the
// first and the last at once, in the event: a hidden page gets no animation frame to do it in.
salvoPage.pauses = {};
salvoPage.resumed = false;
salvoPage.contextRestored = false;
salvoPage.paused = function () {
  return Object.keys(salvoPage.pauses).length > 0;
};
// Standing still only because it is held sideways, the picture is still drawn (pillarboxed).
salvoPage.mayDrawStill = function () {
  return Object.keys(salvoPage.pauses).every(function (reason) { return reason === 'sideways'; });
};
salvoPage.setPause = function (reason, on) {
  var was = salvoPage.paused();
  if (on) salvoPage.pauses[reason] = true;
  else delete salvoPage.pauses[reason];
  var now = salvoPage.paused();
  if (now && !was) salvoPage.setSoundPaused(true);
  if (!now && was) {
    salvoPage.setSoundPaused(false);
    salvoPage.resumed = true;
  }
};
// Hidden (another tab, the screen off, the app switcher), frozen or closed: stand still and save,
// for the page may never run again.
function salvoPageGoes() {
  salvoPage.setPause('hidden', true);
  salvoPage.saveGame();
}
function salvoPageComesBack() {
  if (!document.hidden) salvoPage.setPause('hidden', false);
}
document.addEventListener('visibilitychange', function () {
  if (document.hidden) salvoPageGoes();
  else salvoPageComesBack();
});
window.addEventListener('pagehide', salvoPageGoes);
document.addEventListener('freeze', salvoPageGoes);
window.addEventListener('pageshow', salvoPageComesBack);
document.addEventListener('resume', salvoPageComesBack);

// A phone held sideways shows a strip of picture with tiny buttons: the page asks to turn it, and
// the game waits. A desktop window (a mouse, not a finger) plays in any shape.
function salvoCheckUpright() {
  var sideways = window.innerWidth > window.innerHeight && window.matchMedia('(pointer: coarse)').matches;
  salvoUi.upright(sideways);
  salvoPage.setPause('sideways', sideways);
}
window.addEventListener('resize', salvoCheckUpright);
window.addEventListener('orientationchange', salvoCheckUpright);
salvoCheckUpright();

// The browser may take the GL context away (short of memory, in the background) and give it back
// empty: the game waits, then rebuilds what the GPU held and goes on from the same tick.
if (Module.canvas) {
  Module.canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();  // or the browser never gives it back
    salvoPage.setPause('context', true);
  }, false);
  Module.canvas.addEventListener('webglcontextrestored', function () {
    salvoPage.contextRestored = true;
    salvoPage.setPause('context', false);
  }, false);
}

// ---- the back button and leaving

// The browser's back button is the game's Back: each press is kept for the next frame, and the
// page stays where it is.
(function () {
  var ref = document.referrer;
  var here = location.href.split(/[?#]/)[0];
  // Opened from another page (a link on it): leaving goes back there.
  salvoPage.cameFromOtherPage = history.length > 1 && !!ref && ref.split(/[?#]/)[0] !== here;
  salvoPage.startUrl = here;
})();
salvoPage.leaving = false;
history.pushState({ salvo: true }, '');
window.addEventListener('popstate', function () {
  if (salvoPage.leaving) return;
  salvoPage.backPresses++;
  history.pushState({ salvo: true }, '');
});
// The game's 退出: save, then go back to the page that opened this one, or else to the start of
// this page (the consent form), never a picture that answers nothing.
salvoPage.leaveGame = function () {
  salvoPage.setPause('left', true);
  var gone = false;
  function restart() {
    location.replace(salvoPage.startUrl);
  }
  function go() {
    if (gone) return;
    gone = true;
    salvoPage.leaving = true;
    if (salvoPage.cameFromOtherPage) {
      history.go(-2);  // past the entry the back button keeps
      setTimeout(restart, 1500);  // nothing there after all
    } else {
      restart();
    }
  }
  salvoPage.saveGame().then(go, go);
  setTimeout(go, 3000);
};

// ---- messages

salvoPage.showError = function (line) {
  var box = document.getElementById('error');
  if (box) {
    box.textContent = line;
    box.hidden = false;
  }
  if (Module.canvas) Module.canvas.hidden = true;
  console.log(line);
};
// The game found the store damaged (SQLite's own check): say so and ask what to do.
salvoPage.storeDamaged = function (reason) {
  salvoStore.askAboutDamage(reason, function () { _SalvoStartAgain(); });
};

// ---- what the game asks of the browser

// After the first win, ask the browser to keep the saves when it runs short of room; a refusal
// changes nothing for the player (the saves are kept as before, as long as the browser has room).
salvoPage.askToKeepStorage = function () {
  var storage = navigator.storage;
  if (!storage || !storage.persist || !storage.persisted) return;
  storage.persisted().then(function (kept) { return kept || storage.persist(); }).then(function (kept) {
    salvoPage.storageKept = kept;
    if (!kept) console.log('salvo: the browser keeps the saves only while it has room');
  }, function () {});
};
salvoPage.vibrate = function (milliseconds) {
  if (typeof navigator.vibrate !== 'function') return;
  try {
    navigator.vibrate(milliseconds);
  } catch (e) { /* a browser that refuses it (no user gesture yet) */ }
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
  // The store is loaded before the first scene, once this page owns it.
  addRunDependency('salvo-storage');
  salvoStore.start(function () {
    removeRunDependency('salvo-storage');
  });
});
