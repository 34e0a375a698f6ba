// The page's store: a refused or failed write is said at once and loses nothing saved before; a
// store that cannot be read is said and asked about; an earlier build's saves are read; a link
// cannot write the saves; and two pages of the game take turns as its one writer without losing a
// coin. Needs build/web/site and the native program (see tests/web/harness.mjs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  entityWithText, keepShot, launch, native, openPhone, phone, refuseWrites, report, serveSite, small, tapEntity, waitForReport,
} from './harness.mjs';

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

const newPhone = (extra = {}) => browser.newContext({ ...phone, ...extra });
const notice = (page) => page.locator('#notice');
const panel = (page) => page.locator('#panel');

// Opens the game on the menu and waits until it answers.
async function menu(context, query = '') {
  const page = await openPhone(context, server.url + '?scene=1' + query);
  try {
    await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '开始游戏'), 30000);
  } catch (e) {
    const shown = await page.evaluate(() => document.body.innerText);
    throw new Error(`${e.message}; the page shows: ${JSON.stringify(shown)}`);
  }
  return page;
}
// The settings panel's switch of `name` (Sound, Vibration), pressed: one commit of the store.
async function flip(page, name) {
  if (!(await report(page)).entities.some((e) => e.path === 'Canvas/SettingsPanel' && e.active))
    await tapEntity(page, 'Canvas/SettingsButton');
  await waitForReport(page, (x) => x.entities.some((e) => e.path === 'Canvas/SettingsPanel' && e.active));
  await tapEntity(page, `Canvas/SettingsPanel/Panel/${name}/Switch`);
}

