// SPDX-License-Identifier: MIT
// The game's page in a headless browser against the replay, each case in each engine of
// tests/web/driver.mjs (a case, or a check, that an engine cannot do is skipped, saying why):
// whole sessions typed as a person types them (the canvas at each wait equal to the replay's
// frame, the trace equal to the replay's), tone lengths rendered offline (also with the page's
// timers made late), no script time while a key read waits, the ends and playing again, a
// defusal by taps on the on-screen keypad, the shared tables of placements and delays through
// the page's wasm, sessions saved on the page played by the replay and sessions of the desktop
// watched on the page, and what the screen says through the accessibility tree and the English
// captions. The page is opened with ?test=1, which gives it its test hooks (window.boltramixen).
//   node web_test.mjs --engine chromium|firefox|webkit --site DIR --replay BINARY CASE
// Test: web.@ENGINE@.@CASE@ --engine @ENGINE@ --site @WEB_BUILD@/site --replay @REPLAY@ @CASE@
// Needs: web_site
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { MOD_ALT, MOD_CTRL, MOD_META, MOD_SHIFT, Skip, keyStrokes, launch, serve, statusOf } from './driver.mjs';
import { readPng } from './png.mjs';
import { LOOKAHEAD } from '../../src/hosts/web/audio.js';

