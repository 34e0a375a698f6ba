// The page's cases of scripts/store_faults: the built page in Debian's Chromium against the faults
// of its store, one line each (as scripts/store_faults prints them); exits 1 when a case fails.
//
//   7 a write refused (in the page's storage): said at once, the store of before kept whole
//   8 a full disk (Chromium's profile on a 40 MB tmpfs; needs root): said, the store of before kept
//   9 a damaged copy: asked about; 重新开始 keeps it aside byte for byte and starts a new store
//  10 a link that would write the saves (?pref=TotalMoney=0 on the shipped page): refused, kept
//
//   cd tests/web && node store_faults.mjs     (needs build/web/site; see harness.mjs)
import { execSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  chromiumPath, entityWithText, launch, openPhone, phone, refuseWrites, report, serveSite, small, tapEntity, waitForReport,
} from './harness.mjs';

let failed = false;
const say = (name, ok, text) => {
  console.log(`${name.padEnd(40)} ${ok ? 'ok' : 'FAILED'}: ${text}`);
  if (!ok) failed = true;
};
const smallPhone = { ...phone, ...small };
const server = await serveSite();
const menu = async (context, query = '') => {
  const page = await openPhone(context, server.url + '?scene=1' + query);
  await waitForReport(page, (x) => x.scene.name === 'Main' && entityWithText(x, '开始游戏'), 30000);
  return page;
};
const flipSound = async (page) => {
  await tapEntity(page, 'Canvas/SettingsButton');
  await waitForReport(page, (x) => x.entities.some((e) => e.path === 'Canvas/SettingsPanel' && e.active));
  await tapEntity(page, 'Canvas/SettingsPanel/Panel/Sound/Switch');
};
const noticeAfter = async (page) => {
  const box = page.locator('#notice');
  await box.waitFor({ state: 'visible', timeout: 5000 }).catch(() => {});
  return (await box.isVisible()) ? (await box.textContent()).trim() : 'nothing said';
};
const stored = async (context) => {
  const page = await menu(context);
  const r = await report(page);
  await page.close();
  return r.prefs;
};

async function run(name, body) {
  try {
    await body();
  } catch (e) {
    say(name, false, String(e.message || e).split('\n')[0]);
  }
}

const browser = await launch();

await run('8 page: a write refused', async () => {
  const context = await browser.newContext(smallPhone);
  await refuseWrites(context, false);
  const page = await menu(context, '&pref=TotalMoney=500');
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  await page.evaluate(() => { window.salvoRefuseWrites = 'error'; });
  await flipSound(page);
  const said = await noticeAfter(page);
  const playing = (await report(page)).prefs.settingsSound;
  await page.close();
  const after = await stored(context);
  say('8 page: a write refused', said.startsWith('无法保存进度') && playing === 0 && after.TotalMoney === 500 &&
    after.settingsSound === undefined, `said "${said}"; playing on with settingsSound ${playing}; reopened: TotalMoney ${after.TotalMoney}, settingsSound ${after.settingsSound ?? 'as before'}`);
  await context.close();
});

