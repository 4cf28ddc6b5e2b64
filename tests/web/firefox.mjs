// SPDX-License-Identifier: MIT
// The browser tests' driver (tests/web/driver.mjs) for Firefox: Debian's Firefox ESR, headless,
// driven over its own WebDriver BiDi (the Remote Agent) on a WebSocket of 127.0.0.1 (Debian's
// node-ws: the node of Debian 12 has no WebSocket of its own); no geckodriver (Debian has none,
// and npm's downloads its binary at install).
//
// Firefox writes under $HOME even with --profile (~/.cache/mozilla, ~/.config/mozilla) and
// downloads into $HOME/Downloads, so each browser has a folder of its own as HOME, with the
// profile in it; close() removes it. The profile's user.js gives Web Audio a mock device (there
// is no sound card: without it an AudioContext never leaves "suspended").
//
// Some of what the tests need is in the browser's own window (its parent process), which the
// Remote Agent reaches with its system access (--remote-allow-system-access; the one session
// it allows is ours from the start): the keyboard's focus put in the page, the preferences
// that make a phone's coarse pointer and touch points (touch itself is WebDriver's touch
// pointer), the accessibility tree (the browser's own accessibility service) and the process
// of the page (for its main thread's time).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Driver, webDriverKeyActions } from './driver.mjs';

// Debian's node finds node-ws by its name among Debian's module folders; another node (one
// installed from elsewhere) by the folder Debian installs it in.
const require = createRequire(import.meta.url);
const WebSocket = (() => {
  try { return require('ws'); } catch (e) { return require('/usr/share/nodejs/ws'); }
})();

// The profile's preferences: Web Audio on Firefox's stand-in for a sound card; no downloads
// panel, which would open at each download and take the keyboard's focus from the page (the
// Remote Agent sets what automation wants besides: no first run's pages, updates or reports).
const PREFERENCES = {
  'media.cubeb.force_mock_context': true,
  'browser.download.alwaysOpenPanel': false,
};

// A BiDi remote value as JSON would give it (what DevTools' returnByValue gives).
function fromRemote(v) {
  switch (v.type) {
    case 'undefined': return undefined;
    case 'null': return null;
    case 'string': case 'boolean': return v.value;
    case 'number': return typeof v.value === 'number' ? v.value : { NaN: NaN, '-0': -0, Infinity: Infinity, '-Infinity': -Infinity }[v.value];
    case 'bigint': return BigInt(v.value);
    case 'array': case 'set': return (v.value || []).map(fromRemote);
    case 'object': case 'map':
      return Object.fromEntries((v.value || []).map(([k, x]) => [typeof k === 'string' ? k : fromRemote(k), fromRemote(x)]));
    case 'date': return v.value;
    default: return {};
  }
}

