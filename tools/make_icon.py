#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the desktop icons and the window's own icon from the game's own title screen.

Runs boltramixen-replay with no keys, so that it stops at the main menu and writes that
picture, crops the fan and the title frame out of it and scales the square down by area
averaging to each size asked for. The green around the drawing (what a flood from the crop's
edge reaches) becomes transparent; the green inside the fan and the frame stays. Writes
OUT_DIR/NxN/apps/boltramixen.png (RGBA), the layout of the hicolor icon theme, and with --cpp
a C++ source holding one size's RGBA pixels for SDL_SetWindowIcon. Needs only the standard
library.

    make_icon.py (--replay BINARY | --frame PNG) [--out-dir DIR SIZE...] [--cpp FILE --cpp-size N]
"""

import argparse
import os
import subprocess
import sys
import tempfile

from png_rgb import read_png, write_png

# The part of the 640x480 title screen that makes the icon: the fan of arcs and the frame with
# the title word and the menu, as a square; at 16 to 48 pixels the warning box below them and
# the space around would only make the drawing smaller.
DEFAULT_CROP = (58, 16, 388, 388)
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


def outside(rows):
    """Whether each pixel is background (the commonest colour) that a flood from the edge of the
    picture reaches through background pixels, four ways."""
    height, width = len(rows), len(rows[0])
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    background = max(counts, key=counts.get)
    seen = [[False] * width for _ in range(height)]
    todo = [(x, y) for x in range(width) for y in (0, height - 1)]
    todo += [(x, y) for y in range(height) for x in (0, width - 1)]
    while todo:
        x, y = todo.pop()
        if seen[y][x] or rows[y][x] != background:
            continue
        seen[y][x] = True
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < width and 0 <= ny < height and not seen[ny][nx]:
                todo.append((nx, ny))
    return seen


def scale_square(rows, crop, size, clear=None):
    """Area-averages the crop (x, y, width, height) of rows down or up to size x size. With
    clear (a map of transparent pixels) the result is RGBA: colours averaged by opacity, and
    fully transparent pixels keep the background colour."""
    x0, y0, w, h = crop
    across, down = coverage(w, size), coverage(h, size)

    def alpha(x, y):
        return 0.0 if clear and clear[y][x] else 1.0

    # Horizontal pass over the cropped rows, then vertical; opacity-weighted floats until the end.
    narrowed = []
    for y in range(y0, y0 + h):
        row = rows[y]
        narrowed.append([
            tuple(sum(row[x0 + s][c] * alpha(x0 + s, y) * wt for s, wt in cell) for c in range(3))
            + (sum(alpha(x0 + s, y) * wt for s, wt in cell),) for cell in across
        ])
    background = rows[y0][x0]
    out = []
    for cell in down:
        line = []
        for x in range(size):
            a = sum(narrowed[s][x][3] * wt for s, wt in cell)
            if a < 1e-6:
                line.append(tuple(background) + (0,))
                continue
            rgb = tuple(min(255, int(sum(narrowed[s][x][c] * wt for s, wt in cell) / a + 0.5))
                        for c in range(3))
            line.append(rgb + (min(255, int(a * 255 + 0.5)),) if clear else rgb)
        out.append(line)
    return out


def icon_rows(cropped, size):
    """The icon of size x size from the cropped picture, RGBA."""
    # Strokes about two fifths of an icon pixel wide stay visible after averaging, and the fan's
    # arcs, close together, do not melt into one white patch.
    radius = max(0, round((len(cropped[0]) / size - 1) / 5))
    thick = thicken(cropped, radius)
    return scale_square(thick, (0, 0, len(thick[0]), len(thick)), size, outside(thick))


def write_cpp(path, rows):
    """A C++ source with the icon's RGBA bytes, for the window's own icon."""
    size = len(rows)
    data = [c for row in rows for pixel in row for c in pixel]
    lines = [", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + "," for i in range(0, len(data), 16)]
    with open(path, "w") as f:
        f.write("// SPDX-License-Identifier: MIT\n"
                "// The window's icon, RGBA. Generated by tools/make_icon.py from the title screen;\n"
                "// do not edit (a test compares it with what the generator draws now).\n"
                "#include \"icon.hpp\"\n\n"
                "namespace platform {\n\n"
                f"const int icon_size = {size};\n"
                f"const uint8_t icon_rgba[{len(data)}] = {{\n")
        f.write("".join(f"    {line}\n" for line in lines))
        f.write("};\n\n}  // namespace platform\n")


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
    parser.add_argument("--out-dir")
    parser.add_argument("--cpp", help="also write the window icon's C++ source here")
    parser.add_argument("--cpp-size", type=int, default=48)
    parser.add_argument("--crop", default=",".join(map(str, DEFAULT_CROP)),
                        help="X,Y,WIDTH,HEIGHT of the part to scale (default %(default)s)")
    parser.add_argument("sizes", nargs="*", type=int)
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
        directory = os.path.join(args.out_dir, f"{size}x{size}", "apps")
        os.makedirs(directory, exist_ok=True)
        write_png(os.path.join(directory, "boltramixen.png"), icon_rows(cropped, size))
    if args.cpp:
        write_cpp(args.cpp, icon_rows(cropped, args.cpp_size))


if __name__ == "__main__":
    main()
