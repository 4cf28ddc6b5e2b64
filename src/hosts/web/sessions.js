// SPDX-License-Identifier: MIT
// A session to watch, loaded when one is asked for: a file the player chose or dropped, or
// the address of ?session=, on this page's own site only. The program reads it and plays it:
// boltramixen-watch.wasm, the program with the session reader, fetched here once; it also
// checks the file as it is chosen, so that a malformed one is refused at once.
import { quietImports } from './program.js';
import { wasiImports } from './wasi.js';

let watcher;
function watchModule() {
  watcher ||= (async () => {
    const response = await fetch('boltramixen-watch.wasm');
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch (e) {  // a server that does not call it application/wasm: fetched once all the same
      return WebAssembly.compile(await response.arrayBuffer());
    }
  })().catch((e) => {
    throw new Error(`The program that watches sessions (boltramixen-watch.wasm) cannot be ` +
                    `loaded: ${e.message}.`);
  });
  watcher.catch(() => { watcher = null; });  // tried again at the next session
  return watcher;
}

// source: a File, or an address relative to the page. Resolves to { name, text, module }, the
// module being the program that watches it; an address elsewhere, or one that cannot be
// fetched, is refused with why.
export async function load(source) {
  const session = await read(source);
  const module = await watchModule();
  check(session, module);
  return { ...session, module };
}

// Reads the session in an instance of the watching program of its own, as the run will: a
// malformed one is refused with why, in a player's words (the reader's own line, as the
// desktop prints it, to the console).
function check({ name, text }, module) {
  let instance, said = '';
  const imports = quietImports(module);
  imports.wasi_snapshot_preview1 = wasiImports(() => instance.exports.memory, [], (fd, t) => {
    said += t;
  });
  instance = new WebAssembly.Instance(module, imports);
  const e = instance.exports;
  e._initialize();
  const encoder = new TextEncoder();
  const named = encoder.encode(name), bytes = encoder.encode(name + text);
  const area = e.session_area(named.length, bytes.length - named.length);  // none: too large
  if (area) {
    new Uint8Array(e.memory.buffer, area, bytes.length).set(bytes);
    if (e.watch_session(named.length)) return;
  }
  for (const line of said.split('\n').filter(Boolean)) console.error(line);
  const why = said.trim().replace(/^boltramixen: /, '').replace(`${name}:`, '');
  const at = /^(\d+): ?(.*)$/s.exec(why);
  throw new Error(`${name} is not a session this game can play back` +
                  `${at ? ` (line ${at[1]}: ${at[2]})` : why ? ` (${why})` : ''}.`);
}

async function read(source) {
  if (typeof source !== 'string') return { name: source.name, text: await source.text() };
  // A session types keys into the game: only one from the page's own origin is fetched, so
  // that no other site chooses what a visitor's page plays (a redirect elsewhere is refused too).
  const url = new URL(source, location.href);
  if (url.origin !== location.origin) {
    throw new Error(`The session ${source} is not on this site; only a session from ` +
                    `${location.origin} is watched.`);
  }
  let name;
  try {
    name = decodeURIComponent(url.pathname.split('/').pop());
  } catch (e) {  // a % not followed by two hex digits, or bytes that are no UTF-8
    throw new Error(`The session ${source} is not a valid file name: an address writes a ` +
                    'character as % and its UTF-8 bytes in hex, such as %20 for a space.');
  }
  let response;
  try {
    response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin' });
  } catch (e) {
    // A redirect to another site fails as any network error does: asked again without
    // following redirects, it shows as one.
    const again = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', redirect: 'manual' })
      .catch(() => null);
    if (again?.type === 'opaqueredirect') {
      throw new Error(`The session ${source} is not on this site: its address leads to ` +
                      `another; only a session from ${location.origin} is watched.`);
    }
    throw new Error(`The session ${source} cannot be fetched: ${e.message}.`);
  }
  if (!response.ok) {
    throw new Error(`The session ${source} cannot be fetched: ${response.status} ${response.statusText}.`);
  }
  return { name: name || source, text: await response.text() };
}
