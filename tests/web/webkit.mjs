// SPDX-License-Identifier: MIT
// The browser tests' driver (tests/web/driver.mjs) for WebKitGTK: WebKitWebDriver (W3C
// WebDriver over HTTP) driving MiniBrowser, under an X server of the test's own, with HOME in
// the test's own folder (WebKit writes its caches there, and downloads).
//
// WebDriver gives no console feed: the page, at ?test=1, keeps its own log (testlog.js), whose
// new lines come back with every evaluation (and every 25 ms besides) for onConsole and
// onError. viewport() sizes MiniBrowser's window: the viewport and what a style sheet leaves
// of the toolbar. The driver's helper processes (MiniBrowser, its web, network and GPU
// processes) share its process group and live on for a second or two after the session ends:
// close() waits for them, then ends the group, while its leader is still unreaped.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, renameSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Driver, webDriverKeyActions } from './driver.mjs';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// MiniBrowser's own parts, shrunk by a GTK style sheet in the test's HOME: the toolbar, so that
// its window may be as narrow as a phone's (unstyled, it keeps the window 447 px wide at
// least), and the downloads bar, which would take a row of the page's height for every file
// downloaded. What is left of the toolbar is measured: the window is it and the viewport.
const BROWSER_STYLE = `* { font-size: 1px; min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0;
    -gtk-icon-transform: scale(0.1); }
infobar { margin-top: -2000px; }
`;
const SCREEN = [2560, 1600];  // the X server's screen, larger than any window the tests ask for
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const NO_TOUCH = "its WebDriver sends touch actions as a mouse's events: no touch events, no coarse pointer";

// The TCP port a process listens on, from /proc: the driver, started with --port=0, picks a
// free one itself and says nothing of it.
function listeningPort(pid) {
  const sockets = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (m) sockets.add(m[1]);
    } catch (e) { /* closed meanwhile */ }
  }
  for (const line of readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1)) {
    const f = line.trim().split(/\s+/);
    if (f[3] === '0A' && sockets.has(f[9])) return parseInt(f[1].split(':')[1], 16);
  }
  return 0;
}

// The processes of a process group, from /proc (the group's leader included).
function groupMembers(pgid) {
  const members = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const [, state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(pgrp) === pgid && state !== 'Z') members.push(Number(pid));
    } catch (e) { /* ended meanwhile */ }
  }
  return members;
}

const running = (child) => child.exitCode === null && child.signalCode === null;
const exited = (child) => new Promise((r) => (running(child) ? child.once('exit', r) : r()));

