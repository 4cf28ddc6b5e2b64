// SPDX-License-Identifier: MIT
// The WASI calls boltramixen.wasm's C library makes: its environment, the clocks, standard
// output and error, random bytes and the exit. This glue, like the Asyncify driver, is the
// page's own: Debian's emscripten, the toolchain that would bring its own, cannot build the
// ports it needs offline (its port cache is frozen), and these few calls are all the program
// imports.

// proc_exit's way out of the program: thrown through the wasm, caught by the driver.
export class ProgramExit {
  constructor(status) { this.status = status; }
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// The bytes at pointer in memory as text (the program writes ASCII and UTF-8).
export function readText(memory, pointer, length) {
  return decoder.decode(new Uint8Array(memory().buffer, pointer, length));
}

// The imports of wasi_snapshot_preview1 over memory() (the instance's memory, once there is
// one); environment is a list of NAME=value, write(fd, text) takes what fd 1 and 2 get.
export function wasiImports(memory, environment, write) {
  const view = () => new DataView(memory().buffer);
  const encoded = environment.map((e) => encoder.encode(e + '\0'));
  return {
    environ_sizes_get: (count, size) => {
      view().setUint32(count, encoded.length, true);
      view().setUint32(size, encoded.reduce((n, e) => n + e.length, 0), true);
      return 0;
    },
    environ_get: (pointers, buffer) => {
      for (const [i, e] of encoded.entries()) {
        view().setUint32(pointers + 4 * i, buffer, true);
        new Uint8Array(memory().buffer, buffer, e.length).set(e);
        buffer += e.length;
      }
      return 0;
    },
    // Clock 0 is the wall clock; every other one is performance.now(), in nanoseconds.
    clock_time_get: (id, precision, out) => {
      const ns = id === 0 ? BigInt(Date.now()) * 1000000n
                          : BigInt(Math.round(performance.now() * 1e6));
      view().setBigUint64(out, ns, true);
      return 0;
    },
    fd_close: () => 0,
    fd_fdstat_get: (fd, out) => {
      if (fd > 2) return 8;  // EBADF
      new Uint8Array(memory().buffer, out, 24).fill(0);
      view().setUint8(out, 2);  // a character device
      return 0;
    },
    fd_seek: () => 70,  // ESPIPE
    fd_write: (fd, iovs, count, written) => {
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const pointer = view().getUint32(iovs + 8 * i, true);
        const length = view().getUint32(iovs + 8 * i + 4, true);
        write(fd, readText(memory, pointer, length));
        total += length;
      }
      view().setUint32(written, total, true);
      return 0;
    },
    proc_exit: (status) => { throw new ProgramExit(status); },
    random_get: (pointer, length) => {
      for (let i = 0; i < length; i += 65536) {
        crypto.getRandomValues(new Uint8Array(memory().buffer, pointer + i,
                                              Math.min(65536, length - i)));
      }
      return 0;
    },
  };
}
