// SPDX-License-Identifier: MIT
// What the tests may look at and do (window.boltramixen), only for a page opened with ?test=1.
import { ToneSchedule } from './audio.js';
import { keyboard } from './fullscreen.js';
import { modifierBits } from './keys.js';
import { marks, page, params, sound, view } from './page.js';
import { overshoots, timers } from './program.js';

export function setUpHooks() {
  if (params.get('test') !== '1') return;
  window.boltramixen = {
    ToneSchedule,
    picture: () => view.picture(),
    get state() { return page.screen; },
    get tones() { return sound.tones; },
    get audioState() { return sound.state; },
    get waiting() { return page.program ? page.program.waitingFor : null; },
    get ended() { return page.ended; },
    get placed() { return !!view.place; },
    get keyboardLocked() { return keyboard.locked; },
    browserKey: (usage, modifiers, letter) => page.rules.browser_key(usage, modifiers, letter),
    modifierBits,
    // The wasm's placement and delay rule, asked directly.
    place: async (width, height, integer) => {
      await page.placer;
      return view.place(width, height, integer);
    },
    delayRule: async (call, nowMs, milliseconds) =>
      (await page.placer).delay_rule(call, nowMs, milliseconds),
    // Every timer of the runs from now on fires ms late.
    lagTimers: (ms) => { timers.lag = ms; },
    overshoots,
    marks,
  };
}
