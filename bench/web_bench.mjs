// Figures of the web build in headless Chromium on the phone profile (build it first with
// scripts/web --build-only; run from tests/web's packages: see the README's "Play it on a phone"):
//   start:  navigation to the first drawn frame of the consent form, median of 5 fresh loads
//   frame:  level 2 under the bot, the mean and 95th percentile time between animation frames
//           and the module's own work a frame (its ticks and draw calls, not the browser's
//           rasterising), over 10 s
//   memory: the module's allocator and the wasm memory after 1 and after N minutes of bot play
//           (--minutes N, default 5; 0 leaves it out)
// --only start, --only frame or --only memory runs one of them.
import { launch, openPhone, phone, serveSite, waitForReport } from '../tests/web/harness.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const minutes = Number(arg('--minutes', '5'));
// --only start|frame|memory runs one part.
const only = arg('--only', '');
const part = (name) => !only || only === name;
const server = await serveSite();
const browser = await launch();
const fresh = () => browser.newContext({ ...phone, serviceWorkers: 'block' });

const starts = [];
for (let i = 0; i < (part('start') ? 5 : 0); i++) {
  const context = await fresh();
  const page = await openPhone(context, server.url + '?prefs=memory');
  await page.waitForFunction(() => window.Module?.salvoPage?.firstFrameMs !== undefined, null, { timeout: 60000 });
  starts.push(await page.evaluate(() => Module.salvoPage.firstFrameMs));
  await context.close();
}
starts.sort((a, b) => a - b);
if (starts.length) console.log(`start: navigation to the first drawn frame ${starts[2].toFixed(0)} ms (median of 5: ${starts.map((s) => s.toFixed(0)).join(', ')})`);

if (part('frame')) {
  const context = await fresh();
  const page = await openPhone(context, server.url + '?scene=2&autoplay=1&prefs=memory');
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
  const context = await fresh();
  const page = await openPhone(context, server.url + '?scene=1&autoplay=1&prefs=memory');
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
server.close();
