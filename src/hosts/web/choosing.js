// SPDX-License-Identifier: MIT
// Choosing a session to watch: Watch a session's file picker, a file dropped on the page, or
// ?session=ADDRESS. sessions.js loads and checks it; the run under way stops, and the start
// screen's key or click (which lets the page make sound) starts watching it.
import { $, page, params, showStart, speech } from './page.js';
import { stopWatching } from './watching.js';

async function watchFrom(source) {
  let session;
  try {
    session = await (await import('./sessions.js')).load(source);
  } catch (e) {
    page.notice = e.message;
    if (page.screen === 'start' && page.rules) showStart();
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
  if (page.rules) showStart();
  else page.screen = 'start';
}

export function setUpChoosing() {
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
}
