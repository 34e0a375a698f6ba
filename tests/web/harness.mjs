// What the browser tests share: the built page served on loopback by scripts/web's server (as
// the test page), Debian's Chromium on a phone profile, and the native program to compare with.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { handle, serveSite as serveFolder } from '../../scripts/web_serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.SALVO_WEB_SITE || path.join(root, 'build/web/site');
export const native = process.env.SALVO_NATIVE || path.join(root, 'build/sanitize/app/salvo');

// The phone: 390 x 844 CSS pixels at 3 device pixels each, touch, a mobile browser.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// A small phone screen at one pixel a point, for tests that look at the state: the software
// renderer draws its frames fast.
export const small = { viewport: { width: 180, height: 320 }, deviceScaleFactor: 1 };

// The test page: the shipped page, saying before anything loads that it is the page the tests
// built, which takes the options that write saves (pref, prefs, autoplay, ads, record). A link to
// the shipped page cannot say it.
const testPageMark = '<script>window.salvoTestPage = true;</script>';
export const testPage = (html) => html.replace('<head>', '<head>' + testPageMark);

// The built page, served on 127.0.0.1 at a free port as scripts/web serves it, but as the test page
// unless `shipped` (and as shipped under shippedUrl, on the same origin: the same storage);
// `online.value = false` answers every request with a network error, as a phone with no signal
// would, and `site` may be set to another build's folder (see scripts/web_serve.mjs). `extra` maps
// more paths to [type, body] (a page that links to the game, say); `log` as the server takes it;
// `folder` serves another folder than the built site (the site with more files beside it).
export async function serveSite({ shipped = false, extra = {}, log = null, folder = site } = {}) {
  const intercept = (req, res, served) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (extra[name]) {
      res.writeHead(200, { 'content-type': extra[name][0], 'cache-control': 'no-cache' });
      res.end(extra[name][1]);
      return true;
    }
    if (name.startsWith('/shipped/')) {
      // Answered as scripts/web answers it; the request keeps its own address for the log.
      handle(served.site, Object.assign(Object.create(req), { url: req.url.slice('/shipped'.length) }), res);
      return true;
    }
    const page = path.join(served.site, 'index.html');
    if (shipped || (name !== '/' && name !== '/index.html') || !existsSync(page)) return false;
    const html = testPage(readFileSync(page, 'utf8'));
    const etag = `"${createHash('sha256').update(html).digest('hex').slice(0, 16)}"`;
    const headers = { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-cache', etag };
    if (String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(etag)) {
      res.writeHead(304, headers);
      res.end();
      return true;
    }
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : html);
    return true;
  };
  const served = await serveFolder(folder, { log, intercept });
  return Object.assign(served, { shippedUrl: served.url + 'shipped/' });
}

export function chromiumPath() {
  if (process.env.SALVO_CHROMIUM) return process.env.SALVO_CHROMIUM;
  const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  if (found.status !== 0) throw new Error('no chromium on PATH (scripts/web_setup installs it)');
  return found.stdout.trim();
}

