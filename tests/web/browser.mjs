// SPDX-License-Identifier: MIT
// Helpers of the browser tests: the site served on 127.0.0.1, headless Chromium driven over the
// DevTools protocol on a pipe, keys typed as a person types them.
//
// The DevTools client is our own, about a hundred lines, rather than puppeteer-core: the tests
// need five of the protocol's calls (navigate, evaluate, key and touch events, device metrics)
// on Debian's own Chromium, which a client pinned to its protocol version follows only as far
// as its release allows (puppeteer-core 24 is the last for node 20, and each release expects a
// newer Chromium than Debian may ship); it needs no npm download at set-up, which keeps
// make test working offline from Debian's packages alone; and its teardown (close(), below) is
// one we can make certain, which a library's browser.close() does not promise for Chromium's
// helper processes.
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import { usages } from '../../src/hosts/web/keys.js';

// A stroke's modifiers, the tests' own flags (the page's bits are the wasm's).
export const MOD_CTRL = 1, MOD_SHIFT = 2, MOD_ALT = 4, MOD_META = 16;

const types = {
  '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '': 'text/plain',
  '.fonts': 'text/plain', '.txt': 'text/plain',
};

// Serves dir on a free port of 127.0.0.1, and files beside it (extra: a path such as '/a.txt'
// to a file); resolves to { url, close, requests }. requests lists every request, in order: its
// path, and whether the service worker made it. answer(path), if given, may answer a request
// in place of the file: { status, type, body, headers }, or nothing for the file. port: 0 for
// a free one.
export function serve(dir, { answer, port = 0, extra = {} } = {}) {
  if (!existsSync(join(dir, 'index.html'))) {
    throw new Error(`no site in ${dir}: run make web first`);
  }
  const requests = [];
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requests.push({ path, worker: /\/sw\.js$/.test(request.headers.referer || '') });
    const own = answer && answer(path);
    if (own) {
      response.writeHead(own.status, { 'Content-Type': own.type, ...own.headers }).end(own.body);
      return;
    }
    const file = extra[path] || join(dir, path === '/' ? 'index.html' : path);
    if (!(extra[path] || file.startsWith(dir)) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(Number(port), '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        // Stops serving at once, open connections too: the page is then offline.
        close: () => { server.close(); server.closeAllConnections(); },
      });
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
    // Leaving a page while a game runs asks first: the dialog is answered with b.leave (true:
    // leave, as when navigating between cases; false: stay), and its type noted in b.dialogs.
    b.leave = true;
    b.dialogs = [];
    b.on('Page.javascriptDialogOpening', (p) => {
      b.dialogs.push(p.type);
      b.send('Page.handleJavaScriptDialog', { accept: b.leave }).catch(() => {});
    });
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
      try {
        if (await this.evaluate(expression)) return;
      } catch (e) {
        // A navigation under way replaces the page the expression ran in, or the new page has
        // not made its elements yet: ask again, and say the last error if the time runs out.
        const passing = /Execution context was destroyed|Cannot find context|Cannot read properties of null/;
        if (!passing.test(e.message) || Date.now() > give_up) throw e;
      }
      if (Date.now() > give_up) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  // Ends the browser and every helper of it, and waits until they are gone. Chromium and its
  // helpers are one process group (it was started detached), signalled while its leader is
  // still unreaped: then the group's number cannot yet belong to anyone else.
  async close() {
    const running = () => this.process.exitCode === null && this.process.signalCode === null;
    const exited = new Promise((r) => (running() ? this.process.once('exit', r) : r()));
    try {
      await Promise.race([this.call('Browser.close'), exited, new Promise((r) => setTimeout(r, 2000))]);
    } catch (e) { /* gone */ }
    if (running()) {
      try { process.kill(-this.process.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    }
    await exited;
    for (const stream of this.process.stdio) if (stream) stream.destroy();
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// The key presses that type a key script, as boltramixen-replay --print-keys gives them from the
// keyboard's one table: { usage, modifiers, text }.
export function keyStrokes(replay, script) {
  const r = spawnSync(replay, ['--print-keys', script], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${replay} --print-keys '${script}': ${r.stderr || r.error}`);
  return r.stdout.split('\n').filter(Boolean).map((line) => {
    const [usage, modifiers, text] = line.split(' ');
    return { usage: parseInt(usage, 16), modifiers: Number(modifiers),
             text: text === '-' ? '' : String.fromCodePoint(parseInt(text, 16)) };
  });
}

// A key press as a keyboard's events, through the page's own table of KeyboardEvent.code to
// usage, backwards: the code, the key (its text, else its name, or its letter under Ctrl), the
// Windows key code Chromium wants, the text typed and the DevTools modifiers.
const codes = Object.fromEntries(Object.entries(usages).map(([code, usage]) => [usage, code]).reverse());
const virtualKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9, Space: 32, Pause: 19, Minus: 189, Equal: 187 };
for (let i = 1; i <= 12; ++i) virtualKeys['F' + i] = 111 + i;
export function keyEvents({ usage, modifiers, text }) {
  const code = codes[usage];
  if (!code) throw new Error(`no key event for usage ${usage.toString(16)} (text '${text}')`);
  const letter = /^Key[A-Z]$/.test(code) ? code[3].toLowerCase() : '';
  const digit = /^Digit[0-9]$/.test(code) ? code[5] : '';
  return {
    code,
    key: text || letter || (code === 'Escape' ? 'Escape' : code),
    keyCode: virtualKeys[code] ?? (letter ? letter.toUpperCase().charCodeAt(0) : digit ? digit.charCodeAt(0) : 0),
    text: text || (code === 'Enter' ? '\r' : ''),
    modifiers: (modifiers & MOD_CTRL ? 2 : 0) | (modifiers & MOD_SHIFT ? 8 : 0) |
               (modifiers & MOD_ALT ? 1 : 0) | (modifiers & MOD_META ? 4 : 0),
  };
}

export async function press(browser, stroke) {
  const k = keyEvents(stroke);
  const common = { code: k.code, key: k.key, windowsVirtualKeyCode: k.keyCode, modifiers: k.modifiers };
  await browser.send('Input.dispatchKeyEvent', { type: k.text ? 'keyDown' : 'rawKeyDown', text: k.text || undefined, ...common });
  await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
}

// Types a key script, each key pressed and released.
export async function type(browser, replay, script) {
  for (const stroke of keyStrokes(replay, script)) await press(browser, stroke);
}
