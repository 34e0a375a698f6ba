// The page's recordings, run inside the module before main: the recording that the address's
// input= names is fetched from the page's own site into the module's files (platform/web/replay.h),
// and a recording is offered to the player as a file to download.
var salvoPage = (Module.salvoPage = Module.salvoPage || {});
salvoPage.replayProblem = '';

(function () {
  var wanted = new URLSearchParams(location.search).get('input');
  if (wanted === null || wanted === '') return;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    var url;
    try {
      url = new URL(wanted, location.href);
    } catch (e) {
      salvoPage.replayProblem = 'is not an address';
      return;
    }
    // A recording holds a player's stored values and steers the game: the page replays only what
    // its own site serves, never what another site hands it.
    if (url.origin !== location.origin) {
      salvoPage.replayProblem = 'is on ' + url.origin + '; the page replays only recordings of its own site (' +
        location.origin + ')';
      return;
    }
    addRunDependency('salvo-replay');
    fetch(url.href, { cache: 'no-store', credentials: 'same-origin' })
      .then(function (answer) {
        if (!answer.ok) throw new Error('the site answered ' + answer.status);
        return answer.arrayBuffer();
      })
      .then(function (bytes) {
        FS.mkdir('/replay');
        FS.writeFile('/replay/input.json', new Uint8Array(bytes));
      })
      .catch(function (e) {
        salvoPage.replayProblem = 'cannot be fetched (' + (e && e.message ? e.message : e) + ')';
      })
      .finally(function () {
        removeRunDependency('salvo-replay');
      });
  });
})();

// A replay played to its end stands still on its last picture, and says how to watch it again.
salvoPage.replayEnded = function () {
  salvoPage.setPause('replay ended', true);
  salvoUi.notice(salvoTexts.replayEnded);
};

// Offers a recording as a file: salvo-recording-YYYYMMDD-HHMMSS.json.
salvoPage.downloadRecording = function (text) {
  var now = new Date();
  var two = function (n) { return (n < 10 ? '0' : '') + n; };
  var name = 'salvo-recording-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
    two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.json';
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  salvoPage.downloads = (salvoPage.downloads || 0) + 1;
};

// The recording of a run with record=1, as an object (null for a run that does not record).
window.salvoRecording = function () {
  return JSON.parse(UTF8ToString(_SalvoRecordingJson()));
};
