// What the browser tests share: the built page served on loopback by scripts/web's server,
// Debian's Chromium on a phone profile, and the native program to compare with.
import { execFileSync, spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite as serveFolder } from '../../scripts/web_serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.SALVO_WEB_SITE || path.join(root, 'build/web/site');
export const native = process.env.SALVO_NATIVE || path.join(root, 'build/sanitize/app/salvo');

// The phone: 390 x 844 CSS pixels at 3 device pixels each, touch, a mobile browser.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The built page, served on 127.0.0.1 at a free port as scripts/web serves it; `online.value = false`
// answers every request with a network error, as a phone with no signal would, and `site` may be
// set to another build's folder (see scripts/web_serve.mjs).
export const serveSite = (options) => serveFolder(site, options);

function chromiumPath() {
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
