// What the browser tests share: the page's server (tools/web/serve.mjs), the demo's
// page opened with settings and files of a run's own, the canvas and the page's files read back
// as pictures, the picture comparison of the native picture tests, and native runs of the demo
// for the texts and frames a page must match. LUMAVEIL_WEB_DIR is the page's folder (build-web),
// LUMAVEIL_BUILD the native build (build).
import { spawnSync } from 'node:child_process';
import { after, before } from 'node:test';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';
import { launchChromium } from '../../tools/web/devtools.mjs';
import { frameCounter } from '../../tools/web/page_probes.mjs';
import { servePage } from '../../tools/web/serve.mjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.LUMAVEIL_WEB_DIR || join(root, 'build-web');
export const nativeBuild = process.env.LUMAVEIL_BUILD || join(root, 'build');
export const background = [100, 149, 237];  // the demo's clear colour

export const startServer = () => servePage(webDir);

// The page's server and one headless Chromium for a test file: started before its tests, closed
// after them. Returns {server, browser}, filled in once the tests start.
export function pageSession() {
  const session = {};
  before(async () => {
    session.server = await startServer();
    session.browser = await launchChromium();
  });
  after(async () => {
    await session.browser?.close();
    session.server?.stop();
  });
  return session;
}

// The page's URL: `settings` go to the query string (LUMAVEIL_* and the page's own), `files` maps
// a path in the page's file system to its text (null removes the file), sent as data: URLs.
export function demoUrl(server, { threads = false, settings = {}, files = {} } = {}) {
  const query = new URLSearchParams(settings);
  if (!threads) query.set('threads', '0');
  for (const [path, text] of Object.entries(files))
    query.set('file:' + path, text === null ? '' : 'data:text/plain;base64,' + Buffer.from(text).toString('base64'));
  return server.pageUrl + '?' + query;
}

// A new tab on the demo's page, its frames counted (window.lumaveilFrames).
export async function openDemo(browser, server, options) {
  const page = await browser.newPage();
  await page.addInitScript(frameCounter);
  await page.navigate(demoUrl(server, options));
  return page;
}

// Which build the page runs: 'lumaveil-mt.js' with worker threads, 'lumaveil.js' without.
export const loadedBuild = `[...document.scripts].map((s) => s.src.split('/').pop()).find((n) => n.startsWith('lumaveil'))`;
// The page's status line ('' while the page is still loading).
export const pageStatus = `(document.getElementById('status')?.textContent ?? '')`;

// Bytes the page computes (an expression giving a Uint8Array).
async function pageBytes(page, expression) {
  return Buffer.from(await page.evaluate(`(() => {
    const d = ${expression};
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`), 'base64');
}

// The canvas as a picture {width, height, data: RGBA}.
export async function canvasPicture(page) {
  const [width, height] = await page.evaluate(`[document.getElementById('canvas').width, document.getElementById('canvas').height]`);
  const data = await pageBytes(page, `new Uint8Array(document.getElementById('canvas').getContext('2d')
    .getImageData(0, 0, ${width}, ${height}).data.buffer)`);
  return { width, height, data };
}

// A file of the page's file system, e.g. a frame a script's `shot` wrote.
export const pageFile = (page, path) => pageBytes(page, `FS.readFile(${JSON.stringify(path)})`);

export const readPicture = (file) => decodePng(readFileSync(file));

// As the native picture tests count: pixels with a colour channel more than 2/255 away. A
// picture of another size differs everywhere.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Math.max(a.width * a.height, b.width * b.height);
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4)
    if (Math.abs(a.data[i] - b.data[i]) > 2 || Math.abs(a.data[i + 1] - b.data[i + 1]) > 2 ||
        Math.abs(a.data[i + 2] - b.data[i + 2]) > 2) ++count;
  return count;
}
// ... and a picture passes with at most 0.1% of its pixels different.
export const picturesMatch = (a, b) => differingPixels(a, b) <= Math.floor(a.width * a.height / 1000);

// The share of a rectangle's pixels that are not background, and their mean column and row
// (relative to the rectangle; null when there are none).
export function cubeInArea(picture, [x0, y0, w, h]) {
  let n = 0, sx = 0, sy = 0;
  for (let y = y0; y < y0 + h; ++y)
    for (let x = x0; x < x0 + w; ++x) {
      const i = (y * picture.width + x) * 4;
      const d = picture.data;
      if (d[i] === background[0] && d[i + 1] === background[1] && d[i + 2] === background[2]) continue;
      ++n;
      sx += x - x0;
      sy += y - y0;
    }
  return { fraction: n / (w * h), centre: n ? [sx / n, sy / n] : null };
}

// Runs the native demo headless on a copy of content/ (with `files` written over it, null
// removing one) and the given settings; `script` is an input script whose shot paths name
// `@OUT@`, which becomes a folder of the run's own. Returns {code, stderr, out} with `out` that
// folder; the caller removes it with `rmSync(out, {recursive: true})`.
export function runNative({ files = {}, settings = {}, script } = {}) {
  const out = mkdtempSync(join(tmpdir(), 'lumaveil-native-'));
  const content = join(out, 'content');
  cpSync(join(root, 'content'), content, { recursive: true });
  for (const [name, text] of Object.entries(files)) {
    if (text === null) rmSync(join(content, name));
    else writeFileSync(join(content, name), text);
  }
  const env = { ...process.env, ...settings };
  delete env.DISPLAY;
  if (script !== undefined) {
    writeFileSync(join(out, 'run.script'), script.replaceAll('@OUT@', out));
    env.LUMAVEIL_SCRIPT = join(out, 'run.script');
  }
  const run = spawnSync(join(nativeBuild, 'lumaveil'), [], { cwd: content, env, encoding: 'utf8', timeout: 60000 });
  if (run.error) throw new Error(`the native demo in ${nativeBuild} (LUMAVEIL_BUILD) did not run: ${run.error.message}`);
  return { code: run.status, stderr: run.stderr, out };
}
