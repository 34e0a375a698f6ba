// What the page shows over the canvas besides the game: a short notice, a panel that asks (a
// damaged store, another page playing), and the hint to hold the phone upright. Made here, so the
// page's HTML stays the few elements it loads with.
var salvoUi = (function () {
  var style = document.createElement('style');
  style.textContent = [
    // The panel: a card in the middle of the screen over a dimmed picture; its buttons are large
    // and in the lower half, within a thumb's reach. On a screen too small for it, it scrolls
    // rather than losing its buttons off the edges.
    '.salvo-cover { position: fixed; inset: 0; display: flex; overflow-y: auto;',
    '  background: rgba(0, 0, 0, 0.78); color: #fff; font: 17px/1.55 sans-serif; text-align: center;',
    '  z-index: 10; }',
    '.salvo-card { box-sizing: border-box; width: 88%; max-width: 22em; margin: auto; padding: 26px 22px 20px;',
    '  border-radius: 18px; background: #1d2a44; box-shadow: 0 8px 40px rgba(0, 0, 0, 0.5); }',
    '.salvo-card h1 { margin: 0 0 12px; font-size: 21px; }',
    '.salvo-card p { margin: 0 0 12px; white-space: pre-wrap; }',
    '.salvo-card .salvo-detail { color: #9fb0c8; font-size: 12px; overflow-wrap: anywhere; }',
    '.salvo-card button { display: block; width: 100%; min-height: 52px; margin: 12px 0 0; border: 0;',
    '  border-radius: 26px; font: bold 18px sans-serif; color: #fff; background: #2f80ed; }',
    '.salvo-card button.salvo-second { background: #44536d; }',
    // Held sideways: the whole screen says so, over the game standing still.
    '.salvo-upright { flex-direction: column; align-items: center; justify-content: center;',
    '  background: rgba(8, 16, 32, 0.8); touch-action: none; }',
    '.salvo-phone { width: 46px; height: 80px; margin-bottom: 22px; border: 4px solid #fff; border-radius: 10px;',
    '  box-sizing: border-box; animation: salvo-turn 2.4s ease-in-out infinite; }',
    '@keyframes salvo-turn { 0%, 30% { transform: rotate(-90deg); } 60%, 100% { transform: rotate(0deg); } }',
    '.salvo-upright strong { font-size: 26px; letter-spacing: 2px; }',
    '.salvo-upright span { margin-top: 8px; color: #c9d6ea; font-size: 15px; }',
  ].join('\n');
  document.head.appendChild(style);

  var panel = null;
  var upright = null;
  var noticeTimer = 0;

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  return {
    // A notice near the top, clear of the buttons, that hides itself after a few seconds; taps
    // go through it.
    notice: function (text) {
      var box = document.getElementById('notice');
      if (!box) return;
      box.textContent = text;
      box.hidden = false;
      clearTimeout(noticeTimer);
      noticeTimer = setTimeout(function () { box.hidden = true; }, 6000);
    },
    // A panel over everything: a title, lines of text, a small detail line and buttons, each
    // {label, onTap, second}. A new panel replaces the one shown.
    panel: function (content) {
      this.closePanel();
      panel = element('div', 'salvo-cover');
      panel.id = 'panel';
      var card = element('div', 'salvo-card');
      card.appendChild(element('h1', '', content.title));
      (content.lines || []).forEach(function (line) { card.appendChild(element('p', '', line)); });
      if (content.detail) card.appendChild(element('p', 'salvo-detail', content.detail));
      (content.buttons || []).forEach(function (b) {
        var button = element('button', b.second ? 'salvo-second' : '', b.label);
        button.addEventListener('click', function () { b.onTap(); });
        card.appendChild(button);
      });
      panel.appendChild(card);
      document.body.appendChild(panel);
    },
    closePanel: function () {
      if (panel) panel.remove();
      panel = null;
    },
    // Shows or hides the hint to hold the phone upright.
    upright: function (shown) {
      if (shown && !upright) {
        upright = element('div', 'salvo-cover salvo-upright');
        upright.id = 'upright';
        upright.appendChild(element('div', 'salvo-phone'));
        upright.appendChild(element('strong', '', salvoTexts.turnUpright));
        upright.appendChild(element('span', '', salvoTexts.turnUprightHint));
        document.body.appendChild(upright);
      } else if (!shown && upright) {
        upright.remove();
        upright = null;
      }
    },
  };
})();
