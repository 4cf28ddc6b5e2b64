// SPDX-License-Identifier: MIT
// The Asyncify driver: binaryen's pass lets the program's three waits return to the page with
// the wasm stack saved, and the page resume it later where it stopped. The page's own, as the
// WASI layer is (see wasi.js).
//
// The save area the program exports (asyncify_area) is laid out as the pass wants it:
const POSITION = 0;  // i32: where the next saved byte goes; the unwind and rewind move it
const END = 4;       // i32: the area's end, which an unwind must not pass (it traps there)
const DATA = 8;      // the saved stack itself, from here to END

export class Suspender {
  constructor() {
    this.exports = null;
    this.pending = null;     // the promise of the wait the program is suspended in
    this.rewinding = false;  // the program is being resumed into the call that suspended it
  }

  // The instance's exports, once it is made; sets the save area's bounds.
  attach(exports) {
    this.exports = exports;
    this.area = exports.asyncify_area();
    const view = new DataView(exports.memory.buffer);
    view.setInt32(this.area + END, this.area + exports.asyncify_area_size(), true);
  }

  // An import that suspends: called, it starts the unwind and keeps begin's promise for the
  // driver; called again as the program is resumed, it ends the rewind and returns.
  suspending(begin) {
    return (...args) => {
      if (this.rewinding) {
        this.rewinding = false;
        this.exports.asyncify_stop_rewind();
        return;
      }
      this.pending = new Promise((resolve) => begin(resolve, ...args));
      new DataView(this.exports.memory.buffer)
        .setInt32(this.area + POSITION, this.area + DATA, true);
      this.exports.asyncify_start_unwind(this.area);
    };
  }

  // Runs entry() until it ends, resuming it after each wait; between a wait's end and the
  // resumption, awaits resumed(), which returns false to leave the program suspended for good.
  async run(entry, resumed) {
    entry();
    while (this.pending) {
      this.exports.asyncify_stop_unwind();
      const pending = this.pending;
      this.pending = null;
      await pending;
      if (!(await resumed())) return false;
      this.rewinding = true;
      this.exports.asyncify_start_rewind(this.area);
      entry();
    }
    return true;
  }
}