const options = {};
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a.startsWith('--')) options[a.slice(2)] = process.argv[++i];
  else options.case = a;
}
const sessionsDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'sessions');
const work = mkdtempSync(join(tmpdir(), 'boltramixen-web-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

const MENU = 'outtextxy 205 385 "Ird be a megfelelo kodot!"';
const REPORT = 'outtextxy 220 160 "Akarsz meg jatszani?(1=igen/2=nem)"';
const VERDICT = 'outtextxy 10 330 "1:Bomber!, 2:Ujrainditas, 3:Kilepes"';
const COVERED = 'outtextxy 300 210 "3.kartya"';

const withoutTime = (line) => line.replace(/^\d+ /, '');

// A table of tests/cases, shared with the unit tests: its lines split at '|'.
function readCases(name) {
  const file = join(dirname(fileURLToPath(import.meta.url)), '..', 'cases', name);
  return readFileSync(file, 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => l.split('|').map((f) => f.trim()));
}

// One visit of the page: the keys typed and the random values drawn so far, as the replay
// takes them, and the page's trace from its console.
class Session {
  constructor(browser, name) {
    this.browser = browser;
    this.name = name;
    this.keys = '';
    this.random = [];
    this.trace = [];
    browser.onConsole(({ level, text }) => {
      if (level === 'log') this.trace.push(withoutTime(text));
    });
    browser.onError((text) => console.log(`page exception: ${text}`));
  }

  async open(url) {
    await this.browser.navigate(url);
    // The start screen, placed where the picture goes once the wasm has compiled.
    await this.browser.until("window.boltramixen && boltramixen.state === 'start' && boltramixen.placed", 'the start screen');
  }

  // Dismisses the start screen with a key of its own, which the program never sees.
  async start() {
    await this.browser.type(options.replay, ' ');
    await this.waitCount(MENU, 1);
  }

  async type(script, tap) {
    this.keys += script;
    for (const stroke of keyStrokes(options.replay, script)) {
      await (tap ? tap(stroke) : this.browser.press(stroke));
    }
  }

  count(line) { return this.trace.filter((l) => l === line).length; }

  async waitCount(line, n, seconds = 20) {
    const give_up = Date.now() + seconds * 1000;
    while (this.count(line) < n) {
      if (Date.now() > give_up) {
        fail(`${this.name}: '${line}' seen ${this.count(line)} times, not ${n}; trace ends:\n  ` +
             this.trace.slice(-8).join('\n  '));
      }
      await sleep(20);
    }
  }

  // The k-th value random(n) returned, kept for the replay.
  async draw(n, k) {
    const drawn = () => this.trace.filter((l) => l.startsWith(`random ${n} `));
    const give_up = Date.now() + 20000;
    while (drawn().length < k) {
      if (Date.now() > give_up) fail(`${this.name}: no ${k}th random ${n}`);
      await sleep(20);
    }
    const value = Number(drawn()[k - 1].split(' ')[2]);
    this.random.push(value);
    return value;
  }

  replay(name, frame) {
    const trace = join(work, `${this.name}-${name}.trace`);
    const args = ['--random', this.random.join(','), '--trace', trace];
    if (frame) args.push('--frame', frame);
    const r = spawnSync(options.replay, [...args, '--', this.keys]);
    return { status: r.status, trace: readFileSync(trace, 'latin1').split('\n').filter(Boolean).map(withoutTime) };
  }

  // The page waits (for a key, or in the card game's key tests) where the replay of the keys so
  // far runs out of keys, and its canvas shows the replay's frame there.
  async atWait(name, waiting = 'key') {
    await this.browser.until(`boltramixen.waiting === '${waiting}'`, `${this.name} ${name}: a ${waiting} wait`);
    const frame = join(work, `${this.name}-${name}.png`);
    const r = this.replay(name, frame);
    if (r.status !== 99 || r.trace.at(-1) !== 'out_of_keys') {
      fail(`${this.name} ${name}: the replay of '${this.keys}' ended with status ${r.status}, not waiting`);
    }
    await samePicture(this.browser, readPng(frame), `${this.name} ${name}`);
  }

  // The page's trace so far equals the replay's for the same keys and random values.
  sameTrace(until) {
    const r = this.replay('end');
    const want = r.trace.slice(0, until === undefined ? r.trace.length : until);
    const got = this.trace;
    for (let i = 0; i < Math.max(want.length, got.length); ++i) {
      if (want[i] !== got[i]) {
        fail(`${this.name}: traces differ at line ${i + 1}: page '${got[i] ?? '(end)'}', ` +
             `replay '${want[i] ?? '(end)'}' (keys '${this.keys}', random ${this.random.join(',')})`);
      }
    }
    return r;
  }

  // "3" typed last: the page shows its end screen with status 0 and the replay's trace.
  async end() {
    await this.browser.until('boltramixen.ended !== undefined', `${this.name}: the end screen`);
    const status = await this.browser.evaluate('boltramixen.ended');
    if (status !== 0) fail(`${this.name}: ended with status ${status}, want 0`);
    const r = this.sameTrace();
    if (r.status !== 0) fail(`${this.name}: the replay of '${this.keys}' ended with ${r.status}`);
    console.log(`ok: ${this.name}: '${this.keys}' with random values ${this.random.join(',') || 'none'} plays as the replay does`);
  }
}

async function canvasPixels(browser) {
  const base64 = await browser.evaluate(`(() => {
    const d = boltramixen.picture().data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

async function samePicture(browser, frame, what) {
  const got = await canvasPixels(browser);
  let differing = 0, first = null;
  for (let i = 0; i < got.length; i += 4) {
    if (got[i] !== frame.rgba[i] || got[i + 1] !== frame.rgba[i + 1] || got[i + 2] !== frame.rgba[i + 2]) {
      if (!first) {
        const p = i / 4;
        first = `(${p % 640}, ${Math.floor(p / 640)}) is ${got.slice(i, i + 3).join(',')}, ` +
                `not ${frame.rgba.slice(i, i + 3).join(',')}`;
      }
      ++differing;
    }
  }
  if (differing) fail(`${what}: the canvas differs from the replay's frame in ${differing} pixels; ${first}`);
}

// ---- the cases ----

const cases = {};

// A defusal at difficulty 1 with a range error, a close guess and the code; the menu drawn
// twice after '2'; then the card game with a reveal. Pictures at each wait, traces at the end.
cases.sessions = async (browser, site) => {
  const s = new Session(browser, 'defusal');
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await s.atWait('menu');
  await s.type('11');
  const code = (await s.draw(88, 1)) + 1;
  const near = code > 5 ? code - 5 : code + 5;
  await s.type(`89{Enter}${near}{Enter}`);
  await s.waitCount('read_number_line ' + near, 1);
  await s.atWait('hints');
  await s.type(`${code}{Enter}`);
  await s.waitCount(REPORT, 1);
  if (!s.trace.includes('outtextxy 220 170 "ERROR: Rossz szam, usson ujat!"')) fail('no range error');
  if (!s.trace.some((l) => l.includes('"Kozel vagy!"'))) fail('no "Kozel vagy!"');
  await s.atWait('report');
  await s.type('2');
  await s.waitCount(MENU, 3);
  await s.atWait('menu-again');
  await s.type('2');
  await s.waitCount(COVERED, 1);
  await s.atWait('covered');
  await s.type('1');
  for (const k of [1, 2, 3]) await s.draw(10, k);
  await s.waitCount(VERDICT, 1);
  await s.atWait('verdict', 'poll');
  await s.type('3');
  await s.end();
};

// The tones of the title jingle, from the host's own schedule rendered offline: each lasts as
// long as the delay after it, to the millisecond. After a key read long enough for the audio
// context to rest, the next jingle starts a lookahead after it is asked for.
cases.tones = async (browser, site) => {
  const s = new Session(browser, 'tones');
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  await checkJingle(browser, 'first jingle');
  await browser.until("boltramixen.audioState === 'suspended'", 'the audio context to rest', 10);
  await s.type('2');  // the card game
  await s.waitCount(COVERED, 1);
  // No reveal; Esc ends the key tests and is the main menu's next key: the title comes twice.
  const from = await browser.evaluate('boltramixen.tones.length');
  await s.type('x{Esc}');
  await s.waitCount(MENU, 3);
  await browser.until("boltramixen.waiting === 'key'", 'the menu again');
  const first = await browser.evaluate(`boltramixen.tones.slice(${from}).find(([what, , hertz]) => what === 'tone' && hertz > 0)`);
  if (!first || first[1] === null || first[1] < first[3] + 0.09) {
    fail(`the first tone after the rest is not a lookahead ahead ([what, time, Hz, context time, due]): ${JSON.stringify(first)}`);
  }
  await checkJingle(browser, 'jingle after the rest', from);
  console.log('ok: tones last as long as their delays, before and after the audio context rests');
};

// Every timer of the page made late by lag ms, as on a busy machine: within the lookahead the
// jingle's tones keep their lengths; later, a tone starts late and ends when it should (the
// delay after it, begun on the line, then ends at once and the next tone is on time again);
// more than a lookahead late, or left too short by its lateness to be more than a click, a tone
// is dropped (and the delay after it, which makes up 200 ms at most, puts the next on time).
// The first tone, which no timer precedes, is never late.
//
// The page times its tones by the audio clock, from the page's time on one anchor a jingle: it
// takes the two clocks to keep the same time, as a sound card's does. An engine whose stand-in
// for one runs off the page's clock (Firefox's, where there is no sound card, runs slow, the
// more so on a busy machine) cannot show what this case checks: it skips, saying by how much.
cases.late = async (browser, site) => {
  for (const lag of [60, 150, 197, 300]) {
    const s = new Session(browser, `late ${lag} ms`);
    await s.open(site.url + '?test=1&trace=1');
    await browser.evaluate(`boltramixen.lagTimers(${lag})`);
    await s.start();
    await browser.until("boltramixen.waiting === 'key'", 'the menu');
    if (lag === 60) {  // the jingle played, the key given: a context may start
      const drift = await audioClockDrift(browser);
      if (Math.abs(drift) > 0.01) {
        browser.skip(`the audio clock runs ${(drift * 100).toFixed(1)}% off the page's, ${Math.abs(drift * 500).toFixed(0)} ms in a jingle's half second`);
      }
    }
    const tones = await checkJingle(browser, `timers ${lag} ms late`, 0, true);
    const late = tones.slice(1).filter((t) => t.late);
    const dropped = tones.slice(1).filter((t) => t.dropped);
    if (tones[0].late || tones[0].dropped) fail(`timers ${lag} ms late: the first tone is late: ${JSON.stringify(tones[0])}`);
    if (lag > 100 && late.length === 0) fail(`timers ${lag} ms late: no tone late: ${JSON.stringify(tones)}`);
    // Timers 300 ms late make the second tone more than a lookahead late, however busy the
    // machine. At 197 ms the late tones have about 3 ms left and are dropped as clicks, but a
    // busy machine's own lateness can shift the line (checkJingle judges each by its time left).
    if (lag === 300 && dropped.length === 0) fail(`timers ${lag} ms late: no tone dropped: ${JSON.stringify(tones)}`);
    const stalled = tones.filter((t) => t.stall > 0).map((t) => t.stall.toFixed(2));
    const clicks = dropped.filter((t) => t.lateBy <= LOOKAHEAD * 1000).length;
    console.log(`ok: timers ${lag} ms late: ${late.length} of ${tones.length} tones late, ${dropped.length} dropped ` +
                `(${clicks} with too little left), ` +
                `none longer than asked${stalled.length ? `, delays begun late by a stalled page (ms): ${stalled.join(' ')}` : ''}`);
  }
};

// How far the audio clock runs off the page's clock: (its seconds in the page's) - 1, the slope
// of the one against the other over a second and a half, read every few milliseconds (the
// audio clock moves in steps of its output's buffers).
async function audioClockDrift(browser) {
  return browser.evaluate(`(async () => {
    const context = new AudioContext(), silent = context.createGain(), source = context.createOscillator();
    silent.gain.value = 0;
    source.connect(silent).connect(context.destination);
    source.start();
    await context.resume();
    while (context.currentTime === 0) await new Promise((r) => setTimeout(r, 5));
    const pairs = [], from = performance.now();
    while (performance.now() - from < 1500) {
      pairs.push([performance.now() / 1000, context.currentTime]);
      await new Promise((r) => setTimeout(r, 5));
    }
    await context.close();
    const n = pairs.length, mx = pairs.reduce((a, [x]) => a + x, 0) / n, my = pairs.reduce((a, [, y]) => a + y, 0) / n;
    const sxy = pairs.reduce((a, [x, y]) => a + (x - mx) * (y - my), 0), sxx = pairs.reduce((a, [x]) => a + (x - mx) ** 2, 0);
    return sxy / sxx - 1;
  })()`);
}

// Renders the tones of a jingle from the page's log offline and checks them against the log:
// a tone on time lasts its delay on the program's line exactly (100 ms, to the millisecond); a late one starts when
// it was asked for and ends when it should have; none sounds longer than its delay, and none
// is a click. Each tone is rendered on a channel of its own, so that it is measured inside
// itself, never across its joins with the tones either side. Returns each tone as
// { hertz, ms, late, dropped }, with the log on failure.
async function checkJingle(browser, what, from = 0, lagged = false) {
  const { measured: r, log } = await browser.evaluate(`(async () => {
    const all = boltramixen.tones.slice(${from});
    // The jingle: its first ten changes, with the holds and releases among them.
    let changes = 0, end = 0;
    while (end < all.length && changes < 10) if (all[end++][0] === 'tone') ++changes;
    const log = all.slice(0, end);
    const rate = 48000, t0 = log[0][4] - 0.05;
    const last = Math.max(...log.map((e) => e[1] ?? e[3]));
    const tones = log.filter(([w, , hertz]) => w === 'tone' && hertz > 0).length;
    const context = new OfflineAudioContext(tones, Math.ceil((last - t0 + 0.2) * rate), rate);
    context.destination.channelInterpretation = 'discrete';
    const merger = context.createChannelMerger(tones);
    merger.connect(context.destination);
    const schedule = new boltramixen.ToneSchedule(context);
    // The oscillators of the nth tone (one, or more if a key wait starts it again) go to
    // channel n, each channel at the level the page plays at.
    const channels = [];
    for (const entry of log) {
      if (entry[0] === 'tone' && entry[2] > 0) {
        const gain = context.createGain();
        gain.connect(merger, 0, channels.length);
        channels.push(gain);
        schedule.master = gain;
      }
      schedule.setLevel(1);
      schedule.replay(entry, t0);
    }
    const rendered = await context.startRendering();
    const measured = [];
    let n = 0;
    for (const [k, [w, at, hertz, asked, due, left]] of log.entries()) {
      if (w !== 'tone' || hertz <= 0) continue;
      // A delay begun later than its tone should end (the page's run stalled between the two
      // calls, on a busy machine) holds the tone to when it was begun: by so much longer.
      // The delay after the tone, on the program's line, from the tone's time to its hold.
      let stall = 0, line = null;
      for (let h = k + 1; h < log.length && log[h][0] !== 'tone'; ++h) {
        if (log[h][0] === 'hold') {
          stall = Math.max(0, log[h][3] - log[h][4]) * 1000;
          line = (log[h][4] - due) * 1000;
        }
      }
      const samples = rendered.getChannelData(n++);
      let first = 0, stop = samples.length;
      while (first < stop && samples[first] === 0) ++first;
      while (stop > first && samples[stop - 1] === 0) --stop;
      // A late tone's time left, ms, when the page started or dropped it (null: none known).
      const lateBy = (asked - due) * 1000, leftMs = left === null || left === undefined ? null : left * 1000;
      if (first === stop) { measured.push({ hertz, dropped: true, late: true, lateBy, left: leftMs }); continue; }
      // The half period: the median spacing of the zero crossings, the first and last spacing
      // (from the tone's start, to its end) left out.
      const crossings = [];
      for (let k = first + 1; k < stop; ++k) if ((samples[k - 1] > 0) !== (samples[k] > 0)) crossings.push(k);
      const spacings = crossings.slice(1).map((c, k) => c - crossings[k]).sort((x, y) => x - y);
      measured.push({ hertz, half: spacings[Math.floor(spacings.length / 2)] ?? null, wantHalf: rate / (2 * hertz),
                      ms: (stop - first) * 1000 / rate, late: asked > due, lateBy, left: leftMs,
                      at: first * 1000 / rate, due: (due - t0) * 1000, stall,
                      line: line ?? 100 });
    }
    return { measured, log: log.map(([w, at, hertz, asked, due]) => [w, at === null ? null : +((at - t0) * 1000).toFixed(2), hertz,
                                                                      +((asked - t0) * 1000).toFixed(2), +((due - t0) * 1000).toFixed(2)]) };
  })()`);
  const hertz = [100, 200, 300, 400, 500];
  for (const [i, t] of r.entries()) {
    const all = `${JSON.stringify(r.map(({ hertz: h, ms, late, dropped, left }) => ({ h, ms: ms?.toFixed(2), late, dropped, left: left?.toFixed(2) })))}; ` +
                `the log, ms [what, at, Hz, asked, due]: ${JSON.stringify(log)}`;
    if (t.hertz !== hertz[i]) fail(`${what}: tone ${i + 1} is ${t.hertz} Hz, want ${hertz[i]} Hz (all: ${all})`);
    // Each delay of the jingle is 100 ms on the line. Timers late by more than the line makes
    // up (200 ms: lagged timers, with a busy machine's own lateness on top) start it again at
    // the late delay, which then ends later (the line's own rule, tested in delay_timeline_test).
    if (lagged ? t.line < 100 - 0.01 : Math.abs(t.line - 100) > 0.01) {
      fail(`${what}: the delay after tone ${i + 1} is ${t.line.toFixed(2)} ms on the line, not 100 (all: ${all})`);
    }
    // A dropped tone was more than a lookahead late, or had too little time left to be more
    // than a click (below).
    const shortest = Math.max(10, 2000 / t.hertz);
    if (t.dropped && !(t.lateBy > LOOKAHEAD * 1000 || (t.left !== null && t.left < shortest))) {
      fail(`${what}: tone ${i + 1} dropped, ${t.lateBy.toFixed(2)} ms late with ` +
           `${t.left === null ? 'no time known' : `${t.left.toFixed(2)} ms`} left (all: ${all})`);
    }
    if (t.dropped) continue;
    if (!(Math.abs(t.half - t.wantHalf) <= 1.5)) fail(`${what}: tone ${i + 1}'s half period is ${t.half} samples, not ${t.wantHalf} (all: ${all})`);
    if (!t.late && Math.abs(t.ms - t.line - t.stall) > 1) {
      fail(`${what}: tone ${i + 1} is ${t.hertz} Hz for ${t.ms.toFixed(2)} ms, want ${hertz[i]} Hz for ${t.line.toFixed(2)} ms (all: ${all})`);
    }
    // A late one sounds from when it was asked to when it was due to end.
    const shouldEnd = t.due + t.line + t.stall;
    if (t.late && (t.ms > t.line + 1 + t.stall || Math.abs(t.at + t.ms - shouldEnd) > 1)) {
      fail(`${what}: late tone ${i + 1} sounds ${t.ms.toFixed(2)} ms from ${t.at.toFixed(2)}, not to ${shouldEnd.toFixed(2)} ms (all: ${all})`);
    }
    // Cut shorter than 10 ms or two of its periods, a late tone would be a click: dropped.
    if (t.late && t.ms < shortest - 1) {
      fail(`${what}: late tone ${i + 1} sounds only ${t.ms.toFixed(2)} ms, a click, not dropped (all: ${all})`);
    }
  }
  return r;
}

// Script time while the program waits: none in a key read, little in the card game's key
// tests (each waits up to 50 ms for a key).
cases.idle = async (browser, site) => {
  const s = new Session(browser, 'idle');
  await s.open(site.url + '?test=1&trace=1');
  await browser.scriptTime();  // counted from here (an engine without the count skips)
  await s.start();
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  const measure = async () => {
    const a = await browser.scriptTime();
    await sleep(3000);
    return (await browser.scriptTime()) - a;
  };
  const inRead = await measure();
  if (inRead > 30) fail(`a key read cost ${inRead.toFixed(1)} ms of script time in 3 s`);
  await s.type('2');
  await s.waitCount(COVERED, 1);
  await browser.until("boltramixen.waiting === 'key'", 'the card game');
  await s.type('1');
  await browser.until("boltramixen.waiting === 'poll' && document.hidden === false", 'the verdict');
  const inTests = await measure();
  if (inTests > 300) fail(`the key tests cost ${inTests.toFixed(1)} ms of script time in 3 s`);
  console.log(`ok: script time in 3 s: ${inRead.toFixed(1)} ms in a key read, ${inTests.toFixed(1)} ms in key tests`);
};

// "3", the runtime error 106 and Ctrl-Break: each shows its end message and status, and the
// page plays again on request.
cases.ends = async (browser, site) => {
  const s = new Session(browser, 'ends');
  await s.open(site.url + '?test=1&trace=1');
  const endings = [
    { keys: '3', status: 0, title: 'Game over', line: '', again: 'click' },
    { keys: '11x{Enter}', draw: 88, status: 106, title: 'The game stopped',
      line: 'Runtime error 106 at 0001:02A4', detail: 'not a number', again: 'Enter' },
    { keys: '{Break}', status: 255, title: 'The game stopped', line: '^C', detail: 'Ctrl+Break',
      again: 'click' },
  ];
  for (const [i, e] of endings.entries()) {
    if (i === 0) await s.start();
    else await s.waitCount(MENU, 1);
    await browser.until("boltramixen.waiting === 'key'", 'the menu');
    await s.type(e.keys);
    if (e.draw) await s.draw(e.draw, 1);
    await browser.until(`boltramixen.ended === ${e.status}`, `status ${e.status} after '${e.keys}'`);
    const shown = await browser.evaluate(`(() => {
      const text = (id) => document.getElementById(id).textContent;
      return { hidden: document.getElementById('end').hidden, title: text('end-title'), line: text('end-line'),
               detail: text('end-detail'), status: text('end-status'), again: document.activeElement.id,
               box: getComputedStyle(document.getElementById('end-box')).backgroundColor };
    })()`);
    if (shown.hidden || shown.title !== e.title || !shown.line.startsWith(e.line) || (!e.line && shown.line) ||
        !shown.detail.includes(e.detail || '') || shown.status !== `Exit status ${e.status}` ||
        shown.again !== 'again' || shown.box !== 'rgb(17, 17, 17)') {
      fail(`after '${e.keys}' the end screen shows ${JSON.stringify(shown)}`);
    }
    const r = s.sameTrace();
    if (r.status !== e.status) fail(`the replay of '${s.keys}' ended with ${r.status}, not ${e.status}`);
    s.trace.length = 0;
    s.keys = '';
    s.random = [];
    if (e.again === 'click') {
      await browser.evaluate("document.getElementById('again').click()");
    } else {
      await browser.type(options.replay, `{${e.again}}`);
    }
    console.log(`ok: '${e.keys}' ends with status ${e.status}: "${shown.title}", "${shown.line}", "${shown.detail}"; the page plays again`);
  }
  await s.waitCount(MENU, 1);
  if (await browser.evaluate("!document.getElementById('end').hidden")) fail('the end screen stays after playing again');
};

// A phone held upright: the keypad shows, the page needs no scrolling, and a whole defusal is
// played by taps.
cases.touch = async (browser, site) => {
  await browser.viewport({ width: 390, height: 844, dpr: 3, mobile: true });
  const s = new Session(browser, 'touch');
  await s.open(site.url + '?test=1&trace=1');
  // The picture and the keypad side by side (sideways) or one above the other (upright), both
  // inside the window, nothing to scroll.
  const layout = (upright) => browser.evaluate(`(() => {
    const keypad = document.getElementById('keypad'), screen = document.getElementById('screen');
    const k = keypad.getBoundingClientRect(), c = screen.getBoundingClientRect();
    return { keypad: !keypad.hidden, scroll: document.documentElement.scrollHeight - innerHeight,
             overlap: ${upright} ? c.bottom > k.top + 0.5 : c.right > k.left + 0.5,
             inside: k.bottom <= innerHeight + 0.5 && k.right <= innerWidth + 0.5 && c.top >= 0 && c.left >= 0,
             gap: ${upright} ? k.top - c.bottom : k.left - c.right };
  })()`);
  const fits = (r) => r.keypad && r.scroll <= 0 && !r.overlap && r.inside;
  const upright = await layout(true);
  if (!fits(upright) || upright.gap > 1) fail(`the phone's layout held upright: ${JSON.stringify(upright)}`);
  // A touch screen is tapped, and the start screen says so.
  const said = await browser.evaluate("document.getElementById('start').textContent");
  if (said !== 'Tap to start') fail(`the start screen on a phone says '${said}'`);
  await browser.viewport({ width: 844, height: 390, dpr: 3, mobile: true });
  await browser.until("document.getElementById('keypad').getBoundingClientRect().top === 0", 'the keypad beside the picture', 10);
  const sideways = await layout(false);
  if (!fits(sideways)) fail(`the phone's layout held sideways: ${JSON.stringify(sideways)}`);
  await browser.viewport({ width: 390, height: 844, dpr: 3, mobile: true });
  await browser.until("document.getElementById('keypad').getBoundingClientRect().top > 0", 'the keypad below the picture', 10);
  // A key of the script by its usage, which the keypad's buttons carry.
  const tap = ({ usage }) => browser.tapOn(`#keypad [data-usage="${usage.toString(16).toUpperCase().padStart(2, '0')}"]`);
  // The start screen is tapped away.
  await browser.tapOn('#start');
  await s.waitCount(MENU, 1);
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  await s.type('11', tap);
  const code = (await s.draw(88, 1)) + 1;
  await s.type(`${code}{Enter}`, tap);
  await s.waitCount(REPORT, 1);
  await s.atWait('report');
  await s.type('3', tap);  // any key but 1 at the question goes back to the main menu
  await s.waitCount(MENU, 3);
  await s.type('3', tap);
  await s.end();
  // On the end screen the keypad's Enter plays again.
  await tap({ usage: 0x28 });
  await browser.until("document.getElementById('end').hidden && boltramixen.state === 'running'", "the keypad's Enter playing again", 10);
  await s.waitCount(MENU, 4);
  // A browser without the Fullscreen API (an iPhone's Safari) shows no Full screen button.
  const fullscreen = "document.getElementById('fullscreen').hidden";
  if (await browser.evaluate(fullscreen)) fail('the Full screen button is hidden where the browser has full screen');
  await browser.addInitScript("delete Element.prototype.requestFullscreen; Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });");
  await s.open(site.url + '?test=1');
  if (!(await browser.evaluate(fullscreen))) fail('the Full screen button shows where the browser has no full screen');
  console.log("ok: Tap to start, the keypad right below the picture, its Enter playing again, no Full screen button without the API");
};

// The picture on the page: at 1280x960 exactly twice the size, pixel for pixel; at 1280x720 a
// sharp fit of 960x720, every picture pixel a block whose middle has its colour; on whole
// device pixels, centred.
cases.scale = async (browser, site) => {
  const s = new Session(browser, 'scale');
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  const sizes = [
    { width: 1280, height: 960, exact: true },
    { width: 1280, height: 720, exact: false },
  ];
  for (const size of sizes) {
    await areaOf(browser, size.width, size.height, 1);
    await browser.until(`document.getElementById('screen').height === ${size.height}`, `the picture at ${size.width}x${size.height}`, 10);
    const r = await browser.evaluate(`(() => {
      const screen = document.getElementById('screen');
      const w = screen.width, h = screen.height, box = screen.getBoundingClientRect();
      const shown = screen.getContext('2d').getImageData(0, 0, w, h).data;
      const picture = boltramixen.picture().data;
      let exact = 0, middles = 0;
      for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
          const i = 4 * (y * w + x), p = 4 * (Math.floor(y * 480 / h) * 640 + Math.floor(x * 640 / w));
          if (shown[i] !== picture[p] || shown[i + 1] !== picture[p + 1] || shown[i + 2] !== picture[p + 2]) ++exact;
        }
      }
      for (let y = 0; y < 480; ++y) {
        for (let x = 0; x < 640; ++x) {
          const i = 4 * (Math.floor((y + 0.5) * h / 480) * w + Math.floor((x + 0.5) * w / 640)), p = 4 * (y * 640 + x);
          if (shown[i] !== picture[p] || shown[i + 1] !== picture[p + 1] || shown[i + 2] !== picture[p + 2]) ++middles;
        }
      }
      return { w, h, left: box.left, top: box.top, exact, middles, innerWidth };
    })()`);
    const want = size.exact ? [1280, 960] : [960, 720];
    if (r.w !== want[0] || r.h !== want[1]) fail(`at ${size.width}x${size.height} the picture is ${r.w}x${r.h}, not ${want.join('x')}`);
    if (r.left !== Math.floor((r.innerWidth - r.w) / 2) || !Number.isInteger(r.top)) fail(`the picture is at (${r.left}, ${r.top})`);
    if (size.exact && r.exact) fail(`at ${r.w}x${r.h} ${r.exact} pixels differ from the picture doubled`);
    if (r.middles) fail(`at ${r.w}x${r.h} ${r.middles} blocks' middles differ from the picture`);
  }
  // The scale chosen is remembered: after a reload the picture is a whole multiple.
  await browser.evaluate("(() => { const s = document.getElementById('scale'); s.value = 'integer'; s.dispatchEvent(new Event('change')); })()");
  await s.open(site.url + '?test=1');
  const kept = await browser.evaluate("[document.getElementById('scale').value, document.getElementById('screen').width]");
  if (kept[0] !== 'integer' || kept[1] !== 640) fail(`after a reload the scale is ${kept[0]} and the picture ${kept[1]} wide, not integer and 640`);
  console.log('ok: the picture doubled exactly at 1280x960, a sharp fit at 960x720, whole multiples remembered');
};

// A viewport whose area for the picture, below the bar, is width x height CSS pixels: the
// bar's height (which wraps on narrow screens) taken at that width.
async function areaOf(browser, width, height, dpr) {
  const set = (h) => browser.viewport({ width, height: h, dpr });
  await set(height + 200);
  await browser.until(`innerWidth === ${width}`, `the viewport ${width} wide`, 10);
  const bar = await browser.evaluate("document.getElementById('bar').offsetHeight");
  await set(height + bar);
  await browser.until(`innerHeight === ${height + bar} && document.getElementById('bar').offsetHeight === ${bar}`, `the area of ${width}x${height}`, 10);
}

// The shared tables through the page: each area's rectangle from the wasm's placement equal to
// the unit test's (and the canvas taking it, at device scale 1 and 2), and each delay case
// through the wasm's delay rule.
cases.rules = async (browser, site) => {
  const s = new Session(browser, 'rules');
  await s.open(site.url + '?test=1');
  await browser.until('boltramixen.placed', 'the placement');
  for (const [area, want] of readCases('placements.txt')) {
    const [w, h, mode] = area.split(' ');
    const got = await browser.evaluate(`boltramixen.place(${w}, ${h}, ${mode === 'integer'})`);
    if (got.join(' ') !== want) fail(`the page places the picture in ${area} at ${got.join(' ')}, not ${want}`);
  }
  // The canvas in an area of that many device pixels: the viewport less the bar.
  for (const [w, h, dpr, mode] of [[647, 485, 1, 'fit'], [1000, 700, 1, 'fit'], [801, 601, 1, 'fit'],
                                   [1300, 980, 1, 'integer'], [1366, 768, 2, 'fit']]) {
    // An engine that cannot set the device pixel ratio skips that area alone.
    await browser.partly(async () => {
      await browser.evaluate(`(() => { const s = document.getElementById('scale'); s.value = '${mode}'; s.dispatchEvent(new Event('change')); })()`);
      await areaOf(browser, w / dpr, h / dpr, dpr);
      const want = (await browser.evaluate(`boltramixen.place(${w}, ${h}, ${mode === 'integer'})`)).join(' ');
      await browser.until(`(() => { const c = document.getElementById('screen'), r = c.getBoundingClientRect();
        return [r.left * ${dpr}, r.top * ${dpr}, c.width, c.height].join(' ') === '${want}'; })()`, `the canvas at ${want} in ${w}x${h} (${mode}, ${dpr} device pixels a pixel)`, 10);
    });
  }
  for (const [name, host, calls, want] of readCases('delays.txt')) {
    await browser.evaluate(`boltramixen.delayRule(0, 0, ${host === 'desktop' ? 1 : 0})`);
    const got = [];
    for (const call of calls.split(' ')) {
      const [kind, at] = call.split('@');
      if (kind === 'present') await browser.evaluate(`boltramixen.delayRule(1, ${at}, 0)`);
      else if (kind === 'tone') got.push(await browser.evaluate(`boltramixen.delayRule(2, ${at}, 0)`));
      else if (kind === 'wait') await browser.evaluate(`boltramixen.delayRule(3, ${at}, 0)`);
      else got.push(await browser.evaluate(`boltramixen.delayRule(4, ${at}, ${kind.split(':')[1]})`));
    }
    if (got.join(' ') !== want) fail(`the page's delay rule: ${name}: ${got.join(' ')}, not ${want}`);
  }
  console.log('ok: the page places the picture and times delays by the shared tables');
};

// Exceptions the page did not catch, counted from now on.
function uncaught(browser) {
  const seen = [];
  browser.onError((text) => seen.push(text));
  return seen;
}

// A game that cannot load says why on the page and what to do, with no uncaught error: its
// wasm missing (404), an HTML page in its place, the page opened from disk. A wasm with the
// wrong type plays, fetched once.
cases.loading = async (browser) => {
  const errors = uncaught(browser);
  const wasm = readFileSync(join(options.site, 'boltramixen.wasm'));
  // Opened from disk, where no module runs, the page says it must be served.
  await browser.navigate('file://' + resolve(options.site, 'index.html'));
  await browser.until("document.readyState === 'complete' && !!document.getElementById('unserved')", 'the page from disk', 10);
  // The message shows when a second of the page's animation clock has passed with no module
  // run; on a loaded machine that second ends later than a second of the test's clock, so the
  // test waits for it rather than sleeping a fixed time.
  const shown = "(() => { const u = document.getElementById('unserved'); return getComputedStyle(u).visibility === 'visible' && u.textContent.includes('make web-serve') && u.textContent.includes('python3 -m http.server') && document.getElementById('start').hidden; })()";
  await browser.until(shown, 'the message', 10)
    .catch(() => fail('the page opened from disk does not say it must be served'));
  // Only the message: no bar of controls that could not work.
  if (await browser.evaluate("!document.getElementById('bar').hidden")) fail('the page opened from disk shows the bar');
  console.log('ok: the page opened from disk says it must be served over http');
  const failures = [
    { what: 'a missing wasm', answer: { status: 404, type: 'text/plain', body: 'Not Found' }, says: 'answered 404', todo: 'incomplete' },
    { what: 'an HTML page in its place', answer: { status: 200, type: 'text/html', body: '<!DOCTYPE html><title>Error</title><p>Oops</p>' },
      says: 'sent text/html in its place', todo: 'incomplete' },
  ];
  for (const f of failures) {
    const site = await serve(options.site, { answer: (path) => (path === '/boltramixen.wasm' ? f.answer : null) });
    const said = [];
    browser.onConsole(({ level, text }) => { if (level === 'error') said.push(text); });
    try {
      await browser.navigate(site.url + '?test=1');
      // Right after the navigation the new document may not be there yet: no element is no message.
      await browser.until("document.getElementById('failed')?.hidden === false", `${f.what}: the message`, 10);
      const r = await browser.evaluate("({ what: document.getElementById('failed-what').textContent, todo: document.getElementById('failed-todo').textContent, start: document.getElementById('start').hidden })");
      if (!r.what.includes(f.says) || !r.todo.includes(f.todo) || r.todo.includes('make') || !r.start) fail(`${f.what}: the page says ${JSON.stringify(r)}`);
      // The build's hint is for the site's owner, in the console.
      await sleep(100);
      if (!said.some((l) => l.includes('make web-site'))) fail(`${f.what}: the console says ${JSON.stringify(said)}, not how to build the site`);
      console.log(`ok: ${f.what}: "${r.what}" "${r.todo}"`);
    } finally {
      site.close();
    }
  }
  // The wrong type: fetched once, and the game plays.
  const site = await serve(options.site, {
    answer: (path) => (path === '/boltramixen.wasm' ? { status: 200, type: 'application/octet-stream', body: wasm } : null) });
  try {
    const s = new Session(browser, 'wrong type');
    await s.open(site.url + '?test=1&trace=1');
    await s.start();
    const fetched = site.requests.filter((r) => r.path === '/boltramixen.wasm' && !r.worker).length;
    if (fetched !== 1) fail(`a wasm sent as application/octet-stream was fetched ${fetched} times`);
    console.log('ok: a wasm sent as application/octet-stream is fetched once and plays');
  } finally {
    site.close();
  }
  if (errors.length) fail(`uncaught errors in the page: ${errors.join('; ')}`);
};

// The browser's keys by the shared table: through the wasm's rule, and as key events on the
// start screen (which they do not leave, nor Esc, which is no gesture for sound) and in play
// (the game reads none of them). A focused button takes Enter; a click gives the picture the
// focus back. Leaving while a game runs asks first. Full screen locks Esc for the game.
cases.keys = async (browser, site) => {
  const s = new Session(browser, 'keys');
  await s.open(site.url + '?test=1&trace=1');
  // The keys' own events: a modifier held is a key of its own to WebDriver, not to DevTools.
  await browser.evaluate(`(() => { window.probe = [];
    window.addEventListener('keydown', (e) => { if (!['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) probe.push([e.code, e.defaultPrevented]); }); })()`);
  // The table's modifiers as the wasm's bits (which the page takes from it) and as the tests'
  // flags for a stroke.
  const bits = await browser.evaluate('boltramixen.modifierBits');
  if (!bits.ctrl || !bits.alt || !bits.meta || !bits.numLock) fail(`the page has no modifier bits from the wasm: ${JSON.stringify(bits)}`);
  const table = readCases('browser_keys.txt').map(([code, usage, mods, letter, who]) => {
    const m = mods.split(' ');
    const wasm = (m.includes('ctrl') ? bits.ctrl : 0) | (m.includes('alt') ? bits.alt : 0) | (m.includes('meta') ? bits.meta : 0);
    const modifiers = (m.includes('ctrl') ? MOD_CTRL : 0) | (m.includes('shift') ? MOD_SHIFT : 0) |
                      (m.includes('alt') ? MOD_ALT : 0) | (m.includes('meta') ? MOD_META : 0);
    return { code, usage: parseInt(usage, 16), wasm, modifiers, letter: letter === '-' ? '' : letter, who };
  });
  for (const k of table) {
    const got = await browser.evaluate(`boltramixen.browserKey(${k.usage}, ${k.wasm}, ${k.letter ? k.letter.charCodeAt(0) : 0})`);
    if ((got ? 'browser' : 'game') !== k.who) fail(`the wasm gives ${k.code} (${k.modifiers}) to the ${got ? 'browser' : 'game'}, not the ${k.who}`);
  }
  // Keys of the browser, pressed: none cancelled. F11 and Ctrl+W would act on the headless
  // browser's window itself, Ctrl+R and F5 reload: the rule for them is the wasm's, above.
  const acting = ['F5', 'F11', 'KeyW', 'KeyR'];
  const browsers = table.filter((k) => k.who === 'browser' && !acting.includes(k.code));
  const pressAll = async (keys) => {
    await browser.evaluate('probe.length = 0');
    for (const k of keys) await browser.press({ usage: k.usage, modifiers: k.modifiers, text: '' });
    return browser.evaluate('probe');
  };
  const escape = { code: 'Escape', usage: 0x29, modifiers: 0 };
  let seen = await pressAll([...browsers, escape]);
  if (seen.length !== browsers.length + 1 || seen.some(([, prevented]) => prevented)) fail(`on the start screen the browser's keys and Esc: ${JSON.stringify(seen)}`);
  if (await browser.evaluate("boltramixen.state !== 'start' || boltramixen.audioState !== 'none'")) fail("the browser's keys or Esc started the game");
  seen = await pressAll([{ usage: 0x2C, modifiers: 0 }]);
  if (!seen[0]?.[1]) fail(`the start key was not cancelled: ${JSON.stringify(seen)}`);
  await s.waitCount(MENU, 1);
  await browser.until("boltramixen.waiting === 'key' && document.activeElement.id === 'screen'", 'the menu, the picture focused');
  seen = await pressAll(browsers);
  if (seen.some(([, prevented]) => prevented)) fail(`in play the browser's keys: ${JSON.stringify(seen)}`);
  await sleep(300);
  s.sameTrace(-1);  // the game read none of them: it waits where the replay runs out of keys
  // A game's Ctrl key: cancelled, and the game reads it as the replay does.
  seen = await pressAll([{ usage: 0x16, modifiers: MOD_CTRL }]);
  s.keys += '{Ctrl-S}';
  if (!seen[0]?.[1]) fail(`Ctrl+S was not cancelled: ${JSON.stringify(seen)}`);
  await s.atWait('after Ctrl+S');
  // A focused button of the bar takes Enter, and the game does not get it.
  await browser.evaluate("document.getElementById('mute').focus()");
  await browser.press({ usage: 0x28, modifiers: 0, text: '' });
  await browser.until("document.getElementById('mute').textContent === 'Sound off'", 'Enter on the focused sound button');
  await sleep(300);
  s.sameTrace(-1);
  // A click on the picture gives it the focus, and keys go to the game again.
  const box = await browser.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  await browser.click(box[0], box[1]);
  if (await browser.evaluate("document.activeElement.id !== 'screen'")) fail('a click on the picture does not give it the focus');
  // Leaving while the game runs asks first (a reload as a navigation, which DevTools' own reload
  // would not ask for); the game goes on when the player stays.
  // The page's own handler asks (in every engine, also one whose driver leaves without asking).
  if (!(await browser.evaluate("(() => { const e = new Event('beforeunload', { cancelable: true }); dispatchEvent(e); return e.defaultPrevented; })()"))) {
    fail('during a game the page does not ask before it is left');
  }
  // An engine whose driver cannot stay on a page skips this (its navigate() says so).
  await browser.partly(async () => {
    browser.leave = false;
    browser.dialogs.length = 0;
    try {
      const reloaded = browser.navigate(site.url + '?test=1&trace=1').catch((e) => { if (e instanceof Skip) throw e; });
      await Promise.race([reloaded, sleep(2000)]);
    } finally {
      browser.leave = true;
    }
    const dialogs = [...browser.dialogs];
    if (!dialogs.includes('beforeunload')) fail(`a reload during a game did not ask first (dialogs: ${dialogs.join(', ') || 'none'})`);
    if (await browser.evaluate("boltramixen.waiting !== 'key'")) fail('the game did not go on after the player stayed');
  });
  // Full screen by Alt+Enter locks Esc for the game, where the browser has the Keyboard Lock API.
  await browser.press({ usage: 0x28, modifiers: MOD_ALT, text: '' });
  await browser.until('!!document.fullscreenElement', 'full screen', 10);
  if (await browser.evaluate('!!navigator.keyboard')) await browser.until('boltramixen.keyboardLocked', 'Esc locked in full screen', 10);
  await browser.press({ usage: 0x28, modifiers: MOD_ALT, text: '' });
  await browser.until('!document.fullscreenElement && !boltramixen.keyboardLocked', 'full screen left', 10);
  s.sameTrace(-1);
  console.log(`ok: ${browsers.length + acting.length} keys of the browser by the wasm's rule pass, on the start screen and in play; Esc does not start; Ctrl+S is the game's; a focused button takes Enter; a reload asks first; full screen locks Esc`);
};

// After one visit the page plays offline: the service worker keeps the site (and a new site
// replaces the old cache); the server stopped, a reload plays to the main menu. The manifest
// makes the page installable. Says what a player's first visit loads, install icons aside.
cases.offline = async (browser) => {
  const site = await serve(options.site);
  let stopped = false;
  try {
    await browser.navigate(site.url);
    await browser.until("document.getElementById('start').textContent.startsWith('Press')", 'the start screen');
    await browser.type(options.replay, ' ');
    await browser.until('navigator.serviceWorker.controller !== null', 'the service worker', 30);
    const kept = async () => browser.evaluate(`(async () => {
      const names = await caches.keys();
      const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
      return { names, files };
    })()`);
    await browser.until("(async () => (await caches.keys()).length === 1)()", 'the cache');
    const first = await kept();
    const want = ['/', '/index.html', '/style.css', '/main.js', '/boltramixen.wasm', '/boltramixen-watch.wasm', '/favicon.png', '/manifest.webmanifest',
                  '/icon-192.png', '/icon-512.png', '/LICENSE', '/NOTICE.fonts'];
    if (want.some((f) => !first.files.includes(f))) fail(`the cache ${first.names} keeps ${first.files.join(' ')}`);
    // What the visit loaded, each file once, as gzip-compressed.
    await sleep(500);
    const install = ['/icon-192.png', '/icon-512.png'];
    const loaded = [...new Set(site.requests.filter((r) => !r.worker).map(({ path }) => (path === '/' ? '/index.html' : path)))];
    let bytes = 0;
    const each = [];
    for (const p of loaded.filter((p) => !install.includes(p))) {
      const n = gzipSync(readFileSync(join(options.site, p)), { level: 9 }).length;
      each.push(`${p.slice(1)} ${n}`);
      bytes += n;
    }
    // The figure, against its target of 60,000, is make bench's to judge.
    console.log(`the first visit loads ${bytes} bytes gzip-compressed: ${each.join(', ')} (target at most 60,000)`);
    await browser.partly(async () => {
      const errors = await browser.installabilityErrors();
      if (errors.length) fail(`the page is not installable: ${JSON.stringify(errors)}`);
    });
    // A session replaced on the server is the new one: only the site's own files are kept.
    let session = 'one';
    // A new site: one file changed (the program that watches, a custom section more), and the
    // worker with the new hash. The open tab goes on with the old version whole: its page,
    // its watching program; the new one is offered at an end, not in the game, and a Reload
    // there brings it, whole, and only it is kept.
    const oldWatch = readFileSync(join(options.site, 'boltramixen-watch.wasm'));
    const newWatch = Buffer.concat([oldWatch, Buffer.from([0, 4, 3, 0x6e, 0x65, 0x77])]);
    const renamed = first.names[0] + '-new';
    const worker = readFileSync(join(options.site, 'sw.js'), 'utf8').replace(first.names[0], renamed);
    let changed = false;
    site.close();
    const again = await serve(options.site, {
      port: new URL(site.url).port,
      answer: (path) => (path === '/replaced.txt' ? { status: 200, type: 'text/plain', body: session }
        : changed && path === '/sw.js' ? { status: 200, type: 'text/javascript', body: worker }
        : changed && path === '/boltramixen-watch.wasm' ? { status: 200, type: 'application/wasm', body: newWatch } : null) });
    const fetched = (path) => browser.evaluate(`fetch('${path}').then((r) => r.arrayBuffer()).then((b) => b.byteLength)`);
    const text = (path) => browser.evaluate(`fetch('${path}').then((r) => r.text())`);
    try {
      if (await text('replaced.txt') !== 'one') fail('the session before it was replaced');
      session = 'two';
      if (await text('replaced.txt') !== 'two') fail('a session replaced on the server is still the old one: the worker kept it');
      changed = true;
      await browser.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update())');
      await browser.until("navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)", 'the new version installed and waiting', 30);
      const names = await browser.evaluate('caches.keys()');
      if (names.length !== 2) fail(`with the new version waiting the caches are ${names.join(' ')}`);
      if (await fetched('boltramixen-watch.wasm') !== oldWatch.length) fail('the open tab of the old version got the new boltramixen-watch.wasm');
      await sleep(200);
      if (await browser.evaluate("!document.getElementById('update').hidden")) fail('the new version is offered in the middle of a game');
      await browser.until("document.getElementById('speech').textContent.includes('Ird be a megfelelo kodot!')", 'the main menu', 20);
      await browser.type(options.replay, '3');  // at the main menu: the game ends
      await browser.until("!document.getElementById('end').hidden && !document.getElementById('update').hidden", 'the new version offered at the end', 10);
      if (await fetched('boltramixen-watch.wasm') !== oldWatch.length) fail('at the end the old tab gets the new boltramixen-watch.wasm');
      const said = await browser.evaluate("document.getElementById('update').textContent");
      if (!said.startsWith('A new version is ready')) fail(`the update says '${said}'`);
    } finally {
      again.close();
    }
    stopped = true;
    // No server: the Reload brings the new version from its cache, alone, and the page plays
    // to the main menu and watches a session.
    await browser.evaluate("window.beforeReload = true; document.getElementById('reload').click()");
    await browser.until(`(async () => window.beforeReload === undefined && document.getElementById('start').textContent.startsWith('Press') && (await caches.keys()).join() === '${renamed}')()`, 'the new version alone, reloaded', 30);
    if (await fetched('boltramixen-watch.wasm') !== newWatch.length) fail('after the Reload boltramixen-watch.wasm is not the new one');
    const s = new Session(browser, 'offline');
    await s.open(site.url + '?test=1&trace=1');
    await s.start();
    // Watching offline: a session file chosen, its program from the cache.
    await browser.setFiles('#session-file', [join(sessionsDir, 'defusal.txt')]);
    await browser.until("document.getElementById('start').textContent.includes('watch defusal.txt')", 'the session offered offline', 20);
    await browser.type(options.replay, ' ');
    await browser.until("boltramixen.state === 'running'", 'watching offline', 10);
    console.log('ok: a session replaced on the server is the new one; a new site waits while the old tab plays it whole, is offered at the end, and its Reload brings it whole; with no server the page plays to the main menu and watches a session; installable');
  } finally {
    if (!stopped) site.close();
  }
};

// The replay of a session file: its status, its trace (times aside), and its final frame.
function replaySession(file, name) {
  const trace = join(work, `${name}.trace`), frame = join(work, `${name}.png`);
  const r = spawnSync(options.replay, ['--session', file, '--trace', trace, '--frame', frame]);
  return { status: r.status, stderr: String(r.stderr),
           trace: readFileSync(trace, 'latin1').split('\n').filter(Boolean).map(withoutTime), frame };
}

function sameLines(got, want, what) {
  for (let i = 0; i < Math.max(want.length, got.length); ++i) {
    if (want[i] !== got[i]) {
      fail(`${what}: traces differ at line ${i + 1}: page '${got[i] ?? '(end)'}', replay '${want[i] ?? '(end)'}'`);
    }
  }
}

// Clicks a Save session button and returns the file it downloaded, named by the time.
async function saveSession(browser, downloads, button) {
  for (const f of readdirSync(downloads)) rmSync(join(downloads, f));
  await browser.evaluate(`document.getElementById('${button}').click()`);
  const give_up = Date.now() + 10000;
  for (;;) {
    const files = browser.downloaded(downloads);
    if (files) {
      if (files.length !== 1) fail(`${button}: downloaded ${files.join(' ')}`);
      if (!/^boltramixen-\d{8}-\d{6}\.txt$/.test(files[0])) fail(`the session is saved as ${files[0]}`);
      return join(downloads, files[0]);
    }
    if (Date.now() > give_up) fail(`${button}: no session downloaded`);
    await sleep(50);
  }
}

// A game on the page, saved from the bar while it plays and from the end screen: each file
// is of format 2 with the player's thinking times, and plays in the replay to the page's trace
// and status (the one saved while playing runs out of keys where the page was waiting).
cases.saved = async (browser, site) => {
  const downloads = join(work, 'downloads');
  mkdirSync(downloads);
  await browser.downloads(downloads);
  const s = new Session(browser, 'saved');
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  await sleep(400);  // the player thinks
  await s.type('11');
  const code = (await s.draw(88, 1)) + 1;
  await s.type('0{Enter}');
  await s.waitCount('read_number_line 0', 1);
  await browser.until("boltramixen.waiting === 'key'", 'the next guess');
  const partial = replaySession(await saveSession(browser, downloads, 'save'), 'partial');
  if (partial.status !== 99 || partial.trace.at(-1) !== 'out_of_keys') {
    fail(`the session saved while playing ends in the replay with ${partial.status}: ${partial.stderr}`);
  }
  sameLines(s.trace, partial.trace.slice(0, -1), 'the session saved while playing');
  await s.type(`${code}{Enter}`);
  await s.waitCount(REPORT, 1);
  await browser.until("boltramixen.waiting === 'key'", 'the question');
  await s.type('2');
  await s.waitCount(MENU, 3);
  await browser.until("boltramixen.waiting === 'key'", 'the menu again');
  await s.type('3');
  await browser.until('boltramixen.ended !== undefined', 'the end screen');
  const file = await saveSession(browser, downloads, 'save-end');
  const text = readFileSync(file, 'utf8');
  // Its header says how to watch it, on the desktop and on the page.
  const header = text.split('\n').slice(1, 3).join(' ');
  if (!header.includes('boltramixen --play FILE') || !header.includes('Watch a session')) fail(`the saved session's header reads '${header}'`);
  if (!text.startsWith('BOLTRAMIXEN session 2, boltramixen ') || !/\{think \d+\}1/.test(text) ||
      !text.endsWith('\nend 0 end_program\n')) {
    fail(`the session saved at the end reads:\n${text}`);
  }
  const whole = replaySession(file, 'whole');
  const ended = await browser.evaluate('boltramixen.ended');
  if (whole.status !== ended) fail(`the saved session ends in the replay with ${whole.status}, the page's with ${ended}`);
  sameLines(s.trace, whole.trace, 'the session saved at the end');
  console.log(`ok: sessions saved on the page while playing and at the end play in the replay to the page's trace and status`);
};

// The runner's frame of the last picture a game shown before it closed the graphics (its own
// quit), for a session whose runner's run (replaySession's want) quits: the session closed in
// the delay after its last key read instead. For a session that does not quit, want's frame.
function beforeQuit(file, name, want) {
  if (!want.trace.includes('closegraph')) return want.frame;
  const text = readFileSync(file, 'utf8');
  const waits = [...text.matchAll(/^keys .*$/gm)].map((m) => m[0])
    .reduce((n, l) => n + [...l.matchAll(/\{wait (\d+)\}/g)].reduce((k, m) => k + Number(m[1]), 0), 0);
  const raw = readFileSync(join(work, `${name}.trace`), 'latin1').split('\n');
  const read = Number(raw.filter((l) => / read_key /.test(l)).at(-1).split(' ')[0]);
  const lines = text.split('\n').filter((l) => l && !l.startsWith('end '));
  lines[lines.length - 1] += `{wait ${read + 1 - waits}}{Close}`;
  const closed = join(work, `${name}.before-quit`);
  writeFileSync(closed, lines.join('\n') + '\n');
  const r = replaySession(closed, `${name}.before-quit`);
  if (r.status !== 0 || r.trace.at(-1) !== 'window_closed') fail(`${name}: the session closed before its quit ends with ${r.status}`);
  return r.frame;
}

// The sum of a session's waits and thinking times: the least real time it takes to watch.
const leastMs = (text) => [...text.matchAll(/\{(?:wait|think) (\d+)\}/g)].reduce((n, m) => n + Number(m[1]), 0);

// Sessions of the desktop watched on the page from ?session= (the committed one of format 1
// and one recorded in the real window): in real time, the player's keys not reaching the game,
// to the replay's trace, status and final frame; the end says so until a key closes it. A file
// chosen with the picker or dropped is watched too (a malformed one ends with the replay's
// message and status 2); an address on another site is refused, and never fetched.
cases.watched = async (browser, site) => {
  const startText = "document.getElementById('start').hidden ? '' : document.getElementById('start').textContent";
  for (const name of ['defusal.txt', 'window.txt']) {
    const file = join(sessionsDir, name);
    const want = replaySession(file, name);
    const s = new Session(browser, name);
    await s.open(site.url + `?test=1&trace=1&session=sessions/${name}`);
    await browser.until(`(${startText}).includes('watch ${name}')`, `the start screen offering ${name}`, 10);
    const began = Date.now();
    await browser.type(options.replay, ' ');
    await browser.until("boltramixen.waiting !== null", `${name}: the first wait`);
    await browser.type(options.replay, '3x');  // would end the game at the menu
    await browser.until('boltramixen.ended !== undefined', `${name}: the session's end`, 120);
    const took = Date.now() - began, least = leastMs(readFileSync(file, 'utf8'));
    if (took < least) fail(`${name} was watched in ${took} ms, less than its ${least} ms`);
    const ended = await browser.evaluate('boltramixen.ended');
    if (ended !== want.status) fail(`${name} ends on the page with ${ended}, in the replay with ${want.status}`);
    sameLines(s.trace, want.trace, name);
    // After the game's quit, the last picture it showed before closing the graphics.
    await samePicture(browser, readPng(beforeQuit(file, name, want)), `${name}'s last picture`);
    const shown = await browser.evaluate("document.getElementById('end-box').textContent");
    // The status once, in the small type of every end.
    if (!shown.includes('session ended') || shown.split(`status ${want.status}`).length !== 2 || !shown.includes('Press a key to close')) {
      fail(`${name}: the end screen says '${shown}'`);
    }
    await browser.type(options.replay, 'x');
    await browser.until(`document.getElementById('end').hidden && (${startText}).includes('to start')`, `${name}: closed`, 10);
    console.log(`ok: ${name} watched on the page in ${took} ms (at least ${least}) to the replay's trace, picture and status ${ended}`);
  }
  // The file picker.
  const s = new Session(browser, 'picked');
  await s.open(site.url + '?test=1&trace=1');
  await browser.setFiles('#session-file', [join(sessionsDir, 'window.txt')]);
  await browser.until(`(${startText}).includes('watch window.txt')`, 'the start screen offering the file picked', 10);
  // A file dropped on the page, malformed.
  await browser.evaluate(`(() => {
    const data = new DataTransfer();
    data.items.add(new File(['BOLTRAMIXEN session 2, x\\nkeys {Nope}\\n'], 'bad.txt', { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  })()`);
  // Checked as it is chosen: refused at once, with the line at fault, and nothing offered.
  await browser.until(`(${startText}).includes('bad.txt is not a session')`, 'the file dropped refused', 10);
  const bad = await browser.evaluate(`[boltramixen.state, ${startText}]`);
  if (bad[0] !== 'start' || !bad[1].includes('(line 2: ') || bad[1].includes('watch bad.txt')) fail(`a malformed session dropped: ${JSON.stringify(bad)}`);
  // Another origin (localhost is not 127.0.0.1): refused before any request.
  site.requests.length = 0;
  const elsewhere = site.url.replace('127.0.0.1', 'localhost') + 'sessions/defusal.txt';
  await s.open(site.url + `?test=1&session=${encodeURIComponent(elsewhere)}`);
  await browser.until(`(${startText}).includes('not on this site')`, 'the refusal of another site', 10);
  if (site.requests.some((r) => r.path.includes('defusal'))) fail(`a session on another site was fetched: ${site.requests.map((r) => r.path).join(' ')}`);
  // An address of this site that redirects to another: refused as not on this site, the
  // other never fetched.
  site.requests.length = 0;
  await s.open(site.url + '?test=1&session=sessions/away.txt');
  await browser.until(`(${startText}).includes('is not on this site')`, 'the refusal of a redirect to another site', 10);
  if (site.requests.some((r) => r.path.includes('defusal'))) fail(`a redirect to another site was followed: ${site.requests.map((r) => r.path).join(' ')}`);
  // An address whose name does not decode (a % without two hex digits).
  await s.open(site.url + `?test=1&session=${encodeURIComponent('a%ZZ.txt')}`);
  await browser.until(`(${startText}).includes('is not a valid file name')`, 'the refusal of a malformed address', 10);
  // A file larger than any session: the program's reader refuses it, as the runner does.
  await s.open(site.url + '?test=1');
  await browser.evaluate(`(() => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(64 * 1024 * 1024 + 1)], 'huge.txt', { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  })()`);
  // Checked as it is chosen, as a malformed one is: refused at once with the limit.
  await browser.until(`(${startText}).includes('huge.txt is not a session')`, 'the huge file refused', 30);
  const huge = await browser.evaluate(`[boltramixen.state, ${startText}]`);
  if (huge[0] !== 'start' || !huge[1].includes('larger than 64 MiB')) fail(`a session too large: ${JSON.stringify(huge)}`);
  console.log('ok: a session picked or dropped is offered, a malformed one refused as it is chosen with its line, one too large with the limit, another site\'s refused unfetched, a redirect there too, a malformed address named so');
};

// The viewer's controls on the page, against the runner: the banner says what is watched; its
// Pause holds the picture, the trace and the time, its Skip does the next thing, the typed + and
// the keypad's speed up to x8 (each shortening the watching below the session's own time), its
// Stop ends at once as a close (status 0, the runner's trace up to there, then window_closed).
// The end after the game's quit shows the last picture before it closed the graphics. Leaving
// the page while watching asks nothing. No upper bound is set on any time.
cases.controls = async (browser, site) => {
  const banner = "document.getElementById('watching-line').textContent";
  const button = (label) => `[...document.querySelectorAll('#watching button')].find((b) => b.textContent === '${label}').click()`;
  // Offers NAME (its keys KEYS) through the file picker and starts watching it.
  const watchFile = async (name, keys) => {
    const file = join(work, name);
    writeFileSync(file, `BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys ${keys}\nend 0 end_program\n`);
    const s = new Session(browser, name);
    await s.open(site.url + '?test=1&trace=1');
    await browser.setFiles('#session-file', [file]);
    await browser.until(`document.getElementById('start').textContent.includes('watch ${name}')`, `${name} offered`, 10);
    await browser.type(options.replay, ' ');
    return { s, file, began: Date.now(), want: replaySession(file, name) };
  };
  const ends = async ({ s, file, began, want }, name, least) => {
    await browser.until('boltramixen.ended !== undefined', `${name}: the end`, 60);
    const took = Date.now() - began;
    if (took >= least) fail(`${name}: watched in ${took} ms, not less than its ${least} ms`);
    if (await browser.evaluate('boltramixen.ended') !== 0) fail(`${name}: ended with ${await browser.evaluate('boltramixen.ended')}`);
    sameLines(s.trace, want.trace, name);
    await samePicture(browser, readPng(beforeQuit(file, name, want)), `${name}: the end`);
    return took;
  };

  // Pause at the menu's long thinking time, then Skip (the menu's key: the pause goes on),
  // then Pause again to resume.
  const long = await watchFile('long.session', '{wait 500}{think 30000}3');
  await long.s.waitCount(MENU, 1);
  await browser.until(`${banner}.startsWith('Watching long.session ')`, 'the banner');
  await browser.evaluate(button('Pause'));
  await browser.until(`${banner}.endsWith(' / 0:30 x1 paused')`, 'the banner paused', 10);
  const paused = [await browser.evaluate(banner), long.s.trace.length, (await canvasPixels(browser)).join()];
  await sleep(1500);
  const still = [await browser.evaluate(banner), long.s.trace.length, (await canvasPixels(browser)).join()];
  if (paused[0] !== still[0]) fail(`paused, the banner went from '${paused[0]}' to '${still[0]}'`);
  if (paused[1] !== still[1]) fail(`paused, the trace went on: ${long.s.trace.slice(paused[1]).join(' | ')}`);
  if (paused[2] !== still[2]) fail('paused, the picture changed');
  await browser.evaluate(button('Skip'));
  await long.s.waitCount('read_key "3"', 1, 10);
  await browser.evaluate(button('Pause'));
  const tookLong = await ends(long, 'long.session', 30500);
  if (await browser.evaluate("document.getElementById('watching').hidden") !== true) fail('the banner stays after the end');
  console.log(`ok: paused at '${paused[0]}', the picture, trace and time stood; skipped, watched in ${tookLong} ms of 30500`);

  // x8 by the typed + and the keypad's.
  const fast = await watchFile('fast.session', '{wait 500}{think 16000}3');
  await fast.s.waitCount(MENU, 1);
  await browser.type(options.replay, '+');
  await browser.evaluate(button('Faster'));
  await browser.evaluate(button('Faster'));
  await browser.until(`${banner}.endsWith(' x8')`, 'the banner at x8', 10);
  const tookFast = await ends(fast, 'fast.session', 16500);
  console.log(`ok: at x8 watched in ${tookFast} ms of 16500`);

  // Stop at the menu: the end at once, as a close.
  const stopped = await watchFile('stopped.session', '{wait 500}{think 30000}3');
  await stopped.s.waitCount(MENU, 1);
  await browser.until("boltramixen.waiting === 'key'", 'the menu wait');
  await browser.evaluate(button('Stop'));
  await browser.until('boltramixen.ended !== undefined', 'stopped: the end', 10);
  if (await browser.evaluate('boltramixen.ended') !== 0) fail(`stopped: ended with ${await browser.evaluate('boltramixen.ended')}`);
  const menuFile = join(work, 'menu.session');
  writeFileSync(menuFile, 'BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys {wait 500}\n');
  const menu = replaySession(menuFile, 'menu.session');
  if (stopped.s.trace.at(-1) !== 'window_closed') fail(`stopped: the trace ends '${stopped.s.trace.at(-1)}'`);
  sameLines(stopped.s.trace.slice(0, -1), menu.trace.slice(0, -1), 'stopped');
  await samePicture(browser, readPng(menu.frame), 'stopped: the end');
  console.log('ok: Stop ends at the menu with status 0, the trace the runner\'s up to the close');

  // Leaving while watching asks nothing. Before it, with the focus on the bar, the banner and
  // 'Click the game to type' both stand over the picture's top, the one under the other, on a
  // wide screen and on a phone's (where the banner wraps).
  await watchFile('leaving.session', '{wait 500}{think 30000}3');
  await browser.until("boltramixen.waiting === 'key'", 'leaving: the menu wait');
  await browser.evaluate("document.getElementById('mute').focus()");
  await browser.until("!document.getElementById('unfocused').hidden", "'Click the game to type' while watching", 5);
  const lines = `(() => { const r = (id) => document.getElementById(id).getBoundingClientRect();
    const b = r('watching'), u = r('unfocused'), c = r('screen');
    return { apart: b.bottom <= u.top || u.bottom <= b.top || b.right <= u.left || u.right <= b.left,
             over: b.top >= c.top && u.bottom <= c.bottom, banner: [b.top, b.bottom], hint: [u.top, u.bottom] }; })()`;
  for (const [width, height] of [[1280, 900], [390, 700]]) {
    await browser.viewport({ width, height });
    await browser.until(`innerWidth === ${width} && innerHeight === ${height}`, `the viewport ${width}x${height}`, 10);
    // Two frames: the resize's layout has run.
    await browser.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
    const at = await browser.evaluate(lines);
    if (!at.apart || !at.over) fail(`watching at ${width}x${height}, the banner and the hint: ${JSON.stringify(at)}`);
  }
  await browser.viewport(null);
  console.log('ok: watching, the banner and the hint stand apart over the picture\'s top');
  browser.dialogs.length = 0;
  await new Session(browser, 'left').open(site.url + '?test=1');
  if (browser.dialogs.length) fail(`leaving while watching asked: ${browser.dialogs.join(', ')}`);
  console.log('ok: leaving the page while watching asks nothing');
};

// The live region's texts as the accessibility tree has them, once they include text. An
// engine with no accessibility tree skips that check (null), and waits for the text in the
// region's own element instead.
async function untilSaid(browser, text, what, seconds = 20) {
  const said = await browser.partly(async () => {
    const give_up = Date.now() + seconds * 1000;
    for (;;) {
      const texts = await browser.liveRegionTexts();
      if (!texts) fail('no live region in the accessibility tree');
      if (texts.includes(text)) return texts;
      if (Date.now() > give_up) fail(`${what}: the live region holds ${JSON.stringify(texts)}, not '${text}'`);
      await sleep(50);
    }
  });
  if (said) return said;
  await browser.until(`document.getElementById('speech').textContent.includes(${JSON.stringify(text)})`, `${what}: '${text}' in the live region`, seconds);
  return null;
}

// What the screen says: the live region (Hungarian) holds the main menu's texts, "Nagyobbat!"
// after a guess too low, the guess typed, and the report's lines; with English captions on
// (remembered after a reload) the strip under the picture and the live region (English) say
// "3: Quit" and "Higher!", and the runtime error's line; the picture is placed in the area
// less the strip, and the pictures and trace are the replay's.
cases.speech = async (browser, site) => {
  const s = new Session(browser, 'speech');
  await s.open(site.url + '?test=1&trace=1');
  const role = await browser.evaluate("document.getElementById('screen').closest('[role=application]') !== null");
  if (!role) fail('the game is not in an element of role application');
  await s.start();
  await browser.until("boltramixen.waiting === 'key'", 'the menu');
  const menu = await untilSaid(browser, '3 : Kilepes', 'the menu');
  for (const t of ['1 : Bomber!', '2 : Lotto!', 'Ird be a megfelelo kodot!']) {
    if (menu && !menu.includes(t)) fail(`at the menu the live region holds ${JSON.stringify(menu)}, not '${t}'`);
  }
  if (await browser.evaluate("document.getElementById('speech').lang") !== 'hu') fail('the live region is not in Hungarian');
  await s.type('11');
  const code = (await s.draw(88, 1)) + 1;
  await s.type('0{Enter}');
  const low = await untilSaid(browser, 'Nagyobbat!', 'a guess too low');
  if (low && (!low.includes('0') || low.includes('Ird be a megfelelo kodot!'))) fail(`after the guess the live region holds ${JSON.stringify(low)}`);
  await s.type(`${code}{Enter}`);
  await s.waitCount(REPORT, 1);
  const report = await untilSaid(browser, 'Akarsz meg jatszani?(1=igen/2=nem)', 'the report');
  if (report && (!report.some((t) => /^\d+ probalkozasod volt$/.test(t)) || !report.some((t) => /^\d+ penzed van$/.test(t)))) {
    fail(`at the report the live region holds ${JSON.stringify(report)}`);
  }
  await s.type('3');
  await s.waitCount(MENU, 3);
  await s.type('3');
  await s.end();

  // English captions, on and remembered.
  await browser.evaluate("document.getElementById('english').click()");
  const c = new Session(browser, 'captions');
  await c.open(site.url + '?test=1&trace=1');
  const on = await browser.evaluate("[document.getElementById('english').getAttribute('aria-pressed'), document.getElementById('captions').hidden]");
  if (on[0] !== 'true' || on[1]) fail(`after a reload the captions' toggle is ${on[0]}, the strip ${on[1] ? 'hidden' : 'shown'}`);
  await c.start();
  await c.atWait('menu');
  const strip = "document.getElementById('captions').innerText";
  await browser.until(`${strip}.split('\\n').includes('3: Quit')`, 'the strip at the menu', 10);
  const english = await untilSaid(browser, '3: Quit', 'the menu in English');
  if ((english && !english.includes('Type the right code!')) || await browser.evaluate("document.getElementById('speech').lang") !== 'en') {
    fail(`with captions the live region holds ${JSON.stringify(english)}`);
  }
  // The picture in the area less the strip, placed as without it.
  const r = await browser.evaluate(`(async () => {
    const c = document.getElementById('screen'), box = c.getBoundingClientRect();
    const strip = document.getElementById('captions').getBoundingClientRect();
    const area = innerHeight - document.getElementById('bar').offsetHeight - document.getElementById('captions').offsetHeight;
    return { got: [box.left, box.top, c.width, c.height].join(' '), want: (await boltramixen.place(innerWidth, area, false)).join(' '),
             under: Math.abs(strip.top - box.bottom) < 0.5 };
  })()`);
  if (r.got !== r.want || !r.under) fail(`with captions the picture is at ${r.got}, not ${r.want}, the strip ${r.under ? '' : 'not '}under it`);
  await c.type('11');
  const code2 = (await c.draw(88, 1)) + 1;
  await c.type('0{Enter}');
  await browser.until(`${strip}.split('\\n').includes('Higher!')`, 'the strip after a guess too low', 10);
  await untilSaid(browser, 'Higher!', 'a guess too low in English');
  await c.atWait('hint');
  await c.type('x{Enter}');
  await untilSaid(browser, 'Runtime error 106 at 0001:02A4!', 'the runtime error');
  await browser.until('boltramixen.ended === 106', 'the runtime error');
  const replayed = c.sameTrace();
  if (replayed.status !== 106) fail(`the replay ends with ${replayed.status}`);
  void code2;
  console.log('ok: the live region says the menu, the hint, the guess and the report in Hungarian; with captions the strip and the region say them in English, the picture placed above the strip as the replay draws it');
};

// The captions where there is room, at a menu and at the warning box's four lines: on a
// phone held upright the picture, the strip, then the keypad, apart; on a wide desktop a column
// beside the picture; on a narrower one lines under it. Everywhere the strip shows all the
// screen's lines without scrolling, nothing overlaps or leaves the window, and the picture is
// the wasm's placement of the area the strip (and the keypad) leave.
cases.captions = async (browser, site) => {
  const check = (what, { beside, keypad }) => browser.evaluate(`(async () => {
    const $ = (id) => document.getElementById(id);
    const box = (id) => $(id).getBoundingClientRect();
    const c = box('screen'), t = box('captions'), k = box('keypad');
    const problems = [];
    const strip = $('captions');
    if (strip.hidden) problems.push('no strip');
    if (strip.scrollHeight > strip.clientHeight + 1) problems.push('the strip overflows: ' + strip.scrollHeight + ' > ' + strip.clientHeight);
    for (const line of strip.children) {
      const r = line.getBoundingClientRect();
      if (r.top < t.top - 0.5 || r.bottom > t.bottom + 0.5) problems.push('a line out of sight: ' + line.textContent);
    }
    const apart = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
    const rects = [['picture', c], ['strip', t], ['bar', box('bar')]];
    if (${keypad}) rects.push(['keypad', k]);
    for (const [n, r] of rects) {
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push(n + ' leaves the window');
    }
    for (let i = 0; i < rects.length; ++i) for (let j = i + 1; j < rects.length; ++j) {
      if (!apart(rects[i][1], rects[j][1])) problems.push(rects[i][0] + ' overlaps ' + rects[j][0]);
    }
    if (document.documentElement.scrollHeight > innerHeight) problems.push('the page scrolls');
    if (${beside}) {
      if (Math.abs(t.left - c.right) > 0.5 || Math.abs(t.top - c.top) > 0.5) problems.push('the strip is not beside the picture');
    } else {
      if (Math.abs(t.top - c.bottom) > 0.5) problems.push('the strip is not right under the picture');
      if (${keypad} && Math.abs(k.top - t.bottom) > 0.5) problems.push('the keypad is not right under the strip');
    }
    const dpr = devicePixelRatio, bar = $('bar').offsetHeight;
    const areaW = innerWidth - (${beside} ? t.width : 0) - (${keypad} && innerWidth > innerHeight ? k.width : 0);
    const areaH = innerHeight - bar - (${beside} ? 0 : t.height) - (${keypad} && innerWidth < innerHeight ? k.height : 0);
    const [, , pw, ph] = await boltramixen.place(Math.floor(areaW * dpr), Math.floor(areaH * dpr), false);
    if ($('screen').width !== pw || $('screen').height !== ph) problems.push('the picture is ' + $('screen').width + 'x' + $('screen').height + ', not ' + pw + 'x' + ph);
    return { problems, lines: [...strip.children].map((p) => p.textContent),
             rects: Object.fromEntries(rects.map(([n, r]) => [n, [r.left, r.top, r.width, r.height].map(Math.round).join(' ')])) };
  })()`).then((r) => {
    if (r.problems.length) fail(`${what}: ${r.problems.join('; ')} (${JSON.stringify(r)})`);
    return r.lines;
  });
  const sizes = [
    { what: 'an upright phone', width: 390, height: 844, dpr: 3, mobile: true, beside: false, keypad: true },
    { what: 'a wide desktop', width: 1366, height: 768, dpr: 1, mobile: false, beside: true, keypad: false },
    { what: 'a narrower desktop', width: 1024, height: 768, dpr: 1, mobile: false, beside: false, keypad: false },
  ];
  // An engine that cannot emulate a size (a phone's) skips that size alone.
  for (const size of sizes) await browser.partly(async () => {
    await browser.viewport({ width: size.width, height: size.height, dpr: size.dpr, mobile: size.mobile });
    const s = new Session(browser, `captions ${size.width}`);
    await s.open(site.url + '?test=1&trace=1');
    if (await browser.evaluate("document.getElementById('english').getAttribute('aria-pressed') !== 'true'")) {
      await browser.evaluate("document.getElementById('english').click()");
    }
    if (size.mobile) {  // tapped, as a key would show a keyboard and take the keypad away
      await browser.tapOn('#start');
    } else {
      await browser.type(options.replay, ' ');
    }
    // The warning box, whole.
    await browser.until("[...document.getElementById('captions').children].some((p) => p.textContent.includes('goes on by itself'))", `${size.what}: the warning box's captions`, 20);
    const box = await check(`${size.what}, the warning box`, size);
    if (!box.includes("Attention! Don't press Enter! After you type the number the program goes on by itself!!!")) fail(`${size.what}: the warning box's captions are ${JSON.stringify(box)}`);
    await s.waitCount(MENU, 1);
    await browser.until("[...document.getElementById('captions').children].some((p) => p.textContent === 'Type the right code!')", `${size.what}: the menu's captions`, 20);
    const menu = await check(`${size.what}, the menu`, size);
    for (const line of ['1: Bomber!', '2: Lotto!', '3: Quit']) if (!menu.includes(line)) fail(`${size.what}: the menu's captions are ${JSON.stringify(menu)}`);
  });
  console.log('ok: captions apart from the picture and keypad, never scrolling: under the picture on a phone (the keypad below them) and a narrower desktop, beside it on a wide one');
};

// Every way of pressing a key. The picture has a focus ring while it has the keys and says
// "Click the game to type" while a control has them; Enter after Save session on the end screen
// plays again. On a phone, a keypad button pressed by a click alone (a screen reader's or
// switch's activation) acts as a tap does, and a tap (pointerdown, then click) acts once; the
// "-" (which with Enter ends the game) stands away from the keys that correct.
cases.press = async (browser, site) => {
  const s = new Session(browser, 'press');
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await s.atWait('menu');
  const focus = "({ active: document.activeElement.id, hint: !document.getElementById('unfocused').hidden, ring: getComputedStyle(document.getElementById('screen')).outlineStyle })";
  let f = await browser.evaluate(focus);
  if (f.active !== 'screen' || f.hint || f.ring === 'none') fail(`in play with the keys: ${JSON.stringify(f)}`);
  await browser.evaluate("document.getElementById('mute').focus()");
  await browser.until("!document.getElementById('unfocused').hidden", "'Click the game to type' with the focus on the bar", 5);
  f = await browser.evaluate(`[${focus}, document.getElementById('unfocused').textContent, (() => { const u = document.getElementById('unfocused').getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect(); return u.top >= c.top && u.bottom <= c.bottom && u.left >= c.left && u.right <= c.right; })()]`);
  if (f[1] !== 'Click the game to type' || !f[2]) fail(`with the focus on the bar: ${JSON.stringify(f)}`);
  const box = await browser.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  await browser.click(box[0], box[1]);
  await browser.until("document.activeElement.id === 'screen' && document.getElementById('unfocused').hidden", 'the picture focused again, the line gone', 5);
  // The end screen: Enter on Save session saves, the focus goes back to Play again, and the next
  // Enter plays again.
  await browser.downloads(null);
  await s.type('3');
  await browser.until("boltramixen.ended === 0 && !document.getElementById('end').hidden", 'the end screen');
  await browser.evaluate("document.getElementById('save-end').focus()");
  await browser.press({ usage: 0x28, modifiers: 0, text: '' });
  await browser.until("document.activeElement.id === 'again'", 'the focus back on Play again after saving', 5);
  await browser.press({ usage: 0x28, modifiers: 0, text: '' });
  await browser.until("boltramixen.state === 'running' && document.getElementById('end').hidden", 'Enter playing again after saving', 10);

  // The phone's keypad, where the engine has a phone's touch screen.
  await browser.partly(async () => {
    await browser.viewport({ width: 390, height: 844, dpr: 3, mobile: true });
    const p = new Session(browser, 'press phone');
    await p.open(site.url + '?test=1&trace=1');
    const centre = (selector) => browser.centre(selector);
    const tap = (selector) => browser.tapOn(selector);
    await tap('#start');
    await p.waitCount(MENU, 1);
    await browser.until("boltramixen.waiting === 'key'", 'the menu');
    const key = (usage) => `#keypad [data-usage="${usage}"]`;
    await browser.evaluate(`document.querySelector('${key('1E')}').click()`);  // no pointer: a click alone
    p.keys += '1';
    await p.atWait('difficulty after a click');
    await tap(key('1E'));
    p.keys += '1';
    await p.atWait('defusal after a tap');
    await tap(key('1F'));
    p.keys += '2';
    await p.atWait('a digit tapped once');
    const minus = await centre(key('2D'));
    for (const other of ['2A', '29']) {  // Backspace, Esc
      const o = await centre(key(other));
      if (Math.abs(minus.x - o.x) < 1.5 * minus.w && Math.abs(minus.y - o.y) < 1.5 * minus.h) {
        fail(`the keypad's "-" stands next to ${other === '2A' ? 'Backspace' : 'Esc'}: ${JSON.stringify([minus, o])}`);
      }
    }
  });
  console.log('ok: a focus ring with the keys, "Click the game to type" without; Enter after saving plays again; a keypad click acts, a tap once; "-" away from Backspace and Esc');
};

// What a screen reader meets: the start screen a button with the focus at load (so that the
// game's application role takes effect with no first Tab), the picture's label with no
// Hungarian lang (the live region carries that), each toggle with either a changing label or
// its pressed state, never both; and each line the program writes to standard error one
// console error.
cases.readers = async (browser, site) => {
  const s = new Session(browser, 'readers');
  const errors = [];
  browser.onConsole(({ level, text }) => { if (level === 'error') errors.push(text); });
  await s.open(site.url + '?test=1');
  const ax = (selector) => browser.accessibleNode(selector);
  await browser.until("document.activeElement.id === 'start'", 'the start screen focused at load', 10);
  if (await browser.evaluate("document.getElementById('screen').hasAttribute('lang')")) fail('the picture says lang, its label being English');
  await browser.partly(async () => {
    const start = await ax('#start');
    if (start.role !== 'button' || !/^Press a key or click to start/.test(start.name)) fail(`the start screen to a screen reader: ${JSON.stringify(start)}`);
    for (const id of ['mute', 'english']) {
      const before = await ax(`#${id}`);
      await browser.evaluate(`document.getElementById('${id}').click()`);
      const after = await ax(`#${id}`);
      await browser.evaluate(`document.getElementById('${id}').click()`);
      const labelChanges = before.name !== after.name, pressedChanges = before.pressed !== after.pressed;
      if (labelChanges === pressedChanges) fail(`the toggle ${id} is ${JSON.stringify(before)}, then ${JSON.stringify(after)}: a changing label or a pressed state, one of the two`);
      if (labelChanges && (before.pressed !== undefined || after.pressed !== undefined)) fail(`the toggle ${id} has a changing label and a pressed state: ${JSON.stringify([before, after])}`);
    }
  });
  // A malformed session's line, to standard error.
  errors.length = 0;
  await browser.evaluate(`(() => {
    const data = new DataTransfer();
    data.items.add(new File(['BOLTRAMIXEN session 2, x\\nkeys {Nope}\\n'], 'bad.txt', { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  })()`);
  await browser.until("document.getElementById('start').textContent.includes('bad.txt is not a session')", 'the malformed session refused', 10);
  await sleep(200);
  const lines = errors.filter((e) => !e.startsWith('Failed to load'));
  if (!lines.some((e) => e.includes('bad.txt:2:')) || lines.some((e) => e.trim() === '' || e.includes('\n'))) {
    fail(`the program's standard error came to the console as ${JSON.stringify(lines)}`);
  }
  console.log(`ok: the start screen a focused button, the picture with no lang, each toggle told one way, standard error a console error a line (${lines.length})`);
};

// The page's Content-Security-Policy: only the site's own files, WebAssembly compiled, no
// inline script or style. A game played (captions, a screenshot, a session saved) and a
// session watched break none of it; an inline script put in the page is refused and reported,
// which shows that the listener hears.
cases.policy = async (browser, site) => {
  // What the policy refuses, in every document of the case: the page at ?test=1 says it on its
  // console from its first script on; an init script, where the engine has one, from the
  // document's start (before the page's markup is read) as well.
  const violations = [];
  browser.onConsole(({ level, text }) => { if (level === 'error' && text.startsWith('refused by the policy: ')) violations.push(text); });
  await browser.partly(() => browser.addInitScript("document.addEventListener('securitypolicyviolation', (e) => console.error(`refused by the policy: ${e.effectiveDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`));"));
  await browser.downloads(null);
  const s = new Session(browser, 'policy');
  await s.open(site.url + '?test=1&trace=1');
  const policy = await browser.evaluate("document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]')?.content ?? ''");
  for (const part of ["default-src 'self'", "'wasm-unsafe-eval'", "style-src 'self'"]) {
    if (!policy.includes(part)) fail(`the page's policy '${policy}' lacks ${part}`);
  }
  if (/unsafe-inline|unsafe-eval'|\*/.test(policy.replace("'wasm-unsafe-eval'", ''))) fail(`the page's policy allows too much: '${policy}'`);
  if (await browser.evaluate("getComputedStyle(document.body).marginTop !== '0px'")) fail("the page's style sheet is not applied");
  await browser.evaluate("document.getElementById('english').click()");
  await s.start();
  await s.type('11');
  await s.draw(88, 1);
  await s.type('5{Enter}');
  await browser.until("boltramixen.waiting === 'key'", 'the hint');
  await browser.evaluate("document.getElementById('screenshot').click(); document.getElementById('save').click()");
  await sleep(300);
  await s.open(site.url + '?test=1&session=sessions/defusal.txt');
  await browser.until("document.getElementById('start').textContent.includes('watch defusal.txt')", 'the session offered', 20);
  await browser.type(options.replay, ' ');
  await browser.until("boltramixen.state === 'running'", 'watching', 10);
  await sleep(500);
  await browser.evaluate('0');  // the console's lines so far heard
  if (violations.length) fail(`the page broke its policy: ${violations.join('; ')}`);
  await browser.evaluate("(() => { const e = document.createElement('script'); e.textContent = 'window.inlineRan = true'; document.body.append(e); })()");
  for (const give_up = Date.now() + 5000; !violations.length; await sleep(20)) {
    if (Date.now() > give_up) fail('the inline script refused was not reported');
    await browser.evaluate('0');
  }
  if (await browser.evaluate('window.inlineRan === true')) fail('an inline script ran in the page');
  console.log(`ok: the page plays, captions, saves and watches within its policy (${policy}); an inline script is refused`);
};

// The bar in one row: on a phone (390 and 360 wide) the sound and captions toggles and More,
// which opens the rest above the bar, inside the window, and closes once one is used; on a wide
// desktop everything in the row, no More. The Fit select drawn as the buttons are, light on the
// dark bar, whatever the engine's native style.
cases.bar = async (browser, site) => {
  await browser.downloads(null);
  const row = () => browser.evaluate(`(() => {
    const bar = document.getElementById('bar');
    const menu = getComputedStyle(document.getElementById('rare')).position === 'absolute';
    const inRow = [...bar.querySelectorAll('button, select, input')].filter((e) => e.offsetParent !== null && !(menu && e.closest('#rare')));
    // Rows: the controls' middles, those within 8 px of each other one row.
    const middles = inRow.map((e) => { const r = e.getBoundingClientRect(); return (r.top + r.bottom) / 2; }).sort((x, y) => x - y);
    const rows = middles.filter((m, i) => i === 0 || m - middles[i - 1] > 8).length;
    const b = bar.getBoundingClientRect();
    return { rows, height: Math.round(b.height), ids: inRow.map((e) => e.id), right: Math.max(...inRow.map((e) => e.getBoundingClientRect().right)), width: innerWidth };
  })()`);
  const rareIds = ['fullscreen', 'volume', 'scale', 'screenshot', 'save', 'watch'];
  for (const [width, height] of [[390, 844], [360, 640]]) {
    // An engine that cannot emulate a phone shows the bar at the phone's size in a desktop's window.
    await browser.viewport({ width, height, dpr: 3, mobile: true }).catch((e) => {
      if (!(e instanceof Skip)) throw e;
      console.log(`part ${e.message}: the bar at ${width}x${height} in a desktop's window instead`);
      return browser.viewport({ width, height });
    });
    const s = new Session(browser, `bar ${width}`);
    await s.open(site.url + '?test=1');
    const r = await row();
    if (r.rows !== 1 || r.right > r.width || r.height > 48 || r.ids.join() !== 'mute,english,more') fail(`the bar at ${width}x${height}: ${JSON.stringify(r)}`);
    await browser.evaluate("document.getElementById('more').click()");
    const open = await browser.evaluate(`(() => {
      const rare = document.getElementById('rare').getBoundingClientRect();
      const ids = ${JSON.stringify(rareIds)}.filter((id) => { const e = document.getElementById(id); return e.offsetParent !== null || e.hidden; });
      return { ids, inside: rare.top >= 0 && rare.left >= 0 && rare.right <= innerWidth && rare.bottom <= document.getElementById('bar').getBoundingClientRect().top + 0.5,
               expanded: document.getElementById('more').getAttribute('aria-expanded') };
    })()`);
    if (open.ids.length !== rareIds.length || !open.inside || open.expanded !== 'true') fail(`More at ${width}x${height}: ${JSON.stringify(open)}`);
    await browser.evaluate("document.getElementById('screenshot').click()");
    if (await browser.evaluate("getComputedStyle(document.getElementById('rare')).display !== 'none' || document.getElementById('more').getAttribute('aria-expanded') !== 'false'")) {
      fail(`at ${width}x${height} the menu stays open after its Screenshot`);
    }
  }
  await browser.viewport({ width: 1366, height: 768 });
  const s = new Session(browser, 'bar wide');
  await s.open(site.url + '?test=1');
  const wide = await row();
  if (wide.rows !== 1 || wide.ids.includes('more') || rareIds.some((id) => id !== 'fullscreen' && !wide.ids.includes(id))) fail(`the bar at 1366x768: ${JSON.stringify(wide)}`);
  const select = await browser.evaluate("(() => { const c = getComputedStyle(document.getElementById('scale')), b = getComputedStyle(document.getElementById('mute')); return { color: c.color, background: c.backgroundColor, appearance: c.appearance, scheme: getComputedStyle(document.documentElement).colorScheme, button: [b.color, b.backgroundColor] }; })()");
  if (select.color !== select.button[0] || select.background !== select.button[1] || select.appearance !== 'none' || select.scheme !== 'dark') {
    fail(`the Fit select is not drawn as the buttons are: ${JSON.stringify(select)}`);
  }
  console.log('ok: the bar one row on phones with the rest behind More, opening inside the window and closing once used; all in the row on a wide desktop; the select drawn as the buttons');
};