// The stored copies, read as any page of the origin can (here one that does not start the game):
// IndexedDB's and the private file system's, as arrays of bytes, with the names of the copies set
// aside. `alter(bytes)`, given, rewrites both copies in place first.
async function storedCopies(context, alter) {
  const tool = await context.newPage();
  await tool.goto(server.url + 'manifest.webmanifest');
  const copies = await tool.evaluate(async (alterSource) => {
    const alter = alterSource && new Function('bytes', alterSource);
    const db = await new Promise((ok, bad) => {
      const r = indexedDB.open('salvo-store', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('copies');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => bad(r.error);
    });
    const run = (mode, work) => new Promise((ok, bad) => {
      const tx = db.transaction('copies', mode);
      const req = work(tx.objectStore('copies'));
      tx.oncomplete = () => ok(req.result);
      tx.onabort = () => bad(tx.error);
    });
    const dir = await navigator.storage.getDirectory();
    let indexed = await run('readonly', (s) => s.get('current'));
    const file = await dir.getFileHandle('salvo-store.copy').catch(() => null);
    let fileBytes = file ? new Uint8Array(await (await file.getFile()).arrayBuffer()) : null;
    if (alter) {
      if (indexed) {
        indexed = new Uint8Array(indexed);
        alter(indexed);
        await run('readwrite', (s) => s.put(indexed, 'current'));
      }
      if (fileBytes) {
        alter(fileBytes);
        const w = await file.createWritable();
        await w.write(fileBytes);
        await w.close();
      }
    }
    const keys = await run('readonly', (s) => s.getAllKeys());
    const aside = {};
    for (const key of keys.filter((k) => String(k).startsWith('set-aside-'))) aside[key] = Array.from(await run('readonly', (s) => s.get(key)));
    db.close();
    return { indexed: indexed && Array.from(indexed), file: fileBytes && Array.from(fileBytes), aside };
  }, alter ? `(${alter})(bytes)` : null);
  await tool.close();
  return copies;
}

// Every failure to keep the store is said at once, in the page's words, and the game plays on from
// memory; what was saved before stays whole, and the next commit tries again. A full disk on which
// Chromium throws the whole IndexedDB away leaves the other copy.
test('a refused write is said at once, play goes on, and nothing saved before is lost', async (t) => {
  const cases = [
    { how: 'error', says: /浏览器拒绝了写入/ },
    { how: 'full', says: /存储空间已满/ },
    { how: 'wipe', says: /存储空间已满/ },
  ];
  for (const { how, says } of cases) {
    const context = await newPhone(small);
    await refuseWrites(context, false);
    let page = await menu(context, '&pref=TotalMoney=500');
    await page.waitForFunction(() => Module.salvoPage.persists > 0);
    await page.evaluate((h) => { window.salvoRefuseWrites = h; }, how);
    await flip(page, 'Sound');
    await notice(page).waitFor({ state: 'visible', timeout: 3000 });
    assert.match(await notice(page).textContent(), says, how);
    assert.equal((await report(page)).prefs.settingsSound, 0, `${how}: the game goes on from memory`);
    await page.close();  // leaving tries once more, refused too

    page = await menu(context);
    let r = await report(page);
    assert.equal(r.prefs.TotalMoney, 500, `${how}: the store saved before`);
    assert.equal(r.prefs.settingsSound, undefined, `${how}: as it was`);
    await page.evaluate((h) => { window.salvoRefuseWrites = h; }, how === 'wipe' ? 'full' : how);
    await flip(page, 'Sound');
    await notice(page).waitFor({ state: 'visible', timeout: 3000 });
    await page.evaluate(() => { window.salvoRefuseWrites = false; });
    await flip(page, 'Vibration');
    await page.waitForFunction(() => document.getElementById('notice').textContent === '进度已保存。');
    await page.close();

    page = await menu(context);
    r = await report(page);
    assert.deepEqual([r.prefs.TotalMoney, r.prefs.settingsSound, r.prefs.settingsVibration], [500, 0, 0],
      `${how}: the next save kept both changes`);
    assert.deepEqual(page.errors, [], how);
    t.diagnostic(`${how}: said "${says.source}", the store of before kept, the next commit saved`);
    await context.close();
  }
});

// A store that cannot be read: the page says so in Chinese and asks. 稍后再说 plays this time
// without keeping anything and asks again next time; 重新开始 keeps the damaged copy aside, byte
// for byte, and starts a new store that is kept. Damaged two ways: the saved copy altered (its
// checksum no longer matches), or the store inside it damaged (SQLite's own check finds it).
test('a damaged store is said and asked about: 重新开始 keeps it aside, 稍后再说 plays without it', async () => {
  const damages = {
    'the saved copy altered': async (context) => {
      await storedCopies(context, (bytes) => { bytes[bytes.length >> 1] ^= 0xff; });
    },
    'the store inside it damaged': async (context) => {
      const page = await menu(context);
      const written = await page.evaluate(() => {
        const file = FS.readFile('/storage/prefs.sqlite');
        // Past the first page (the header and the schema), every page is garbage.
        file.fill(0x5a, 4096);
        FS.writeFile('/storage/prefs.sqlite', file);
        // The log emptied in place: a log taken away is noticed by the game, which writes every
        // value back and so mends the store before the page goes.
        if (FS.readdir('/storage').includes('prefs.sqlite-wal')) FS.writeFile('/storage/prefs.sqlite-wal', new Uint8Array(0));
        const before = Module.salvoPage.persists;
        Module.salvoPage.persist();
        return before;
      });
      // The damaged copy itself is written, not only the copies the menu wrote as it opened.
      await page.waitForFunction((before) => Module.salvoPage.persists > before, written);
      await page.close();
    },
  };
  for (const [damage, make] of Object.entries(damages)) {
    const context = await newPhone();
    let page = await menu(context, '&pref=TotalMoney=500');
    await page.waitForFunction(() => Module.salvoPage.persists > 0);
    await page.close();
    await make(context);
    const damaged = await storedCopies(context);

    page = await openPhone(context, server.url);
    await panel(page).waitFor({ state: 'visible', timeout: 30000 });
    const text = await panel(page).textContent();
    assert.match(text, /存档无法读取/, damage);
    assert.match(text, /重新开始.*稍后再说/s, damage);
    await keepShot(page, `damaged-store (${damage})`);
    await page.getByRole('button', { name: '稍后再说' }).tap();
    let r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'), 30000);
    assert.deepEqual(r.prefs, {}, `${damage}: played from memory`);
    assert.match(await notice(page).textContent(), /不会被保留/, damage);
    await tapEntity(page, entityWithText(r, '同意').path);
    await waitForReport(page, (x) => x.scene.name === 'Main', 30000);
    await page.close();
    assert.deepEqual(await storedCopies(context), damaged, `${damage}: 稍后再说 leaves the damaged store as it was`);

    page = await openPhone(context, server.url);
    await panel(page).waitFor({ state: 'visible', timeout: 30000 });
    await page.getByRole('button', { name: '重新开始' }).tap();
    r = await waitForReport(page, (x) => x.frames > 2 && entityWithText(x, '同意'), 30000);
    assert.deepEqual(r.prefs, {}, `${damage}: a new store`);
    const aside = Object.values((await storedCopies(context)).aside);
    assert.equal(aside.length, 1, damage);
    assert.deepEqual(aside[0], damaged.indexed, `${damage}: the damaged copy kept aside as it was`);
    await page.close();

    page = await menu(context, '&pref=TotalMoney=9');
    await page.waitForFunction(() => Module.salvoPage.persists > 0);
    await page.close();
    page = await menu(context);
    assert.equal((await report(page)).prefs.TotalMoney, 9, `${damage}: the new store is kept`);
    assert.equal(await panel(page).count(), 0, damage);
    await context.close();
  }
});

// Earlier builds kept the folder in emscripten's IDBFS database (one entry a file): a player who
// comes back after the update finds the saves, and once they are in a copy of their own that
// database goes.
test('the saves of an earlier build are read, and kept in the copies of this one', async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'salvo-legacy-'));
  execFileSync(native, ['--headless', '--scene', '0', '--seconds', '0', '--prefs', path.join(dir, 'p.sqlite'),
    '--pref', 'TotalMoney=321', '--pref', 'level=4'], { env: { ...process.env, ALSOFT_DRIVERS: 'null' } });
  const store = Array.from(readFileSync(path.join(dir, 'p.sqlite')));
  rmSync(dir, { recursive: true, force: true });
  const context = await newPhone(small);
  const tool = await context.newPage();
  await tool.goto(server.url + 'manifest.webmanifest');
  await tool.evaluate(async (bytes) => {
    const db = await new Promise((ok) => {
      const r = indexedDB.open('/storage', 21);
      r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      r.onsuccess = () => ok(r.result);
    });
    await new Promise((ok) => {
      const tx = db.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) }, '/storage/prefs.sqlite');
      tx.oncomplete = ok;
    });
    db.close();
  }, store);
  await tool.close();
  let page = await menu(context);
  assert.deepEqual([(await report(page)).prefs.TotalMoney, (await report(page)).prefs.level], [321, 4]);
  await flip(page, 'Sound');
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  const names = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
  assert.ok(!names.includes('/storage'), `databases: ${names}`);
  await page.close();
  page = await menu(context);
  const r = await report(page);
  assert.deepEqual([r.prefs.TotalMoney, r.prefs.level, r.prefs.settingsSound], [321, 4, 0]);
  await context.close();
});

