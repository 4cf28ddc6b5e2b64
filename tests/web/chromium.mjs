// SPDX-License-Identifier: MIT
// The browser tests' driver (tests/web/driver.mjs) for Debian's headless Chromium, over the
// DevTools protocol on a pipe.
//
// The DevTools client is our own, about a hundred lines, rather than puppeteer-core: the tests
// need a few of the protocol's calls (navigate, evaluate, key, mouse and touch events, device
// metrics, files and downloads) on Debian's own Chromium, which a client pinned to its
// protocol version follows only as far as its release allows (puppeteer-core 24 is the last
// for node 20, and each release expects a newer Chromium than Debian may ship); it needs no
// npm download at set-up, which keeps make test working offline from Debian's packages alone;
// and its teardown (close(), below) is one we can make certain, which a library's
// browser.close() does not promise for Chromium's helper processes.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Driver, MOD_ALT, MOD_CTRL, MOD_META, MOD_SHIFT, keyOf } from './driver.mjs';

// A headless Chromium with one page; send(method, params) talks to that page, call(method,
// params) to the browser.
export default class Chromium extends Driver {
  constructor() { super('chromium'); }

  static async launch({ width = 800, height = 600 } = {}) {
    const b = new Chromium();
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
    // A dialog (leaving while a game runs asks first) answered with leave, its type noted.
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
      for (const l of [...this.listeners]) l(message);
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
  once(method, fn) {
    const listener = (m) => {
      if (m.method !== method) return;
      this.listeners.splice(this.listeners.indexOf(listener), 1);
      fn(m.params);
    };
    this.listeners.push(listener);
  }

  // The value of a page expression (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      throw new Error(`in page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // A navigation under way replaces the page the expression ran in.
  passing(error) {
    return /Execution context was destroyed|Cannot find context/.test(error.message) || super.passing(error);
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => this.once('Page.loadEventFired', resolve));
    const r = await this.send('Page.navigate', { url });
    if (r.errorText) throw new Error(`navigating to ${url}: ${r.errorText}`);
    await loaded;
  }

  async press(stroke) {
    const k = keyEvent(stroke);
    const common = { code: k.code, key: k.key, windowsVirtualKeyCode: k.keyCode, modifiers: k.modifiers };
    await this.send('Input.dispatchKeyEvent', { type: k.text ? 'keyDown' : 'rawKeyDown', text: k.text || undefined, ...common });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async viewport(screen) {
    if (!screen) {
      await this.send('Emulation.clearDeviceMetricsOverride');
      await this.send('Emulation.setTouchEmulationEnabled', { enabled: false });
      return;
    }
    const { width, height, dpr = 1, mobile = false, touch = mobile } = screen;
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: dpr, mobile });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }

  async addInitScript(source) {
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  async setFiles(selector, paths) {
    const { root } = await this.send('DOM.getDocument');
    const { nodeId } = await this.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    await this.send('DOM.setFileInputFiles', { nodeId, files: paths });
  }

  async downloads(dir) {
    await this.call('Browser.setDownloadBehavior', dir ? { behavior: 'allow', downloadPath: dir } : { behavior: 'deny' });
  }

  onConsole(fn) {
    this.on('Runtime.consoleAPICalled', (p) => {
      fn({ level: p.type === 'warning' ? 'warn' : p.type, text: p.args.map((a) => String(a.value ?? a.description)).join(' ') });
    });
  }

  onError(fn) {
    this.on('Runtime.exceptionThrown', (p) => fn(p.exceptionDetails.exception?.description || p.exceptionDetails.text));
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async accessibleNode(selector) {
    const { root } = await this.send('DOM.getDocument');
    const { nodeId } = await this.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { nodes } = await this.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
    const node = nodes[0];
    const pressed = (node.properties || []).find((p) => p.name === 'pressed');
    return { role: node.role?.value, name: node.name?.value, pressed: pressed ? pressed.value.value : undefined };
  }

  async liveRegionTexts() {
    if (!this.accessibility) {
      await this.send('Accessibility.enable');
      this.accessibility = true;
    }
    const { nodes } = await this.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const region = nodes.find((n) => (n.properties || []).some((p) => p.name === 'live' && p.value.value === 'polite'));
    if (!region) return null;
    const texts = [];
    const walk = (n) => {
      if (n.role?.value === 'StaticText') texts.push(n.name.value);
      else for (const c of n.childIds || []) if (byId.has(c)) walk(byId.get(c));
    };
    walk(region);
    return texts;
  }

  async scriptTime() {
    if (!this.performance) {
      await this.send('Performance.enable');
      this.performance = true;
    }
    const { metrics } = await this.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ScriptDuration').value * 1000;
  }

  async installabilityErrors() {
    const { installabilityErrors } = await this.send('Page.getInstallabilityErrors');
    return installabilityErrors;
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


// A stroke as DevTools' key event: keyOf()'s fields, the Windows key code Chromium wants and
// the DevTools modifiers.
const virtualKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9, Space: 32, Pause: 19, Minus: 189, Equal: 187 };
for (let i = 1; i <= 12; ++i) virtualKeys['F' + i] = 111 + i;
function keyEvent(stroke) {
  const k = keyOf(stroke);
  const letter = /^Key[A-Z]$/.test(k.code) ? k.code[3] : '';
  const digit = /^Digit[0-9]$/.test(k.code) ? k.code[5] : '';
  return {
    ...k,
    keyCode: virtualKeys[k.code] ?? (letter ? letter.charCodeAt(0) : digit ? digit.charCodeAt(0) : 0),
    modifiers: (stroke.modifiers & MOD_CTRL ? 2 : 0) | (stroke.modifiers & MOD_SHIFT ? 8 : 0) |
               (stroke.modifiers & MOD_ALT ? 1 : 0) | (stroke.modifiers & MOD_META ? 4 : 0),
  };
}
