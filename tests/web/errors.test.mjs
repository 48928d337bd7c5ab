// Start-up errors in the page as on Linux: broken or missing content gives the message box the
// native build shows (the page's dialog, with the same text), and the page goes on saying why it
// stopped once the dialog is gone; a file the page cannot fetch says so instead of leaving a
// blank canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { demoUrl, openDemo, pageStatus, root, runNative, pageSession } from './demo_page.mjs';

const effect = readFileSync(join(root, 'content/vertex_lighting.fx'), 'utf8');
const cases = [
  ['an effect the compiler rejects', { 'vertex_lighting.fx': effect + '\nfloat4 Broken() { return undeclared; }\n' }],
  ['an effect that includes a missing file', { 'vertex_lighting.fx': '#include "missing.fxh"\n' + effect }],
  ['a missing effect', { 'vertex_lighting.fx': null }],
  ['a missing texture', { 'color_map.dds': null }],
];

const session = pageSession();

for (const [name, files] of cases) {
  test(`${name}: the native build's message box`, async () => {
    const native = runNative({ files });
    rmSync(native.out, { recursive: true, force: true });
    const separator = native.stderr.indexOf(': ');
    assert.ok(separator > 0, 'no message box from the native build: ' + native.stderr);
    const caption = native.stderr.slice(0, separator), text = native.stderr.slice(separator + 2).replace(/\n$/, '');

    const page = await openDemo(session.browser, session.server, { files: Object.fromEntries(
      Object.entries(files).map(([file, body]) => ['/content/' + file, body])) });
    try {
      const status = await page.waitFor(`${pageStatus}.includes('The demo exited') && ${pageStatus}`, 20000, 'end of the demo');
      assert.deepEqual(page.dialogs, [{ type: 'alert', message: `${caption}\n\n${text}` }]);
      assert.equal(status, `${caption}: ${text}\n\nThe demo exited (code ${native.code}).`);
    } finally {
      await page.close();
    }
  });
}

test('a file the page cannot fetch: the page says so', async () => {
  const page = await session.browser.newPage();
  try {
    await page.navigate(demoUrl(session.server) + '&' + new URLSearchParams({ 'file:/content/vertex_lighting.fx': 'no-such-file.fx' }));
    const status = await page.waitFor(`${pageStatus}.startsWith('The demo stopped') && ${pageStatus}`, 20000, 'the reason');
    assert.match(status, /cannot fetch no-such-file\.fx for \/content\/vertex_lighting\.fx: 404/);
    assert.deepEqual(page.dialogs, []);
  } finally {
    await page.close();
  }
});
