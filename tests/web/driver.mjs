// SPDX-License-Identifier: MIT
// The one interface the browser tests drive an engine through, and what the engines share:
// the site served on 127.0.0.1, keys typed as a person types them, waiting on the page, the
// skip of what an engine cannot do, and launch(), which picks an engine's implementation by
// name (tests/web/chromium.mjs, firefox.mjs, webkit.mjs; each default-exports a subclass of
// Driver with a static launch(options)).
//
// A case is written once against Driver's methods and runs in every engine. What only some
// engines can report (the accessibility tree, script time, installability) is a method too: an
// engine that cannot throws a Skip from it, with the reason, and the case either skips whole
// (the runner prints "skipped in ENGINE: why" and exits with SKIP_STATUS) or, through
// driver.partly(), goes on without that one check.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { usages } from '../../src/hosts/web/keys.js';

// A stroke's modifiers, the tests' own flags (the page's bits are the wasm's).
export const MOD_CTRL = 1, MOD_SHIFT = 2, MOD_ALT = 4, MOD_META = 16;

// The status of a test that cannot run where it is run (the registry's SKIP_RETURN_CODE).
export const SKIP_STATUS = 77;

// What an engine cannot do: thrown by a driver's method or a case, caught by the runner.
export class Skip extends Error {
  constructor(engine, why) {
    super(`skipped in ${engine}: ${why}`);
    this.engine = engine;
    this.why = why;
  }
}

// The status a case's run ends with, after saying why when it was skipped or failed: 0 for
// none (it passed), SKIP_STATUS for a Skip, 1 for any other error.
export function statusOf(error) {
  if (!error) return 0;
  if (error instanceof Skip) {
    console.log(error.message);
    return SKIP_STATUS;
  }
  return 1;
}

// The engines, by name, and the file of each one's implementation.
const implementations = { chromium: './chromium.mjs', firefox: './firefox.mjs', webkit: './webkit.mjs' };
export const engines = Object.keys(implementations);

// A running browser of ENGINE with one page of width x height CSS pixels. options, besides
// width and height, are the engine's own. Fails by name for an engine with no implementation.
export async function launch(engine, options = {}) {
  const file = implementations[engine];
  if (!file) throw new Error(`no browser engine '${engine}' (one of ${engines.join(', ')})`);
  const url = new URL(file, import.meta.url);
  if (!existsSync(fileURLToPath(url))) throw new Error(`${engine}: its driver tests/web/${file.slice(2)} is missing`);
  const { default: Engine } = await import(url);
  return Engine.launch({ width: 800, height: 600, ...options });
}

// The base of the engines' drivers. An engine overrides every method that says "each engine";
// the rest are shared. Coordinates are CSS pixels of the viewport; a stroke is
// { usage, modifiers, text } as keyStrokes() gives it.
export class Driver {
  constructor(engine) {
    this.engine = engine;
    // Leaving a page while a game runs asks first: the dialog is answered with leave (true:
    // leave, as when navigating between cases; false: stay), and its type ('beforeunload',
    // 'alert'...) pushed to dialogs.
    this.leave = true;
    this.dialogs = [];
  }

  // Each engine: opens url; resolves once the new document has loaded (its load event).
  async navigate(url) { this.unsupported('navigate'); }

  // Each engine: the value of a page expression (as JSON), awaited when it is a promise. An
  // exception in the page rejects with "in page: ...".
  async evaluate(expression) { this.unsupported('evaluate'); }

  // Each engine: one key pressed and released, as trusted keyboard events (keyOf() gives the
  // code, key and text of a stroke).
  async press(stroke) { this.unsupported('press'); }

  // Each engine: a mouse click (left button down and up) / a touch (one finger down and up).
  async click(x, y) { this.unsupported('click'); }
  async tap(x, y) { this.unsupported('tap'); }

  // Each engine: the emulated screen, { width, height, dpr = 1, mobile = false, touch = mobile }
  // (mobile: a phone's viewport; touch: touch events and a coarse pointer); null: the window's
  // own again.
  async viewport(screen) { this.unsupported('viewport'); }

  // Each engine: source run before the page's own scripts, in every document from now on.
  async addInitScript(source) { this.unsupported('addInitScript'); }

  // Each engine: the files of the file input at selector, with its change event.
  async setFiles(selector, paths) { this.unsupported('setFiles'); }

  // Each engine: downloads allowed into dir, or denied (null).
  async downloads(dir) { this.unsupported('downloads'); }

  // The names of the files downloaded into dir once every download there has finished, else
  // null: while a partial file (Chromium's .crdownload, Firefox's .part) is there, or a file is
  // still empty (Chromium reserves the name with an empty file). An engine with another way
  // overrides it.
  downloaded(dir) {
    const all = readdirSync(dir);
    if (all.some((f) => /\.(crdownload|part)$/.test(f))) return null;
    const files = all.filter((f) => statSync(join(dir, f)).size > 0);
    return files.length && files.length === all.length ? files : null;
  }

  // Each engine: fn({ level, text }) for each console line of the page from now on (level the
  // console's method: 'log', 'info', 'warn', 'error', 'debug'; text the arguments as strings
  // joined by spaces, an Error as its stack or message); fn(text) for each exception the page
  // did not catch.
  onConsole(fn) { this.unsupported('onConsole'); }
  onError(fn) { this.unsupported('onError'); }

  // Each engine: the viewport as a PNG (a Buffer).
  async screenshot() { this.unsupported('screenshot'); }

  // Each engine: ends the browser and every process of it, and waits until they are gone.
  async close() {}

