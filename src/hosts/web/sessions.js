// SPDX-License-Identifier: MIT
// A session to watch, loaded when one is asked for: a file the player chose or dropped, or
// the address of ?session=, on this page's own site only. The program reads it and plays it.

// source: a File, or an address relative to the page. Resolves to { name, text }; an address
// elsewhere, or one that cannot be fetched, is refused with why.
export async function load(source) {
  if (typeof source !== 'string') return { name: source.name, text: await source.text() };
  // A session types keys into the game: only one from the page's own origin is fetched, so
  // that no other site chooses what a visitor's page plays (a redirect elsewhere is refused too).
  const url = new URL(source, location.href);
  if (url.origin !== location.origin) {
    throw new Error(`The session ${source} is not on this site; only a session from ` +
                    `${location.origin} is watched.`);
  }
  let response;
  try {
    response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin' });
  } catch (e) {
    throw new Error(`The session ${source} cannot be fetched: ${e.message}.`);
  }
  if (!response.ok) {
    throw new Error(`The session ${source} cannot be fetched: ${response.status} ${response.statusText}.`);
  }
  return { name: decodeURIComponent(url.pathname.split('/').pop()) || source, text: await response.text() };
}
