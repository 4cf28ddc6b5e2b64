#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Asks a window to close the way a window manager's close button does: a WM_DELETE_WINDOW
client message. Standard library only (libX11 through ctypes).

    wm_close.py WINDOW_ID
"""
import sys

from xlib import delete_window_sender


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    send = delete_window_sender(int(sys.argv[1], 0))
    if send is None:
        print("wm_close.py: cannot open the display", file=sys.stderr)
        return 1
    return 0 if send() else 1


if __name__ == "__main__":
    sys.exit(main())
