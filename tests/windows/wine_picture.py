#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds a replay frame (PNG) inside a screenshot of a window under Wine (XWD).

    wine_picture.py SHOT.xwd FRAME.png
    wine_picture.py --fit WIDTHxHEIGHT SHOT.xwd FRAME.png

Wine draws its own title bar and frame inside the X window of an unmanaged window, so the
client area sits at an offset no one states: every offset where the frame fits is tried.
Unscaled, every pixel of the frame must be there. With --fit the frame fills an area of
WIDTHxHEIGHT sharply: the pixel at the centre of each frame pixel's block has its colour
exactly (a stretched, blurred bitmap has mixed colours there). Exit 0 when some offset shows
the frame; 1 with the closest miss otherwise.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from picture_check import Xwd  # noqa: E402
from png_rgb import read_png  # noqa: E402


def find_fit(shot, area_w, area_h, width, height, frame):
    """Offsets tried from the likeliest (Wine's side and bottom borders equal) outwards."""
    if shot.width < area_w or shot.height < area_h:
        print(f"window {shot.width}x{shot.height} is smaller than {area_w}x{area_h}")
        return 1
    xs = [(2 * fx + 1) * area_w // (2 * width) for fx in range(width)]
    ys = [(2 * fy + 1) * area_h // (2 * height) for fy in range(height)]
    codes = {}
    want = [[codes.setdefault(rgb, shot.encode(rgb)) for rgb in line] for line in frame]
    step = shot.step
    side = (shot.width - area_w) // 2
    guess = (side, shot.height - area_h - side)
    offsets = sorted(((left, top) for top in range(shot.height - area_h + 1)
                      for left in range(shot.width - area_w + 1)),
                     key=lambda o: (o != guess, abs(o[0] - guess[0]) + abs(o[1] - guess[1])))
    best = (-1, None)
    for left, top in offsets:
        matched = 0
        for fy in range(height):
            row = shot.rows[top + ys[fy]]
            line = want[fy]
            if any(row[(left + x) * step:(left + x + 1) * step] != line[fx]
                   for fx, x in enumerate(xs)):
                break
            matched += 1
        if matched == height:
            print(f"window {shot.width}x{shot.height} shows the frame sharp in {area_w}x{area_h} "
                  f"at {left},{top}")
            return 0
        best = max(best, (matched, (left, top)))
    print(f"window {shot.width}x{shot.height}: no {area_w}x{area_h} area shows the frame; at "
          f"best {best[0]} of {height} block rows match, at {best[1]}")
    return 1


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--fit":
        area_w, area_h = (int(n) for n in sys.argv[2].split("x"))
        width, height, frame = read_png(sys.argv[4])
        return find_fit(Xwd(sys.argv[3]), area_w, area_h, width, height, frame)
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