await run('9 page: a full disk', async () => {
  const disk = path.join(os.tmpdir(), `salvo-full-disk-${process.pid}`);
  mkdirSync(disk, { recursive: true });
  try {
    execSync(`mount -t tmpfs -o size=40m tmpfs ${disk}`, { stdio: 'ignore' });
  } catch {
    say('9 page: a full disk', true, 'skipped (mounting a small disk needs root)');
    rmSync(disk, { recursive: true, force: true });
    return;
  }
  const open = () => chromium.launchPersistentContext(path.join(disk, 'profile'), {
    executablePath: chromiumPath(), headless: true, ...smallPhone,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    let context = await open();
    let page = await menu(context, '&pref=TotalMoney=500');
    await page.waitForFunction(() => Module.salvoPage.persists > 0);
    // Chromium frees some room of its own as the disk fills: filled again before each try, a
    // write fails within a few.
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    let said = 'nothing said';
    let flips = 0;
    for (; flips < 6 && said === 'nothing said'; flips++) {
      execSync(`for bs in 65536 4096 512 1; do dd if=/dev/zero of=${disk}/fill-${flips}-$bs bs=$bs 2>/dev/null; done; true`);
      await flipSound(page);
      said = await noticeAfter(page);
    }
    const playing = (await report(page)).prefs.settingsSound;
    if (process.env.SALVO_VERBOSE) console.log(warnings.join('\n'));
    await context.close();
    execSync(`rm -f ${disk}/fill-*`);
    context = await open();
    const tool = await context.newPage();
    await tool.goto(server.url + 'manifest.webmanifest');
    const places = await tool.evaluate(async () => {
      const db = await new Promise((ok) => { const r = indexedDB.open('salvo-store', 1); r.onupgradeneeded = () => r.result.createObjectStore('copies'); r.onsuccess = () => ok(r.result); });
      const indexed = await new Promise((ok) => { const q = db.transaction('copies').objectStore('copies').get('current'); q.onsuccess = () => ok(!!q.result); });
      db.close();
      const file = await (await navigator.storage.getDirectory()).getFileHandle('salvo-store.copy').then(() => true, () => false);
      return [indexed ? 'IndexedDB' : '', file ? 'the private file system' : ''].filter(Boolean).join(' and ') || 'nowhere';
    });
    await tool.close();
    const after = await stored(context);
    await context.close();
    say('9 page: a full disk', said.startsWith('无法保存进度') && after.TotalMoney === 500,
      `said after ${flips} commits on the full disk "${said}" (playing on with settingsSound ${playing}); ` +
      `reopened with room again (a copy in ${places}): TotalMoney ${after.TotalMoney}, settingsSound ${after.settingsSound ?? 'as before'}`);
  } finally {
    execSync(`umount ${disk}`);
    rmSync(disk, { recursive: true, force: true });
  }
});

await run('10 page: a damaged copy', async () => {
  const context = await browser.newContext(smallPhone);
  let page = await menu(context, '&pref=TotalMoney=500');
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  await page.close();
  const tool = await context.newPage();
  await tool.goto(server.url + 'manifest.webmanifest');
  const damaged = await tool.evaluate(async () => {
    const db = await new Promise((ok) => { const r = indexedDB.open('salvo-store', 1); r.onsuccess = () => ok(r.result); });
    const bytes = await new Promise((ok) => { const q = db.transaction('copies').objectStore('copies').get('current'); q.onsuccess = () => ok(q.result); });
    bytes[bytes.length >> 1] ^= 0xff;
    await new Promise((ok) => { const tx = db.transaction('copies', 'readwrite'); tx.objectStore('copies').put(bytes, 'current'); tx.oncomplete = ok; });
    const dir = await navigator.storage.getDirectory();
    const file = await dir.getFileHandle('salvo-store.copy');
    const w = await file.createWritable();
    await w.write(bytes);
    await w.close();
    db.close();
    return Array.from(bytes);
  });
  page = await openPhone(context, server.url);
  await page.locator('#panel').waitFor({ state: 'visible', timeout: 30000 });
  const asked = (await page.locator('#panel h1').textContent()).trim();
  await page.getByRole('button', { name: '重新开始' }).tap();
  const r = await waitForReport(page, (x) => x.frames > 2, 30000);
  const aside = await page.evaluate(async () => {
    const db = await new Promise((ok) => { const req = indexedDB.open('salvo-store', 1); req.onsuccess = () => ok(req.result); });
    const keys = await new Promise((ok) => { const q = db.transaction('copies').objectStore('copies').getAllKeys(); q.onsuccess = () => ok(q.result); });
    const key = keys.find((k) => String(k).startsWith('set-aside-'));
    const bytes = key && await new Promise((ok) => { const q = db.transaction('copies').objectStore('copies').get(key); q.onsuccess = () => ok(q.result); });
    return { key, bytes: bytes && Array.from(bytes) };
  });
  const same = JSON.stringify(aside.bytes) === JSON.stringify(damaged);
  say('10 page: a damaged copy', asked === '存档无法读取' && same && Object.keys(r.prefs).length === 0,
    `asked "${asked}"; 重新开始: kept aside as ${aside.key} (${same ? 'byte for byte' : 'NOT the same bytes'}), a new store with ${Object.keys(r.prefs).length} keys`);
  await context.close();
});

await run('11 page: a link writing the saves', async () => {
  const context = await browser.newContext(smallPhone);
  let page = await menu(context, '&pref=TotalMoney=10');
  await page.waitForFunction(() => Module.salvoPage.persists > 0);
  await page.close();
  page = await openPhone(context, server.shippedUrl + '?pref=TotalMoney=0');
  await page.locator('#error').waitFor({ state: 'visible' });
  const line = (await page.locator('#error').textContent()).trim();
  await page.close();
  const after = await stored(context);
  say('11 page: a link writing the saves', line.includes('--pref') && after.TotalMoney === 10,
    `?pref=TotalMoney=0 on the shipped page: "${line}"; TotalMoney ${after.TotalMoney}`);
  await context.close();
});

await browser.close();
server.close();
process.exit(failed ? 1 : 0);
