// SPDX-License-Identifier: MIT
// The end screen: a run's end told as a game tells it (the game over, a runtime error and its
// cause, Ctrl+Break), on a solid box over the dimmed picture, the exit status in small type.
// #end-buttons holds its buttons, Play again first.

const $ = (id) => document.getElementById(id);

// The words for an end: its status (null: the page's own failure) and what the program wrote
// last (the runtime error's line).
export function endWords({ status, message }) {
  const written = message.replace(/\s+$/, '');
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

export function showEnd(ending) {
  const words = endWords(ending);
  $('end-title').textContent = words.title;
  $('end-line').textContent = words.line;
  $('end-detail').textContent = words.detail;
  $('end-status').textContent = ending.status === null ? '' : `Exit status ${ending.status}`;
  $('end').hidden = false;
  $('again').focus();
}

export function hideEnd() { $('end').hidden = true; }
