// The web build in Debian's Chromium on a phone profile: it loads, plays by touch, agrees with the
// native program, keeps its saves (and asks the browser to keep them), plays on past a level's end
// and without storage, vibrates, draws what the window draws, opens offline, takes a new build, and
// comes compressed and cached. Run by scripts/test after the native suite (needs build/web/site,
// build/web/cmake/app and the native program; see tests/web/harness.mjs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  entityWithText, launch, native, nativeReport, openPhone, phone, report, root, serveSite, site, small, tapEntity, waitForReport,
} from './harness.mjs';

let server;
let browser;
// The requests the server answered (cleared by the tests that read it).
const log = [];
before(async () => {
  server = await serveSite({ log });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh phone: its own storage, service workers and cache.
const newPhone = (extra = {}) => browser.newContext({ ...phone, ...extra });

test('the page opens on the consent form, and taps lead to the menu and the first level', async () => {
  const context = await newPhone();
  const page = await openPhone(context, server.url);
  let r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'));
  assert.equal(r.scene.name, 'Start');
  await tapEntity(page, entityWithText(r, '同意').path);
  r = await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '开始游戏'), 30000);
  await tapEntity(page, entityWithText(r, '开始游戏').path);
  r = await waitForReport(page, (x) => x.scene.index === 2 && x.state !== null, 30000);
  assert.equal(r.scene.name, 'Level1');
  assert.deepEqual(page.errors, [], 'no console error');
  await context.close();
});

// The browser may refuse to keep the saves when it runs short of room: asked after the win, it
// refuses here, and nothing changes for the player.
test('a bot run of level 2 wins as the native run does, and its coins survive a reload', async (t) => {
  const context = await newPhone();
  await context.addInitScript(() => {
    window.salvoKeepAsked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => { window.salvoKeepAsked++; return Promise.resolve(false); };
  });
  const page = await openPhone(context, server.url + '?scene=2&autoplay=1&seed=1');
  const web = await waitForReport(page, (x) => x.state === 'Levelwin', 240000);
  const want = nativeReport(['--scene', '2', '--autoplay', '--seed', '1', '--until-state', 'Levelwin']);
  assert.deepEqual(web.scene, want.scene);
  assert.equal(web.state, want.state);
  assert.deepEqual(web.prefs, want.prefs);
  assert.ok(Math.abs(web.time - want.time) <= 0.02 * want.time, `game time ${web.time} s against ${want.time} s`);
  assert.ok(web.prefs.TotalMoney > 0);
  t.diagnostic(`Levelwin at ${web.time.toFixed(3)} s of game time in the browser, ${want.time.toFixed(3)} s native`);
  await page.waitForFunction(() => window.salvoKeepAsked === 1);
  assert.equal(await page.locator('#notice').isVisible(), false, 'the refusal says nothing');
  // The last commit reaches lasting storage before the page goes.
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  await page.waitForTimeout(500);
  await page.goto(server.url + '?scene=1');
  const reloaded = await waitForReport(page, (x) => x.frames > 1);
  assert.equal(reloaded.prefs.TotalMoney, web.prefs.TotalMoney);
  assert.equal(await page.evaluate(() => window.salvoKeepAsked), 0, 'asked after a win, not at the start');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// A win is kept however the page is left from the win screen: by Back and 确定, after which the
// menu's start (the bot's tap) opens the next level; or by closing the page, after which the menu
// of a new page opens the next level. Stepped 1/10 s a frame, the bot wins at the native run's
// game time, and the page is held 2 s later, on the win screen, before the bot says no thanks.
test('leaving the page from the win screen, by Back or by closing it, keeps the win', async (t) => {
  const won = nativeReport(['--scene', '2', '--autoplay', '--seed', '1', '--dt', '1/10', '--until-state', 'Levelwin']).time;
  const shown = (x, path) => x.entities.some((e) => e.path === path && e.active);
  const stored = (x) => x.prefs.level === 3 && x.prefs.levelnumber === 3 && x.prefs.lastLevelPlayed === 2;
  for (const way of ['Back and 确定', 'closing the page']) {
    const context = await newPhone(small);
    await context.addInitScript((at) => { window.salvoHoldAt = at; }, won + 2);
    let page = await openPhone(context, server.url + '?scene=2&autoplay=1&ads=close&seed=1&dt=1/10');
    const held = await waitForReport(page, (x) => x.time >= won + 2 - 1e-6, 240000);
    assert.equal(held.state, 'Levelwin', way);
    assert.ok(shown(held, 'Canvas/WinCanvas'), way);
    assert.ok(stored(held), `${way}: stored at the win ${JSON.stringify(held.prefs)}`);
    if (way === 'Back and 确定') {
      await page.goBack();
      await page.evaluate(() => { window.salvoHoldAt = Infinity; });
      await waitForReport(page, (x) => shown(x, 'LeaveCanvas/LeaveQuestion'), 30000);
      await tapEntity(page, 'LeaveCanvas/LeaveQuestion/Panel/Confirm');
    } else {
      await page.waitForFunction(() => Module.salvoPage.persists > 0);
      await page.waitForTimeout(500);
      await page.close();
      page = await openPhone(context, server.url + '?scene=1');
      const menu = await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '开始游戏'), 30000);
      assert.ok(stored(menu), `${way}: kept ${JSON.stringify(menu.prefs)}`);
      await tapEntity(page, entityWithText(menu, '开始游戏').path);
    }
    const next = await waitForReport(page, (x) => x.scene.index === 3, 60000);
    t.diagnostic(`${way}: won at ${won.toFixed(1)} s, then ${next.scene.name} with level ${next.prefs.level}`);
    assert.ok(stored(next), way);
    assert.deepEqual(page.errors, [], way);
    await context.close();
  }
});

