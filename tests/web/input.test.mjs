// Input through the page as a person gives it (DevTools key and mouse events, which reach the
// demo through SDL's canvas driver), checked as the native window tests check it: keys switch
// the light, the pipeline and the help text (against the golden pictures), drags and the wheel
// move the camera, Alt+Enter puts the canvas in the browser's full screen and back, and a page
// without the focus draws no frames until it is clicked again. Both builds of the page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { firstFrameProbe } from '../../tools/web/page_probes.mjs';
import { background, canvasPicture, cubeInArea, differingPixels, openDemo, picturesMatch, readPicture, root, pageSession } from './demo_page.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const golden = (name) => readPicture(join(root, 'tests/e2e/golden', name + '.png'));

// Keys as DevTools describes them: [key, code, virtual key, text].
const keys = {
  space: [' ', 'Space', 32, ' '], backspace: ['Backspace', 'Backspace', 8, ''], return: ['Enter', 'Enter', 13, '\r'],
  h: ['h', 'KeyH', 72, 'h'], alt: ['Alt', 'AltLeft', 18, ''],
};
const kAlt = 1;  // DevTools modifier bit

async function keyDown(page, name, modifiers = 0) {
  const [key, code, vk, text] = keys[name];
  await page.send('Input.dispatchKeyEvent',
    { type: text && !modifiers ? 'keyDown' : 'rawKeyDown', key, code, windowsVirtualKeyCode: vk, text: modifiers ? '' : text, modifiers });
}
async function keyUp(page, name, modifiers = 0) {
  const [key, code, vk] = keys[name];
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: vk, modifiers });
}
// A key pressed and released as a person does, a moment apart.
async function press(page, name) {
  await keyDown(page, name);
  await sleep(30);
  await keyUp(page, name);
}
async function altEnter(page) {
  await keyDown(page, 'alt', kAlt);
  await keyDown(page, 'return', kAlt);
  await sleep(30);
  await keyUp(page, 'return', kAlt);
  await keyUp(page, "alt");
}

const kButtons = { left: 1, right: 2, middle: 4 };
// Presses a button at `from` (canvas pixels), moves by `by` in four steps and releases.
async function drag(page, button, from, by) {
  const [cx, cy] = await page.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.x, r.y]; })()`);
  const mouse = (type, step, buttons) => page.send('Input.dispatchMouseEvent',
    { type, x: cx + from[0] + by[0] * step / 4, y: cy + from[1] + by[1] * step / 4, button, buttons, clickCount: type === 'mouseMoved' ? 0 : 1 });
  await mouse('mouseMoved', 0, 0);
  await mouse('mousePressed', 0, kButtons[button]);
  for (let step = 1; step <= 4; ++step) {
    await sleep(20);
    await mouse('mouseMoved', step, kButtons[button]);
  }
  await mouse('mouseReleased', 4, 0);
}
async function wheel(page, at, notches) {  // notches > 0: towards the user
  const [cx, cy] = await page.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.x, r.y]; })()`);
  for (let i = 0; i < notches; ++i) {
    await page.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: cx + at[0], y: cy + at[1], deltaX: 0, deltaY: 100 });
    await sleep(20);
  }
}

const kBelowOverlay = [0, 120, 683, 264];  // the client area under the overlay's text, windowed
// The rows below the overlay, for comparing frames whose frame-rate figures differ.
const belowOverlay = (p) => ({ ...p, data: p.data.subarray(kBelowOverlay[1] * p.width * 4), height: p.height - kBelowOverlay[1] });
// The canvas once the frames have caught up with the input: two pictures a few frames apart
// that agree below the overlay (whose frame rate changes).
async function settled(page, area = kBelowOverlay) {
  const crop = (p) => {
    const rows = [];
    for (let y = area[1]; y < area[1] + area[3]; ++y) rows.push(p.data.subarray((y * p.width + area[0]) * 4, (y * p.width + area[0] + area[2]) * 4));
    return Buffer.concat(rows);
  };
  let previous = await canvasPicture(page);
  for (let tries = 0; tries < 50; ++tries) {
    const frames = await page.evaluate('lumaveilFrames');
    await page.waitFor(`lumaveilFrames >= ${frames + 3}`, 5000, 'frames');
    const current = await canvasPicture(page);
    if (current.width === previous.width && crop(current).equals(crop(previous))) return current;
    previous = current;
  }
  throw new Error('the picture does not settle');
}

