// SPDX-License-Identifier: MIT
// The viewer's controls while a session is watched: a banner with the watch's line (the file,
// the time played and the whole, the speed), and buttons for touch and for full screen (where a
// browser without Keyboard Lock takes Esc itself). Each button types its key to the watch, as
// the keyboard does: Space pauses and resumes, Right skips the pause under way, + and - step
// the speed, Esc stops watching. What they do is the wasm's (session_watch.hpp).

const CONTROLS = [
  // [label, title, HID usage, the character typed]
  ['Pause', 'Pause or resume (Space)', 0x2c, ' '],
  ['Skip', 'Skip to the next thing the session does (Right)', 0x4f, ''],
  ['Slower', 'Half the speed (-)', 0x56, '-'],
  ['Faster', 'Twice the speed (+)', 0x57, '+'],
  ['Stop', 'Stop watching (Esc)', 0x29, ''],
];

let panel = null;
let line = null;
let send = () => {};  // types a key ({ usage, modifiers, letter, codePoint }) to the program

// The banner and its buttons, made once (their style is the page's, style.css).
function make() {
  panel = document.createElement('div');
  panel.id = 'watching';
  panel.hidden = true;
  panel.setAttribute('role', 'toolbar');
  panel.setAttribute('aria-label', 'Watching a session');
  line = document.createElement('span');
  line.id = 'watching-line';
  line.setAttribute('aria-live', 'off');
  panel.append(line);
  for (const [label, title, usage, text] of CONTROLS) {
    const button = document.createElement('button');
    button.textContent = label;
    button.title = title;
    button.tabIndex = -1;
    button.dataset.usage = usage.toString(16);
    // The focus stays on the picture, so that the keyboard's keys go on reaching the watch.
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      e.preventDefault();
      send({ usage, modifiers: 0, letter: 0, codePoint: text ? text.codePointAt(0) : 0 });
    });
    panel.append(button);
  }
  document.body.append(panel);
}

// A session's watching begins: the banner shows, its buttons typing through sendKey.
export function startWatching(sendKey) {
  if (!panel) make();
  send = sendKey;
  line.textContent = '';
  panel.hidden = false;
}

// What the watch's line says now.
export function showWatching(text) {
  if (line) line.textContent = text;
}

export function stopWatching() {
  if (panel) panel.hidden = true;
}
