// SPDX-License-Identifier: MIT
// Keys, taps and clicks to where they go: the start screen, the program (the keys the browser
// keeps left to it, by the wasm's rule), the end screen, full screen; the on-screen keypad;
// the focus, which the lines over the picture follow.
import { toggleFullscreen } from './bar.js';
import { MODIFIER_KEYS, keyOf } from './keys.js';
import { $, layout, page, showLines, startText } from './page.js';
import { begin, keyForProgram, playAgain } from './runs.js';

// A key that lets the page start sound: a user gesture, which Esc never is (even when an
// earlier key has just let it).
const gesture = (e) =>
  e.key !== 'Escape' && (!navigator.userActivation || navigator.userActivation.isActive);

function keyDown(e) {
  if (page.keypad && !e.isComposing) {
    page.keypad = false;  // a keyboard is there after all
    layout();
    if (page.screen === 'start' && page.rules) $('start').textContent = startText();
  }
  // A watched session's end closes at any key, its Close button focused or not.
  if (page.screen === 'ended' && page.watch && !MODIFIER_KEYS.includes(e.key)) {
    e.preventDefault();
    playAgain();
    return;
  }
  // A focused control (the bar's, the end screen's) takes its keys, as a control does; the
  // start screen's button, which has the focus at first, starts at any key the game would.
  if (e.target instanceof Element && e.target.closest('button, select, input') &&
      e.target.id !== 'start') return;
  if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
    e.preventDefault();
    toggleFullscreen();
    return;
  }
  const key = keyOf(e);
  if (page.screen === 'start') {
    if (!page.rules || MODIFIER_KEYS.includes(e.key)) return;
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
}

// A keypad button acts at its pointerdown (a tap is felt at once), or at a click that no
// pointerdown on it began (switch access, voice control, a screen reader's activation), never
// twice for one press.
function setUpKeypad() {
  let pressedByPointer = null;  // the button whose pointerdown acted, until its click
  const pressKeypad = (button) => {
    if (page.screen === 'ended') {
      if (button.dataset.usage === '28') playAgain();  // Enter plays again
      return;
    }
    const text = button.dataset.text;
    keyForProgram({ usage: parseInt(button.dataset.usage, 16), modifiers: 0, letter: 0,
                    codePoint: text ? text.codePointAt(0) : 0 });
  };
  for (const button of document.querySelectorAll('#keypad button')) {
    button.addEventListener('click', () => {
      const byPointer = pressedByPointer === button;
      pressedByPointer = null;
      // A click, not a pointerdown, starts: a touch lets a page start sound only once it ends.
      if (page.screen === 'start') begin();
      else if (!byPointer) pressKeypad(button);
    });
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      pressedByPointer = button;
      if (page.screen !== 'start') pressKeypad(button);
    });
  }
}

export function setUpInput() {
  window.addEventListener('keydown', keyDown);
  // A click, not a pointerdown: a touch lets a page start sound only once it ends.
  $('start').addEventListener('click', (e) => { e.preventDefault(); begin(); });
  setUpKeypad();
  document.addEventListener('focusin', showLines);
  document.addEventListener('focusout', () => setTimeout(showLines));
}
