#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the desktop icons from the game's own title screen.

Runs boltramixen-replay with no keys, so that it stops at the main menu and writes that
picture, crops the fan and the title frame out of it and scales the square down by area
averaging to each size asked for. Writes OUT_DIR/NxN/apps/boltramixen.png, the layout of the
hicolor icon theme. Needs only the standard library.

    make_icon.py (--replay BINARY | --frame PNG) --out-dir DIR SIZE...
"""

import argparse
import os
import subprocess
import sys
import tempfile

from png_rgb import read_png, write_png

# The part of the 640x480 title screen that makes the icon: the fan of arcs, the frame with the
# title word and the menu, and the warning box, as a square.
DEFAULT_CROP = (30, 16, 448, 448)
OUT_OF_KEYS = 99  # the replay's status when it stops waiting for a key


def coverage(source_size, target_size):
    """For each target cell, the (source index, weight) pairs it averages; weights sum to 1."""
    cells = []
    step = source_size / target_size
    for i in range(target_size):
        lo, hi = i * step, (i + 1) * step
        parts, s = [], int(lo)
        while s < hi and s < source_size:
            overlap = min(hi, s + 1) - max(lo, s)
            if overlap > 1e-9:
                parts.append((s, overlap / step))
            s += 1
        cells.append(parts)
    return cells


def thicken(rows, radius):
    """Widens every line by radius pixels each way over the background (the commonest colour),
    so that one-pixel strokes keep their colour when the picture shrinks several times."""
    if radius <= 0:
        return rows
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    background = max(counts, key=counts.get)
    # Colours by rank: ink over background, brighter ink over darker where lines meet.
    palette = sorted(counts, key=lambda pixel: (pixel != background, sum(pixel)))
    rank = {pixel: i for i, pixel in enumerate(palette)}

    def spread(line):
        return [max(line[max(0, i - radius):i + radius + 1]) for i in range(len(line))]

    across = [spread([rank[pixel] for pixel in row]) for row in rows]
    columns = [spread(list(column)) for column in zip(*across)]
    return [[palette[r] for r in row] for row in zip(*columns)]


def scale_square(rows, crop, size):
    """Area-averages the crop (x, y, width, height) of rows down or up to size x size."""
    x0, y0, w, h = crop
    across, down = coverage(w, size), coverage(h, size)
    # Horizontal pass over the cropped rows, then vertical; floats until the end.
    narrowed = []
    for y in range(y0, y0 + h):
        row = rows[y]
        narrowed.append([
            tuple(sum(row[x0 + s][c] * wt for s, wt in cell) for c in range(3)) for cell in across
        ])
    out = []
    for cell in down:
        out.append([
            tuple(min(255, int(sum(narrowed[s][x][c] * wt for s, wt in cell) + 0.5))
                  for c in range(3)) for x in range(size)
        ])
    return out


def title_screen(replay, directory):
    """Runs the replay to the main menu and returns the path of its picture."""
    frame = os.path.join(directory, "title.png")
    result = subprocess.run([replay, "--frame", frame, "--", ""], capture_output=True, text=True)
    if result.returncode != OUT_OF_KEYS or not os.path.exists(frame):
        sys.exit(f"make_icon: {replay} ended with status {result.returncode}, "
                 f"not at the main menu: {result.stderr.strip()}")
    return frame


def main():
    parser = argparse.ArgumentParser(description="Draws the desktop icons from the title screen.")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--replay", help="boltramixen-replay, to draw the title screen with")
    source.add_argument("--frame", help="a 640x480 picture of the title screen")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--crop", default=",".join(map(str, DEFAULT_CROP)),
                        help="X,Y,WIDTH,HEIGHT of the part to scale (default %(default)s)")
    parser.add_argument("sizes", nargs="+", type=int)
    args = parser.parse_args()
    crop = tuple(int(v) for v in args.crop.split(","))
    if len(crop) != 4:
        sys.exit(f"make_icon: --crop needs four numbers, not {args.crop}")

    with tempfile.TemporaryDirectory() as scratch:
        frame = args.frame or title_screen(args.replay, scratch)
        width, height, rows = read_png(frame)
    x, y, w, h = crop
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > width or y + h > height:
        sys.exit(f"make_icon: crop {args.crop} does not fit a {width}x{height} picture")
    cropped = [row[x:x + w] for row in rows[y:y + h]]
    for size in args.sizes:
        # Strokes about two thirds of an icon pixel wide stay visible after averaging.
        radius = max(0, round((w / size - 1) / 3))
        icon = scale_square(thicken(cropped, radius), (0, 0, w, h), size)
        directory = os.path.join(args.out_dir, f"{size}x{size}", "apps")
        os.makedirs(directory, exist_ok=True)
        write_png(os.path.join(directory, "boltramixen.png"), icon)


if __name__ == "__main__":
    main()
