// Figures of the web build in headless Chromium on the phone profile (build it first with
// scripts/web --build-only; run from tests/web's packages: see the README's "Play it on a phone"):
//   start:  bytes on the wire and navigation to the first drawn frame of the consent form, for
//           a cold visit (a fresh phone: no cache, no service worker; median of 5; its bytes
//           counted until the service worker is installed), a warm one (the page opened again on the
//           same phone, its service worker in charge; median of 5) and a cold visit on a slow line
//           (1.6 Mbit/s down, 750 kbit/s up, 150 ms latency, Chromium's network emulation;
//           median of 3). Chromium's emulation throttles the page's own requests, not those of its
//           service worker, which would fetch the page's files beside it at full speed: service
//           workers are blocked on the slow line.
//   frame:  level 2 under the bot, the mean and 95th percentile time between animation frames,
//           the module's own work a frame (its ticks and draw calls, not the browser's
//           rasterising) and the scale the world is drawn at, over 10 s; and in turns with it the
//           floor page (bench/floor_frame.cpp built for the web: level 2's triangles with one
//           plain shader, at the same canvas size), and the game's frame as a multiple of the
//           floor's (each the mean of two turns)
//   memory: the module's allocator and the wasm memory after 1 and after N minutes of bot play
//           (--minutes N, default 5; 0 leaves it out)
// --only start, --only frame or --only memory runs one of them. The site is served by
// scripts/web_serve.mjs (what scripts/web runs); --url URL measures a server already running
// instead (another build, another server). Bytes on the wire are counted at a relay between
// Chromium and the server: every byte of every answer, headers included, to the page and to its
// service worker alike.
import { createConnection, createServer } from 'node:net';
import path from 'node:path';
import { launch, phone, root, serveSite, site, waitForReport } from '../tests/web/harness.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const minutes = Number(arg('--minutes', '5'));
// --only start|frame|memory runs one part.
const only = arg('--only', '');
const part = (name) => !only || only === name;
const own = arg('--url', '') ? null : await serveSite();
const target = new URL(arg('--url', '') || own.url);

