// SPDX-License-Identifier: MIT
// The browser tests' driver for Firefox: Debian's Firefox ESR, headless, driven over its own
// WebDriver BiDi (the Remote Agent) on a WebSocket of 127.0.0.1; no geckodriver (Debian has
// none, and npm's downloads its binary at install).
//
// Firefox writes under $HOME even with --profile (~/.cache/mozilla, ~/.config/mozilla) and
// downloads into $HOME/Downloads, so each browser has a folder of its own as HOME, with the
// profile in it; close() removes it. The profile's user.js gives Web Audio a mock device (there
// is no sound card: without it an AudioContext never leaves "suspended").
//
// A phone is emulated with the viewport's size and scale and, through the browser's own
// preferences (the Remote Agent's system access), a coarse pointer and touch points; touch
// itself is WebDriver's touch pointer.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { usages } from '../../src/hosts/web/keys.js';

const MOD_CTRL = 1, MOD_SHIFT = 2, MOD_ALT = 4, MOD_META = 16;

// The profile's preferences: a mock audio device; downloads without asking; none of the first
// run's pages, updates or reports.
const PREFERENCES = {
  'media.cubeb.force_mock_context': true,
  'browser.download.useDownloadDir': true,
  'browser.download.always_ask_before_handling_new_types': false,
  'browser.download.start_downloads_in_tmp_dir': false,
  'browser.download.alwaysOpenPanel': false,
  'browser.shell.checkDefaultBrowser': false,
  'app.update.disabledForTesting': true,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
};

// The WebDriver key values of the keyboard's keys (the rest are the characters of a US
// layout, from which Firefox derives `code`). Enter is U+E006: U+E007 would be NumpadEnter.
const specialKeys = {
  Enter: '\uE006', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Space: ' ', Pause: '\uE00B',
  Insert: '\uE016', Delete: '\uE017', Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  NumpadMultiply: '\uE024', NumpadAdd: '\uE025', NumpadSubtract: '\uE027', NumpadDecimal: '\uE028',
  NumpadDivide: '\uE029', NumpadEnter: '\uE007',
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';',
  Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/',
};
for (let i = 1; i <= 12; ++i) specialKeys['F' + i] = String.fromCharCode(0xE030 + i);
for (let i = 0; i <= 9; ++i) specialKeys['Numpad' + i] = String.fromCharCode(0xE01A + i);
const codes = Object.fromEntries(Object.entries(usages).map(([code, usage]) => [usage, code]).reverse());
const modifierKeys = [[MOD_CTRL, '\uE009'], [MOD_SHIFT, '\uE008'], [MOD_ALT, '\uE00A'], [MOD_META, '\uE03D']];

// The WebDriver key value of a keyboard usage: its special key, or its character unshifted.
export function keyValue(usage) {
  const code = codes[usage];
  if (!code) throw new Error(`no key for usage ${usage.toString(16)}`);
  if (specialKeys[code]) return specialKeys[code];
  if (/^Key[A-Z]$/.test(code)) return code[3].toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code[5];
  throw new Error(`no WebDriver key for ${code}`);
}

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
// which leaves the group at its start and names the browser's process in its arguments.
function processesOf(browser) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (Number(fields[2]) === browser || (/\/crashhelper$/.test(args[0]) && args[1] === String(browser))) {
        found.push(Number(entry));
      }
    } catch (e) { /* gone meanwhile */ }
  }
  return found;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Firefox {
  static async launch({ width = 800, height = 600 } = {}) {
    const b = new Firefox();
    b.engine = 'firefox';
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
      await b.call('session.subscribe', { events: ['log.entryAdded', 'browsingContext.userPromptOpened'] });
      // Leaving a page while a game runs asks first: the prompt is answered with b.leave (true:
      // leave, as when navigating between cases; false: stay), and its type noted in b.dialogs.
      b.leave = true;
      b.dialogs = [];
      b.on('browsingContext.userPromptOpened', (p) => {
        b.dialogs.push(p.type);
        b.call('browsingContext.handleUserPrompt', { context: p.context, accept: p.type === 'beforeunload' ? b.leave : true }).catch(() => {});
      });
      await b.viewport({ width, height });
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

  // Resolves once the new document has loaded.
  async navigate(url) {
    await this.call('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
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
  async press({ usage, modifiers = 0 }) {
    const held = modifierKeys.filter(([bit]) => modifiers & bit).map(([, value]) => value);
    const key = keyValue(usage);
    const actions = [
      ...held.map((value) => ({ type: 'keyDown', value })),
      { type: 'keyDown', value: key }, { type: 'keyUp', value: key },
      ...held.reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    await this.call('input.performActions', { context: this.context, actions: [{ type: 'key', id: 'keyboard', actions }] });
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

  // A preference of the browser, set in its parent process (undefined: back to its default).
  async preference(name, value) {
    if (!this.chrome) {
      const { contexts } = await this.call('browsingContext.getTree', { maxDepth: 0, 'moz:scope': 'chrome' });
      this.chrome = contexts[0].context;
    }
    const set = value === undefined ? 'clearUserPref' : typeof value === 'boolean' ? 'setBoolPref' : 'setIntPref';
    const r = await this.call('script.evaluate', {
      expression: `Services.prefs.${set}(${JSON.stringify(name)}${value === undefined ? '' : `, ${JSON.stringify(value)}`})`,
      target: { context: this.chrome }, awaitPromise: false, resultOwnership: 'none',
    });
    if (r.type === 'exception') throw new Error(`firefox: the preference ${name}: ${r.exceptionDetails.text}`);
  }

  // The emulated screen: its size in CSS pixels, device pixels a CSS pixel, and for a phone a
  // touch screen (a coarse pointer that cannot hover, five touch points). null: the size the
  // browser was launched with, a desktop's.
  async viewport(size) {
    const { width, height, dpr = 1, mobile = false } = size || this.size;
    if (!this.size) this.size = { width, height };
    await this.call('browsingContext.setViewport', { context: this.context, viewport: { width, height }, devicePixelRatio: dpr });
    if (mobile !== !!this.mobile) {
      // ui.primaryPointerCapabilities: 1 coarse, 2 fine, 4 hover.
      await this.preference('ui.primaryPointerCapabilities', mobile ? 1 : undefined);
      await this.preference('ui.allPointerCapabilities', mobile ? 1 : undefined);
      await this.preference('dom.maxtouchpoints.testing.value', mobile ? 5 : undefined);
      this.mobile = mobile;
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

  // Ends the browser and every process of it, and removes its folder. Firefox's helpers (its
  // fork server and what that started, its crash helper) outlive the browser by a moment:
  // they are given a second, then ended.
  async close() {
    const running = () => !this.failed && this.process.exitCode === null && this.process.signalCode === null;
    const exited = new Promise((r) => (running() ? this.process.once('exit', r) : r()));
    this.process.once('error', () => this.process.emit('exit'));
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
