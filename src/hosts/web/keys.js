// SPDX-License-Identifier: MIT
// The keyboard: KeyboardEvent.code to the key's USB HID usage, the one table between the DOM
// and the wasm's PC keyboard (pc_keyboard.hpp), which does the rest. The browser tests type
// through the same table, backwards.

// The modifier bits key_down and browser_key take, the wasm's (takeModifierBits, once it has
// compiled).
export const modifierBits = { ctrl: 0, alt: 0, numLock: 0, meta: 0 };
export function takeModifierBits(exports) {
  const [ctrl, alt, numLock, meta] = new Int32Array(exports.memory.buffer, exports.modifier_bits(), 4);
  Object.assign(modifierBits, { ctrl, alt, numLock, meta });
}

// The keys that only modify others: alone, they start nothing and close nothing.
export const MODIFIER_KEYS = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'];

export const usages = {};
for (let i = 0; i < 26; ++i) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
for (let i = 1; i <= 9; ++i) usages['Digit' + i] = 0x1D + i;
usages.Digit0 = 0x27;
for (let i = 1; i <= 12; ++i) usages['F' + i] = 0x39 + i;
for (let i = 1; i <= 9; ++i) usages['Numpad' + i] = 0x58 + i;
Object.assign(usages, {
  Enter: 0x28, Escape: 0x29, Backspace: 0x2A, Tab: 0x2B, Space: 0x2C, Minus: 0x2D,
  Equal: 0x2E, BracketLeft: 0x2F, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33,
  Quote: 0x34, Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, IntlBackslash: 0x64,
  Pause: 0x48, Insert: 0x49, Home: 0x4A, PageUp: 0x4B, Delete: 0x4C, End: 0x4D,
  PageDown: 0x4E, ArrowRight: 0x4F, ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52,
  NumpadDivide: 0x54, NumpadMultiply: 0x55, NumpadSubtract: 0x56, NumpadAdd: 0x57,
  NumpadEnter: 0x58, Numpad0: 0x62, NumpadDecimal: 0x63,
});

// A key event as the wasm's key_down takes it: usage, modifiers, the letter the layout puts
// on the key (for Ctrl+letter; e.key is the letter then too) and the text it typed.
export function keyOf(e) {
  const chars = [...e.key];
  const lower = e.key.length === 1 ? e.key.toLowerCase() : '';
  return {
    usage: usages[e.code] || 0,
    modifiers: (e.ctrlKey ? modifierBits.ctrl : 0) | (e.altKey ? modifierBits.alt : 0) |
               (e.metaKey ? modifierBits.meta : 0) |
               (e.getModifierState && e.getModifierState('NumLock') ? modifierBits.numLock : 0),
    letter: lower >= 'a' && lower <= 'z' ? lower.charCodeAt(0) : 0,
    codePoint: chars.length === 1 ? chars[0].codePointAt(0) : 0,
  };
}