  // Engine-only, skipped where the engine cannot report them:
  // The accessible node of the element at selector: { role, name, pressed }, role as ARIA
  // names it ('button'), pressed the node's pressed state as the engine gives it (cases
  // compare it, before and after) and undefined where the node has none.
  async accessibleNode(selector) { this.unsupported('the accessibility tree'); }
  // The texts of the page's polite live region as the accessibility tree has them (its static
  // texts, in order); null when the tree has no live region.
  async liveRegionTexts() { this.unsupported('the accessibility tree'); }
  // Milliseconds of script the page has run so far (a running count: differences measure).
  async scriptTime() { this.unsupported('script-time metrics'); }
  // Why the browser would not install the page as an app; [] when it would.
  async installabilityErrors() { this.unsupported('installability errors'); }

  // ---- shared ----

  // Throws the skip of a case or a check, with its reason.
  skip(why) { throw new Skip(this.engine, why); }

  // The skip of a method this engine does not have. An engine overriding it with a skip of
  // its own says why.
  unsupported(what) { this.skip(`${what}: the ${this.engine} driver has no way to do it`); }

  // Runs the check fn, whose skip leaves out that check alone: the case goes on, saying so.
  async partly(fn) {
    try {
      return await fn();
    } catch (e) {
      if (!(e instanceof Skip)) throw e;
      console.log(`part ${e.message}`);
      return undefined;
    }
  }

  // The errors of an expression asked while a navigation replaces its document, or before the
  // new document has made its elements: passing, asked again by until(). Each engine adds its
  // own (a lost execution context...).
  passing(error) {
    return /Cannot read properties of null|is null|null is not an object/.test(error.message);
  }

  // Waits until a page expression is true; fails after seconds (generous: CI may be busy),
  // with the last error if the expression kept failing.
  async until(expression, what, seconds = 30) {
    const give_up = Date.now() + seconds * 1000;
    for (;;) {
      try {
        if (await this.evaluate(expression)) return;
      } catch (e) {
        if (!this.passing(e) || Date.now() > give_up) throw e;
      }
      if (Date.now() > give_up) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  // Types a key script, each key pressed and released.
  async type(replay, script) {
    for (const stroke of keyStrokes(replay, script)) await this.press(stroke);
  }

  // The middle of the element at selector, and its size: { x, y, w, h }.
  centre(selector) {
    return this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height }; })()`);
  }

  // A click / a tap in the middle of the element at selector.
  async clickOn(selector) { const { x, y } = await this.centre(selector); await this.click(x, y); }
  async tapOn(selector) { const { x, y } = await this.centre(selector); await this.tap(x, y); }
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

// A stroke as a keyboard event's fields, through the page's own table of KeyboardEvent.code to
// usage, backwards: the code, the key (its text, else its name, or its letter under Ctrl), and
// the text typed ('\r' for Enter).
const codes = Object.fromEntries(Object.entries(usages).map(([code, usage]) => [usage, code]).reverse());
export function keyOf({ usage, text }) {
  const code = codes[usage];
  if (!code) throw new Error(`no key event for usage ${usage.toString(16)} (text '${text}')`);
  const letter = /^Key[A-Z]$/.test(code) ? code[3].toLowerCase() : '';
  return {
    code,
    key: text || letter || (code === 'Escape' ? 'Escape' : code),
    text: text || (code === 'Enter' ? '\r' : ''),
  };
}

// W3C WebDriver's key actions for a stroke (Firefox's BiDi and WebKit's WebDriver): the
// modifiers held around the key, which is its character where it types one (WebDriver derives
// a US layout's code from it), else its value in the W3C key table (Enter as U+E006: U+E007
// would be NumpadEnter).
const webDriverKeys = {
  Enter: '\uE006', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Pause: '\uE00B',
  Insert: '\uE016', Home: '\uE011', PageUp: '\uE00E', Delete: '\uE017', End: '\uE010',
  PageDown: '\uE00F', ArrowRight: '\uE014', ArrowLeft: '\uE012', ArrowDown: '\uE015',
  ArrowUp: '\uE013', NumpadMultiply: '\uE024', NumpadAdd: '\uE025', NumpadSubtract: '\uE027',
  NumpadDecimal: '\uE028', NumpadDivide: '\uE029', NumpadEnter: '\uE007', Space: ' ',
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';',
  Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/',
};
for (let i = 1; i <= 12; ++i) webDriverKeys['F' + i] = String.fromCharCode(0xE030 + i);
for (let i = 0; i <= 9; ++i) webDriverKeys['Numpad' + i] = String.fromCharCode(0xE01A + i);
const webDriverModifiers = [[MOD_CTRL, '\uE009'], [MOD_SHIFT, '\uE008'], [MOD_ALT, '\uE00A'], [MOD_META, '\uE03D']];

export function webDriverKeyValue({ usage, text }) {
  const code = codes[usage];
  if (!code) throw new Error(`no key for usage ${usage.toString(16)} (text '${text}')`);
  const own = webDriverKeys[code];
  if (/^Key[A-Z]$/.test(code)) return text && text.toLowerCase() === code[3].toLowerCase() ? text : code[3].toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return text && !/[0-9]/.test(text) ? text : code[5];
  if (own) return text && own.length === 1 && own < '\uE000' ? text : own;
  throw new Error(`WebDriver has no key for ${code}`);
}

// The key input source's actions that press and release a stroke.
export function webDriverKeyActions(stroke) {
  const held = webDriverModifiers.filter(([bit]) => stroke.modifiers & bit).map(([, value]) => value);
  const value = webDriverKeyValue(stroke);
  return [
    ...held.map((v) => ({ type: 'keyDown', value: v })),
    { type: 'keyDown', value }, { type: 'keyUp', value },
    ...held.reverse().map((v) => ({ type: 'keyUp', value: v })),
  ];
}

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
