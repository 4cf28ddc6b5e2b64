// SPDX-License-Identifier: MIT
// BOLTRAMIXEN's page: its one state (which screen shows, the keypad, the run), the start and
// end screens, keys and keypad taps to the program, saving the session played and watching
// one, and the test hooks of ?test=1.
import { Sound, ToneSchedule } from './audio.js';
import { download, setUpBar, settings, soundLevel, toggleFullscreen } from './bar.js';
import { keyOf } from './keys.js';
import { Program, overshoots, quietImports, timers } from './program.js';
import { Speech } from './speech.js';
import { View } from './view.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// Modules run: the page is served, and the message for a page opened from disk goes.
$('unserved').remove();
$('start').hidden = false;

const page = {
  screen: 'start',  // 'start', 'starting', 'running', 'ended'
  keypad: matchMedia('(pointer: coarse)').matches,  // wanted until a keyboard shows itself
  program: null,    // the running Program
  ended: undefined,  // the last run's exit status
  watch: null,      // the session ({ name, text }) the next run watches, or none
  recorded: '',     // the session the last run played, once it ended
};
const START = $('start').textContent;
const marks = {};  // performance.now() of the start, sound running, the first picture
const view = new View();
const sound = new Sound();
const speech = new Speech();
view.onFirstPicture = () => {
  marks.firstPresent = performance.now();
  requestAnimationFrame(() => { marks.firstPicture = performance.now(); });
};

const layout = () => view.layout({ keypad: page.keypad, integer: settings.scale === 'integer' });

const modulePromise = (async () => {
  const response = fetch('boltramixen.wasm');
  try {
    return await WebAssembly.compileStreaming(response);
  } catch (e) {  // a server that does not call it application/wasm
    return WebAssembly.compile(await (await fetch('boltramixen.wasm')).arrayBuffer());
  }
})();
// An instance of its own answers where the picture goes, before and between runs.
const placer = modulePromise.then((module) => {
  const { exports } = new WebAssembly.Instance(module, quietImports(module));
  view.place = (width, height, integer) =>
    [...new Int32Array(exports.memory.buffer, exports.place_picture(width, height, integer), 4)];
  layout();
  return exports;
});

function startProgram(module) {
  const program = new Program(module, {
    view, sound, speech, tracing: params.get('trace') === '1', ended: showEnd, session: page.watch,
  });
  $('save').disabled = !!page.watch;
  page.program = program;
  page.screen = 'running';
  if (!marks.instantiated) marks.instantiated = performance.now();
  program.run();
}

async function begin() {
  if (page.screen !== 'start') return;
  marks.start = performance.now();
  page.screen = 'starting';
  $('start').hidden = true;
  sound.setLevel(soundLevel());
  await sound.start();
  marks.audio = performance.now();
  startProgram(await modulePromise);
}

function showEnd({ status, message }) {
  if (!page.watch) page.recorded = page.program.recorded();
  page.program = null;
  page.screen = 'ended';
  page.ended = status;
  let shown = message.replace(/\s+$/, '');
  if (!shown && status === 255) shown = '^C';
  $('end-text').textContent =
    (shown ? shown + '\n\n' : '') +
    (page.watch ? 'The session ended: ' : '') +
    (status === null ? '' : `The program ended with status ${status}.`) +
    (page.watch ? '\nPress a key to close.' : '');
  $('again').textContent = page.watch ? 'Close' : 'Play again';
  $('save-end').hidden = !page.recorded || !!page.watch;
  $('end').hidden = false;
  $('again').focus();
}

function playAgain() {
  if (page.screen !== 'ended') return;
  $('end').hidden = true;
  if (page.watch) {  // a watched session closes: the start screen, to play
    page.watch = null;
    $('save').disabled = !page.recorded;
    showStart(START);
    return;
  }
  page.screen = 'starting';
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
    if (page.screen === 'start') showStart(`${e.message}\n\n${START}`);
    return;
  }
  if (page.program) {
    if (!page.watch) page.recorded = page.program.recorded();  // cut short, still saved
    page.program.stop();
  }
  page.program = null;
  page.watch = session;
  $('end').hidden = true;
  speech.cleared();
  showStart(`Press a key or click to watch ${session.name}`);
}

// A key for the running program; true when it took it.
const keyForProgram = (key) => page.screen === 'running' && page.program.keyDown(key);

window.addEventListener('keydown', (e) => {
  if (page.keypad && !e.isComposing) {
    page.keypad = false;  // a keyboard is there after all
    layout();
  }
  if (page.screen === 'start') {
    if (['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) return;
    e.preventDefault();
    begin();
    return;
  }
  if (page.screen === 'ended') {
    if (page.watch ? !['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)
                   : e.key === 'Enter' || e.key === ' ') {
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
  if (keyForProgram(keyOf(e))) e.preventDefault();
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
