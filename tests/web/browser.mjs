// SPDX-License-Identifier: MIT
// Helpers of the browser tests: the site served on 127.0.0.1, headless Chromium driven over the
// DevTools protocol on a pipe (a small client of our own), keys typed as a person types them.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '': 'text/plain', '.fonts': 'text/plain',
};

// Serves dir on a free port of 127.0.0.1; resolves to { url, close }.
export function serve(dir) {
  if (!existsSync(join(dir, 'index.html'))) {
    throw new Error(`no site in ${dir}: run make web first`);
  }
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// A headless Chromium with one page; send(method, params) talks to that page.
export class Browser {
  static async launch({ width = 800, height = 600 } = {}) {
    const b = new Browser();
    b.profile = mkdtempSync(join(tmpdir(), 'boltramixen-chromium-'));
    b.process = spawn('chromium', [
      '--headless=new', '--no-sandbox', '--remote-debugging-pipe', '--no-first-run',
      '--no-default-browser-check', '--disable-gpu', '--mute-audio',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      `--user-data-dir=${b.profile}`, `--window-size=${width},${height}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    b.stderr = '';
    b.process.stderr.on('data', (d) => { b.stderr += d; });
    b.process.on('error', (e) => { b.failure = e; });
    b.process.stdio[3].on('error', (e) => { b.failure = b.failure || e; });
    b.nextId = 1;
    b.calls = new Map();
    b.listeners = [];
    let buffer = Buffer.alloc(0);
    b.process.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        b.dispatch(message);
      }
    });
    // A browser that is missing or dies at once fails here, by name, rather than never answering.
    const gone = new Promise((resolve, reject) => {
      b.process.once('error', (e) => reject(new Error(`chromium did not start: ${e.message}`)));
      b.process.once('exit', (code) => reject(new Error(`chromium ended at once (status ${code}): ${b.stderr.slice(-500)}`)));
    });
    const { targetInfos } = await Promise.race([b.call('Target.getTargets'), gone]);
    gone.catch(() => {});
    const page = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await b.call('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    b.session = sessionId;
    await b.send('Page.enable');
    await b.send('Runtime.enable');
    return b;
  }

  dispatch(message) {
    if (message.id && this.calls.has(message.id)) {
      const { resolve, reject, method } = this.calls.get(message.id);
      this.calls.delete(message.id);
      if (message.error) reject(new Error(`${method}: ${message.error.message}`));
      else resolve(message.result);
    } else if (message.method) {
      for (const l of this.listeners) l(message);
    }
  }

  call(method, params = {}, sessionId) {
    if (this.failure) throw new Error(`chromium did not start: ${this.failure.message}`);
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.calls.set(id, { resolve, reject, method }));
  }

  send(method, params = {}) { return this.call(method, params, this.session); }
  on(method, fn) { this.listeners.push((m) => { if (m.method === method) fn(m.params); }); }

  // The value of a page expression (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      throw new Error(`in page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Waits until a page expression is true; fails after seconds (generous: CI may be busy).
  async until(expression, what, seconds = 30) {
    const give_up = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > give_up) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  async close() {
    try { await Promise.race([this.call('Browser.close'), new Promise((r) => setTimeout(r, 2000))]); } catch (e) { /* gone */ }
    // Chromium's helpers are in its process group (it was started detached): all of them go.
    const gone = this.process.exitCode === null ? new Promise((r) => this.process.once('exit', r)) : null;
    try { process.kill(-this.process.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    if (gone) await gone;
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// Key events as a keyboard sends them: keydown with its text, then keyup.
const named = {
  Enter: { code: 'Enter', key: 'Enter', keyCode: 13, text: '\r' },
  Esc: { code: 'Escape', key: 'Escape', keyCode: 27 },
  Bksp: { code: 'Backspace', key: 'Backspace', keyCode: 8 },
  Break: { code: 'Pause', key: 'Pause', keyCode: 19, modifiers: 2 },
};
export function keyEvents(name) {
  if (named[name]) return named[name];
  const c = name;
  if (/^[0-9]$/.test(c)) return { code: 'Digit' + c, key: c, keyCode: c.charCodeAt(0), text: c };
  if (c === '-') return { code: 'Minus', key: '-', keyCode: 189, text: '-' };
  if (c === ' ') return { code: 'Space', key: ' ', keyCode: 32, text: ' ' };
  if (/^[a-z]$/.test(c)) return { code: 'Key' + c.toUpperCase(), key: c, keyCode: c.toUpperCase().charCodeAt(0), text: c };
  throw new Error(`no key event for ${name}`);
}

export async function press(browser, name) {
  const k = keyEvents(name);
  const common = { code: k.code, key: k.key, windowsVirtualKeyCode: k.keyCode, modifiers: k.modifiers || 0 };
  await browser.send('Input.dispatchKeyEvent', { type: k.text ? 'keyDown' : 'rawKeyDown', text: k.text, ...common });
  await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
}

// "12{Enter}" and the like: characters and {Name} keys.
export function parseKeys(script) {
  const keys = [];
  for (let i = 0; i < script.length; ++i) {
    if (script[i] === '{') {
      const end = script.indexOf('}', i);
      keys.push(script.slice(i + 1, end));
      i = end;
    } else {
      keys.push(script[i]);
    }
  }
  return keys;
}
