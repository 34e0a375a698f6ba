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
//   frame:  level 2 under the bot, the mean and 95th percentile time between animation frames
//           and the module's own work a frame (its ticks and draw calls, not the browser's
//           rasterising), over 10 s
//   memory: the module's allocator and the wasm memory after 1 and after N minutes of bot play
//           (--minutes N, default 5; 0 leaves it out)
// --only start, --only frame or --only memory runs one of them. The site is served by
// scripts/web_serve.mjs (what scripts/web runs); --url URL measures a server already running
// instead (another build, another server). Bytes on the wire are counted at a relay between
// Chromium and the server: every byte of every answer, headers included, to the page and to its
// service worker alike.
import { createConnection, createServer } from 'node:net';
import { launch, phone, serveSite, site, waitForReport } from '../tests/web/harness.mjs';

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

if (part('frame')) {
  const context = await fresh({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(url + '?scene=2&autoplay=1&prefs=memory');
  await waitForReport(page, (r) => r.state === 'Gameplay', 120000);
  await page.evaluate(() => _SalvoFrameWork());
  const frames = await page.evaluate(() => new Promise((done) => {
    const gaps = [];
    let last = performance.now();
    const end = last + 10000;
    const step = (now) => {
      gaps.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(step);
      else done(gaps);
    };
    requestAnimationFrame(step);
  }));
  const work = await page.evaluate(() => _SalvoFrameWork());
  frames.sort((a, b) => a - b);
  const mean = frames.reduce((a, b) => a + b, 0) / frames.length;
  console.log(`frame: level 2 in the browser, ${mean.toFixed(1)} ms a frame on average, 95th percentile ${frames[Math.floor(frames.length * 0.95)].toFixed(1)} ms (${frames.length} frames in 10 s); the module's own work ${work.toFixed(1)} ms a frame`);
  await context.close();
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
