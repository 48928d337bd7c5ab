// The page's frames against the native build's: the first frame within a stated time, then the
// native picture tests' script (every light type in the fixed-function pipeline, the spot light
// in the effect's, the help overlay, the texture off, a scripted orbit) compared with their
// golden pictures, and the directional and point lights in the effect's pipeline, which have no
// golden pictures, compared with the native build's frames of the same script. Both builds of
// the page (one thread, worker threads), under the native tests' tolerance.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { firstFrameProbe } from '../../tools/web/page_probes.mjs';
import { decodePng } from './png.mjs';
import {
  differingPixels, loadedBuild, openDemo, pageFile, pageStatus, picturesMatch, readPicture, root, runNative, pageSession,
} from './demo_page.mjs';

const kFirstFrameMs = 10000;  // from opening the page, on a loaded 2-core machine
const kRunMs = 60000;

// The native picture tests' script (tests/e2e/pictures_test.sh), frame for frame.
const goldenCases = ['ff-directional', 'ff-point', 'ff-spot', 'programmable-spot', 'help-overlay', 'texture-off', 'orbit'];
const goldenScript = (out) => `
frame 3 key return
frame 6 shot ${out}/ff-directional.png
frame 7 key space
frame 10 shot ${out}/ff-point.png
frame 11 key space
frame 14 shot ${out}/ff-spot.png
frame 15 key return
frame 18 shot ${out}/programmable-spot.png
frame 19 key h
frame 22 shot ${out}/help-overlay.png
frame 23 key h
frame 24 key t
frame 27 shot ${out}/texture-off.png
frame 28 key t
frame 29 drag right 80 40
frame 40 shot ${out}/orbit.png
frame 41 close
`;
const nativeCases = ['programmable-directional', 'programmable-point'];
const nativeScript = (out) => `
frame 3 shot ${out}/programmable-directional.png
frame 4 key space
frame 7 shot ${out}/programmable-point.png
frame 8 close
`;

const session = pageSession();
let nativeFrames;
before(() => {
  const run = runNative({ settings: { LUMAVEIL_FRAME_MS: '16' }, script: nativeScript('@OUT@') });
  assert.equal(run.code, 0, 'native run: ' + run.stderr);
  nativeFrames = run.out;
});
after(() => {
  if (nativeFrames) rmSync(nativeFrames, { recursive: true, force: true });
});

// Runs the script in a page to its `close` and returns the frames it shot, by case name.
async function scriptedFrames(threads, script, cases) {
  const page = await openDemo(session.browser, session.server, {
    threads, settings: { LUMAVEIL_FRAME_MS: '16', LUMAVEIL_SCRIPT: '/shots/run.script' },
    files: { '/shots/run.script': script('/shots') },
  });
  try {
    const status = await page.waitFor(`${pageStatus}.startsWith('The demo')`, kRunMs, 'end of the script') &&
                   await page.evaluate(pageStatus);
    assert.equal(status, 'The demo exited (code 0).', page.logs.join('\n'));
    const frames = {};
    for (const name of cases) frames[name] = decodePng(await pageFile(page, `/shots/${name}.png`));
    return frames;
  } finally {
    await page.close();
  }
}

function assertSame(name, reference, frame) {
  assert.ok(picturesMatch(reference, frame),
    `${name}: ${differingPixels(reference, frame)} of ${reference.width * reference.height} pixels differ by more than 2/255`);
}

for (const threads of [false, true]) {
  describe(threads ? 'worker threads' : 'one thread', () => {
    test('the first frame is on the canvas in time', async () => {
      const page = await openDemo(session.browser, session.server, { threads });
      const start = Date.now();
      try {
        await page.waitFor(firstFrameProbe, kFirstFrameMs, 'first frame');
        console.log(`first frame after ${Date.now() - start} ms`);
        assert.equal(await page.evaluate(loadedBuild), threads ? 'lumaveil-mt.js' : 'lumaveil.js');
      } finally {
        await page.close();
      }
    });

    test('scripted frames match the golden pictures', async () => {
      const frames = await scriptedFrames(threads, goldenScript, goldenCases);
      for (const name of goldenCases) assertSame(name, readPicture(join(root, 'tests/e2e/golden', name + '.png')), frames[name]);
    });

    test("the effect's light types match the native frames", async () => {
      const frames = await scriptedFrames(threads, nativeScript, nativeCases);
      for (const name of nativeCases) assertSame(name, readPicture(join(nativeFrames, name + '.png')), frames[name]);
    });
  });
}