// The level's end takes its bodies out of the physics world, which must not stall the page. Stepped
// 1/10 s a frame (the bot wins at that step too) on a small screen, whose frames the software
// renderer draws fast, the run takes a fraction of its game time. The phone vibrates as the game
// asks (振动 is on by default).
test('after a bot win the page plays on into the next level, answering all along, and vibrates', async (t) => {
  const context = await newPhone(small);
  await context.addInitScript(() => {
    window.salvoPulses = [];
    navigator.vibrate = (ms) => { window.salvoPulses.push(ms); return true; };
  });
  const page = await openPhone(context, server.url + '?scene=2&autoplay=1&ads=close&seed=1&dt=1/10&prefs=memory');
  const won = await waitForReport(page, (x) => x.state === 'Levelwin', 240000);
  const r = await waitForReport(page, (x) => x.time >= won.time + 20, 120000);
  const pulses = await page.evaluate(() => window.salvoPulses);
  t.diagnostic(`Levelwin at ${won.time.toFixed(2)} s of game time; at ${r.time.toFixed(2)} s: ${r.scene.name}, ${r.state}; ${pulses.length} vibrations`);
  assert.equal(r.scene.name, 'Level2');
  assert.notEqual(r.state, 'Levelwin');
  assert.ok(pulses.length > 0 && pulses.every((ms) => ms > 0 && ms < 100), `vibrations ${pulses}`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('with storage refused the game says once that progress is not kept, and plays on', async () => {
  const context = await newPhone();
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { value: undefined });
    navigator.storage.getDirectory = () => Promise.reject(new DOMException('refused', 'SecurityError'));
  });
  const page = await openPhone(context, server.url);
  let r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'));
  const notice = page.locator('#notice');
  assert.match(await notice.textContent(), /进度不会被保留/);
  assert.equal(await notice.isVisible(), true);
  await tapEntity(page, entityWithText(r, '同意').path);
  r = await waitForReport(page, (x) => x.scene.name === 'Main', 30000);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the back button is Back', async () => {
  const context = await newPhone();
  const page = await openPhone(context, server.url + '?scene=2&prefs=memory');
  await waitForReport(page, (x) => x.frames > 2);
  // Back closes the double-bullets offer first; then, in the level itself, it asks, with the game
  // standing still, as in the window; its 确定 leads to the menu, and the page stays.
  const asking = (x) => x.entities.some((e) => e.path === 'LeaveCanvas/LeaveQuestion' && e.active);
  await page.goBack();
  const declined = await waitForReport(page, (x) => x.state === 'Create', 30000);
  assert.ok(!asking(declined));
  await page.goBack();
  await waitForReport(page, asking, 30000);
  await tapEntity(page, 'LeaveCanvas/LeaveQuestion/Panel/Confirm');
  await waitForReport(page, (x) => x.scene.name === 'Main', 30000);
  assert.ok(page.url().startsWith(server.url));
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a bad option in the address is the command line\'s one-line error, shown on the page', async () => {
  const context = await newPhone();
  const page = await openPhone(context, server.url + '?seed=-1');
  const box = page.locator('#error');
  await box.waitFor({ state: 'visible' });
  assert.equal((await box.textContent()).trim(), 'salvo: --seed takes a whole number, not "-1"');
  await context.close();
});

test('a browser without WebGL 2 or WebAssembly exceptions gets a message, not a blank page', async () => {
  const lacks = {
    webgl2: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    },
    wasmExceptions: () => { delete WebAssembly.Tag; },
  };
  for (const [what, says] of [['webgl2', /WebGL 2/], ['wasmExceptions', /WebAssembly 异常处理/]]) {
    const context = await newPhone();
    await context.addInitScript(lacks[what]);
    const page = await context.newPage();
    await page.goto(server.url);
    const box = page.locator('#error');
    await box.waitFor({ state: 'visible' });
    assert.match(await box.textContent(), says, what);
    await context.close();
  }
});