// A relay to the server that counts the bytes it hands back.
const wire = { bytes: 0 };
const relay = createServer((inbound) => {
  const outbound = createConnection({ host: target.hostname, port: Number(target.port || 80) });
  outbound.on('data', (chunk) => { wire.bytes += chunk.length; });
  inbound.pipe(outbound).pipe(inbound);
  const drop = () => { inbound.destroy(); outbound.destroy(); };
  inbound.on('error', drop);
  outbound.on('error', drop);
});
await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${relay.address().port}${target.pathname}`;

const browser = await launch();
const fresh = (extra = {}) => browser.newContext({ ...phone, ...extra });
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const seconds = (ms) => (ms / 1000).toFixed(2);
// The line of a slow phone network (download and upload in bytes a second).
const slowLine = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

// Opens the page on `context` and waits for its first drawn frame: the time from navigation to
// it, the bytes on the wire until then, and what each file cost (bytes, coding) as Chromium saw it.
async function visit(context, { line } = {}) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (line) await cdp.send('Network.emulateNetworkConditions', line);
  const files = new Map();
  cdp.on('Network.responseReceived', ({ requestId, response }) => files.set(requestId, {
    name: new URL(response.url).pathname.split('/').pop() || '(page)',
    coding: response.headers['content-encoding'] || response.headers['Content-Encoding'] || '',
    from: response.fromServiceWorker ? 'worker' : response.fromDiskCache ? 'cache' : 'network',
    status: response.status,
  }));
  cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
    const file = files.get(requestId);
    if (file) file.bytes = encodedDataLength;
  });
  const before = wire.bytes;
  await page.goto(url + '?prefs=memory');
  await page.waitForFunction(() => window.Module?.salvoPage?.firstFrameMs !== undefined, null, { timeout: 120000, polling: 50 });
  const ms = await page.evaluate(() => Module.salvoPage.firstFrameMs);
  return { page, ms, bytes: wire.bytes - before, files: [...files.values()] };
}

// Waits until the page's service worker (if the site has one) is installed and in charge.
async function workerReady(page) {
  return page.evaluate(() => ('serviceWorker' in navigator
    ? Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(() => r(false), 30000))])
    : false));
}

if (part('start')) {
  const cold = [];
  const warm = [];
  for (let i = 0; i < 5; i++) {
    const context = await fresh();
    const first = await visit(context);
    const beforeWorker = wire.bytes;
    const worker = await workerReady(first.page);
    // The worker's own fetches, if it makes any, come after its registration.
    await first.page.waitForTimeout(1000);
    cold.push({ ...first, worker: worker ? wire.bytes - beforeWorker : null });
    await first.page.close();
    const again = await visit(context);
    warm.push(again);
    await context.close();
  }
  const c = cold[0];
  console.log(`start: cold visit, ${c.bytes + (c.worker ?? 0)} bytes on the wire, ${c.bytes} of them by the first frame` +
    (c.worker === null ? ' (no service worker)' : ' (the service worker\'s install included)'));
  for (const f of c.files) console.log(`  ${f.name}: ${f.bytes ?? '?'} bytes${f.coding ? ' ' + f.coding : ''}, ${f.status} from the ${f.from}`);
  console.log(`start: cold, navigation to the first drawn frame ${seconds(median(cold.map((v) => v.ms)))} s (median of 5: ${cold.map((v) => seconds(v.ms)).join(', ')})`);
  console.log(`start: warm, ${seconds(median(warm.map((v) => v.ms)))} s (median of 5: ${warm.map((v) => seconds(v.ms)).join(', ')}); ` +
    `${median(warm.map((v) => v.bytes))} bytes on the wire (median)`);
  const slow = [];
  for (let i = 0; i < 3; i++) {
    const context = await fresh({ serviceWorkers: 'block' });
    slow.push(await visit(context, { line: slowLine }));
    await context.close();
  }
  console.log(`start: cold on a 1.6 Mbit/s, 150 ms line, ${seconds(median(slow.map((v) => v.ms)))} s (median of 3: ${slow.map((v) => seconds(v.ms)).join(', ')}); ` +
    `${median(slow.map((v) => v.bytes))} bytes on the wire`);
}

// The times between the page's animation frames over `ms` milliseconds, sorted.
const frameGaps = (page, ms) => page.evaluate((span) => new Promise((done) => {
  const gaps = [];
  let last = performance.now();
  const end = last + span;
  const step = (now) => {
    gaps.push(now - last);
    last = now;
    if (now < end) requestAnimationFrame(step);
    else done(gaps.sort((a, b) => a - b));
  };
  requestAnimationFrame(step);
}), ms);
const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;

// Level 2 under the bot, once in play: the frames' times, the module's own work and the world's scale.
async function gameFrames() {
  const context = await fresh({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(url + '?scene=2&autoplay=1&prefs=memory');
  await waitForReport(page, (r) => r.state === 'Gameplay', 120000);
  // A few seconds for the world's scale to settle to these frames.
  await page.waitForTimeout(4000);
  await page.evaluate(() => _SalvoFrameWork());
  const gaps = await frameGaps(page, 10000);
  const work = await page.evaluate(() => _SalvoFrameWork());
  const scale = await page.evaluate(() => _SalvoWorldScale());
  const canvas = await page.evaluate(() => ({ width: Module.canvas.width, height: Module.canvas.height, ratio: Module.canvas.width / innerWidth }));
  await context.close();
  return { gaps, work, scale, canvas };
}

// The floor page, served from build/web/floor (scripts/web builds it).
const floorSite = path.join(root, 'build/web/floor');
async function floorFrames(ratio) {
  const served = await serveSite({ folder: floorSite });
  const context = await fresh();
  const page = await context.newPage();
  await page.goto(served.url + '?ratio=' + ratio);
  await page.waitForFunction(() => window.floorFrames > 30, null, { timeout: 120000, polling: 100 });
  const triangles = await page.evaluate(() => window.floorTriangles);
  const canvas = await page.evaluate(() => ({ width: Module.canvas.width, height: Module.canvas.height }));
  const gaps = await frameGaps(page, 10000);
  await context.close();
  await served.close();
  return { gaps, triangles, canvas };
}

if (part('frame')) {
  const games = [], floors = [];
  for (let turn = 0; turn < 2; turn++) {
    games.push(await gameFrames());
    // The floor at the canvas size the game's page ended up with.
    floors.push(await floorFrames(games[games.length - 1].canvas.ratio));
  }
  const game = games.map((g) => mean(g.gaps)), floor = floors.map((f) => mean(f.gaps));
  const g = games[games.length - 1];
  console.log(`frame: level 2 in the browser, ${mean(game).toFixed(1)} ms a frame on average (turns ${game.map((m) => m.toFixed(1)).join(', ')}), ` +
    `95th percentile ${g.gaps[Math.floor(g.gaps.length * 0.95)].toFixed(1)} ms; the module's own work ${g.work.toFixed(1)} ms a frame; the world drawn at ${g.scale.toFixed(1)} of the canvas's resolution (${g.canvas.width} x ${g.canvas.height})`);
  console.log(`frame: the floor page (${floors[0].triangles} triangles, one plain shader, ${floors[0].canvas.width} x ${floors[0].canvas.height}), ${mean(floor).toFixed(1)} ms a frame (turns ${floor.map((m) => m.toFixed(1)).join(', ')})`);
  console.log(`frame: game ÷ floor ${(mean(game) / mean(floor)).toFixed(2)}`);
}

if (part('memory') && minutes > 0) {
  const context = await fresh({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(url + '?scene=1&autoplay=1&prefs=memory');
  await waitForReport(page, (r) => r.frames > 2);
  const sample = () => page.evaluate(() => ({ heap: _SalvoHeapBytes(), wasm: HEAP8.length, time: salvoReport().time, scene: salvoReport().scene.name }));
  await page.waitForTimeout(60000);
  const first = await sample();
  console.error(`memory: first minute sampled (${JSON.stringify(first)})`);
  await page.waitForTimeout((minutes - 1) * 60000);
  const last = await sample();
  const mb = (b) => (b / 1048576).toFixed(1);
  console.log(`memory: after 1 min ${mb(first.heap)} MB allocated (wasm memory ${mb(first.wasm)} MB), after ${minutes} min ${mb(last.heap)} MB (${mb(last.wasm)} MB); change ${mb(last.heap - first.heap)} MB; game time ${last.time.toFixed(0)} s, in ${last.scene}`);
  await context.close();
}
await browser.close();
relay.close();
await own?.close();
