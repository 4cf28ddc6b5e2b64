#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares a window screenshot (XWD) with a replay frame (PNG), standard library only.

    picture_check.py SHOT.xwd FRAME.png
    picture_check.py --fit SHOT.xwd FRAME.png
    picture_check.py --save SHOT.xwd OUT.png     (the screenshot as a PNG, to look at)

The window must show the frame scaled by the largest whole multiple that fits, centred, with
black borders. With --fit it fills the largest 4:3 area of the window instead, centred, black
around it, and each frame pixel is a block whose centre has the frame pixel's colour (between
the centres the blocks' edges may blend). Exit 0 when every pixel matches; 1 with the first
difference otherwise.
"""
import os
import struct
import sys

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
from png_rgb import read_png, write_png  # noqa: E402


class Xwd:
    """A ZPixmap XWD image: rows of raw pixel bytes and the pixel format."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < 100:
            raise ValueError("short XWD file")
        fields = struct.unpack(">25I", data[:100])
        header_size = fields[0]
        self.width, self.height = fields[4], fields[5]
        self.order = "little" if fields[7] == 0 else "big"
        bits_per_pixel, bytes_per_line = fields[11], fields[12]
        self.masks = fields[14:17]
        if bits_per_pixel not in (24, 32):
            raise ValueError(f"unsupported XWD depth {bits_per_pixel}")
        self.step = bits_per_pixel // 8
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]
        start = header_size + 12 * fields[19]
        self.rows = [data[start + y * bytes_per_line:start + y * bytes_per_line +
                          self.width * self.step] for y in range(self.height)]

    def encode(self, rgb):
        value = 0
        for c, m, s in zip(rgb, self.masks, self.shifts):
            value |= (c << s) & m
        return value.to_bytes(self.step, self.order)

    def pixel(self, x, y):
        value = int.from_bytes(self.rows[y][x * self.step:(x + 1) * self.step], self.order)
        return tuple((value & m) >> s for m, s in zip(self.masks, self.shifts))

    def decoded_rows(self):
        return [[self.pixel(x, y) for x in range(self.width)] for y in range(self.height)]


def check_fit(shot, frame_width, frame_height, frame):
    width, height = shot.width, shot.height
    if width * 3 >= height * 4:
        area_h, area_w = height, (height * 4 + 1) // 3
    else:
        area_w, area_h = width, (width * 3 + 2) // 4
    left, top = (width - area_w) // 2, (height - area_h) // 2
    for y in range(height):  # the borders, a row at a time where the whole row is border
        for x in ([*range(0, left), *range(left + area_w, width)]
                  if top <= y < top + area_h else range(width)):
            if shot.pixel(x, y) != (0, 0, 0):
                print(f"window {width}x{height}: border pixel ({x}, {y}) is {shot.pixel(x, y)}")
                return 1
    for fy in range(frame_height):
        y = top + (2 * fy + 1) * area_h // (2 * frame_height)
        for fx in range(frame_width):
            x = left + (2 * fx + 1) * area_w // (2 * frame_width)
            if shot.pixel(x, y) != frame[fy][fx]:
                print(f"window {width}x{height} (area {area_w}x{area_h} at {left},{top}): block "
                      f"centre ({x}, {y}) is {shot.pixel(x, y)}, want {frame[fy][fx]} "
                      f"(frame pixel ({fx}, {fy}))")
                return 1
    print(f"window {width}x{height}: the frame fills {area_w}x{area_h} at {left},{top}, "
          f"every block centre right")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--fit":
        frame_width, frame_height, frame = read_png(sys.argv[3])
        return check_fit(Xwd(sys.argv[2]), frame_width, frame_height, frame)
    if len(sys.argv) == 4 and sys.argv[1] == "--save":
        shot = Xwd(sys.argv[2])
        write_png(sys.argv[3], shot.decoded_rows())
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    shot = Xwd(sys.argv[1])
    width, height = shot.width, shot.height
    frame_width, frame_height, frame = read_png(sys.argv[2])
    scale = max(1, min(width // frame_width, height // frame_height))
    left = (width - frame_width * scale) // 2
    top = (height - frame_height * scale) // 2
    black = shot.encode((0, 0, 0))
    codes, wanted = {}, {}
    for y in range(height):
        fy = (y - top) // scale
        if fy in wanted:
            want = wanted[fy]
        elif 0 <= fy < frame_height:
            line = []
            for x in range(width):
                fx = (x - left) // scale
                rgb = frame[fy][fx] if 0 <= fx < frame_width else (0, 0, 0)
                line.append(codes.setdefault(rgb, shot.encode(rgb)))
            want = wanted[fy] = b"".join(line)
        else:
            want = wanted[fy] = black * width
        if shot.rows[y] == want:
            continue
        for x in range(width):
            fx = (x - left) // scale
            inside = 0 <= fx < frame_width and 0 <= fy < frame_height
            expected = frame[fy][fx] if inside else (0, 0, 0)
            if shot.pixel(x, y) != expected:
                where = f"frame pixel ({fx}, {fy})" if inside else "border"
                print(f"window {width}x{height} (scale {scale}, offset {left},{top}): pixel "
                      f"({x}, {y}) is {shot.pixel(x, y)}, want {expected} ({where})")
                return 1
    print(f"window {width}x{height} matches the frame at scale {scale}, offset {left},{top}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
