// SPDX-License-Identifier: MIT
// BOLTRAMIXEN's host in the browser: runs boltramixen.wasm (WASI, suspended by Asyncify at each
// wait), shows its picture on a canvas, turns keys and keypad taps into the PC keyboard's
// input, plays its tones through Web Audio, and shows the start and end screens.
'use strict';

(() => {
  const WIDTH = 640, HEIGHT = 480;
  const BASE_GAIN = 3000 / 32768;  // the desktop's square wave: about a tenth of full scale
  // Seconds between a tone call and its sound: room for a delay that ends late on a busy machine
  // (a timer fires late, the tab is slowed) before a tone would come out longer than asked.
  const LOOKAHEAD = 0.1;
  const IDLE_SUSPEND_MS = 2000;    // a key read this long lets the audio context rest
  const MOD_CTRL = 1, MOD_SHIFT = 2, MOD_ALT = 4, MOD_NUM_LOCK = 8;

  const params = new URLSearchParams(location.search);
  const tracing = params.get('trace') === '1';
  const $ = (id) => document.getElementById(id);

  // ---- settings, kept in localStorage ----

  const settings = { volume: 100, muted: false, scale: 'fit' };
  try {
    Object.assign(settings, JSON.parse(localStorage.getItem('boltramixen') || '{}'));
  } catch (e) { /* unreadable or no storage: the defaults */ }
  function saveSettings() {
    try { localStorage.setItem('boltramixen', JSON.stringify(settings)); } catch (e) { /* none */ }
  }

  // ---- keys: KeyboardEvent.code to HID usage; the wasm's PC keyboard does the rest ----

  const usages = {};
  for (let i = 0; i < 26; ++i) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
  for (let i = 1; i <= 9; ++i) usages['Digit' + i] = 0x1D + i;
  usages.Digit0 = 0x27;
  for (let i = 1; i <= 12; ++i) usages['F' + i] = 0x39 + i;
  for (let i = 1; i <= 9; ++i) usages['Numpad' + i] = 0x58 + i;
  Object.assign(usages, {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2A, Tab: 0x2B, Space: 0x2C, Minus: 0x2D,
    Equal: 0x2E, BracketLeft: 0x2F, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33,
    Quote: 0x34, Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, IntlBackslash: 0x64,
    Pause: 0x48, Insert: 0x49, Home: 0x4A, PageUp: 0x4B, Delete: 0x4C, End: 0x4D,
    PageDown: 0x4E, ArrowRight: 0x4F, ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52,
    NumpadDivide: 0x54, NumpadMultiply: 0x55, NumpadSubtract: 0x56, NumpadAdd: 0x57,
    NumpadEnter: 0x58, Numpad0: 0x62, NumpadDecimal: 0x63,
  });

  // ---- sound: a square wave switched on a logical audio clock that delays advance ----

  // One tone per oscillator, each started on a fresh edge, behind the master volume.
  class ToneSchedule {
    constructor(context) {
      this.context = context;
      this.master = context.createGain();
      this.master.connect(context.destination);
      this.oscillator = null;
      this.clock = 0;  // context time of the program's "now"
      this.log = [];   // [context time, hertz, context time when asked] of every change
    }
    setLevel(level) { this.master.gain.value = level * BASE_GAIN; }
    // The program's now on the audio clock: delays advance it exactly, a lookahead ahead of the
    // context's time; a clock left behind (a wait for a key) starts again a lookahead ahead.
    now() {
      if (this.clock < this.context.currentTime + 0.01) this.clock = this.context.currentTime + LOOKAHEAD;
      return this.clock;
    }
    tone(hertz) {
      const at = this.now();
      if (this.oscillator) {
        this.oscillator.stop(at);
        this.oscillator = null;
      }
      if (hertz > 0) {
        const o = this.context.createOscillator();
        o.type = 'square';
        o.frequency.value = hertz;
        o.connect(this.master);
        o.start(at);
        this.oscillator = o;
      }
      this.log.push([at, hertz, this.context.currentTime]);
    }
    advance(milliseconds) { this.clock += milliseconds / 1000; }
  }

  let audio = null;        // AudioContext
  let schedule = null;     // ToneSchedule on it
  let audioResting = false;
  function soundLevel() { return settings.muted ? 0 : settings.volume / 100; }

  // ---- the picture ----

  const source = document.createElement('canvas');  // the 640x480 picture, pixel for pixel
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(WIDTH, HEIGHT);
  const image32 = new Uint32Array(image.data.buffer);
  const screen = $('screen');
  const screenContext = screen.getContext('2d');
  const sharp = document.createElement('canvas');  // the whole-multiple step of a sharp fit
  let hasPicture = false;

  function present(pixels, palette) {
    const colours = new Uint32Array(16);
    for (let i = 0; i < 16; ++i) {
      const r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
      colours[i] = (0xFF000000 | (b << 16) | (g << 8) | r) >>> 0;  // RGBA in little-endian
    }
    // Two pixels to a byte, the even one in the low half.
    for (let i = 0; i < (WIDTH * HEIGHT) / 2; ++i) {
      const pair = pixels[i];
      image32[2 * i] = colours[pair & 15];
      image32[2 * i + 1] = colours[pair >> 4];
    }
    sourceContext.putImageData(image, 0, 0);
    if (!hasPicture) {
      marks.firstPresent = performance.now();
      requestAnimationFrame(() => { marks.firstPicture = performance.now(); });
    }
    hasPicture = true;
    redraw();
  }

  // Fills the screen canvas: whole multiples where the area allows, else nearest up to the
  // next whole multiple and smoothly down to the fit; below 640x480 smoothly down.
  function redraw() {
    const w = screen.width, h = screen.height;
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, w, h);
    if (!hasPicture) return;
    if (w % WIDTH === 0 && h === (w / WIDTH) * HEIGHT) {
      screenContext.imageSmoothingEnabled = false;
      screenContext.drawImage(source, 0, 0, w, h);
    } else if (w < WIDTH) {
      screenContext.imageSmoothingEnabled = true;
      screenContext.imageSmoothingQuality = 'high';
      screenContext.drawImage(source, 0, 0, w, h);
    } else {
      const k = Math.ceil(Math.max(w / WIDTH, h / HEIGHT));
      if (sharp.width !== WIDTH * k) {
        sharp.width = WIDTH * k;
        sharp.height = HEIGHT * k;
      }
      const c = sharp.getContext('2d');
      c.imageSmoothingEnabled = false;
      c.drawImage(source, 0, 0, sharp.width, sharp.height);
      screenContext.imageSmoothingEnabled = true;
      screenContext.imageSmoothingQuality = 'high';
      screenContext.drawImage(sharp, 0, 0, w, h);
    }
  }

  // The picture's place in device pixels within the area left by the bar and the keypad.
  function pictureSize(areaW, areaH) {
    if (settings.scale === 'integer') {
      const k = Math.max(1, Math.floor(Math.min(areaW / WIDTH, areaH / HEIGHT)));
      return [WIDTH * k, HEIGHT * k];
    }
    const k = Math.floor(Math.min(areaW / WIDTH, areaH / HEIGHT));
    if (k >= 1 && (WIDTH * (k + 1) > areaW || HEIGHT * (k + 1) > areaH) &&
        (areaW === WIDTH * k || areaH === HEIGHT * k)) {
      return [WIDTH * k, HEIGHT * k];
    }
    const w = Math.max(1, Math.min(areaW, Math.floor((areaH * 4) / 3)));
    return [w, Math.max(1, Math.floor((w * 3) / 4))];
  }

  let keypadWanted = matchMedia('(pointer: coarse)').matches;
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const vw = window.innerWidth, vh = window.innerHeight;
    const bar = $('bar');
    const keypad = $('keypad');
    const full = !!document.fullscreenElement;
    bar.hidden = full;
    keypad.hidden = !keypadWanted;
    const barH = full ? 0 : bar.offsetHeight;
    let areaW = vw, areaH = vh - barH;
    const upright = vw < vh;
    if (keypadWanted) {
      if (upright) {
        const kh = Math.min(Math.round(areaH * 0.45), Math.round(vw * 0.8));
        Object.assign(keypad.style, { left: '0px', top: (areaH - kh) + 'px', width: vw + 'px',
                                      height: kh + 'px' });
        areaH -= kh;
      } else {
        const kw = Math.min(Math.round(vw * 0.38), Math.round(areaH * 1.1));
        Object.assign(keypad.style, { left: (vw - kw) + 'px', top: '0px', width: kw + 'px',
                                      height: areaH + 'px' });
        areaW -= kw;
      }
    }
    // Everything in whole device pixels: the area, the picture and its offset.
    const dw = Math.floor(areaW * dpr), dh = Math.floor(areaH * dpr);
    const [pw, ph] = pictureSize(dw, dh);
    // Upright with the keypad, the picture sits at the top, where the thumbs are not.
    const left = Math.floor((dw - pw) / 2);
    const top = keypadWanted && upright ? 0 : Math.floor((dh - ph) / 2);
    if (screen.width !== pw || screen.height !== ph) {
      screen.width = pw;
      screen.height = ph;
    }
    const css = { left: left / dpr + 'px', top: top / dpr + 'px', width: pw / dpr + 'px',
                  height: ph / dpr + 'px' };
    Object.assign(screen.style, css);
    for (const id of ['start', 'end']) Object.assign($(id).style, css);
    redraw();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // A change of the device pixel ratio (zoom, another monitor) is not always a resize.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => { layout(); watchRatio(); }, { once: true });
  })();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // ---- the program: WASI, the host's imports and the Asyncify driver ----

  class ProgramExit {
    constructor(status) { this.status = status; }
  }

  const modulePromise = (async () => {
    const response = fetch('boltramixen.wasm');
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (e) {  // a server that does not call it application/wasm
      return WebAssembly.compile(await (await fetch('boltramixen.wasm')).arrayBuffer());
    }
  })();

  let program = null;  // the running instance's state, null when none runs
  const overshoots = [];  // how late each delay ended, in ms, for the benchmark
  const marks = {};       // performance.now() of the start, sound running, the first picture
  let state = 'start';  // 'start', 'starting', 'running', 'ended'

  function startProgram(module) {
    const run = {
      exports: null, memory: null, area: 0, pending: null, rewinding: false,
      wake: null, waitingFor: null, timers: new Set(), output: '', traceText: '', status: null,
      startedAt: performance.now(), lastSleepEnd: -Infinity, waitBegan: null,
      pollingSince: null, woken: false,
    };
    const bytes = () => new Uint8Array(run.memory.buffer);
    const view = () => new DataView(run.memory.buffer);
    const text = (pointer, length) => {
      let s = '';
      const b = bytes();
      for (let i = 0; i < length; ++i) s += String.fromCharCode(b[pointer + i]);
      return s;
    };
    const environment = tracing ? ['BOLTRAMIXEN_TRACE=1'] : [];

    // An import that suspends: the first call starts the unwind and hands its promise to the
    // driver; the call made again while rewinding finds the promise kept and returns.
    const suspending = (begin) => (...args) => {
      if (run.rewinding) {
        run.rewinding = false;
        run.exports.asyncify_stop_rewind();
        return;
      }
      run.pending = new Promise((resolve) => begin(resolve, ...args));
      view().setInt32(run.area, run.area + 8, true);
      run.exports.asyncify_start_unwind(run.area);
    };
    // Timers of this run, so that its end stops them all.
    const later = (fn, ms) => {
      const id = setTimeout(() => { run.timers.delete(id); fn(); }, ms);
      run.timers.add(id);
      return id;
    };
    const cancel = (id) => { clearTimeout(id); run.timers.delete(id); };

    const host = {
      now_ms: () => Math.floor(performance.now() - run.startedAt),
      present: (pixels, palette) => {
        run.waitBegan = performance.now();  // a present is the start of a wait
        const b = bytes();
        present(b.subarray(pixels, pixels + (WIDTH * HEIGHT) / 2), b.slice(palette, palette + 48));
      },
      wait_key: suspending((resolve) => {
        run.waitingFor = 'key';
        run.pollingSince = null;
        const rest = later(() => {
          if (audio && audio.state === 'running') {
            audioResting = true;
            audio.suspend();
          }
        }, IDLE_SUSPEND_MS);
        run.wake = () => { cancel(rest); resolve(); };
      }),
      sleep: suspending((resolve, milliseconds) => {
        run.waitingFor = 'sleep';
        run.pollingSince = null;
        if (schedule) schedule.advance(milliseconds);
        // A delay began when the program began to wait, showing its picture included; delays
        // one after another keep one time line, each starting where the last ended.
        const now = performance.now();
        const began = run.waitBegan !== null ? run.waitBegan
                    : now - run.lastSleepEnd < 4 ? run.lastSleepEnd : now;
        const deadline = began + milliseconds;
        run.lastSleepEnd = deadline;
        const check = () => {
          const left = deadline - performance.now();
          if (left > 0) {
            later(check, left);
          } else {
            if (overshoots.length < 1000) overshoots.push(-left);
            resolve();
          }
        };
        check();
      }),
      poll_keys: suspending((resolve, milliseconds) => {
        run.waitingFor = 'poll';
        // Key tests that go on finding none, with nothing sounding, let the audio context rest
        // as a long key read does; the next key wakes it before the program gets the key.
        const now = performance.now();
        if (run.pollingSince === null) run.pollingSince = now;
        if (now - run.pollingSince > IDLE_SUSPEND_MS && audio && audio.state === 'running' &&
            !(schedule && schedule.oscillator)) {
          audioResting = true;
          audio.suspend();
        }
        const id = later(() => { run.wake = null; resolve(); }, milliseconds);
        run.wake = () => { cancel(id); resolve(); };
      }),
      tone: (hertz) => {
        run.waitBegan = null;
        run.pollingSince = null;
        if (schedule) schedule.tone(hertz);
      },
      finish: (status) => { run.status = status; },
      // What the screen says, UTF-8; for the live region and the captions, not yet shown.
      screen_cleared: () => {},
      text: (line, pointer, length) => {},
      line_typed: (pointer, length) => {},
      console_line: (pointer, length) => {},
      trace: (pointer, length) => {
        run.traceText += text(pointer, length);
        let end;
        while ((end = run.traceText.indexOf('\n')) >= 0) {
          console.log(run.traceText.slice(0, end));
          run.traceText = run.traceText.slice(end + 1);
        }
      },
    };

    const wasi = {
      environ_sizes_get: (count, size) => {
        view().setUint32(count, environment.length, true);
        view().setUint32(size, environment.reduce((n, e) => n + e.length + 1, 0), true);
        return 0;
      },
      environ_get: (pointers, buffer) => {
        const b = bytes();
        for (const [i, e] of environment.entries()) {
          view().setUint32(pointers + 4 * i, buffer, true);
          for (let k = 0; k < e.length; ++k) b[buffer++] = e.charCodeAt(k);
          b[buffer++] = 0;
        }
        return 0;
      },
      clock_time_get: (id, precision, out) => {
        const ns = id === 0 ? BigInt(Date.now()) * 1000000n
                            : BigInt(Math.round(performance.now() * 1e6));
        view().setBigUint64(out, ns, true);
        return 0;
      },
      fd_close: () => 0,
      fd_fdstat_get: (fd, out) => {
        if (fd > 2) return 8;  // EBADF
        new Uint8Array(run.memory.buffer, out, 24).fill(0);
        view().setUint8(out, 2);  // a character device
        return 0;
      },
      fd_seek: () => 70,  // ESPIPE
      fd_write: (fd, iovs, count, written) => {
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const pointer = view().getUint32(iovs + 8 * i, true);
          const length = view().getUint32(iovs + 8 * i + 4, true);
          const s = text(pointer, length);
          run.output += s;
          (fd === 2 ? console.error : console.info)(s.replace(/\n$/, ''));
          total += length;
        }
        view().setUint32(written, total, true);
        return 0;
      },
      proc_exit: (status) => { throw new ProgramExit(status); },
      random_get: (pointer, length) => {
        for (let i = 0; i < length; i += 65536) {
          crypto.getRandomValues(new Uint8Array(run.memory.buffer, pointer + i,
                                                Math.min(65536, length - i)));
        }
        return 0;
      },
    };

    const instance = new WebAssembly.Instance(module, { host, wasi_snapshot_preview1: wasi });
    run.exports = instance.exports;
    run.memory = instance.exports.memory;
    run.area = run.exports.asyncify_area();
    view().setInt32(run.area + 4, run.area + run.exports.asyncify_area_size(), true);
    program = run;
    state = 'running';
    if (!marks.instantiated) marks.instantiated = performance.now();
    drive(run);
  }

  async function drive(run) {
    let ending;
    try {
      run.exports._initialize();
      run.exports.run();
      while (run.pending) {
        run.exports.asyncify_stop_unwind();
        const pending = run.pending;
        run.pending = null;
        await pending;
        run.wake = null;
        const ended = run.waitingFor, byKey = run.woken;
        run.waitingFor = null;
        run.woken = false;
        run.waitBegan = null;
        if (byKey) run.pollingSince = null;
        // Resting sound wakes for a key (or a wait that is not a key test), before the program
        // goes on: the tone that may follow must not be clipped.
        if (audioResting && (byKey || ended !== 'poll')) {
          audioResting = false;
          await audio.resume();
        }
        if (program !== run) return;
        run.rewinding = true;
        run.exports.asyncify_start_rewind(run.area);
        run.exports.run();
      }
      ending = { status: 0, message: '' };
    } catch (e) {
      ending = e instanceof ProgramExit
        ? { status: e.status, message: run.output }
        : { status: null, message: 'The program stopped: ' + e };
      if (!(e instanceof ProgramExit)) console.error(e);
    }
    for (const id of run.timers) clearTimeout(id);
    if (schedule) schedule.tone(0);
    if (program === run) showEnd(ending);
  }

  // A key for the program; true when it took it (the browser must then keep it).
  function keyForProgram(usage, modifiers, letter, codePoint) {
    const run = program;
    if (!run || state !== 'running') return false;
    // Sound the browser did not let start at the start screen may start at a key.
    if (audio && audio.state === 'suspended' && !audioResting) audio.resume().catch(() => {});
    if (!run.exports.key_down(usage, modifiers, letter, codePoint)) return false;
    if (run.wake) {
      const wake = run.wake;
      run.wake = null;
      run.woken = true;
      wake();
    }
    return true;
  }

  // ---- start and end ----

  async function begin() {
    if (state !== 'start') return;
    marks.start = performance.now();
    state = 'starting';
    $('start').hidden = true;
    try {
      audio = new AudioContext();
      schedule = new ToneSchedule(audio);
      schedule.setLevel(soundLevel());
      // A browser that will not let the sound start (no user gesture it accepts) must not
      // keep the game from starting: after a second it plays, silent until a later key.
      await Promise.race([audio.resume(), new Promise((r) => setTimeout(r, 1000))]);
      marks.audio = performance.now();
    } catch (e) {
      console.error('no sound:', e);
      schedule = null;
    }
    startProgram(await modulePromise);
  }

  function showEnd({ status, message }) {
    program = null;
    state = 'ended';
    let shown = message.replace(/\s+$/, '');
    if (!shown && status === 255) shown = '^C';
    $('end-text').textContent =
      (shown ? shown + '\n\n' : '') +
      (status === null ? '' : `The program ended with status ${status}.`);
    $('end').hidden = false;
    window.boltramixen.ended = status;
    $('again').focus();
  }

  function playAgain() {
    if (state !== 'ended') return;
    $('end').hidden = true;
    state = 'starting';
    modulePromise.then(startProgram);
  }

  // ---- input ----

  function modifiersOf(e) {
    return (e.ctrlKey ? MOD_CTRL : 0) | (e.shiftKey ? MOD_SHIFT : 0) | (e.altKey ? MOD_ALT : 0) |
           (e.getModifierState && e.getModifierState('NumLock') ? MOD_NUM_LOCK : 0);
  }

  window.addEventListener('keydown', (e) => {
    if (keypadWanted && !e.isComposing) {
      keypadWanted = false;  // a keyboard is there after all
      layout();
    }
    if (state === 'start') {
      if (['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) return;
      e.preventDefault();
      begin();
      return;
    }
    if (state === 'ended') {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        playAgain();
      }
      return;
    }
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    const usage = usages[e.code] || 0;
    const chars = [...e.key];
    const codePoint = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    // The letter the layout puts on the key, for Ctrl+letter (e.key is the letter then too).
    const lower = e.key.length === 1 ? e.key.toLowerCase() : '';
    const letter = lower >= 'a' && lower <= 'z' ? lower.charCodeAt(0) : 0;
    if (keyForProgram(usage, modifiersOf(e), letter, codePoint)) e.preventDefault();
  });

  // A click, not a pointerdown: a touch lets a page start sound only once it ends.
  $('start').addEventListener('click', (e) => { e.preventDefault(); begin(); });
  $('again').addEventListener('click', playAgain);

  for (const button of document.querySelectorAll('#keypad button')) {
    button.addEventListener('click', () => { if (state === 'start') begin(); });
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (state === 'start') return;
      const usage = parseInt(button.dataset.usage, 16);
      const codePoint = button.dataset.text ? button.dataset.text.codePointAt(0) : 0;
      keyForProgram(usage, 0, 0, codePoint);
    });
  }

  // ---- the bar: full screen, sound, scale, screenshot ----

  const mute = $('mute'), volume = $('volume'), scale = $('scale');
  function showSettings() {
    mute.textContent = settings.muted ? 'Sound off' : 'Sound on';
    mute.setAttribute('aria-pressed', String(settings.muted));
    volume.value = settings.volume;
    scale.value = settings.scale;
    if (schedule) schedule.setLevel(soundLevel());
  }
  mute.addEventListener('click', () => { settings.muted = !settings.muted; saveSettings(); showSettings(); });
  volume.addEventListener('input', () => {
    settings.volume = Math.max(0, Math.min(100, Number(volume.value)));
    saveSettings();
    showSettings();
  });
  scale.addEventListener('change', () => {
    settings.scale = scale.value === 'integer' ? 'integer' : 'fit';
    saveSettings();
    layout();
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', () => {
    source.toBlob((blob) => {
      const d = new Date(), p = (n) => String(n).padStart(2, '0');
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = `boltramixen-${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-` +
                   `${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}.png`;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  });
  // Buttons keep no focus, so that Enter and Space go to the game.
  for (const b of document.querySelectorAll('#bar button, #bar select, #bar input')) {
    b.addEventListener('mouseup', () => b.blur());
    b.addEventListener('change', () => b.blur());
  }

  // What the tests and the curious may look at.
  window.boltramixen = {
    ToneSchedule,
    picture: () => sourceContext.getImageData(0, 0, WIDTH, HEIGHT),
    get state() { return state; },
    get tones() { return schedule ? schedule.log : []; },
    get audioState() { return audio ? audio.state : 'none'; },
    get waiting() { return program ? program.waitingFor : null; },
    ended: undefined,
    overshoots,
    marks,
  };

  showSettings();
  layout();
})();