// Level 2 at 2 s of game time, stepped 1/60 s a frame in both: the page's canvas against the native
// window's screenshot, both scaled to 180 x 320. The two renderers (SwiftShader in the browser,
// Mesa's llvmpipe in the window) and the two sizes (the page's 780 x 1388 picture, the window's
// 540 x 960) differ at edges and in glyph rasterising, so the check is on the mean difference
// (at most 6 of 255) and on the share of pixels more than 48 of 255 apart (at most 5 %); the same
// frame measured 3.8 and 2.6 % here.
test('level 2 draws in the browser as it draws in the window', async (t) => {
  const at = 2;
  const dir = mkdtempSync(path.join(os.tmpdir(), 'salvo-web-'));
  const shot = path.join(dir, 'native.png');
  execFileSync('xvfb-run', ['-a', '-s', '-screen 0 720x1280x24', native, '--scene', '2', '--prefs', ':memory:',
    '--screenshot', shot, '--at', String(at), '--size', '540x960', '--msaa', '0'],
  { env: { ...process.env, ALSOFT_DRIVERS: 'null' }, stdio: 'inherit' });
  const context = await newPhone();
  await context.addInitScript((t) => { window.salvoHoldAt = t; }, at);
  const page = await openPhone(context, server.url + '?scene=2&dt=1/60&msaa=0&prefs=memory');
  await waitForReport(page, (x) => x.time >= at - 1e-6, 60000);
  await page.waitForTimeout(300);
  const web = await page.screenshot({ type: 'png' });
  const diff = await page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = bad;
      img.src = src;
    });
    const [page, window] = await Promise.all([load(a), load(b)]);
    const pixels = (img, crop) => {
      const c = document.createElement('canvas');
      c.width = 180;
      c.height = 320;
      const g = c.getContext('2d');
      g.drawImage(img, crop.x, crop.y, crop.w, crop.h, 0, 0, 180, 320);
      return g.getImageData(0, 0, 180, 320).data;
    };
    // The page's 9:16 picture, letterboxed in the full-screen canvas.
    const scale = Math.min(page.width / 1080, page.height / 1920);
    const w = 1080 * scale, h = 1920 * scale;
    const p = pixels(page, { x: (page.width - w) / 2, y: (page.height - h) / 2, w, h });
    const n = pixels(window, { x: 0, y: 0, w: window.width, h: window.height });
    let sum = 0, far = 0;
    for (let i = 0; i < p.length; i += 4) {
      const d = (Math.abs(p[i] - n[i]) + Math.abs(p[i + 1] - n[i + 1]) + Math.abs(p[i + 2] - n[i + 2])) / 3;
      sum += d;
      if (d > 48) far++;
    }
    return { mean: sum / (p.length / 4), far: far / (p.length / 4) };
  }, ['data:image/png;base64,' + web.toString('base64'), 'data:image/png;base64,' + readFileSync(shot).toString('base64')]);
  t.diagnostic(`mean difference ${diff.mean.toFixed(2)} of 255, ${(diff.far * 100).toFixed(2)} % of pixels more than 48 apart`);
  assert.ok(diff.mean <= 6 && diff.far <= 0.05, `mean difference ${diff.mean.toFixed(2)} of 255, ${(diff.far * 100).toFixed(2)} % far apart`);
  await context.close();
});

// A launcher crops a maskable icon to its own shape: that icon is sky to its very corners, while
// the plain one keeps its rounded, transparent corners.
test('the maskable home-screen icon fills its square to the edges', async () => {
  const context = await newPhone();
  const page = await context.newPage();
  await page.goto(server.url + 'manifest.webmanifest');
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    const corners = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const n = img.width - 1;
      return [[0, 0], [n, 0], [0, n], [n, n]].map(([x, y]) => g.getImageData(x, y, 1, 1).data[3]);
    };
    const out = {};
    for (const icon of manifest.icons) out[icon.purpose || 'any'] = await corners(icon.src);
    return out;
  });
  assert.deepEqual(icons.maskable, [255, 255, 255, 255]);
  assert.deepEqual(icons.any, [0, 0, 0, 0]);
  await context.close();
});