// An X server on a display number it picks itself (tests run in parallel), -noreset so that a
// client that connects as another leaves is not turned away.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN[0]}x${SCREEN[1]}x24`, '-nolisten', 'tcp', '-noreset'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  xvfb.stderr.on('data', (d) => { said += d; });
  const display = await new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (d) => {
      number += d;
      if (number.includes('\n')) resolve(':' + number.trim());
    });
    xvfb.once('error', (e) => reject(new Error(`Xvfb did not start: ${e.message}`)));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended at once (status ${code}): ${said.slice(-500)}`)));
  });
  return { xvfb, display };
}

export default class WebKit extends Driver {
  constructor() { super('webkit'); }

  static async launch({ width = 800, height = 600 } = {}) {
    const b = new WebKit();
    b.own = { width, height };
    b.folder = mkdtempSync(join(tmpdir(), 'boltramixen-webkit-'));
    b.home = join(b.folder, 'home');
    mkdirSync(b.home);
    mkdirSync(join(b.home, '.config', 'gtk-3.0'), { recursive: true });
    writeFileSync(join(b.home, '.config', 'gtk-3.0', 'gtk.css'), BROWSER_STYLE);
    // Downloads go to $HOME/Downloads, a link that downloads() points where they are wanted.
    writeFileSync(join(b.home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    b.discard = join(b.folder, 'discarded');
    mkdirSync(b.discard);
    symlinkSync(b.discard, join(b.home, 'Downloads'));
    b.stderr = '';
    b.consoleListeners = [];
    b.errorListeners = [];
    b.queue = Promise.resolve();
    try {
      ({ xvfb: b.xvfb, display: b.display } = await startXvfb());
      b.driver = spawn('WebKitWebDriver', ['--port=0'], {
        env: { ...process.env, DISPLAY: b.display, HOME: b.home, XDG_RUNTIME_DIR: b.folder },
        stdio: ['ignore', 'pipe', 'pipe'], detached: true,
      });
      b.driver.stdout.on('data', (d) => { b.stderr += d; });
      b.driver.stderr.on('data', (d) => { b.stderr += d; });
      const gone = new Promise((resolve, reject) => {
        b.driver.once('error', (e) => reject(new Error(`WebKitWebDriver did not start: ${e.message}`)));
        b.driver.once('exit', (code) => reject(new Error(`WebKitWebDriver ended at once (status ${code}): ${b.stderr.slice(-1000)}`)));
      });
      gone.catch(() => {});
      // A guard that ends the driver's group and the X server, and removes the folder, should
      // this process end without close() (a crash, ctest's time-out): it waits for its standard
      // input, a pipe from this process, to close. close() ends it first.
      b.guard = spawn('sh', ['-c', 'read _; kill -KILL "-$1" 2>/dev/null; kill "$2" 2>/dev/null; sleep 1; rm -rf "$3"', 'guard',
                             String(b.driver.pid), String(b.xvfb.pid), b.folder], { stdio: ['pipe', 'ignore', 'ignore'], detached: true });
      const port = (async () => {
        for (let i = 0; i < 500 && b.driver.pid && running(b.driver); ++i) {
          let p = 0;
          try { p = listeningPort(b.driver.pid); } catch (e) { /* ended meanwhile: gone says why */ }
          if (p) return p;
          await sleep(10);
        }
        await sleep(200);  // a driver that ended: gone says so, with its status
        throw new Error(`WebKitWebDriver did not listen within 5 s: ${b.stderr.slice(-1000)}`);
      })();
      b.base = `http://127.0.0.1:${await Promise.race([port, gone])}`;
      const session = await Promise.race([b.http('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
      }), gone]).catch((e) => { throw new Error(`no WebKit session: ${e.message}\n${b.stderr.slice(-1000)}`); });
      b.session = `/session/${session.sessionId}`;
      await b.viewport({ width, height });
      b.focus();
      b.poller = setInterval(() => b.poll(), 25);
    } catch (e) {
      await b.close();
      throw e;
    }
    return b;
  }

  // The X server's keyboard focus to MiniBrowser's window, as a window manager would give it
  // on a click: without it the page's document has no focus (no :focus, no focus ring), though
  // WebDriver's keys reach it.
  focus() {
    const r = spawnSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'MiniBrowser', 'windowfocus', '--sync'],
                        { env: { ...process.env, DISPLAY: this.display }, encoding: 'utf8', timeout: 10000 });
    if (r.status !== 0) throw new Error(`xdotool could not focus MiniBrowser's window: ${r.error?.message || r.stderr}`);
  }

  // One WebDriver command, answered with its value or failing with the driver's error.
  async http(method, path, body) {
    let response;
    try {
      response = await fetch(this.base + path, {
        method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (e) {
      throw new Error(`${method} ${path}: ${e.cause?.message || e.message}`);
    }
    const answer = await response.json();
    if (answer.value && answer.value.error) {
      const error = new Error(`${answer.value.error}: ${answer.value.message}`);
      error.webdriver = answer.value.error;
      throw error;
    }
    return answer.value;
  }

  // The session's commands, one at a time in order (the log's reads among them). step() runs
  // when the commands before it have ended.
  queued(step) {
    const run = this.queue.then(step);
    this.queue = run.catch(() => {});
    return run;
  }

  command(method, path, body) { return this.queued(() => this.http(method, this.session + path, body)); }

  // A script run with the page's new log lines: script's body (a function's, given the log's
  // reader as its first argument) returns its value, and the lines logged until it returned go
  // to the listeners before the value is given: what a case sees after an evaluation has been
  // logged before it, as a console feed would have told it.
  script(body) {
    return this.queued(async () => {
      const { id = null, from = 0 } = this.logAt || {};
      const got = await this.http('POST', `${this.session}/execute/sync`, {
        script: `const [logId, logFrom] = arguments;
          return (async () => { ${body}\n})().then((value) => {
            const log = window.boltramixenLog;
            return { value, log: log ? { id: log.id, lines: log.slice(log.id === logId ? logFrom : 0) } : null };
          });`,
        args: [id, from],
      });
      if (got.log) {
        this.logAt = { id: got.log.id, from: (got.log.id === id ? from : 0) + got.log.lines.length };
        for (const { level, text } of got.log.lines) {
          if (level === 'exception') for (const fn of this.errorListeners) fn(text);
          else for (const fn of this.consoleListeners) fn({ level, text });
        }
      }
      return got.value;
    });
  }

  // The page's new log lines, read every 25 ms while no other command is waiting.
  poll() {
    if (this.polling || !(this.consoleListeners.length || this.errorListeners.length)) return;
    this.polling = true;
    this.script('return null').catch(() => {}).finally(() => { this.polling = false; });
  }

  onConsole(fn) { this.consoleListeners.push(fn); }
  onError(fn) { this.errorListeners.push(fn); }

  // WebDriver's navigation resolves once the new document has loaded. It leaves a page
  // without the beforeunload prompt that the page asks for (WebKit's automation answers it
  // itself): a case that would stay on the page cannot.
  async navigate(url) {
    if (!this.leave) this.skip('its WebDriver leaves a page without the beforeunload prompt the page asks for');
    await this.script('return null').catch(() => {});
    await this.command('POST', '/url', { url });
  }

  // The value of a page expression, or of the last statement of several (WebDriver runs a
  // function's body; the page's policy forbids eval, so the expression is put in the body as
  // it is). A promise is awaited.
  async evaluate(expression) {
    try {
      return await this.script(functionBody(expression));
    } catch (e) {
      if (e.webdriver === 'javascript error') throw new Error(`in page: ${e.message.replace(/^javascript error: /, '')}`);
      throw e;
    }
  }

  actions(actions) { return this.command('POST', '/actions', { actions }); }

  // W3C key actions (webDriverKeyActions in driver.mjs).
  async press(stroke) {
    await this.actions([{ type: 'key', id: 'keyboard', actions: webDriverKeyActions(stroke) }]);
  }

  async click(x, y) {
    await this.actions([{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
      ],
    }]);
  }

  // WebKitGTK's WebDriver takes touch actions but sends them as a mouse's events, with no
  // touch events and a fine pointer: no touch screen to test on.
  async tap() { this.skip(NO_TOUCH); }

  // The window's size so that the page's viewport is width x height: the window is it and
  // what is left of MiniBrowser's toolbar, measured once. The device pixel ratio is the one
  // the browser started with (1), and there is no touch to emulate.
  async viewport(screen) {
    const { width, height, dpr = 1, mobile = false, touch = mobile } = screen || this.own;
    if (touch) this.skip(NO_TOUCH);
    if (dpr !== 1) this.skip(`its device pixel ratio is fixed at the browser's start (GDK_SCALE), 1 here, not ${dpr}`);
    if (this.toolbar === undefined) {
      await this.command('POST', '/window/rect', { x: 0, y: 0, width, height: height + 100 });
      this.toolbar = await this.evaluate('outerHeight - innerHeight');
    }
    await this.command('POST', '/window/rect', { x: 0, y: 0, width, height: height + this.toolbar });
  }

  async addInitScript() {
    this.skip("WebDriver has no script run before a page's own, and the page's policy forbids eval");
  }

  // WebDriver's Element Send Keys on a file input (hidden ones too) sets its files, one a line.
  async setFiles(selector, paths) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    await this.command('POST', `/element/${Object.values(element)[0]}/value`, { text: paths.join('\n') });
  }

  // Downloads into dir, or (null) into a folder of the test's that is thrown away.
  async downloads(dir) {
    const link = join(this.folder, 'Downloads.new');
    symlinkSync(dir || this.discard, link);
    renameSync(link, join(this.home, 'Downloads'));
  }

  // What WebDriver does not report: of the accessibility tree only an element's computed role
  // and label (no pressed state, no live region); no script time; no install check.
  async accessibleNode() { this.skip("its WebDriver gives an element's computed role and label, not its pressed state"); }
  async liveRegionTexts() { this.skip('its WebDriver gives no accessibility tree to find a live region in'); }
  async scriptTime() { this.skip('its WebDriver reports no script time'); }
  async installabilityErrors() { this.skip('WebKitGTK has no check of whether a page installs as an app'); }

  // WebKit writes a download into NAME.wkdownload beside it, renamed to NAME when done.
  downloaded(dir) {
    return readdirSync(dir).some((f) => f.endsWith('.wkdownload')) ? null : super.downloaded(dir);
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  // Ends the session, waits for the helpers it leaves, ends what is left of the driver's group
  // and the X server, and removes the test's folder.
  async close() {
    clearInterval(this.poller);
    if (this.guard) {
      if (running(this.guard)) this.guard.kill('SIGKILL');
      await exited(this.guard);
      this.guard.stdin.destroy();
    }
    if (this.session) {
      await Promise.race([this.http('DELETE', this.session).catch(() => {}), sleep(5000)]);
      this.session = null;
    }
    if (this.driver) {
      const give_up = Date.now() + 5000;
      while (running(this.driver) && groupMembers(this.driver.pid).length > 1 && Date.now() < give_up) await sleep(50);
      if (running(this.driver)) {
        try { process.kill(-this.driver.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
      }
      await exited(this.driver);
      // Helpers outside the leader that a SIGKILL reached end at once; wait until they have.
      while (groupMembers(this.driver.pid).length && Date.now() < give_up + 2000) await sleep(20);
    }
    if (this.xvfb) {
      if (running(this.xvfb)) this.xvfb.kill('SIGTERM');
      await exited(this.xvfb);
    }
    rmSync(this.folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// A WebDriver script's body that returns the value of expression, or of its last statement.
// The split is found by compiling candidates here, in node, which no page policy restrains.
export function functionBody(expression) {
  const compiles = (body) => {
    try {
      // eslint-disable-next-line no-new-func
      new Function(body);
      return true;
    } catch (e) {
      return false;
    }
  };
  const trimmed = expression.trim().replace(/;+$/, '');
  if (compiles(`return (${trimmed}\n);`)) return `return (${trimmed}\n);`;
  for (let i = trimmed.lastIndexOf(';'); i > 0; i = trimmed.lastIndexOf(';', i - 1)) {
    const body = `${trimmed.slice(0, i + 1)}\nreturn (${trimmed.slice(i + 1)}\n);`;
    if (compiles(body)) return body;
  }
  return trimmed;
}
