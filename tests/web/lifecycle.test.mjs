// The page as a phone app: hidden (no frames at all) it stops its sound and the game at once and
// saves; it waits while held sideways and while its GL context is lost, and goes on from the same
// tick; 退出 leaves for somewhere that answers. Needs build/web/site (see tests/web/harness.mjs).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  entityWithText, launch, launchAsPlayer, openPhone, phone, refuseWrites, report, serveSite, small, tapEntity, waitForReport,
} from './harness.mjs';

const portal = '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><title>portal</title><a id="play" href="./?scene=1">play</a>';
let server;
let browser;
before(async () => {
  server = await serveSite({ extra: { '/portal.html': ['text/html; charset=utf-8', portal] } });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const newPhone = (extra = {}) => browser.newContext({ ...phone, ...extra });

// Hidden as a phone hides it (the window minimised: no animation frame at all), the page stops the
// sound in the event itself: the audio clock stands still, and the game's too. The store's last
// change, which could not be written before, is written while hidden, with no frame to do it in.
test('a hidden page stops its sound and the game at once and saves; shown, both go on', async () => {
  const player = await launchAsPlayer();
  try {
    await refuseWrites(player.context);
    const page = await player.phonePage(server.url + '?scene=1&pref=TotalMoney=7');
    await waitForReport(page, (x) => x.frames > 2);
    await page.keyboard.press('KeyA');  // sound starts with a gesture
    await page.waitForFunction(() => Module.salvoPage.audioContexts().some((c) => c.state === 'running'));
    await page.evaluate(() => {
      window.salvoAnimationFrames = 0;
      (function count() { window.salvoAnimationFrames++; requestAnimationFrame(count); })();
    });
    const sound = () => page.evaluate(() => Module.salvoPage.audioContexts().map((c) => [c.state, c.currentTime]));
    assert.equal(await page.evaluate(() => { window.salvoRefuseWrites = false; return Module.salvoPage.persists; }), 0,
      'the write of the start was refused');

    await player.hide(page);
    await page.waitForFunction(() => document.hidden);
    const hidden = await page.evaluate(() => ({ frames: window.salvoAnimationFrames, time: window.salvoReport().time }));
    const heard = await sound();
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => window.salvoAnimationFrames), hidden.frames, 'no animation frame while hidden');
    assert.ok(heard.every(([state]) => state === 'suspended'), `sound ${JSON.stringify(heard)}`);
    assert.deepEqual(await sound(), heard, 'nothing plays: the audio clock stands still');
    assert.equal((await report(page)).time, hidden.time, 'no game time passes');
    assert.ok(await page.evaluate(() => Module.salvoPage.persists) >= 1, 'the store was written while hidden');

    await player.show(page);
    await waitForReport(page, (x) => x.time > hidden.time);
    assert.ok((await sound()).every(([state]) => state === 'running'));
    assert.deepEqual(page.errors, []);
  } finally {
    await player.close();
  }
});

// Stepped 1/60 s a frame, two pages play level 1 to 1.5 s of game time; one loses its GL context
// at 1 s and gets it back later. It stands still meanwhile, then goes on from the same tick and
// draws what the other draws: meshes, sky and labels (the font atlas) all made again.
test('a lost GL context holds the game; given back, the game goes on from the same tick and draws as before', async (t) => {
  const url = server.url + '?scene=2&dt=1/60&msaa=0&prefs=memory';
  const context = await newPhone(small);
  await context.addInitScript(() => { window.salvoHoldAt = 1; });
  const page = await openPhone(context, url);
  await waitForReport(page, (x) => x.time >= 1 - 1e-6, 60000);
  await page.evaluate(() => new Promise((resolve) => {
    Module.canvas.addEventListener('webglcontextlost', resolve, { once: true });
    window.salvoLoseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    window.salvoLoseContext.loseContext();
  }));
  const lost = await report(page);
  await page.evaluate(() => { window.salvoHoldAt = 1.5; });
  await page.waitForTimeout(1500);
  const still = await report(page);
  assert.equal(still.time, lost.time, 'no game time passes without the context');
  assert.equal(still.frames, lost.frames);
  await page.evaluate(() => window.salvoLoseContext.restoreContext());
  const restored = await waitForReport(page, (x) => x.time >= 1.5 - 1e-6, 60000);
  assert.equal(restored.frames - lost.frames, 30, 'every tick from the one it stood at');
  await page.waitForTimeout(300);
  const shot = await page.screenshot();

  const other = await newPhone(small);
  await other.addInitScript(() => { window.salvoHoldAt = 1.5; });
  const fresh = await openPhone(other, url);
  await waitForReport(fresh, (x) => x.time >= 1.5 - 1e-6, 60000);
  await fresh.waitForTimeout(300);
  const want = await fresh.screenshot();
  const diff = await page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((ok, bad) => { const img = new Image(); img.onload = () => ok(img); img.onerror = bad; img.src = src; });
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const [p, q] = (await Promise.all([load(a), load(b)])).map(pixels);
    let far = 0, lit = 0;
    for (let i = 0; i < p.length; i += 4) {
      if (Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2])) > 24) far++;
      if (p[i] + p[i + 1] + p[i + 2] > 60) lit++;
    }
    return { far: far / (p.length / 4), lit: lit / (p.length / 4) };
  }, ['data:image/png;base64,' + shot.toString('base64'), 'data:image/png;base64,' + want.toString('base64')]);
  t.diagnostic(`after the context came back: ${(diff.lit * 100).toFixed(1)} % of pixels lit, ${(diff.far * 100).toFixed(2)} % differ from a page that never lost it`);
  assert.ok(diff.lit > 0.5, 'a drawn picture, not a blank canvas');
  assert.ok(diff.far <= 0.01, `${(diff.far * 100).toFixed(2)} % of pixels differ`);
  assert.deepEqual(page.errors, []);
  await context.close();
  await other.close();
});

