#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists the keys the X server holds down (their keycodes) and fails when there is one: a key
pressed with XTEST whose release went astray stays down, and the next window to take the focus
gets it. Standard library only (libX11 through ctypes).

    keys_held.py
"""
import ctypes
import sys

from xlib import load


def main():
    x11 = load()
    x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("keys_held.py: cannot open the display", file=sys.stderr)
        return 2
    keymap = ctypes.create_string_buffer(32)
    x11.XQueryKeymap(display, keymap)
    x11.XCloseDisplay(display)
    held = [byte * 8 + bit for byte in range(32) for bit in range(8) if keymap.raw[byte] >> bit & 1]
    if held:
        print("keys held down (keycodes): " + " ".join(map(str, held)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
