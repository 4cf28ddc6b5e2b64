// SPDX-License-Identifier: MIT
// The PC speaker through Web Audio: a square wave switched at the times the program's tones
// have on its delays' line (delay_timeline.hpp), a lookahead later, and the audio context's
// rest while the program waits long for a key.

const BASE_GAIN = 3000 / 32768;  // the desktop's square wave: about a tenth of full scale
// Seconds between a tone's time and its sound: room for the page's timers to run late on a
// busy machine before a tone would sound late.
export const LOOKAHEAD = 0.1;
const LOG_SIZE = 1000;

const FAR = 1e7;  // a stop time that never comes
// A late tone left shorter than this, or than two of its wave's periods, would be a click,
// not a tone: it is dropped.
const SHORTEST_LATE = 0.01;

// One tone per oscillator, each started on a fresh edge, behind the master volume. The page's
// times (performance.now(), ms) map to the context's from one anchor, set anew only after the
// context rested or a second of silence, so that within a jingle every change keeps its
// distance from the others.
//
// A tone never sounds past its time: each delay the program begins holds the sounding tone to
// the delay's end (hold), so that a page whose timers run late stops it when it should. A
// tone asked for late (its time already past on the context's clock) sounds at once,
// shortened, to end when it should; one more than a lookahead late, or left too short to be
// more than a click, is dropped, silence in its place. How long a late tone has left is known
// only at the delay after it, so it starts there (or at whatever the program does next, at
// the latest once its run returns to the page): started at once, a tone that the context's
// clock (which moves in steps of its output's buffers) shows late already sounds before the
// delay can stop it. A wait for a key lets the held tone go on (release), started again if it had stopped.
export class ToneSchedule {
  constructor(context) {
    this.context = context;
    this.master = context.createGain();
    this.master.connect(context.destination);
    this.oscillator = null;
    this.hertz = 0;
    this.heldTo = null;   // the context time the sounding tone is held to
    this.anchor = null;   // [page ms, context s] of the mapping
    this.silentFrom = 0;  // context time from which nothing sounds
    this.late = null;     // [hertz, the time it was due] of a late tone not yet started
    // [what, context time, hertz, context time when asked, the time it was due] of the first
    // LOG_SIZE calls; 'tone' (a null time: dropped), 'hold' and 'release'. A late tone's entry
    // adds the seconds it had left when it was started or dropped (null: the program changed
    // it before any delay, or a key wait let it go on). The tests replay it.
    this.log = [];
  }

  setLevel(level) { this.master.gain.value = level * BASE_GAIN; }

  due(atMs) { return this.anchor[1] + (atMs - this.anchor[0]) / 1000 + LOOKAHEAD; }
  note(entry) { if (this.log.length < LOG_SIZE) this.log.push(entry); }

  // A change to hertz (0: silence) at atMs on the page's clock.
  tone(hertz, atMs) {
    this.settleLate(null);
    const now = this.context.currentTime;
    // Anchored afresh, the tone's own time is now on the context's clock: it sounds a
    // lookahead after it is asked for, however late the page ran it after a rest.
    if (!this.anchor || (!this.oscillator && now > this.silentFrom + 1)) {
      this.anchor = [atMs, now];
    }
    const due = this.due(atMs);
    let at = Math.max(due, now);
    if (hertz > 0 && now - due > LOOKAHEAD) at = null;
    if (at !== null && hertz > 0 && at > due) {
      this.late = [hertz, due];
      queueMicrotask(() => this.settleLate(FAR));
      return;
    }
    this.note(['tone', at, hertz, now, due]);
    this.change(at === null ? 0 : hertz, at === null ? now : at);
  }
  // The late tone waiting to start: starts now if it has until endsAt (context time), else is
  // dropped (endsAt null: the program changed the tone before any delay).
  settleLate(endsAt) {
    if (!this.late) return;
    const [hertz, due] = this.late;
    this.late = null;
    const now = this.context.currentTime;
    const left = endsAt === null ? null : endsAt - now;
    const sounds = left !== null && left >= Math.max(SHORTEST_LATE, 2 / hertz);
    this.note(['tone', sounds ? now : null, hertz, now, due, endsAt === FAR ? null : left]);
    this.change(sounds ? hertz : 0, now);
  }
  // A change while the context does not run (the browser has not let it start): its clock
  // stands still, so a tone now would sound late, whenever it ran again. Silence instead,
  // logged as dropped; the clock is anchored afresh once it runs.
  drop(hertz) {
    this.settleLate(null);
    const now = this.context.currentTime;
    this.anchor = null;
    this.note(['tone', null, hertz, now, now]);
    this.change(0, now);
  }
  // The program waits until untilMs: what sounds stops then unless it changes before.
  hold(untilMs) {
    if (this.late) this.settleLate(this.due(untilMs));
    if (!this.oscillator || !this.anchor) return;
    const due = this.due(untilMs), now = this.context.currentTime, at = Math.max(due, now);
    this.note(['hold', at, this.hertz, now, due]);
    this.holdAt(at);
  }
  // The program waits for a key: what sounds goes on.
  release() {
    this.settleLate(FAR);
    if (this.heldTo === null) return;
    const now = this.context.currentTime;
    this.note(['release', now, this.hertz, now, now]);
    this.releaseAt(now);
  }

