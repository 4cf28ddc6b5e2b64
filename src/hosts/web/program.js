// SPDX-License-Identifier: MIT
// One run of boltramixen.wasm: the host's imports (the picture, the waits, the tones, what the
// screen says, the end, the trace), keys handed in, the timers of the run, which its end
// stops, a session to watch handed in, and the session recorded and the captions asked for.
import { Suspender } from './asyncify.js';
import { ProgramExit, readText, wasiImports } from './wasi.js';
import { WIDTH, HEIGHT } from './view.js';

const encoder = new TextEncoder();
const IDLE_SUSPEND_MS = 2000;  // a key read this long lets the audio context rest
const OVERSHOOTS = 1000;

export const overshoots = [];  // how late each delay ended, in ms, for the benchmark
// For the tests (?test=1): every timer of a run fires this many ms late, as on a busy machine.
export const timers = { lag: 0 };

// A stub of every import, for an instance that only answers questions (the placement).
export function quietImports(module) {
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    (imports[from] ||= {})[name] = () => 0;
  }
  return imports;
}

export class Program {
  // view shows the frames, sound plays the tones, speech says what the screen says;
  // ended({ status, message }) is told the end. session ({ name, text, module }): a session to
  // watch, and the program that watches it (boltramixen-watch.wasm) in place of module;
  // watching(line) is told what the watch's line says.
  constructor(module, { view, sound, speech, tracing, ended, session, watching = () => {} }) {
    this.view = view;
    this.session = session;
    speech.program = this;
    this.sound = sound;
    this.suspender = new Suspender();
    this.timers = new Set();
    this.waitingFor = null;  // 'key', 'sleep', 'poll' while the program waits
    this.wake = null;        // ends the wait at a key
    this.woken = false;      // the last wait ended for a key
    this.pollingSince = null;
    this.output = '';
    this.traceText = '';
    this.stopped = false;
    const startedAt = performance.now();
    const memory = () => this.exports.memory;
    const bytes = () => new Uint8Array(memory().buffer);
    const suspending = (begin) => this.suspender.suspending(begin);
    const host = {
      now_ms: () => Math.floor(performance.now() - startedAt),
      present: (pixels, palette) => {
        const b = bytes();
        view.present(b.subarray(pixels, pixels + (WIDTH * HEIGHT) / 2), b.slice(palette, palette + 48));
      },
      wait_key: suspending((resolve) => {
        this.waitingFor = 'key';
        this.pollingSince = null;
        sound.release();
        const rest = this.later(() => sound.rest(), IDLE_SUSPEND_MS);
        this.wake = () => { this.cancel(rest); resolve(); };
      }),
      // Until deadline, the delay's end on the program's line, in performance.now() ms; what
      // sounds is held to it.
      sleep: suspending((resolve, deadline) => {
        this.waitingFor = 'sleep';
        this.pollingSince = null;
        sound.hold(deadline);
        // A timer's time is whole milliseconds, cut down: rounded up, it never fires early and
        // is never asked again for a rest (which, nested, the browser stretches to 4 ms).
        const check = () => {
          const left = deadline - performance.now();
          if (left > 0) {
            this.later(check, Math.ceil(left));
          } else {
            if (overshoots.length < OVERSHOOTS) overshoots.push(-left);
            resolve();
          }
        };
        check();
      }),
      // A wait of a watched session, until deadline or the viewer's key: in a delay
      // (inDelay) the sounding tone is held to the deadline, in a key wait it goes on.
      wait_until: suspending((resolve, deadline, inDelay) => {
        this.waitingFor = inDelay ? 'sleep' : 'key';
        if (inDelay) sound.hold(deadline);
        else sound.release();
        const id = this.later(() => { this.wake = null; resolve(); },
                              Math.max(0, Math.ceil(deadline - performance.now())));
        this.wake = () => { this.cancel(id); resolve(); };
      }),
      // The line saying what is watched (the time played, the speed), for the banner.
      watching: (pointer, length) => watching(readText(memory, pointer, length)),
      poll_keys: suspending((resolve, milliseconds) => {
        this.waitingFor = 'poll';
        sound.release();
        // Key tests that go on finding none, with nothing sounding, let the audio context rest
        // as a long key read does; the next key wakes it before the program gets the key.
        const now = performance.now();
        if (this.pollingSince === null) this.pollingSince = now;
        if (now - this.pollingSince > IDLE_SUSPEND_MS && !sound.sounding) sound.rest();
        const id = this.later(() => { this.wake = null; resolve(); }, milliseconds);
        this.wake = () => { this.cancel(id); resolve(); };
      }),
      tone: (hertz, atMs) => {
        this.pollingSince = null;
        sound.tone(hertz, atMs);
      },
      finish: (status) => { this.status = status; },
      // What the screen says, UTF-8, for the live region and the captions.
      screen_cleared: () => speech.cleared(),
      text: (line, pointer, length) => speech.text(line, readText(memory, pointer, length)),
      line_typed: (pointer, length) => speech.said(readText(memory, pointer, length)),
      console_line: (pointer, length) => speech.said(readText(memory, pointer, length)),
      trace: (pointer, length) => {
        this.traceText += readText(memory, pointer, length);
        let end;
        while ((end = this.traceText.indexOf('\n')) >= 0) {
          console.log(this.traceText.slice(0, end));
          this.traceText = this.traceText.slice(end + 1);
        }
      },
    };
    // Standard output and error to the console a whole line at a time, however the program
    // writes it; what is left without its newline goes at the end.
    this.unwritten = { 1: '', 2: '' };
    const wasi = wasiImports(memory, tracing ? ['BOLTRAMIXEN_TRACE=1'] : [], (fd, text) => {
      this.output += text;
      const lines = (this.unwritten[fd] + text).split('\n');
      this.unwritten[fd] = lines.pop();
      for (const line of lines) (fd === 2 ? console.error : console.info)(line);
    });
    const instance = new WebAssembly.Instance(session ? session.module : module,
                                              { host, wasi_snapshot_preview1: wasi });
    this.exports = instance.exports;
    this.suspender.attach(this.exports);
    this.ended = ended;
  }