// What a first visit loads, with an empty cache, until the first picture of the game: every
// file Chromium asked the server for, gzip -9 each, at most FIRST_VISIT_BYTES in all. The install
// icons (the web app manifest's) are outside the budget; the files asked for later (the program
// that watches sessions, and the like) are listed as on demand.
const FIRST_VISIT_BYTES = 60000;
cases.firstvisit = async (browser, site) => {
  const s = new Session(browser, 'first visit');
  site.requests.length = 0;
  await s.open(site.url + '?test=1&trace=1');
  await s.start();
  await browser.until('boltramixen.marks.firstPicture', 'the first picture');
  // The service worker's own requests keep the whole site for offline, from the first picture on.
  const asked = [...new Set(site.requests.filter((r) => !r.worker).map((r) => (r.path === '/' ? '/index.html' : r.path)))];
  const icons = new Set();
  for (const name of readdirSync(options.site).filter((f) => /\.webmanifest$|^manifest\.json$/.test(f))) {
    for (const icon of JSON.parse(readFileSync(join(options.site, name), 'utf8')).icons || []) {
      icons.add(new URL(icon.src, site.url + name).pathname);
    }
  }
  const gz = (path) => gzipSync(readFileSync(join(options.site, path)), { level: 9 }).length;
  let total = 0;
  const counted = [];
  for (const path of asked) {
    if (icons.has(path)) continue;
    if (!existsSync(join(options.site, path))) fail(`the page asked for ${path}, which the site does not have`);
    counted.push(`${path} ${gz(path)}`);
    total += gz(path);
  }
  const later = readdirSync(options.site).map((f) => '/' + f).filter((p) => !asked.includes(p));
  console.log(`first visit: ${counted.join(', ')}; ${total} bytes gzip in all`);
  console.log(`outside the budget: install icons ${[...icons].join(' ') || 'none'}; not loaded before the first picture: ${later.join(' ')}`);
  if (!asked.includes('/boltramixen.wasm')) fail(`the first visit did not load boltramixen.wasm: ${asked.join(' ')}`);
  if (total > FIRST_VISIT_BYTES) fail(`the first visit loads ${total} bytes gzip, more than ${FIRST_VISIT_BYTES}`);
  console.log(`ok: the first visit loads ${total} bytes gzip, within ${FIRST_VISIT_BYTES}`);
};

