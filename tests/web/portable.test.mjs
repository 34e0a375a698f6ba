// One game on every platform: the page (clang, wasm, its own maths library) and the native program
// (g++, x86-64, glibc) draw the same random numbers, build the same runner track and play the same
// bot game to the same state hash, tick by tick. Needs build/web/site and the native program (see
// harness.mjs).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, nativeReport, openPhone, phone, serveSite, small, waitForReport } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A small screen: these tests look at the state, and the software renderer draws it fast.
const smallPhone = () => browser.newContext({ ...phone, ...small });

// The page held at `seconds` of game time, stepped one tick a frame, and its report there.
async function heldReport(query, seconds, timeoutMs) {
  const context = await smallPhone();
  await context.addInitScript((t) => { window.salvoHoldAt = t; }, seconds);
  const page = await openPhone(context, server.url + '?' + query);
  const r = await waitForReport(page, (x) => x.time >= seconds - 1e-9, timeoutMs);
  assert.deepEqual(page.errors, []);
  await context.close();
  return r;
}

// The first tick at which two reports' states differ, or null: says where, not only that.
function firstDifferentTick(a, b) {
  const n = Math.min(a.tickHashes.length, b.tickHashes.length) / 8;
  for (let i = 0; i < n; i++) {
    if (a.tickHashes.slice(8 * i, 8 * i + 8) !== b.tickHashes.slice(8 * i, 8 * i + 8)) return i + 1;
  }
  return null;
}

test('the first draws of seed 1 are the ones the native tests pin', async () => {
  const context = await smallPhone();
  const page = await openPhone(context, server.url + '?scene=1&prefs=memory');
  await waitForReport(page, (x) => x.frames > 0);
  const draws = await page.evaluate(() => window.salvoRandomDraws(1));
  // tests/platform/random_test.cpp: Random.TheFirstDrawsOfSeedOneAreTheseOnEveryPlatform
  assert.deepEqual(draws.ints, [528, 462, 930, 246, 384, 409, 628, 665, 848, 424]);
  const floats = [0.591685116, 0.973557055, 0.969731092, 0.470911145, 0.191735506,
    0.970294297, 0.934778631, 0.0725049973, 0.762803376, 0.682415009];
  assert.deepEqual(draws.floats, floats.map(Math.fround));
  await context.close();
});

test('seed 7 builds the same runner track in the page as natively', async () => {
  const at = 0.1;
  const web = await heldReport('scene=17&seed=7&dt=1/60&prefs=memory&ads=close', at, 60000);
  const want = nativeReport(['--scene', '17', '--seed', '7', '--seconds', String(at)]);
  // The track's modules are root entities after the scene's own; the doors carry their numbers.
  const modules = (r) => r.entities.filter((e) => !e.path.includes('/')).map((e) => e.path);
  const doors = (r) => r.entities.filter((e) => /Door/.test(e.path) && e.text !== undefined).map((e) => [e.path, e.text]);
  assert.ok(doors(want).length >= 6, 'the track has doors with numbers');
  assert.deepEqual(modules(web), modules(want));
  assert.deepEqual(doors(web), doors(want));
  assert.equal(web.frames, want.frames);
  assert.equal(firstDifferentTick(web, want), null);
  assert.equal(web.stateHash, want.stateHash);
});

test('a bot plays level 2 from seed 3 to the same end in the page as natively', async (t) => {
  const want = nativeReport(['--scene', '2', '--autoplay', '--seed', '3', '--until-state', 'Levelwin', '--ads', 'close']);
  assert.equal(want.state, 'Levelwin');
  // Held where the native run won: the same game is there at the same tick.
  const web = await heldReport('scene=2&autoplay=1&seed=3&dt=1/60&prefs=memory&ads=close', want.time, 300000);
  t.diagnostic(`Levelwin at ${want.time.toFixed(3)} s, tick ${want.frames}; the page at ${web.time.toFixed(3)} s, ` +
    `tick ${web.frames}, first different tick ${firstDifferentTick(web, want)}`);
  assert.equal(firstDifferentTick(web, want), null);
  assert.equal(web.state, want.state);
  assert.equal(web.time, want.time);
  assert.equal(web.frames, want.frames);
  assert.deepEqual(web.prefs, want.prefs);
  assert.equal(web.stateHash, want.stateHash);
});

// Ten minutes of the replaying bot from the consent form: levels won and lost, offers, ads closed
// by the scripted service, menus, all in one game. The page draws every one of its 36,000 ticks in
// the software renderer, which takes about a quarter of an hour, so the suite runs it only when
// asked: SALVO_WEB_LONG=1.
test('ten minutes of the replaying bot from the consent form are the same game in the page as natively',
  { skip: !process.env.SALVO_WEB_LONG && 'set SALVO_WEB_LONG=1 to run it (about 15 minutes)' }, async (t) => {
    const seconds = 600;
    const want = nativeReport(['--scene', '0', '--autoplay=replay', '--seed', '5', '--seconds', String(seconds), '--ads', 'close']);
    const web = await heldReport('scene=0&autoplay=replay&seed=5&dt=1/60&prefs=memory&ads=close', seconds, 3000000);
    t.diagnostic(`${want.scene.name}, ${want.state} at tick ${want.frames}; first different tick ${firstDifferentTick(web, want)}`);
    assert.equal(web.frames, want.frames);
    assert.equal(firstDifferentTick(web, want), null);
    assert.deepEqual(web.prefs, want.prefs);
    assert.equal(web.stateHash, want.stateHash);
  });
