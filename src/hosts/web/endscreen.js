// SPDX-License-Identifier: MIT
// The end screen: a run's end told as a game tells it (the game over, a runtime error and its
// cause, Ctrl+Break), on a solid box over the dimmed picture, the exit status in small type.
// #end-buttons holds its buttons, Play again first.

const $ = (id) => document.getElementById(id);

// The words for an end: its status (null: the page's own failure), what the program wrote
// last (the runtime error's line), and whether it was a session watched.
export function endWords({ status, message }, watched = false) {
  const written = message.replace(/\s+$/, '');
  if (watched) {
    return { title: 'The session ended', line: written,
             detail: 'Press a key to close.' };
  }
  if (status === 0) {
    return { title: 'Game over', line: '', detail: 'You left the game. Play again?' };
  }
  if (status === 106) {
    return { title: 'The game stopped', line: written,
             detail: 'A line typed where the game asked for a number was not a number, and ' +
                     'that ends the game.' };
  }
  if (status === 255) {
    return { title: 'The game stopped', line: written || '^C',
             detail: 'Ctrl+Break stopped the game: the "^C" is how the PC showed it.' };
  }
  if (status === null) {
    return { title: 'The page failed', line: '', detail: written };
  }
  return { title: 'The game ended', line: written, detail: '' };
}

// Shows the end; a watched session's closes with Close, a game played offers Play again and,
// with saveable, Save session.
export function showEnd(ending, { watched = false, saveable = false } = {}) {
  const words = endWords(ending, watched);
  $('end-title').textContent = words.title;
  $('end-line').textContent = words.line;
  $('end-detail').textContent = words.detail;
  $('end-status').textContent = ending.status === null ? '' : `Exit status ${ending.status}`;
  $('again').textContent = watched ? 'Close' : 'Play again';
  $('save-end').hidden = watched || !saveable;
  $('end').hidden = false;
  $('again').focus();
}

export function hideEnd() { $('end').hidden = true; }