// The processes of a browser, by /proc: those of its process group, and its crash helper,
// which leaves the group at its start and names the browser's process in its arguments. A
// zombie has ended: whoever adopted it reaps it in its own time (here a second and more).
function processesOf(browser) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (fields[0] === 'Z') continue;
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (Number(fields[2]) === browser || (/\/crashhelper$/.test(args[0]) && args[1] === String(browser))) {
        found.push(Number(entry));
      }
    } catch (e) { /* gone meanwhile */ }
  }
  return found;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export default class Firefox extends Driver {
  constructor() { super('firefox'); }

  static async launch({ width = 800, height = 600 } = {}) {
    const b = new Firefox();
    b.home = mkdtempSync(join(tmpdir(), 'boltramixen-firefox-'));
    b.profile = join(b.home, 'profile');
    mkdirSync(b.profile);
    writeFileSync(join(b.profile, 'user.js'), Object.entries(PREFERENCES)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join(''));
    b.stderr = '';
    b.nextId = 1;
    b.calls = new Map();
    b.listeners = [];
    b.process = spawn('firefox-esr', [
      '--headless', '--no-remote', '--remote-debugging-port=0', '--remote-allow-system-access',
      '--profile', b.profile, 'about:blank',
    ], { env: { ...process.env, HOME: b.home, MOZ_CRASHREPORTER_DISABLE: '1' }, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    b.process.stderr.on('data', (d) => { b.stderr += d; });
    b.process.on('error', () => { b.failed = true; });
    try {
      // Up once it says where its Remote Agent listens; missing or ended at once, it fails here.
      const address = await new Promise((resolve, reject) => {
        const listening = () => {
          const m = /WebDriver BiDi listening on (ws:\/\/[^\s]+)/.exec(b.stderr);
          if (m) resolve(m[1]);
        };
        b.process.stderr.on('data', listening);
        b.process.once('error', (e) => reject(new Error(`firefox did not start: ${e.message}`)));
        b.process.once('exit', (code, signal) => reject(new Error(
          `firefox ended at once (${signal || `status ${code}`}): ${b.stderr.slice(-2000)}`)));
        setTimeout(() => reject(new Error(`firefox did not start its Remote Agent in 60 s: ${b.stderr.slice(-2000)}`)), 60000).unref();
      });
      b.socket = new WebSocket(`${address}/session`);
      await new Promise((resolve, reject) => {
        b.socket.onopen = resolve;
        b.socket.onerror = () => reject(new Error(`firefox: no WebDriver BiDi at ${address}: ${b.stderr.slice(-2000)}`));
      });
      b.socket.onmessage = (m) => b.dispatch(JSON.parse(m.data));
      b.socket.onclose = () => {
        for (const { reject, method } of b.calls.values()) reject(new Error(`${method}: firefox closed its connection`));
        b.calls.clear();
      };
      // Prompts are answered by the tests (below), never by the browser itself.
      await b.call('session.new', { capabilities: { alwaysMatch: { unhandledPromptBehavior: { default: 'ignore', beforeUnload: 'ignore' } } } });
      const { contexts } = await b.call('browsingContext.getTree', { maxDepth: 0 });
      b.context = contexts[0].context;
      await b.call('session.subscribe', { events: [
        'log.entryAdded', 'browsingContext.userPromptOpened', 'browsingContext.downloadWillBegin', 'browsingContext.downloadEnd'] });
      // A prompt (leaving while a game runs asks first) answered with leave, its type noted.
      b.on('browsingContext.userPromptOpened', (p) => {
        b.dialogs.push(p.type);
        b.call('browsingContext.handleUserPrompt', { context: p.context, accept: p.type === 'beforeunload' ? b.leave : true }).catch(() => {});
      });
      // Downloads under way (by address) and the files of those that ended whole.
      b.downloading = new Set();
      b.finished = new Set();
      b.on('browsingContext.downloadWillBegin', (p) => b.downloading.add(p.url));
      b.on('browsingContext.downloadEnd', (p) => {
        b.downloading.delete(p.url);
        if (p.status === 'complete') b.finished.add(p.filepath);
      });
      await b.viewport({ width, height });  // headless, the window's size is not its own
    } catch (e) {
      await b.close();
      throw e;
    }
    return b;
  }

  dispatch(message) {
    if (message.id !== undefined && this.calls.has(message.id)) {
      const { resolve, reject, method } = this.calls.get(message.id);
      this.calls.delete(message.id);
      if (message.type === 'error') reject(new Error(`${method}: ${message.error}: ${message.message}`));
      else resolve(message.result);
    } else if (message.type === 'event') {
      for (const l of this.listeners) l(message);
    }
  }

  call(method, params = {}) {
    if (!this.socket || this.socket.readyState !== WebSocket.OPEN) {
      return Promise.reject(new Error(`${method}: firefox is not connected: ${this.stderr.slice(-2000)}`));
    }
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.calls.set(id, { resolve, reject, method }));
  }

  on(method, fn) { this.listeners.push((m) => { if (m.method === method) fn(m.params); }); }

  // Resolves once the new document has loaded, with the keyboard's focus in it, as after a
  // person's navigation from the address bar (headless, the focus stays in the browser's own
  // window otherwise, and the page has none: no focus events, no :focus).
  async navigate(url) {
    await this.call('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
    await this.inBrowser('gBrowser.selectedBrowser.focus()');
  }

  // The value of a page expression (awaited when it is a promise), as JSON gives it.
  async evaluate(expression) {
    const r = await this.call('script.evaluate', {
      expression, target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
      serializationOptions: { maxObjectDepth: 64, maxDomDepth: 0 },
    });
    if (r.type === 'exception') throw new Error(`in page: ${r.exceptionDetails.text}`);
    return fromRemote(r.result);
  }

  // One key down and up, with its modifiers held around it.
  async press(stroke) {
    await this.call('input.performActions', { context: this.context, actions: [{ type: 'key', id: 'keyboard', actions: webDriverKeyActions(stroke) }] });
  }

  async pointer(x, y, pointerType) {
    await this.call('input.performActions', {
      context: this.context,
      actions: [{
        type: 'pointer', id: pointerType, parameters: { pointerType },
        actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                  { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  click(x, y) { return this.pointer(x, y, 'mouse'); }
  tap(x, y) { return this.pointer(x, y, 'touch'); }

  // The value of an expression in the browser's own window (its parent process), where
  // Services and the accessibility service are.
  async inBrowser(expression) {
    if (!this.chrome) {
      const { contexts } = await this.call('browsingContext.getTree', { maxDepth: 0, 'moz:scope': 'chrome' });
      this.chrome = contexts[0].context;
    }
    const r = await this.call('script.evaluate', {
      expression, target: { context: this.chrome }, awaitPromise: true, resultOwnership: 'none',
      serializationOptions: { maxObjectDepth: 64 },
    });
    if (r.type === 'exception') throw new Error(`firefox, in its own window: ${r.exceptionDetails.text}`);
    return fromRemote(r.result);
  }

  // A preference of the browser (undefined: back to its default).
  async preference(name, value) {
    const set = value === undefined ? 'clearUserPref' : typeof value === 'boolean' ? 'setBoolPref' : 'setIntPref';
    await this.inBrowser(`Services.prefs.${set}(${JSON.stringify(name)}${value === undefined ? '' : `, ${JSON.stringify(value)}`})`);
  }

  // The emulated screen; a touch screen has a coarse pointer that cannot hover and five touch
  // points (the browser's preferences, in every document loaded from then on). null: the
  // window's own again, a desktop's.
  async viewport(screen) {
    const { width, height, dpr = 1, mobile = false, touch = mobile } = screen || {};
    await this.call('browsingContext.setViewport', {
      context: this.context, viewport: screen ? { width, height } : null, devicePixelRatio: screen ? dpr : null,
    });
    if (touch !== !!this.touch) {
      // ui.primaryPointerCapabilities: 1 coarse, 2 fine, 4 hover.
      await this.preference('ui.primaryPointerCapabilities', touch ? 1 : undefined);
      await this.preference('ui.allPointerCapabilities', touch ? 1 : undefined);
      await this.preference('dom.maxtouchpoints.testing.value', touch ? 5 : undefined);
      this.touch = touch;
    }
  }

  // Runs before the page's own scripts, in every document from now on.
  async addInitScript(source) {
    await this.call('script.addPreloadScript', { functionDeclaration: `() => {\n${source}\n}`, contexts: [this.context] });
  }

  // A file input's files, with its input and change events.
  async setFiles(selector, paths) {
    const { nodes } = await this.call('browsingContext.locateNodes', { context: this.context, locator: { type: 'css', value: selector }, maxNodeCount: 1 });
    if (!nodes.length) throw new Error(`setFiles: no element ${selector}`);
    await this.call('input.setFiles', { context: this.context, element: { sharedId: nodes[0].sharedId }, files: paths });
  }

  // Downloads allowed into dir, or (null) denied.
  async downloads(dir) {
    await this.call('browser.setDownloadBehavior', {
      downloadBehavior: dir ? { type: 'allowed', destinationFolder: dir } : { type: 'denied' },
    });
  }

  // The files downloaded into dir once every download has ended, by the browser's word: a
  // download's files (its name, reserved empty, and its data under a name of its own) are
  // there before the browser says it has begun.
  downloaded(dir) {
    if (this.downloading.size) return null;
    const files = readdirSync(dir);
    return files.length && files.every((f) => this.finished.has(join(dir, f))) ? files : null;
  }

  // Console lines ({ level: log, error, warn, info or debug; text }) and uncaught errors.
  onConsole(fn) {
    this.on('log.entryAdded', (p) => {
      if (p.type === 'console') fn({ level: p.method, text: p.args ? p.args.map((a) => (a.type === 'string' ? a.value : JSON.stringify(fromRemote(a)))).join(' ') : p.text });
    });
  }

  onError(fn) { this.on('log.entryAdded', (p) => { if (p.type === 'javascript') fn(p.text); }); }

  async screenshot() {
    const { data } = await this.call('browsingContext.captureScreenshot', { context: this.context });
    return Buffer.from(data, 'base64');
  }

  // The accessible of the element at selector, from the browser's accessibility service: the
  // tree of the page's document as the parent process has it, up to date once the page has
  // drawn twice (the updates come on the same channel as the answer to that).
  async accessibleDocument() {
    await this.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
    return this.inBrowser(`(async () => {
      const service = Cc['@mozilla.org/accessibilityService;1'].getService(Ci.nsIAccessibilityService);
      const roles = { pushbutton: 'button', 'toggle button': 'button', 'text leaf': 'StaticText' };
      for (let tries = 0; tries < 250; ++tries) {
        const document = service.getAccessibleFor(gBrowser.selectedBrowser)?.firstChild;
        if (document) {
          const node = (a) => {
            const state = {}, extra = {};
            a.getState(state, extra);
            const attributes = {};
            for (const p of a.attributes.enumerate()) attributes[p.key] = p.value;
            const role = service.getStringRole(a.role);
            const children = [];
            for (let c = a.firstChild; c; c = c.nextSibling) children.push(node(c));
            return { role: roles[role] || role, name: a.name ?? undefined, id: a.id || undefined, live: attributes.live,
                     pressed: role !== 'toggle button' ? undefined : state.value & Ci.nsIAccessibleStates.STATE_MIXED ? 'mixed'
                       : state.value & Ci.nsIAccessibleStates.STATE_PRESSED ? 'true' : 'false', children };
          };
          if (document.childCount) return node(document);
        }
        await new Promise((r) => setTimeout(r, 20));
      }
      throw new Error('no accessible document for the page');
    })()`);
  }

  async accessibleNode(selector) {
    const id = await this.evaluate(`document.querySelector(${JSON.stringify(selector)})?.id`);
    if (!id) throw new Error(`firefox: the accessible of ${selector} is found by its element's id, and it has none`);
    const find = (n) => (n.id === id ? n : n.children.map(find).find(Boolean));
    const found = find(await this.accessibleDocument());
    if (!found) return {};
    return { role: found.role, name: found.name, pressed: found.pressed };
  }

  async liveRegionTexts() {
    const find = (n) => (n.live === 'polite' ? n : n.children.map(find).find(Boolean));
    const region = find(await this.accessibleDocument());
    if (!region) return null;
    const texts = [];
    const walk = (n) => { if (n.role === 'StaticText') texts.push(n.name); else n.children.forEach(walk); };
    walk(region);
    return texts;
  }

  // Firefox counts no script time alone: this is the CPU time of the main thread of the page's
  // process, where its scripts run, with its layout and painting (more than its script time,
  // never less), in milliseconds.
  async scriptTime() {
    const pid = await this.inBrowser('gBrowser.selectedBrowser.browsingContext.currentWindowGlobal.osPid');
    return Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
  }

  async installabilityErrors() {
    this.skip('installability: Firefox on the desktop installs no web app, and says nothing of why it would not');
  }

  // A navigation under way replaces the page the expression ran in.
  passing(error) {
    return /no such frame|destroyed before query|DiscardedBrowsingContext|context has been discarded/.test(error.message) ||
      super.passing(error);
  }

  // Ends the browser and every process of it, and removes its folder. Firefox's helpers (its
  // fork server and what that started, its crash helper) outlive the browser by a moment:
  // they are given a second, then ended.
  async close() {
    const running = () => !this.failed && this.process.exitCode === null && this.process.signalCode === null;
    const exited = new Promise((r) => (running() ? this.process.once('exit', r) : r()));
    if (this.socket && this.socket.readyState === WebSocket.OPEN) {
      await Promise.race([this.call('browser.close').catch(() => {}), exited, sleep(5000)]);
    }
    if (running()) {
      try { process.kill(-this.process.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    }
    await exited;
    if (this.socket) this.socket.close();
    for (let waited = 0, left; (left = processesOf(this.process.pid)).length; waited += 50) {
      if (waited >= 1000) {
        for (const pid of left) {
          try { process.kill(pid, 'SIGKILL'); } catch (e) { /* gone meanwhile */ }
        }
      }
      await sleep(50);
    }
    this.process.stderr.destroy();
    rmSync(this.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
