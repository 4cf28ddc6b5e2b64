// SPDX-License-Identifier: MIT
// Full screen, where the browser has the Fullscreen API (an iPhone's Safari has none): on and
// off, and Esc kept for the game there through the Keyboard Lock API where the browser has it
// (then holding Esc, or Alt+Enter, leaves).

export const fullscreenAvailable = !!(document.fullscreenEnabled &&
                                      document.documentElement.requestFullscreen);
// For the tests: whether Esc is locked for the game now.
export const keyboard = { locked: false };

export function toggleFullscreen() {
  if (!fullscreenAvailable) return;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    document.documentElement.requestFullscreen().catch(() => {});
  }
}

document.addEventListener('fullscreenchange', () => {
  const lock = navigator.keyboard && navigator.keyboard.lock;
  if (!lock) return;
  if (document.fullscreenElement) {
    navigator.keyboard.lock(['Escape']).then(() => { keyboard.locked = true; }, () => {});
  } else {
    navigator.keyboard.unlock();
    keyboard.locked = false;
  }
});
