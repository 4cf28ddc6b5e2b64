// SPDX-License-Identifier: MIT
// boltramixen.wasm fetched once and compiled, streaming where the server names it
// application/wasm, else from the same response's bytes; what went wrong said in words a
// player can act on.

// A load that failed: what happened and what a visitor can do, for the page to show, and what
// the site's owner can do (hint), for the console.
export class LoadFailure extends Error {
  constructor(what, todo, hint = '') {
    super(what);
    this.what = what;
    this.todo = todo;
    this.hint = hint;
  }
}

const INCOMPLETE = 'This site is incomplete or out of date, so the game cannot start here. ' +
                   'Try again later, or tell the site\'s owner.';
const REBUILD = 'To the site\'s owner: build the site again (make web-site) and copy the whole ' +
                'folder, boltramixen.wasm beside index.html.';

// Whether bytes begin as a WebAssembly module does ("\0asm").
const isWasm = (bytes) => {
  const b = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
  return b.length === 4 && b[0] === 0 && b[1] === 0x61 && b[2] === 0x73 && b[3] === 0x6D;
};

export async function loadModule(url = 'boltramixen.wasm') {
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw new LoadFailure(`The game (${url}) could not be fetched: ${e.message}.`,
                          'Check the connection to the site and reload the page.');
  }
  if (!response.ok) {
    throw new LoadFailure(
      `The game (${url}) could not be fetched: the server answered ${response.status}` +
      `${response.statusText ? ' ' + response.statusText : ''}.`, INCOMPLETE, REBUILD);
  }
  const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
  try {
    if (type === 'application/wasm') return await WebAssembly.compileStreaming(response);
    const bytes = await response.arrayBuffer();
    if (!isWasm(bytes)) {
      throw new LoadFailure(
        `The game (${url}) did not load: the server sent ${type || 'something'} in its ` +
        'place, not a WebAssembly module.', INCOMPLETE, REBUILD);
    }
    return await WebAssembly.compile(bytes);
  } catch (e) {
    if (e instanceof LoadFailure) throw e;
    throw new LoadFailure(`The game (${url}) did not compile: ${e.message}.`, INCOMPLETE, REBUILD);
  }
}
