// Opens the page in headless Chromium, waits for its first frame (a canvas pixel that is not
// black), saves that frame's canvas (OUT with .canvas.png for .png) and a screenshot of the page,
// and prints the page's console and status line. Exit code 0 when a frame arrived in time, 1
// otherwise.
//   node check_page.mjs URL OUT.png [TIMEOUT_MS [SETTLE_MS]]
// SETTLE_MS: how long the page runs on after its first frame before the screenshot.
import { writeFileSync } from 'node:fs';
import { launchChromium } from './devtools.mjs';
import { firstFrameProbe } from './page_probes.mjs';

const [url, out, timeoutArg, settleArg] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: check_page.mjs URL OUT.png [TIMEOUT_MS [SETTLE_MS]]');
  process.exit(2);
}
const timeoutMs = Number(timeoutArg || 30000);
const browser = await launchChromium();
const page = await browser.newPage();
const start = Date.now();
await page.navigate(url);

let frameMs = -1;
try {
  await page.waitFor(firstFrameProbe, timeoutMs, 'first frame');
  frameMs = Date.now() - start;
  const canvas = await page.evaluate(`document.getElementById('canvas').toDataURL('image/png')`);
  writeFileSync(out.replace(/\.png$/, '') + '.canvas.png', Buffer.from(canvas.split(',')[1], 'base64'));
  await new Promise((r) => setTimeout(r, Number(settleArg || 0)));
} catch (error) {
  // no frame: the screenshot and the console say why
}
const shot = await page.send('Page.captureScreenshot', { format: 'png' });
writeFileSync(out, Buffer.from(shot.data, 'base64'));
const status = await page.evaluate(`document.getElementById('status')?.textContent + ' | canvas ' +
  document.getElementById('canvas')?.width + 'x' + document.getElementById('canvas')?.height +
  ' | isolated ' + self.crossOriginIsolated`);
for (const line of page.logs) console.log(line);
console.log('page status: ' + status);
console.log(frameMs >= 0 ? `first frame after ${frameMs} ms` : `no frame within ${timeoutMs} ms`);
await browser.close();
process.exit(frameMs >= 0 ? 0 : 1);
