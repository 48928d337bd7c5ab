// Frames per second of the demo's page in headless Chromium (a 1366x768 screen, so the demo's
// window is 683x384 with its 8 samples): the page is served from the build folder, each build
// runs for a warm-up second and then SECONDS seconds, counting the frames put on the canvas.
//   node fps.mjs [BUILD_WEB_DIR [SECONDS]]
// Prints one line per build: one thread (lumaveil.js) and all threads (lumaveil-mt.js, one
// worker per processor the browser reports), where the threads build is there.
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './devtools.mjs';
import { firstFrameProbe, frameCounter } from './page_probes.mjs';
import { servePage } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dir = process.argv[2] || join(here, '../../build-web');
const seconds = Number(process.argv[3] || 5);

const server = await servePage(dir);
const browser = await launchChromium();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(query) {
  const page = await browser.newPage();
  await page.addInitScript(frameCounter);
  await page.navigate(server.pageUrl + query);
  await page.waitFor(firstFrameProbe, 30000, 'first frame');
  await sleep(1000);
  const [frames0, t0] = await page.evaluate('[lumaveilFrames, performance.now()]');
  await sleep(seconds * 1000);
  const [frames1, t1] = await page.evaluate('[lumaveilFrames, performance.now()]');
  const threads = await page.evaluate('navigator.hardwareConcurrency');
  await page.close();
  return { fps: (frames1 - frames0) * 1000 / (t1 - t0), threads };
}

try {
  const one = await measure('?threads=0');
  console.log(`one thread: ${one.fps.toFixed(1)} frames per second`);
  if (existsSync(join(dir, 'lumaveil-mt.js'))) {
    const all = await measure('');
    console.log(`all threads (${all.threads}): ${all.fps.toFixed(1)} frames per second`);
  }
} finally {
  await browser.close();
  server.stop();
}