  // The three on the context's clock, as the log gives them.
  change(hertz, at) {
    if (this.oscillator) {
      // A held tone stops at its hold, if that comes first.
      const stop = this.heldTo !== null ? Math.min(at, this.heldTo) : at;
      this.oscillator.stop(stop);
      this.oscillator = null;
      this.silentFrom = stop;
    }
    this.heldTo = null;
    this.hertz = hertz;
    if (hertz > 0) {
      const o = this.context.createOscillator();
      o.type = 'square';
      o.frequency.value = hertz;
      o.connect(this.master);
      o.start(at);
      this.oscillator = o;
    }
  }
  holdAt(at) {
    this.oscillator.stop(at);  // the last stop asked for is the one that counts
    this.heldTo = at;
    this.silentFrom = at;
  }
  releaseAt(at) {
    if (at < this.heldTo) {
      this.oscillator.stop(FAR);
      this.heldTo = null;
    } else {
      this.change(this.hertz, at);
    }
  }
  replay(entry, t0) {
    const [what, at, hertz] = entry;
    if (what === 'hold') this.holdAt(at - t0);
    else if (what === 'release') this.releaseAt(at - t0);
    else if (at === null) this.change(0, entry[3] - t0);
    else this.change(hertz, at - t0);
  }
}

// The audio context and its tones, once the page may make sound; its rest during long waits.
export class Sound {
  constructor() {
    this.context = null;
    this.schedule = null;
    this.resting = false;  // suspended by the page, not by the browser
    this.level = 1;
  }

  // Makes the context at the start screen's key or click; resolves once it runs, or after a
  // second when the browser will not let it (the game then plays silent until a later key).
  async start() {
    try {
      this.context = new AudioContext();
      this.schedule = new ToneSchedule(this.context);
      this.schedule.setLevel(this.level);
      await Promise.race([this.context.resume(), new Promise((r) => setTimeout(r, 1000))]);
    } catch (e) {
      console.error('no sound:', e);
      this.schedule = null;
    }
  }

  get state() { return this.context ? this.context.state : 'none'; }
  get sounding() { return !!(this.schedule && this.schedule.oscillator); }
  get tones() { return this.schedule ? this.schedule.log : []; }

  setLevel(level) {
    this.level = level;
    if (this.schedule) this.schedule.setLevel(level);
  }
  tone(hertz, atMs) {
    if (!this.schedule) return;
    if (this.context.state === 'running' && !this.resting) {
      this.schedule.tone(hertz, atMs);
      return;
    }
    if (this.resting) this.wake();  // for the tones after it
    this.schedule.drop(hertz);
  }
  hold(untilMs) { if (this.schedule) this.schedule.hold(untilMs); }
  release() { if (this.schedule) this.schedule.release(); }

  // The context rests while the program waits long; wake() before the next tone.
  rest() {
    if (this.context && this.context.state === 'running') {
      this.resting = true;
      this.context.suspend();
    }
  }
  async wake() {
    if (!this.resting) return;
    this.resting = false;
    await this.context.resume();
    if (this.schedule) this.schedule.anchor = null;  // its clock stood still meanwhile
  }
  // Sound the browser did not let start at the start screen may start at a key.
  unblock() {
    if (this.context && this.context.state === 'suspended' && !this.resting) {
      this.context.resume().catch(() => {});
    }
  }
}
