// SPDX-License-Identifier: MIT
// BOLTRAMIXEN's page: its one state (which screen shows, the keypad, the run), the start
// screen, keys and keypad taps to the program (the keys the browser keeps left to it, by the
// wasm's rule), the focus, saving the session played and watching one, and the test hooks of
// ?test=1.
import { Sound, ToneSchedule } from './audio.js';
import { download, setUpBar, settings, soundLevel, toggleFullscreen } from './bar.js';
import { hideEnd, showEnd as showEndScreen } from './endscreen.js';
import { keyboard } from './fullscreen.js';
import { keyOf } from './keys.js';
import { LoadFailure, loadModule } from './loader.js';
import { keepOffline } from './offline.js';
import { Program, overshoots, quietImports, timers } from './program.js';
import { Speech } from './speech.js';
import { View } from './view.js';
import { showWatching, startWatching, stopWatching } from './watching.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// Modules run: the page is served, and the message for a page opened from disk goes. (A
// browser that runs modules from disk still fetches nothing there: the message stays.)
const fromDisk = location.protocol === 'file:';
if (!fromDisk) $('unserved').remove();
$('start').hidden = fromDisk;

const page = {
  screen: 'start',  // 'start', 'starting', 'running', 'ended'
  keypad: matchMedia('(pointer: coarse)').matches,  // wanted until a keyboard shows itself
  program: null,    // the running Program
  ended: undefined,  // the last run's exit status
  watch: null,      // the session ({ name, text }) the next run watches, or none
  recorded: '',     // the session the last run played, once it ended
  rules: null,      // the wasm's answers (placement, the browser's keys), once it compiled
  failure: null,    // the LoadFailure that keeps the game from starting
  notice: null,     // why the session asked for was refused, for the start screen
};
// What the start screen asks for, by the input the page expects.
const startPrompt = () => (page.keypad ? 'Tap to start' : 'Press a key or click to start');
// What the start screen says: the session offered to watch, or a notice (why one was
// refused) above the prompt.
const startText = () => (page.watch ? `Press a key or click to watch ${page.watch.name}`
  : page.notice ? `${page.notice}\n\n${startPrompt()}` : startPrompt());
const marks = {};  // performance.now() of the start, sound running, the first picture
const view = new View();
const sound = new Sound();
const speech = new Speech();
view.onFirstPicture = () => {
  marks.firstPresent = performance.now();
  requestAnimationFrame(() => { marks.firstPicture = performance.now(); });
};

const layout = () => view.layout({ keypad: page.keypad, integer: settings.scale === 'integer' });

const modulePromise = fromDisk ? new Promise(() => {}) : loadModule();
// An instance of its own answers where the picture goes and which keys are the browser's,
// before and between runs.
const placer = modulePromise.then((module) => {
  const { exports } = new WebAssembly.Instance(module, quietImports(module));
  view.place = (width, height, integer) =>
    [...new Int32Array(exports.memory.buffer, exports.place_picture(width, height, integer), 4)];
  page.rules = exports;
  layout();
  $('start').textContent = startText();
  keepOffline();
  return exports;
});
placer.catch((e) => {
  page.failure = e instanceof LoadFailure
    ? e : new LoadFailure(`The game did not start: ${e.message}.`, 'Reload the page.');
  page.screen = 'failed';
  $('start').hidden = true;
  $('failed-what').textContent = page.failure.what;
  $('failed-todo').textContent = page.failure.todo;
  $('failed').hidden = false;
});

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
  if (!marks.instantiated) marks.instantiated = performance.now();
  // A session watched is no game of the visitor's: leaving asks nothing.
  if (page.watch) startWatching((key) => keyForProgram(key));
  else window.addEventListener('beforeunload', askFirst);
  program.run();
}

async function begin() {
  if (page.screen !== 'start' || !page.rules) return;
  marks.start = performance.now();
  page.screen = 'starting';
  $('start').hidden = true;
  $('screen').focus();
  sound.setLevel(soundLevel());
  await sound.start();
  marks.audio = performance.now();
  startProgram(await modulePromise);
}

function showEnd(ending) {
  if (!page.watch) page.recorded = page.program.recorded();
  page.program = null;
  page.screen = 'ended';
  page.ended = ending.status;
  window.removeEventListener('beforeunload', askFirst);
  stopWatching();
  showEndScreen(ending, { watched: !!page.watch, saveable: !!page.recorded });
}

function playAgain() {
  if (page.screen !== 'ended') return;
  hideEnd();
  if (page.watch) {  // a watched session closes: the start screen, to play
    page.watch = null;
    $('save').disabled = !page.recorded;
    showStart(startText());
    return;
  }
  page.screen = 'starting';
  $('screen').focus();
  modulePromise.then(startProgram);
}

