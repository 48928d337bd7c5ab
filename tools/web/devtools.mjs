// Headless Chromium driven through the DevTools protocol (over websocket.mjs): the page check,
// the frame-rate measurement and the browser tests open the demo's page with it. The screen is
// 1366x768, the native build's virtual screen, so the demo sizes its window as it does there. A
// page's console, uncaught exceptions and dialogs are recorded; a dialog (a message box) is
// accepted, as a person would.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { connectWebSocket } from './websocket.mjs';

export async function launchChromium({ width = 1366, height = 768 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'lumaveil-chromium-'));
  const child = spawn('chromium', ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    `--screen-info={${width}x${height}}`, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  // Not left behind by a script that fails or is stopped.
  process.on('exit', () => child.kill('SIGKILL'));
  process.once('SIGTERM', () => process.exit(1));
  const endpoint = await new Promise((resolve, reject) => {
    let text = '';
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) resolve(m[1]);
    });
    child.on('exit', () => reject(new Error('chromium exited: ' + text)));
  });
  const socket = await connectWebSocket(endpoint);
  return new Browser(child, exited, socket, profile);
}

class Browser {
  constructor(child, exited, socket, profile) {
    this.child = child;
    this.exited = exited;
    this.socket = socket;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map();  // sessionId -> Page
    socket.onmessage = (text) => this.receive(JSON.parse(text));
    // Whatever was asked and not answered fails when the browser goes away.
    socket.onclose = () => {
      for (const { reject } of this.pending.values()) reject(new Error('chromium closed the DevTools connection'));
      this.pending.clear();
    };
  }

  receive(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
    } else if (msg.method) {
      this.sessions.get(msg.sessionId)?.event(msg.method, msg.params);
    }
  }

  send(method, params = {}, sessionId) {
    if (!this.socket.isOpen()) return Promise.reject(new Error('chromium closed the DevTools connection'));
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // A new tab, attached, with its console and page events on.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.sessions.set(sessionId, page);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  // Closed through the protocol, so the browser shuts its helpers down; killed if it does not.
  async close() {
    if (this.socket.isOpen()) this.send('Browser.close').catch(() => {});
    else this.child.kill();
    const kill = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(kill);
    // Chromium's helper processes may still be writing the profile for a moment after a close.
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.error(`chromium: profile ${this.profile} left behind: ${error.message}`);
    }
  }
}

const frameNames = (trace) => (trace?.callFrames || []).map((f) => '\n    at ' + (f.functionName || '?')).join('');

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.logs = [];     // console lines and exceptions, as text
    this.dialogs = [];  // {type, message}
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  event(method, params) {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? a.description).join(' ');
      this.logs.push(`console.${params.type}: ${text}` + (params.type === 'error' ? frameNames(params.stackTrace) : ''));
    } else if (method === 'Runtime.exceptionThrown') {
      const details = params.exceptionDetails;
      this.logs.push('exception: ' + (details.exception?.description || details.text) + frameNames(details.stackTrace));
    } else if (method === 'Page.javascriptDialogOpening') {
      this.dialogs.push({ type: params.type, message: params.message });
      this.logs.push(`dialog (${params.type}): ${params.message}`);
      this.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
    }
  }

  // Runs script lines before the page's own on every load of this tab.
  addInitScript(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  navigate(url) {
    return this.send('Page.navigate', { url });
  }

  // The value of a JavaScript expression (a promise's result when it is one).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // Polls the expression until it is truthy and returns its value; throws after timeoutMs.
  async waitFor(expression, timeoutMs, what = expression) {
    const start = Date.now();
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() - start > timeoutMs) throw new Error(`page: no ${what} within ${timeoutMs} ms\n` + this.logs.join('\n'));
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async close() {
    this.browser.sessions.delete(this.sessionId);
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}