  // Hands a session to the program to watch; false (the message on standard error) when the
  // program finds it malformed.
  watch({ name, text }) {
    const named = encoder.encode(name), bytes = encoder.encode(name + text);
    const at = this.exports.session_area(named.length, bytes.length - named.length);
    if (!at) return false;  // larger than the program reads: it said so on standard error
    new Uint8Array(this.exports.memory.buffer, at, bytes.length).set(bytes);
    return this.exports.watch_session(named.length);
  }

  // The session of the game played so far, as its file holds it ('' for one watched).
  recorded() {
    const e = this.exports;
    return readText(() => e.memory, e.recorded_session(), e.recorded_session_size());
  }

  // The English of a text of the screen, from the program's glossary.
  caption(text) {
    const e = this.exports, bytes = encoder.encode(text);
    const n = Math.min(bytes.length, e.caption_buffer_size());
    new Uint8Array(e.memory.buffer, e.caption_buffer(), n).set(bytes.subarray(0, n));
    return readText(() => e.memory, e.caption_buffer(), e.caption(n));
  }

  // Timers of this run, so that its end stops them all.
  later(fn, ms) {
    const id = setTimeout(() => { this.timers.delete(id); fn(); }, ms + timers.lag);
    this.timers.add(id);
    return id;
  }
  cancel(id) {
    clearTimeout(id);
    this.timers.delete(id);
  }

  async run() {
    let ending;
    try {
      this.exports._initialize();
      if (this.session && !this.watch(this.session)) throw new ProgramExit(2);
      const finished = await this.suspender.run(() => this.exports.run(), () => this.resumed());
      if (!finished) return;
      ending = { status: 0, message: '' };
    } catch (e) {
      ending = e instanceof ProgramExit
        ? { status: e.status, message: this.output }
        : { status: null, message: 'The program stopped: ' + e };
      if (!(e instanceof ProgramExit)) console.error(e);
    }
    this.stop();
    this.ended(ending);
  }

  // Between a wait's end and the program's going on: resting sound wakes for a key (or a wait
  // that is not a key test), so that the tone that may follow is not clipped.
  async resumed() {
    this.wake = null;
    const ended = this.waitingFor, byKey = this.woken;
    this.waitingFor = null;
    this.woken = false;
    if (byKey) this.pollingSince = null;
    if (this.sound.resting && (byKey || ended !== 'poll')) await this.sound.wake();
    return !this.stopped;
  }

  stop() {
    this.stopped = true;
    for (const fd of [1, 2]) {
      if (this.unwritten[fd]) (fd === 2 ? console.error : console.info)(this.unwritten[fd]);
      this.unwritten[fd] = '';
    }
    for (const id of this.timers) clearTimeout(id);
    this.timers.clear();
    this.sound.tone(0, performance.now());
  }

  // A key for the program (for the watch, while a session is watched); true when it took it
  // (the browser must then keep it). The key waits in the wasm's host until the program's wait
  // resumes.
  keyDown({ usage, modifiers, letter, codePoint }) {
    this.sound.unblock();
    if (!this.exports.key_down(usage, modifiers, letter, codePoint)) return false;
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      this.woken = true;
      wake();
    }
    return true;
  }
}