// Headless Chromium drawing WebGL 2 on its software renderer, with none of its own traffic.
export async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Chromium as a player has it: Playwright keeps every page it opens visible and focused (and its
// frames running), so a page can never be hidden there. This Chromium is started here and only
// connected to, without those overrides: a minimised window or a tab in front hides the page, and
// its animation frames stop, as on a phone whose screen goes off. Returns { browser, context,
// phonePage(url), hide(page), show(page), close() }; its pages have the phone profile.
export async function launchAsPlayer() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'salvo-chromium-'));
  const args = ['--headless', '--remote-debugging-port=0', `--user-data-dir=${dir}`, '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-sync', '--disable-quic', 'about:blank'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // In a process group of its own, so that closing ends its helper processes too.
  const proc = spawn(chromiumPath(), args, { stdio: 'ignore', detached: true });
  const portFile = path.join(dir, 'DevToolsActivePort');
  for (let i = 0; !(existsSync(portFile) && readFileSync(portFile, 'utf8').includes('\n')); i++) {
    if (i > 600) throw new Error('chromium did not start');
    await new Promise((r) => setTimeout(r, 50));
  }
  const port = readFileSync(portFile, 'utf8').split('\n')[0];
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
  const context = browser.contexts()[0];
  const windowOf = async (page) => {
    const cdp = await context.newCDPSession(page);
    const { windowId } = await cdp.send('Browser.getWindowForTarget');
    return { cdp, windowId };
  };
  return {
    browser,
    context,
    async phonePage(url) {
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride', { width: phone.viewport.width, height: phone.viewport.height,
        deviceScaleFactor: phone.deviceScaleFactor, mobile: true });
      await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
      page.errors = [];
      page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
      page.on('pageerror', (e) => page.errors.push(String(e)));
      await page.goto(url);
      return page;
    },
    // The window minimised: the page is hidden and gets no more animation frames.
    async hide(page) {
      const { cdp, windowId } = await windowOf(page);
      await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
    },
    async show(page) {
      const { cdp, windowId } = await windowOf(page);
      await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
    },
    async close() {
      await browser.close().catch(() => {});
      const ended = new Promise((r) => proc.once('exit', r));
      process.kill(-proc.pid, 'SIGTERM');
      await ended;
      await new Promise((r) => setTimeout(r, 200));
      try { process.kill(-proc.pid, 'SIGKILL'); } catch { /* all gone */ }
      // Its helper processes may still be writing the profile as they end.
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

// Makes the page's lasting storage refuse writes while window.salvoRefuseWrites is set (to
// `initially` in every page of the context at its start): a put in IndexedDB throws, and the
// private file system's swap at close fails, leaving the file as it was. 'error' refuses as a
// failing disk does, 'full' as a full one; 'wipe' is a full disk that also throws the whole
// IndexedDB away at the first refusal, as Chromium does.
export async function refuseWrites(context, initially = 'error') {
  await context.addInitScript((start) => {
    window.salvoRefuseWrites = start;
    const refusal = () => (window.salvoRefuseWrites === 'error'
      ? new DOMException('the write failed (refused by the test)', 'UnknownError')
      : new DOMException('the disk is full (refused by the test)', 'QuotaExceededError'));
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (!window.salvoRefuseWrites) return put.apply(this, args);
      if (window.salvoRefuseWrites === 'wipe') {
        window.salvoRefuseWrites = 'full';
        const db = this.transaction.db;
        db.close();
        indexedDB.deleteDatabase(db.name);
      }
      throw refusal();
    };
    if (typeof FileSystemWritableFileStream !== 'undefined') {
      const close = FileSystemWritableFileStream.prototype.close;
      FileSystemWritableFileStream.prototype.close = function () {
        if (!window.salvoRefuseWrites) return close.call(this);
        const why = refusal();
        return this.abort().then(() => { throw why; });
      };
    }
  }, initially);
}

// With SALVO_WEB_SHOTS=DIR, keeps a screenshot of the page as DIR/NAME.png (for looking at it).
export async function keepShot(page, name) {
  if (process.env.SALVO_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.SALVO_WEB_SHOTS, name + '.png') });
}

// A page of the phone profile that records console errors and uncaught exceptions.
export async function openPhone(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(url);
  return page;
}

export const report = (page) => page.evaluate(() => window.salvoReport());

// How long the page may take to answer one look at its report: a page whose main thread is stuck
// in the module never answers, and the wait then fails at once instead of at its own timeout.
const answerMs = 10000;

// Waits until `predicate(report)` holds, polling the page's report.
export async function waitForReport(page, predicate, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    let timer;
    const stuck = {};
    const answer = await Promise.race([new Promise((resolve) => { timer = setTimeout(() => resolve(stuck), answerMs); }), page.evaluate(() => (window.salvoReport && typeof _SalvoReportJson === 'function' ? window.salvoReport() : null))
      .catch(() => null)]);
    clearTimeout(timer);
    if (answer === stuck) {
      throw new Error(`the page stopped answering for ${answerMs / 1000} s; last report: ` +
        JSON.stringify(last && { scene: last.scene, state: last.state, time: last.time }));
    }
    last = answer;
    if (last && predicate(last)) return last;
    if (Date.now() > until) throw new Error('timed out; last report: ' + JSON.stringify(last && { scene: last.scene, state: last.state, time: last.time }));
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Taps the UI entity at `entityPath` with one finger, where the page draws it.
export async function tapEntity(page, entityPath) {
  const at = await page.evaluate((p) => {
    const c = window.salvoElementCenter(p);
    if (!c) return null;
    // The 9:16 picture is letterboxed in the canvas: reference pixels to CSS pixels.
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / 1080, h / 1920);
    const left = (w - 1080 * scale) / 2, top = (h - 1920 * scale) / 2;
    return { x: left + c[0] * scale, y: top + (1920 - c[1]) * scale };
  }, entityPath);
  if (!at) throw new Error('no active UI entity ' + entityPath);
  await page.touchscreen.tap(at.x, at.y);
}

// The native program's headless report for the same options.
export function nativeReport(args) {
  const out = execFileSync(native, ['--headless', '--prefs', ':memory:', '--report', '-', ...args], {
    encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }, maxBuffer: 64 << 20,
  });
  return JSON.parse(out);
}

export const entityWithText = (r, text) => r.entities.find((e) => e.active && e.text === text);