// Whoever sends a link chooses its address: the shipped page refuses, with one line, every option
// that would write the saves, point the game at another store or play for the player, and the
// store stays as it was. What changes nothing stored (a scene, a seed) it takes.
test('a link to the shipped page cannot change the saves', async () => {
  const context = await newPhone();
  let page = await menu(context, '&pref=TotalMoney=10');
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  await page.close();
  const refused = [
    ['pref=TotalMoney=0', '--pref writes the player\'s saves'],
    ['prefs=/elsewhere/p.sqlite', '--prefs points the game at another store'],
    ['scene=2&autoplay=replay', '--autoplay lets a bot play, and spend, on the player\'s saves'],
    ['ads=reward', '--ads scripts the rewards of ads into the player\'s saves'],
  ];
  for (const [query, why] of refused) {
    page = await openPhone(context, server.shippedUrl + '?' + query);
    const box = page.locator('#error');
    await box.waitFor({ state: 'visible' });
    assert.equal((await box.textContent()).trim(), `salvo: ${why}; the page takes it only when built for testing`);
    await page.close();
  }
  page = await openPhone(context, server.shippedUrl + '?scene=1&seed=3');
  const r = await waitForReport(page, (x) => x.scene.name === 'Main', 30000);
  assert.equal(r.prefs.TotalMoney, 10, 'the coins as they were');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// Two pages of the game, playing in turn: the second says the game is open elsewhere and offers
// to take over; taken over, the first saves, stops and says so, and the second goes on from every
// coin the first had. Then the first takes it back. Every coin either earned is in the store after
// both are closed. The bot wins level 1 in each turn, stepped 1/10 s a frame.
test('two pages take turns as the one writer, and every coin either earns is kept', async (t) => {
  const url = server.url + '?scene=2&autoplay=1&ads=close&seed=1&dt=1/10';
  const context = await newPhone(small);
  const coins = (page) => report(page).then((r) => r.prefs.TotalMoney || 0);
  const winAndSave = async (page) => {
    await waitForReport(page, (x) => x.state === 'Levelwin' && x.scene.index === 2, 240000);
    assert.equal(await page.evaluate(() => Module.salvoPage.saveGame()), true, 'saved');
  };
  // The player turns to the page `to` (Chromium gives the pages behind few frames) and takes over.
  const takeOver = async (from, to) => {
    await to.bringToFront();
    await to.getByRole('button', { name: '在此页面继续' }).tap();
    await panel(from).waitFor({ state: 'visible', timeout: 15000 });
    assert.match(await panel(from).textContent(), /游戏已在另一个页面继续.*进度已保存/s);
    await waitForReport(to, (x) => x.frames > 2, 30000);
  };

  const first = await openPhone(context, url);
  await winAndSave(first);
  const second = await openPhone(context, url);
  await panel(second).waitFor({ state: 'visible', timeout: 15000 });
  assert.match(await panel(second).textContent(), /游戏已在另一个页面打开/);
  await keepShot(second, 'take-over (the second page)');
  await takeOver(first, second);
  await keepShot(first, 'take-over (the first page, stopped)');
  const firstStopped = await coins(first);
  const secondStarted = await coins(second);
  assert.equal(secondStarted, firstStopped, 'the second page goes on from every coin of the first');
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(await coins(first), firstStopped, 'the first stands still');

  await winAndSave(second);
  // The first takes it back: its page starts again and asks the second to stop.
  await takeOver(second, first);
  const secondStopped = await coins(second);
  const firstAgain = await coins(first);
  assert.equal(firstAgain, secondStopped);
  await winAndSave(first);
  const last = await coins(first);
  await first.close();
  await second.close();

  const after = await openPhone(context, server.url + '?scene=1');
  const kept = (await waitForReport(after, (x) => x.frames > 2)).prefs.TotalMoney;
  t.diagnostic(`coins: the first page ${firstStopped}, the second ${secondStarted} → ${secondStopped}, the first again ${firstAgain} → ${last}; kept ${kept}`);
  assert.ok(firstStopped > 0 && secondStopped > firstStopped && last > secondStopped, 'each turn earned coins');
  assert.equal(kept, last);
  assert.deepEqual([first.errors, second.errors, after.errors], [[], [], []]);
  await context.close();
});
