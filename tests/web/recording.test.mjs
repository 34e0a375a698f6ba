// Recordings in the page: a game played there by touch and recorded (record=1) replays natively to
// the same report, a native recording replays in the page (input= of the page's own site) to the
// same report, 设置's 保存录像 downloads the recording, and a recording of another site is refused.
// Run with the other browser tests (see tests/web/harness.mjs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  entityWithText, launch, native, openPhone, phone, serveSite, site, small, tapEntity, waitForReport,
} from './harness.mjs';

// The built site with the test's recordings beside its files, served as the test page.
const folder = mkdtempSync(path.join(os.tmpdir(), 'salvo-recordings-'));
for (const name of readdirSync(site)) symlinkSync(path.join(site, name), path.join(folder, name));

let server;
let browser;
before(async () => {
  server = await serveSite({ folder });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(folder, { recursive: true, force: true });
});

// A small phone screen, whose frames the software renderer draws fast; stepped a tenth of a
// second a frame, a level plays in a fraction of its game time.
const smallPhone = () => browser.newContext({ ...phone, ...small });

// A point of the 1080 x 1920 reference screen (origin bottom left) in the page's CSS pixels.
const cssPoint = (page, at) => page.evaluate(([x, y]) => {
  const w = window.innerWidth, h = window.innerHeight;
  const scale = Math.min(w / 1080, h / 1920);
  return { x: (w - 1080 * scale) / 2 + x * scale, y: (h - 1920 * scale) / 2 + (1920 - y) * scale };
}, at);

// One finger through the browser's own touch events: down at the first point, along the others a
// few frames apart, and up at the last.
async function drag(page, client, points) {
  const css = [];
  for (const p of points) css.push(await cssPoint(page, p));
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [css[0]] });
  for (const p of css.slice(1)) {
    await page.waitForTimeout(120);
    await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
  }
  await page.waitForTimeout(120);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The native program's report of a replay of `recording`.
function nativeReplay(recording) {
  const file = path.join(folder, `replay-${process.pid}-${Date.now()}.json`);
  writeFileSync(file, typeof recording === 'string' ? recording : JSON.stringify(recording));
  try {
    return JSON.parse(execFileSync(native, ['--headless', '--input', file, '--report', '-'], {
      encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }, maxBuffer: 64 << 20,
    }));
  } finally {
    rmSync(file);
  }
}

// What two reports of one game share, whatever ran it: where it stands, its clocks, its saves, what
// it asked the ad service and everything on screen.
function sameGame(web, want) {
  for (const field of ['scene', 'state', 'time', 'frames', 'prefs', 'ads', 'adsTotal', 'entities'])
    assert.deepEqual(web[field], want[field], field);
  if ('stateHash' in want) assert.equal(web.stateHash, want.stateHash, 'stateHash');
}