// The next build: the same module with its script changed, laid out as scripts/web lays it out.
function nextBuild() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'salvo-next-'));
  const module = path.join(dir, 'module');
  mkdirSync(module);
  const built = path.join(root, 'build/web/cmake/app');
  for (const name of ['salvo.wasm', 'salvo.data']) copyFileSync(path.join(built, name), path.join(module, name));
  writeFileSync(path.join(module, 'salvo.js'), readFileSync(path.join(built, 'salvo.js'), 'utf8') + '\nvar salvoNextBuild = 1;\n');
  execFileSync('python3', [path.join(root, 'scripts/web_site.py'), module, path.join(dir, 'site')], { stdio: 'pipe' });
  return { dir, site: path.join(dir, 'site') };
}
const swVersion = (dir) => readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/const VERSION = '([^']+)'/)[1];
const pageScript = (page) => page.evaluate(() => new URL(document.querySelector('script[src]').src).pathname.slice(1));

test('with the network cut, a reload still opens the game; a new build installs its own copy', async () => {
  const next = nextBuild();
  const context = await newPhone();
  const page = await openPhone(context, server.url);
  const caches = () => page.evaluate(() => caches.keys());
  const offline = async (cut) => {
    server.online.value = !cut;
    await context.setOffline(cut);
  };
  try {
    await waitForReport(page, (x) => x.frames > 2);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The first load is not yet under the worker's control: reload once online so it is.
    await page.reload();
    await waitForReport(page, (x) => x.frames > 2);
    assert.deepEqual(await caches(), [swVersion(site)]);
    await offline(true);
    await page.reload();
    let r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'));
    assert.equal(r.scene.name, 'Start');
    await offline(false);

    // The next build is on the server: the page opens from the old copy once more while the
    // new worker fetches the new one, and from the new one after that, online or not.
    const before = await pageScript(page);
    server.site = next.site;
    await page.reload();
    await waitForReport(page, (x) => x.frames > 2);
    const until = Date.now() + 30000;
    // The new copy's cache exists from the start of its worker's install: the reload waits until
    // that worker has installed every file and taken over, or the old one still answers it.
    const tookOver = () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!r && !r.installing && !r.waiting && r.active?.state === 'activated';
    });
    while (!(await caches()).includes(swVersion(next.site)) || !(await tookOver())) {
      assert.ok(Date.now() < until, `the next build's copy never came: ${await caches()}`);
      await page.waitForTimeout(200);
    }
    await page.reload();
    await waitForReport(page, (x) => x.frames > 2);
    const after = await pageScript(page);
    assert.notEqual(after, before);
    assert.ok(existsSync(path.join(next.site, after)), `${after} is the next build's script`);
    await offline(true);
    await page.reload();
    r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'));
    assert.equal(await pageScript(page), after);
    assert.equal(await page.evaluate(() => window.salvoNextBuild), 1);
    assert.deepEqual(page.errors, []);
  } finally {
    await offline(false);
    server.site = site;
    await context.close();
    rmSync(next.dir, { recursive: true, force: true });
  }
});

test('the page\'s files come compressed; on the next visit the module comes from the browser\'s cache', async () => {
  const context = await newPhone({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const answers = new Map();
  // The shipped page, as scripts/web serves it (the test page is written for each request).
  page.on('response', (res) => answers.set(new URL(res.url()).pathname.replace('/shipped/', ''), res.headers()));
  log.length = 0;
  await page.goto(server.shippedUrl);
  await waitForReport(page, (x) => x.frames > 2);
  const module = readdirSync(site).filter((n) => /^salvo\.[0-9a-f]{16}\.(js|wasm|data)$/.test(n));
  assert.equal(module.length, 3);
  for (const name of ['', ...module]) {
    const headers = answers.get(name);
    assert.ok(headers, `${name || 'the page'} was fetched`);
    assert.equal(headers['content-encoding'], 'br', name || 'the page');
    assert.equal(headers['cache-control'], name ? 'public, max-age=31536000, immutable' : 'no-cache', name || 'the page');
  }
  // Opened again (the first closed, so that the new one holds the store), the page is revalidated
  // and the module's files are not asked for at all.
  await page.close();
  log.length = 0;
  const again = await context.newPage();
  await again.goto(server.shippedUrl);
  await waitForReport(again, (x) => x.frames > 2);
  assert.deepEqual(log.filter((l) => l.url === '/shipped/'), [{ method: 'GET', url: '/shipped/', status: 304 }]);
  assert.deepEqual(log.filter((l) => module.some((m) => l.url.endsWith(m))), []);
  await context.close();
});
