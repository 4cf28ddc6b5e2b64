# SPDX-License-Identifier: MIT
"""Puts keysyms that the X server's keymap lacks on keycodes of their own, for good.

    keymap_add.py KEYSYM...      (the display is $DISPLAY)

xdotool types a keysym missing from the keymap by mapping it onto a spare keycode, sending
the key and mapping the keycode back at once. A client that handles the key after the mapping
went back looks it up in the restored keymap and reads nothing: a game slowed by load lost its
keys so. Mapped before the game starts, the keysyms are found where they are, and xdotool
changes nothing while the game runs, as a keyboard with those keys would.
"""
import ctypes
import sys

from xlib import load


def main(names):
    x11 = load()
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("keymap_add.py: cannot open the display")
    low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    mapped = {table[i] for i in range(count * per.value)}
    spare = [low.value + k for k in range(count)
             if not any(table[k * per.value + j] for j in range(per.value))]
    x11.XFree(table)
    for name in names:
        keysym = x11.XStringToKeysym(name.encode())
        if not keysym:
            sys.exit(f"keymap_add.py: no keysym {name}")
        if keysym in mapped:
            continue
        if not spare:
            sys.exit(f"keymap_add.py: no spare keycode left for {name}")
        # The keysym on both levels, as xdotool maps it.
        pair = (ctypes.c_ulong * 2)(keysym, keysym)
        x11.XChangeKeyboardMapping(display, spare.pop(), 2, pair, 1)
        mapped.add(keysym)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main(sys.argv[1:])
