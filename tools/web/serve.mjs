// The page's folder served by serve.py on a free port, for the scripts and tests that open it:
// `const server = await servePage(dir)` gives server.pageUrl (lumaveil.html) and server.stop().
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = join(dirname(fileURLToPath(import.meta.url)), 'serve.py');

export async function servePage(dir) {
  const child = spawn('python3', [serveScript, dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => child.kill());  // not left behind by a script that fails
  const pageUrl = await new Promise((resolve, reject) => {
    child.stdout.once('data', (line) => resolve(String(line).trim()));
    child.on('exit', (code) => reject(new Error(`serve.py exited with code ${code}`)));
  });
  return { pageUrl, stop: () => child.kill() };
}