const session = pageSession();

for (const threads of [false, true]) {
  describe(threads ? 'worker threads' : 'one thread', () => {
    let page;
    before(async () => {
      page = await openDemo(session.browser, session.server, { threads });
      await page.waitFor(firstFrameProbe, 10000, 'first frame');
    });
    after(() => page.close());

    test('keys switch the light, the pipeline and the help text', async () => {
      await press(page, 'space');
      await press(page, 'space');  // spot light
      await press(page, 'h');
      let frame = await settled(page);
      assert.ok(picturesMatch(golden('help-overlay'), frame), `help overlay: ${differingPixels(golden('help-overlay'), frame)} pixels differ`);
      await press(page, 'h');
      await press(page, 'return');  // fixed function
      frame = await settled(page);
      assert.ok(picturesMatch(belowOverlay(golden('ff-spot')), belowOverlay(frame)), 'Return did not switch to the fixed-function spot light');
      await press(page, 'backspace');
      frame = await settled(page);
      assert.ok(picturesMatch(belowOverlay(golden('ff-point')), belowOverlay(frame)), 'Backspace did not go back to the point light');
      await press(page, 'space');
      await press(page, 'space');
      await press(page, 'return');  // back to the effect's directional light, as the page started
      await settled(page);
    });

    test('drags and the wheel move the camera', async () => {
      const start = cubeInArea(await settled(page), kBelowOverlay);
      await drag(page, 'left', [341, 250], [100, 100]);  // right and down: the cube follows the pointer
      const tracked = cubeInArea(await settled(page), kBelowOverlay);
      assert.ok(tracked.centre[0] > start.centre[0] + 40 && tracked.centre[1] > start.centre[1] + 20,
        `a left drag did not move the cube right and down: ${start.centre} -> ${tracked.centre}`);
      await drag(page, 'middle', [341, 300], [0, -60]);  // up: nearer
      const nearer = cubeInArea(await settled(page), kBelowOverlay);
      assert.ok(nearer.fraction > tracked.fraction, `a middle drag up did not bring the cube nearer (${tracked.fraction} -> ${nearer.fraction})`);
      await wheel(page, [341, 300], 5);  // towards the user: farther
      const farther = cubeInArea(await settled(page), kBelowOverlay);
      assert.ok(farther.fraction < nearer.fraction, `the wheel did not move the camera away (${nearer.fraction} -> ${farther.fraction})`);
      const before = await settled(page);
      await drag(page, 'right', [341, 300], [80, 40]);  // orbit
      const orbited = await settled(page);
      assert.ok(differingPixels(before, orbited) > 1000, 'a right drag did not turn the cube');
    });

    test("Alt+Enter shows the canvas in the browser's full screen and back", async () => {
      const windowed = await settled(page);
      await altEnter(page);
      await page.waitFor(`document.fullscreenElement === document.getElementById('canvas')`, 5000, 'full screen');
      await page.waitFor(`document.getElementById('canvas').width === 1366`, 5000, 'screen-sized canvas');
      const full = await settled(page, [0, 120, 1366, 648]);
      const at = (p, x, y) => [...p.data.subarray((y * p.width + x) * 4, (y * p.width + x) * 4 + 3)];
      assert.equal(full.height, 768);
      assert.deepEqual(at(full, 1360, 760), background, 'the far corner is not background');
      assert.notDeepEqual(at(full, 683, 384), background, 'no cube at the centre of the screen');
      await altEnter(page);
      await page.waitFor(`document.fullscreenElement === null && document.getElementById('canvas').width === 683`, 5000, 'window again');
      const back = await settled(page);
      assert.ok(picturesMatch(belowOverlay(windowed), belowOverlay(back)), 'the window does not show what it showed before');
    });

    test('a page without the focus draws no frames until it is clicked again', async () => {
      await page.evaluate(`window.dispatchEvent(new FocusEvent('blur'))`);
      await sleep(200);
      const frames = await page.evaluate('lumaveilFrames');
      await sleep(300);
      assert.equal(await page.evaluate('lumaveilFrames'), frames, 'frames went on without the focus');
      // The focus comes back, and with it a click, as a person returns to the page.
      await page.evaluate(`window.dispatchEvent(new FocusEvent('focus'))`);
      await drag(page, 'left', [341, 300], [0, 0]);
      await page.waitFor(`lumaveilFrames > ${frames + 3}`, 5000, 'frames after the focus came back');
    });
  });
}
