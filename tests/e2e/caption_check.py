#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks a window with its English captions' strip, standard library only.

    caption_check.py [--framed] SHOT.xwd FRAME.png FONTS_DATA.cpp LINE...

The window must hold the frame unscaled (--scale integer at 1x), every pixel equal, somewhere
in it; each LINE must be drawn below the picture in the console's 8x16 font (light grey on
black, every cell as the font has it), read from the font data the program is built from;
every other pixel is black or that grey, but with --framed (Wine draws its own frame and title
bar inside the window). Exit 0 when all holds; 1 with what does not.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_check import Xwd, read_png  # noqa: E402

GREY = (0xAA, 0xAA, 0xAA)
BLACK = (0, 0, 0)


def font_8x16(path):
    """The 256 glyphs of bitmap_8x16, 16 row bytes each."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("bitmap_8x16[256][16]"):]
    rows = re.findall(r"\{((?:0x[0-9A-Fa-f]{2},?\s*){16})\}", table)[:256]
    return [[int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]{2})", row)] for row in rows]


def line_pixels(font, line):
    """The line as rows of booleans, 8 columns a character."""
    rows = []
    for y in range(16):
        row = []
        for ch in line.encode("cp437"):
            bits = font[ch][y]
            row.extend(bool(bits & (0x80 >> x)) for x in range(8))
        rows.append(row)
    return rows


def find_frame(rows, frame, width, height):
    """Where the frame stands in the window's rows, pixel for pixel, or None."""
    first = frame[0]
    for top in range(len(rows) - height + 1):
        row = rows[top]
        for left in range(len(row) - width + 1):
            if row[left:left + width] == first and all(
                    rows[top + y][left:left + width] == frame[y] for y in range(height)):
                return left, top
    return None


def find_line(marks, pixels, top_from):
    """Where the line's cells stand (marks: a row of the window as bytes, 1 grey, 0 black)."""
    pattern = [bytes(1 if p else 0 for p in row) for row in pixels]
    key = max(range(16), key=lambda y: sum(pattern[y]))
    for top in range(top_from, len(marks) - 16 + 1):
        at = marks[top + key].find(pattern[key])
        while at >= 0:
            if all(marks[top + y][at:at + len(pattern[y])] == pattern[y] for y in range(16)):
                return at, top
            at = marks[top + key].find(pattern[key], at + 1)
    return None


def main():
    args = sys.argv[1:]
    framed = args[:1] == ["--framed"]
    if framed:
        args = args[1:]
    if len(args) < 4:
        print(__doc__)
        return 2
    shot = Xwd(args[0])
    frame_width, frame_height, frame = read_png(args[1])
    font = font_8x16(args[2])
    rows = shot.decoded_rows()
    frame = [[tuple(p) for p in row] for row in frame]
    at = find_frame(rows, frame, frame_width, frame_height)
    if at is None:
        print(f"window {shot.width}x{shot.height}: the frame is nowhere in it, pixel for pixel")
        return 1
    left, top = at
    marks = []
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            inside = left <= x < left + frame_width and top <= y < top + frame_height
            if not framed and not inside and pixel not in (BLACK, GREY):
                print(f"pixel ({x}, {y}) outside the picture is {pixel}")
                return 1
        marks.append(bytes(1 if pixel == GREY else 0 for pixel in row))
    found = []
    for line in args[3:]:
        where = find_line(marks, line_pixels(font, line), top + frame_height)
        if where is None:
            print(f"the picture is at {left},{top}; no line \"{line}\" below it")
            return 1
        found.append(f"\"{line}\" at {where[0]},{where[1]}")
    print(f"picture at {left},{top}; " + ", ".join(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