// Level 2 (scene 3) ends in the sniper's finale: the offer declined with a tap, the army started
// and steered by a finger, and the scope dragged and let go to fire.
test('a game recorded in the page by touch replays natively to the same report', async (t) => {
  const context = await smallPhone();
  const page = await openPhone(context, server.url + '?scene=3&record=1&seed=3&dt=1/10&prefs=memory');
  const client = await context.newCDPSession(page);
  const offer = 'Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton';
  await waitForReport(page, (x) => x.entities.some((e) => e.path === offer && e.active));
  await tapEntity(page, offer);
  await waitForReport(page, (x) => x.state === 'Create');
  await drag(page, client, [[540, 700], [420, 700], [300, 720], [640, 700], [760, 700], [540, 700]]);
  await waitForReport(page, (x) => x.state === 'Shooting', 120000);
  const scope = await page.evaluate(() => window.salvoElementCenter('Canvas/FpsShootingCanvas/ScopeButton'));
  assert.ok(scope, 'the scope button is on screen');
  for (const [dx, dy] of [[-200, 120], [150, 60], [40, -80]])
    await drag(page, client, [scope, [scope[0] + dx / 2, scope[1] + dy / 2], [scope[0] + dx, scope[1] + dy]]);
  // Held where it is, the page's recording and its report are of one tick.
  await page.evaluate(() => { window.salvoHoldAt = 0; });
  await page.waitForTimeout(300);
  const [recording, web] = await page.evaluate(() => [window.salvoRecording(), window.salvoReport()]);
  const touches = recording.events.filter((e) => e.touch).length;
  t.diagnostic(`${recording.events.length} events (${touches} touches) to tick ${web.frames}, ${web.state} at ${web.time.toFixed(1)} s`);
  assert.equal(recording.run.ads, 'window');
  assert.ok(touches >= 10, 'the touches are in the recording');
  assert.ok(recording.events.some((e) => e.touch === 'move'));
  sameGame(web, nativeReplay(recording));
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a native recording replays in the page to the same report', async (t) => {
  // Played natively by a script of touches, clicks and a press of Back (which the level's
  // question then answers), and recorded.
  const script = path.join(folder, 'script.json');
  writeFileSync(script, JSON.stringify([
    { t: 1.0, click: 'Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton' },
    { t: 2.0, touch: 'down', at: [540, 700] }, { t: 2.5, touch: 'move', at: [380, 700] },
    { t: 4.0, touch: 'move', at: [720, 710] }, { t: 6.0, touch: 'up', at: [720, 710] },
    { t: 8.0, back: true }, { t: 9.0, click: 'LeaveCanvas/LeaveQuestion/Panel/Cancel' },
    { t: 25.0, click: 'Canvas/FpsShootingCanvas/ScopeButton' },
    { t: 27.0, touch: 'down', at: [900, 300] }, { t: 27.5, touch: 'move', at: [700, 500] },
    { t: 28.0, touch: 'up', at: [700, 500] }, { t: 32.0, end: true },
  ]));
  const recording = path.join(folder, 'native.json');
  const want = JSON.parse(execFileSync(native, ['--headless', '--scene', '3', '--seed', '3', '--dt', '1/10',
    '--prefs', ':memory:', '--input', script, '--record', recording, '--report', '-'],
  { encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }, maxBuffer: 64 << 20 }));
  const context = await smallPhone();
  const page = await openPhone(context, server.url + '?input=native.json&dt=1/10');
  const notice = page.locator('#notice');
  await notice.waitFor({ state: 'visible', timeout: 120000 });
  assert.match(await notice.textContent(), /录像已播放完毕/);
  const web = await page.evaluate(() => window.salvoReport());
  t.diagnostic(`replayed to tick ${web.frames}: ${web.scene.name}, ${web.state} at ${web.time.toFixed(1)} s`);
  sameGame(web, want);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('保存录像 in 设置 downloads the recording, which replays natively', async () => {
  const context = await browser.newContext({ ...phone, acceptDownloads: true });
  const page = await openPhone(context, server.url + '?scene=1&record=1&prefs=memory');
  let r = await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '设置'));
  assert.ok(!r.entities.find((e) => e.path.endsWith('SettingsPanel')).active);
  await tapEntity(page, entityWithText(r, '设置').path);
  r = await waitForReport(page, (x) => entityWithText(x, '保存录像'));
  const saving = page.waitForEvent('download');
  await tapEntity(page, entityWithText(r, '保存录像').path);
  const download = await saving;
  assert.match(download.suggestedFilename(), /^salvo-recording-\d{8}-\d{6}\.json$/);
  const text = readFileSync(await download.path(), 'utf8');
  const saved = JSON.parse(text);
  assert.equal(saved.run.scene, '1');
  assert.ok(saved.events.some((e) => e.touch === 'down'), 'the taps that opened 设置 are in it');
  // The replay has no 保存录像 (it does not record): the recorded tap on it lands on the panel,
  // which stays open, as it did in the page.
  const replayed = nativeReplay(text);
  assert.equal(replayed.scene.name, 'Main');
  assert.ok(replayed.entities.find((e) => e.path.endsWith('SettingsPanel')).active, 'the replay opened 设置 too');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a recording of another site, or one that is not there, is refused with one line', async () => {
  const context = await smallPhone();
  const other = server.url.replace('127.0.0.1', 'localhost');
  const cases = [
    [`${other}native.json`, `salvo: --input ${other}native.json: is on ${new URL(other).origin}; the page replays only recordings of its own site (${new URL(server.url).origin})`],
    ['missing.json', 'salvo: --input missing.json: cannot be fetched (the site answered 404)'],
  ];
  for (const [address, line] of cases) {
    const page = await openPhone(context, server.url + '?input=' + encodeURIComponent(address));
    const box = page.locator('#error');
    await box.waitFor({ state: 'visible' });
    assert.equal((await box.textContent()).trim(), line);
    await page.close();
  }
  await context.close();
});
