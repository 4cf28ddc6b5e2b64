// SPDX-License-Identifier: MIT
// A run of the program, from the start screen's key to its end screen: starting it (sound
// first, which the start's key lets the page make), its end, playing again, and saving the
// session played.
import { download, soundLevel } from './bar.js';
import { hideEnd, showEnd as showEndScreen } from './endscreen.js';
import { Program } from './program.js';
import { $, marks, page, params, showLines, showStart, sound, speech, view } from './page.js';
import { showWatching, startWatching, stopWatching } from './watching.js';

// While a game runs, leaving the page (a reload, closing the tab) asks first.
const askFirst = (e) => {
  e.preventDefault();
  e.returnValue = '';
};

function startProgram(module) {
  const program = new Program(module, {
    view, sound, speech, tracing: params.get('trace') === '1', ended: showEnd, session: page.watch,
    watching: showWatching,
  });
  $('save').disabled = !!page.watch;
  page.program = program;
  page.screen = 'running';
  showLines();
  if (!marks.instantiated) marks.instantiated = performance.now();
  // A session watched is no game of the visitor's: leaving asks nothing.
  if (page.watch) startWatching((key) => keyForProgram(key));
  else window.addEventListener('beforeunload', askFirst);
  program.run();
}

// The start screen's key or click.
export async function begin() {
  if (page.screen !== 'start' || !page.rules) return;
  marks.start = performance.now();
  page.notice = null;  // said; the next start screen is a fresh one
  page.screen = 'starting';
  showLines();
  $('start').hidden = true;
  $('screen').focus();
  sound.setLevel(soundLevel());
  await sound.start();
  marks.audio = performance.now();
  startProgram(await page.module);
}

function showEnd(ending) {
  if (!page.watch) page.recorded = page.program.recorded();
  page.program = null;
  page.screen = 'ended';
  showLines();
  page.ended = ending.status;
  window.removeEventListener('beforeunload', askFirst);
  stopWatching();
  showEndScreen(ending, { watched: !!page.watch, saveable: !!page.recorded });
}

// Play again (or Close, for a session watched) on the end screen.
export function playAgain() {
  if (page.screen !== 'ended') return;
  hideEnd();
  if (page.watch) {  // a watched session closes: the start screen, to play
    page.watch = null;
    $('save').disabled = !page.recorded;
    showStart();
    return;
  }
  page.screen = 'starting';
  showLines();
  $('screen').focus();
  page.module.then(startProgram);
}

// The session of the game being played, or of the last one played, as a file. Saved from the
// end screen, the focus goes back to Play again, so that Enter plays again rather than saving
// once more.
function saveSession() {
  const text = page.program && !page.watch ? page.program.recorded() : page.recorded;
  if (text) download(new Blob([text], { type: 'text/plain' }), 'txt');
  if (page.screen === 'ended') $('again').focus();
}

// A key for the running program; true when it took it.
export const keyForProgram = (key) => page.screen === 'running' && page.program.keyDown(key);

// The end screen's and the bar's buttons.
export function setUpRuns() {
  $('again').addEventListener('click', playAgain);
  $('save').addEventListener('click', saveSession);
  $('save-end').addEventListener('click', saveSession);
}
