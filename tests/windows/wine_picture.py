#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds a replay frame (PNG) inside a screenshot of a window under Wine (XWD), unscaled.

    wine_picture.py SHOT.xwd FRAME.png

Wine draws its own title bar and frame inside the X window of an unmanaged window, so the
client area sits at an offset no one states: every offset where the frame fits is tried.
Exit 0 when some offset shows every pixel of the frame; 1 with the closest miss otherwise.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from picture_check import Xwd  # noqa: E402
from png_rgb import read_png  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    shot = Xwd(sys.argv[1])
    width, height, frame = read_png(sys.argv[2])
    if shot.width < width or shot.height < height:
        print(f"window {shot.width}x{shot.height} is smaller than the frame {width}x{height}")
        return 1
    codes = {}
    rows = [b"".join(codes.setdefault(rgb, shot.encode(rgb)) for rgb in line) for line in frame]
    step = shot.step
    best = (-1, None)
    for top in range(shot.height - height + 1):
        for left in range(shot.width - width + 1):
            begin, end = left * step, (left + width) * step
            matched = 0
            while matched < height and shot.rows[top + matched][begin:end] == rows[matched]:
                matched += 1
            if matched == height:
                print(f"window {shot.width}x{shot.height} shows the frame at {left},{top}")
                return 0
            best = max(best, (matched, (left, top)))
    left, top = best[1]
    print(f"window {shot.width}x{shot.height}: the frame is nowhere; at best {best[0]} of "
          f"{height} rows match, at {left},{top}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