function showStart(text) {
  $('start').textContent = text;
  $('start').hidden = false;
  page.screen = 'start';
}

// The session of the game being played, or of the last one played, as a file.
function saveSession() {
  const text = page.program && !page.watch ? page.program.recorded() : page.recorded;
  if (text) download(new Blob([text], { type: 'text/plain' }), 'txt');
}

// A session to watch, from a file or an address (sessions.js): the run under way stops, and
// the start screen's key or click (which lets the page make sound) starts watching it.
async function watchFrom(source) {
  let session;
  try {
    session = await (await import('./sessions.js')).load(source);
  } catch (e) {
    page.notice = e.message;
    if (page.screen === 'start' && page.rules) showStart(startText());
    return;
  }
  if (page.program) {
    if (!page.watch) page.recorded = page.program.recorded();  // cut short, still saved
    page.program.stop();
    stopWatching();
  }
  page.program = null;
  page.watch = session;
  $('end').hidden = true;
  speech.cleared();
  page.notice = null;
  if (page.rules) showStart(startText());
  else page.screen = 'start';
}

// A key for the running program; true when it took it.
const keyForProgram = (key) => page.screen === 'running' && page.program.keyDown(key);

// A key that lets the page start sound: a user gesture, which Esc never is (even when an
// earlier key has just let it).
const gesture = (e) =>
  e.key !== 'Escape' && (!navigator.userActivation || navigator.userActivation.isActive);

window.addEventListener('keydown', (e) => {
  if (page.keypad && !e.isComposing) {
    page.keypad = false;  // a keyboard is there after all
    layout();
    if (page.screen === 'start' && page.rules) $('start').textContent = startText();
  }
  // A watched session's end closes at any key, its Close button focused or not.
  if (page.screen === 'ended' && page.watch && !['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) {
    e.preventDefault();
    playAgain();
    return;
  }
  // A focused control (the bar's, the end screen's) takes its keys, as a control does.
  if (e.target instanceof Element && e.target.closest('button, select, input')) return;
  if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
    e.preventDefault();
    toggleFullscreen();
    return;
  }
  const key = keyOf(e);
  if (page.screen === 'start') {
    if (!page.rules || ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'].includes(e.key)) return;
    if (page.rules.browser_key(key.usage, key.modifiers, key.letter) || !gesture(e)) return;
    e.preventDefault();
    begin();
    return;
  }
  if (page.screen === 'ended') {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      playAgain();
    }
    return;
  }
  if (keyForProgram(key)) e.preventDefault();
});

// A click, not a pointerdown: a touch lets a page start sound only once it ends.
$('start').addEventListener('click', (e) => { e.preventDefault(); begin(); });
$('again').addEventListener('click', playAgain);
$('save').addEventListener('click', saveSession);
$('save-end').addEventListener('click', saveSession);
$('watch').addEventListener('click', () => $('session-file').click());
$('session-file').addEventListener('change', (e) => {
  if (e.target.files[0]) watchFrom(e.target.files[0]);
  e.target.value = '';
});
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => {
  e.preventDefault();
  if (e.dataTransfer.files[0]) watchFrom(e.dataTransfer.files[0]);
});
if (params.has('session')) watchFrom(params.get('session'));
for (const button of document.querySelectorAll('#keypad button')) {
  button.addEventListener('click', () => { if (page.screen === 'start') begin(); });
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (page.screen === 'start') return;
    if (page.screen === 'ended') {
      if (button.dataset.usage === '28') playAgain();  // Enter plays again
      return;
    }
    const text = button.dataset.text;
    keyForProgram({ usage: parseInt(button.dataset.usage, 16), modifiers: 0, letter: 0,
                    codePoint: text ? text.codePointAt(0) : 0 });
  });
}

window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
// A change of the device pixel ratio (zoom, another monitor) is not always a resize.
(function watchRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
    .addEventListener('change', () => { layout(); watchRatio(); }, { once: true });
})();
setUpBar({
  setLevel: (level) => sound.setLevel(level), layout, source: view.source,
  captions: (on) => {
    speech.setEnglish(on ? (text) => (speech.program ? speech.program.caption(text) : text) : null);
    layout();
  },
});
layout();

// What the tests may look at and do, only for a page opened with ?test=1.
if (params.get('test') === '1') {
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
    // The wasm's placement and delay rule, asked directly.
    place: async (width, height, integer) => {
      await placer;
      return view.place(width, height, integer);
    },
    delayRule: async (call, nowMs, milliseconds) =>
      (await placer).delay_rule(call, nowMs, milliseconds),
    // Every timer of the runs from now on fires ms late.
    lagTimers: (ms) => { timers.lag = ms; },
    overshoots,
    marks,
  };
}