// ---- running one case ----

const run = cases[options.case];
if (!run || !options.site || !options.replay || !options.engine) {
  console.error(`usage: web_test.mjs --engine ENGINE --site DIR --replay BINARY (${Object.keys(cases).join('|')})`);
  process.exit(2);
}
let site, browser, status = 0;
try {
  site = await serve(options.site, {
    extra: Object.fromEntries(readdirSync(sessionsDir).map((f) => [`/sessions/${f}`, join(sessionsDir, f)])),
    // An address of this site that sends the page to another (localhost is not 127.0.0.1).
    answer: (path) => (path === '/sessions/away.txt'
      ? { status: 302, type: 'text/plain', body: '', headers: { Location: `${site.url.replace('127.0.0.1', 'localhost')}sessions/defusal.txt` } }
      : null),
  });
  browser = await launch(options.engine, { width: 800, height: 640 });
  await browser.viewport({ width: 800, height: 640 });
  await run(browser, site);
} catch (e) {
  status = statusOf(e);
  if (!(e instanceof Skip)) {
    console.log(`FAIL: ${options.engine} ${options.case}: ${e instanceof Failure ? e.message : e.stack}`);
    if (browser && browser.stderr && !(e instanceof Failure)) console.log(browser.stderr.slice(-2000));
  }
} finally {
  if (browser) await browser.close();
  if (site) site.close();
  if (status !== 1 || readdirSync(work).length === 0) rmSync(work, { recursive: true, force: true });
  else console.log(`files kept in ${work}`);
}
process.exit(status);