// Sideways, a phone shows a strip of the picture with tiny buttons: the page asks to turn it, over
// the pillarboxed picture, and the game waits until it is upright again.
test('held sideways, the page asks to hold the phone upright and the game waits under it', async () => {
  const context = await newPhone();
  const page = await openPhone(context, server.url + '?scene=2&prefs=memory');
  await waitForReport(page, (x) => x.time > 0.5);
  await page.touchscreen.tap(5, 5);  // sound starts with a gesture
  await page.waitForFunction(() => Module.salvoPage.audioContexts().some((c) => c.state === 'running'));
  await page.setViewportSize({ width: 844, height: 390 });
  const overlay = page.locator('#upright');
  await overlay.waitFor({ state: 'visible' });
  assert.match(await overlay.textContent(), /请竖屏游戏/);
  const box = await overlay.boundingBox();
  assert.deepEqual([box.width, box.height], [844, 390], 'over the whole screen');
  // Under it, the picture standing still is drawn again, pillarboxed: black bars at the sides.
  await page.waitForTimeout(500);
  const shot = await page.screenshot();
  const light = await page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const column = (x) => {
      const d = g.getImageData(Math.round(x * img.width), 0, 1, img.height).data;
      let sum = 0;
      for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
      return sum / (d.length / 4);
    };
    return { bar: column(0.1), picture: column(0.45) };
  }, 'data:image/png;base64,' + shot.toString('base64'));
  assert.ok(light.picture > light.bar + 20, `pillarboxed: ${JSON.stringify(light)}`);
  const turned = await report(page);
  await page.waitForTimeout(1000);
  assert.equal((await report(page)).time, turned.time, 'the game waits');
  assert.ok(await page.evaluate(() => Module.salvoPage.audioContexts().every((c) => c.state === 'suspended')));
  await page.setViewportSize({ width: 390, height: 844 });
  await overlay.waitFor({ state: 'detached' });
  await waitForReport(page, (x) => x.time > turned.time);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The menu's Back asks whether to quit; 退出 then goes back to the page the game was opened from, or,
// opened on its own (from the home screen), starts it again at the consent form, which answers.
test('退出 goes back to the page that opened the game, or starts it again; never a dead page', async () => {
  for (const opened of ['from a link', 'on its own']) {
    const context = await newPhone();
    let page;
    if (opened === 'from a link') {
      page = await openPhone(context, server.url + 'portal.html');
      await Promise.all([page.waitForURL(/scene=1/), page.tap('#play')]);
    } else {
      page = await openPhone(context, server.url + '?scene=1');
    }
    await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '开始游戏'), 30000);
    await page.goBack();
    const asking = await waitForReport(page, (x) => entityWithText(x, '退出'), 30000);
    await tapEntity(page, entityWithText(asking, '退出').path);
    if (opened === 'from a link') {
      await page.waitForURL(/portal\.html$/, { timeout: 10000 });
      assert.equal(await page.locator('#play').isVisible(), true, opened);
    } else {
      await page.waitForURL(server.url, { timeout: 10000 });
      const start = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'), 30000);
      assert.equal(start.scene.name, 'Start', opened);
      await tapEntity(page, entityWithText(start, '同意').path);
      await waitForReport(page, (x) => x.scene.name === 'Main', 30000);
    }
    assert.deepEqual(page.errors, [], opened);
    await context.close();
  }
});
