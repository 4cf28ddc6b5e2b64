// SPDX-License-Identifier: MIT
// BOLTRAMIXEN's page, its start: the message for a page opened from disk, the program fetched
// and compiled (or why not), its instance that answers the rules, the bar, the layout and the
// page's other modules set up: page.js (the state), runs.js, choosing.js, input.js, hooks.js;
// first of all, at ?test=1, the page's own log of its console (testlog.js).
import './testlog.js';
import { setUpBar } from './bar.js';
import { setUpChoosing } from './choosing.js';
import { setUpHooks } from './hooks.js';
import { setUpInput } from './input.js';
import { takeModifierBits } from './keys.js';
import { LoadFailure, loadModule } from './loader.js';
import { keepOffline } from './offline.js';
import { $, layout, marks, page, showLines, sound, speech, startText, view } from './page.js';
import { quietImports } from './program.js';
import { setUpRuns } from './runs.js';

// Modules run: the page is served, and the message for a page opened from disk goes. (A
// browser that runs modules from disk, as Firefox does, still fetches nothing there: the
// message stays, alone, with no bar of controls that cannot work.)
const fromDisk = location.protocol === 'file:';
if (fromDisk) page.screen = 'unserved';
else $('unserved').remove();
$('start').hidden = fromDisk;

view.onFirstPicture = () => {
  marks.firstPresent = performance.now();
  requestAnimationFrame(() => {
    marks.firstPicture = performance.now();
    // The site is kept for offline once the game shows, so that keeping it (every file of
    // it) never slows a first visit's first picture.
    keepOffline((takeOver) => {
      page.update = takeOver;
      showLines();
    });
  });
};

page.module = fromDisk ? new Promise(() => {}) : loadModule();
// An instance of its own answers where the picture goes and which keys are the browser's,
// before and between runs.
page.placer = page.module.then((module) => {
  const { exports } = new WebAssembly.Instance(module, quietImports(module));
  view.place = (width, height, integer) =>
    [...new Int32Array(exports.memory.buffer, exports.place_picture(width, height, integer), 4)];
  page.rules = exports;
  takeModifierBits(exports);
  layout();
  $('start').textContent = startText();
  // The start screen has the focus, so that a screen reader is in the game's application at
  // once, without a first Tab.
  if (page.screen === 'start' && !$('start').hidden) $('start').focus();
  return exports;
});
page.placer.catch((e) => {
  page.failure = e instanceof LoadFailure
    ? e : new LoadFailure(`The game did not start: ${e.message}.`, 'Reload the page.');
  page.screen = 'failed';
  $('start').hidden = true;
  $('failed-what').textContent = page.failure.what;
  $('failed-todo').textContent = page.failure.todo;
  $('failed').hidden = false;
  console.error(`${page.failure.what} ${page.failure.hint}`);
});

setUpRuns();
setUpChoosing();
setUpInput();
$('reload').addEventListener('click', () => { if (page.update) page.update(); });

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
setUpHooks();
