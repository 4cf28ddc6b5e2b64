// SPDX-License-Identifier: MIT
// The page's one state (which screen shows, the keypad, the run, the session to watch) and
// what shows by it: the layout, the start screen's words, the lines over the picture. The
// other modules of the page share these.
import { settings } from './bar.js';
import { Sound } from './audio.js';
import { Speech } from './speech.js';
import { View } from './view.js';

export const $ = (id) => document.getElementById(id);
export const params = new URLSearchParams(location.search);

export const page = {
  screen: 'start',  // 'start', 'starting', 'running', 'ended', 'failed', 'unserved' (from disk)
  keypad: matchMedia('(pointer: coarse)').matches,  // wanted until a keyboard shows itself
  module: null,     // the promise of boltramixen.wasm compiled
  placer: null,     // the promise of its instance that answers rules, once it compiled
  program: null,    // the running Program
  ended: undefined,  // the last run's exit status
  watch: null,      // the session ({ name, text }) the next run watches, or none
  recorded: '',     // the session the last run played, once it ended
  rules: null,      // the wasm's answers (placement, the browser's keys), once it compiled
  failure: null,    // the LoadFailure that keeps the game from starting
  notice: null,     // why the session asked for was refused, for the start screen
  update: null,     // lets a new version of the site, installed and waiting, take over
};
export const marks = {};  // performance.now() of the start, sound running, the first picture
export const view = new View();
export const sound = new Sound();
export const speech = new Speech();

export const layout = () => view.layout({ keypad: page.keypad, integer: settings.scale === 'integer',
                                         bar: page.screen !== 'unserved' });

// What the start screen asks for, by the input the page expects.
const startPrompt = () => (page.keypad ? 'Tap to start' : 'Press a key or click to start');
// What the start screen says: the prompt, or the session offered to watch, under a notice
// (why the last one asked for was refused) if there is one.
export const startText = () => {
  const prompt = page.watch ? `Press a key or click to watch ${page.watch.name}` : startPrompt();
  return page.notice ? `${page.notice}\n\n${prompt}` : prompt;
};

// The start screen, focused, so that a screen reader is in the game's application at once.
export function showStart() {
  $('start').textContent = startText();
  $('start').hidden = false;
  $('start').focus();
  page.screen = 'start';
  showLines();
}

// The lines the page shows over the picture by its screen: while a game runs without the keys
// (the focus is on a control), that it has not them (with them, the picture has a focus ring);
// at the start screen and at an end, never in a game, that a new version is ready.
export function showLines() {
  $('unfocused').hidden = page.screen !== 'running' || document.activeElement === $('screen');
  $('update').hidden = !page.update || !['start', 'ended'].includes(page.screen);
}
