#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes src/platform/fonts_data.cpp, the built-in fonts, from Debian's font files.

    python3 tools/gen_fonts.py [--hershey DIR] [--console DIR] [--out FILE]

Reads the Hershey stroke fonts of the package hershey-fonts-data (rowmant, rowmans, futural)
and the PSF1 console fonts of console-setup-linux (Uni2-VGA8/16, FullGreek-VGA8/16). Standard
library only. The output is committed, so building the game needs neither package.
"""

import argparse
import gzip
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

# ---------------------------------------------------------------------------------------------
# Notices that travel with the data (also in NOTICE.fonts at the top of the repository).

HERSHEY_NOTICE = """\
The stroked fonts are converted from the Hershey font data of the Debian package
hershey-fonts-data (rowmant.jhf, rowmans.jhf, futural.jhf). Its licence asks that these
acknowledgements be distributed with the font data:
  - The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the
    U. S. National Bureau of Standards.
  - The format of the Font data in this distribution was originally created by
        James Hurt
        Cognition, Inc.
        900 Technology Park Drive
        Billerica, MA 01821
        (mit-eddie!ci-dandelion!hurt)"""

CONSOLE_NOTICE = """\
The bitmap fonts are taken from the console fonts of the Debian package console-setup-linux
(Uni2-VGA8, Uni2-VGA16, FullGreek-VGA8, FullGreek-VGA16). Its copyright file states: "All
console fonts are public domain by nature." The 8x16 VGA source font, u_vga16.bdf, carries
this notice:
  Copyright (C) 2000, 2001 by Dmitry Bolkhovityanov.  All Rights Reserved.
  Permission is hereby granted, free of charge, to any person obtaining a copy of this
  software and associated documentation files (the "Software"), to deal in the Software
  without restriction, including without limitation the rights to use, copy, modify, merge,
  publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons
  to whom the Software is furnished to do so, subject to the following conditions:
  The above copyright notice and this permission notice shall be included in all copies or
  substantial portions of the Software.
  THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED,
  INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR
  PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE XFREE86 PROJECT BE LIABLE FOR ANY
  CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
  ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN
  THE SOFTWARE.
  Except as contained in this notice, the name of Dmitry Bolkhovityanov shall not be used in
  advertising or otherwise to promote the sale, use or other dealings in this Software
  without prior written authorization from the Dmitry Bolkhovityanov.
The 8x8 glyphs marked "(drawn)" in fonts_data.cpp are this program's own."""

NOTICE_FILE = f"""\
Fonts built into BOLTRAMIXEN
============================

src/platform/fonts_data.cpp is written by tools/gen_fonts.py from font files of two Debian
packages. The game links no font library; it carries the converted data.

Stroked fonts (text fonts 1, 2, 3)
----------------------------------
{HERSHEY_NOTICE}

The Hershey licence lets anyone use the data for any purpose, commercial or otherwise, on
condition that the two acknowledgements above are distributed with it, and that the data is
not converted into the format distributed by the U.S. NTIS. The conversion here (points in a
C++ table) is not that format. Some glyphs were adjusted (cell widths, stroke ends, heights)
and three accented letters were composed from Hershey letters and marks; the rest is the
Hershey data moved to the game's coordinates.

The Debian package's own files and the C library libhersheyfont are GPL-2+; neither is used
or copied here, only the .jhf font data, which carries the licence above.

Bitmap fonts (text font 0 and the console)
------------------------------------------
{CONSOLE_NOTICE}

The same notices head src/platform/fonts_data.cpp.
"""

# ---------------------------------------------------------------------------------------------
# Code page 437.

# 0x01..0x1F as the symbols the PC shows for them; 0x00 stays blank.
CP437_LOW = [
    None, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
# Other code points a font may list a cp437 symbol under.
CP437_ALTERNATIVES = {0x25BA: [0x25B6], 0x25C4: [0x25C0]}


def cp437(byte):
    """Unicode code point of a cp437 byte, or None for byte 0."""
    if byte < 0x20:
        return CP437_LOW[byte]
    if byte == 0x7F:
        return 0x2302  # ⌂
    return ord(bytes([byte]).decode("cp437"))


def char_name(byte):
    c = cp437(byte)
    if c is None:
        return "NUL"
    if c == 0xA0:
        return "no-break space"
    if c == ord("\\"):
        return "backslash"
    return chr(c)


# ---------------------------------------------------------------------------------------------
# Bitmap fonts (PSF1).


def load_psf(path):
    """Returns (glyph height, glyph bitmaps, {code point: glyph index})."""
    with gzip.open(path) as f:
        data = f.read()
    if data[0:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = {}
    if mode & 2:
        pos = 4 + count * height
        glyph = 0
        in_sequence = False
        while glyph < count:
            (u,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if u == 0xFFFF:
                glyph += 1
                in_sequence = False
            elif u == 0xFFFE:
                in_sequence = True  # combining sequences follow; only single points matter
            elif not in_sequence:
                table.setdefault(u, glyph)
    return height, glyphs, table


def cp437_glyph_indices(table):
    """{byte: glyph index} for the cp437 bytes the font has."""
    found = {}
    for byte in range(1, 256):
        code = cp437(byte)
        for c in [code] + CP437_ALTERNATIVES.get(code, []):
            if c in table:
                found[byte] = table[c]
                break
    return found


def cp437_bitmaps(base_path, fill_path, height):
    """256 bitmaps from the base font; bytes it lacks, and bytes it draws with a glyph it also
    uses for another cp437 character (Uni2 folds double box lines onto single ones and the
    triangles onto arrows), come from the fill font when that one draws them apart."""
    h, base_glyphs, base_table = load_psf(base_path)
    h2, fill_glyphs, fill_table = load_psf(fill_path)
    if h != height or h2 != height:
        sys.exit(f"{base_path}, {fill_path}: expected {height}-row glyphs")
    base = cp437_glyph_indices(base_table)
    fill = cp437_glyph_indices(fill_table)
    sharing = {}
    for byte, index in base.items():
        sharing.setdefault(index, []).append(byte)
    out = [bytes(height)] * 256
    origin = ["blank"] * 256
    for byte in range(1, 256):
        group = sharing.get(base.get(byte), [byte])
        folded = len(group) > 1 and byte in fill and len({fill.get(b) for b in group}) == len(group)
        if byte in base and not folded:
            out[byte] = base_glyphs[base[byte]]
            origin[byte] = os.path.basename(base_path)
        elif byte in fill:
            out[byte] = fill_glyphs[fill[byte]]
            origin[byte] = os.path.basename(fill_path)
        else:
            origin[byte] = None  # missing: must be drawn
    return out, origin


def picture(rows):
    """Bitmap rows from strings of '#' and '.'."""
    out = []
    for r in rows:
        if len(r) != 8:
            sys.exit(f"drawn glyph row {r!r} is not 8 wide")
        out.append(int(r.replace("#", "1").replace(".", "0"), 2))
    return bytes(out)


# Glyphs drawn here for the 8x8 face: the five neither console face has, and the Greek row,
# which Debian's 8-row VGA faces carry with the wrong pictures (π as three bars, δ as Σ, φ as a
# spaced ÷, ...). ß (0xE1) and µ (0xE6) there are right and stay.
DRAWN_8X8 = {
    0x9E: [  # ₧
        "#####...",
        "##..##..",
        "##..##..",
        "#####.#.",
        "##...###",
        "##....#.",
        "##....##",
        "........"],
    0xA9: [  # ⌐, ¬ mirrored
        "........",
        "........",
        "........",
        "#######.",
        "##......",
        "##......",
        "........",
        "........"],
    0xE0: [  # α
        "........",
        "........",
        ".###.##.",
        "##.###..",
        "##..#...",
        "##.###..",
        ".###.##.",
        "........"],
    0xE2: [  # Γ
        "#######.",
        "##...##.",
        "##......",
        "##......",
        "##......",
        "##......",
        "##......",
        "........"],
    0xE3: [  # π
        "........",
        "#######.",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        "........"],
    0xE4: [  # Σ
        "#######.",
        "##...##.",
        ".##.....",
        "..##....",
        ".##.....",
        "##...##.",
        "#######.",
        "........"],
    0xE5: [  # σ
        "........",
        "........",
        ".#######",
        "##.##...",
        "##.##...",
        "##.##...",
        ".###....",
        "........"],
    0xE7: [  # τ
        "........",
        "........",
        ".######.",
        "##.##...",
        "...##...",
        "...##...",
        "...###..",
        "........"],
    0xE8: [  # Φ
        "######..",
        "..##....",
        ".####...",
        "##..##..",
        "##..##..",
        ".####...",
        "..##....",
        "######.."],
    0xE9: [  # Θ
        "..###...",
        ".##.##..",
        "##...##.",
        "#######.",
        "##...##.",
        ".##.##..",
        "..###...",
        "........"],
    0xEA: [  # Ω
        "..###...",
        ".##.##..",
        "##...##.",
        "##...##.",
        ".##.##..",
        ".##.##..",
        "###.###.",
        "........"],
    0xEB: [  # δ
        "..###...",
        ".##.....",
        "..##....",
        ".#####..",
        "##..##..",
        "##..##..",
        ".####...",
        "........"],
    0xEC: [  # ∞
        "........",
        "........",
        ".##..##.",
        "#..##..#",
        "#..##..#",
        ".##..##.",
        "........",
        "........"],
    0xED: [  # φ
        ".....##.",
        "....##..",
        ".######.",
        "##.##.##",
        "##.##.##",
        ".######.",
        ".##.....",
        "##......"],
    0xEE: [  # ε
        "..####..",
        ".##.....",
        "##......",
        "######..",
        "##......",
        ".##.....",
        "..####..",
        "........"],
    0xEF: [  # ∩
        "........",
        ".####...",
        "##..##..",
        "##..##..",
        "##..##..",
        "##..##..",
        "##..##..",
        "........"],
    0xF0: [  # ≡
        "........",
        "#######.",
        "........",
        "#######.",
        "........",
        "#######.",
        "........",
        "........"],
}


def bitmap_fonts(console_dir):
    vga8, origin8 = cp437_bitmaps(os.path.join(console_dir, "Uni2-VGA8.psf.gz"),
                                  os.path.join(console_dir, "FullGreek-VGA8.psf.gz"), 8)
    for byte, rows in DRAWN_8X8.items():
        vga8[byte] = picture(rows)
        origin8[byte] = "drawn"
    vga16, origin16 = cp437_bitmaps(os.path.join(console_dir, "Uni2-VGA16.psf.gz"),
                                    os.path.join(console_dir, "FullGreek-VGA16.psf.gz"), 16)
    for name, origin in (("8x8", origin8), ("8x16", origin16)):
        missing = [f"0x{b:02X}" for b in range(256) if origin[b] is None]
        if missing:
            sys.exit(f"{name}: no glyph for {', '.join(missing)}")
    if any(vga8[0]) or any(vga16[0]):
        sys.exit("byte 0 must stay blank")
    return (vga8, origin8), (vga16, origin16)


# ---------------------------------------------------------------------------------------------
# Stroked fonts (Hershey .jhf).

CAP_TOP = -12  # the font's top line: capital tops


def load_jhf(path):
    """Glyphs for ASCII 32..127: (left, right, [stroke, ...]) with each stroke a list of
    (x, y) in Hershey units, x from the glyph's centre line, y downwards."""
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    glyphs = []
    i = 0
    while len(glyphs) < 96:
        if i >= len(lines):
            sys.exit(f"{path}: fewer than 96 glyphs")
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        pairs = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * pairs:  # long glyphs may continue on the next line
            data += lines[i]
            i += 1
        left, right = ord(data[0]) - ord("R"), ord(data[1]) - ord("R")
        strokes = [[]]
        for k in range(2, 2 * pairs, 2):
            pair = data[k:k + 2]
            if pair == " R":
                strokes.append([])
            else:
                strokes[-1].append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        glyphs.append([left, right, [s for s in strokes if s]])
    return glyphs


def ink_x_range(strokes):
    xs = [x for s in strokes for x, _ in s]
    return min(xs), max(xs)


def squeeze_y(strokes, top, bottom):
    """Maps the glyph's vertical ink range linearly onto top..bottom."""
    ys = [y for s in strokes for _, y in s]
    y0, y1 = min(ys), max(ys)
    bottom = min(bottom, y1)
    def f(y):
        return top + round((y - y0) * (bottom - top) / (y1 - y0))
    return [[(x, f(y)) for x, y in s] for s in strokes]


def triplex_quirks(glyphs):
    glyphs[ord("J") - 32][0:2] = [-8, 8]  # the data's bearings give 'J' no width


def as_dot(stroke):
    """A stroke that is only a dot's little loop becomes one point at its centre."""
    xs, ys = [x for x, _ in stroke], [y for _, y in stroke]
    if len(stroke) > 2 and max(xs) - min(xs) <= 2 and max(ys) - min(ys) <= 2:
        return [((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)]
    return stroke


def small_quirks(glyphs):
    # At a third of a pixel per unit a dot's loop comes out as a dash two pixels wide, and 'i'
    # reads as an i with a macron: every dot is drawn as one point.
    for g in glyphs[:95]:
        g[2] = [as_dot(s) for s in g[2]]
    # Tall glyphs (brackets, bar, slash, '#', '$') rise a row above the capitals at this size
    # and would touch the line above at a 10-pixel pitch: fit them between the top line and
    # two units above the descenders.
    for g in glyphs[:95]:
        if g[2] and min(y for s in g[2] for _, y in s) < CAP_TOP - 1:
            g[2] = squeeze_y(g[2], CAP_TOP, 14)
    # The stem of '!' merges with its dot: end it at y = 0.
    bang = glyphs[ord("!") - 32][2]
    stem = min(bang, key=lambda s: min(y for _, y in s))  # the stroke from the cap top
    stem[:] = [(x, min(y, 0)) for x, y in stem]
    # Hungarian letters Hershey lacks: the base letter with a mark centred on its ink.
    i_dot = glyphs[ord("i") - 32][2][0]
    dot_x = (min(x for x, _ in i_dot) + max(x for x, _ in i_dot)) // 2
    dot_y = (min(y for _, y in i_dot) + max(y for _, y in i_dot)) // 2
    def accented(base, marks):
        left, right, strokes = glyphs[ord(base) - 32]
        x0, x1 = ink_x_range(strokes)
        cx = (x0 + x1) // 2  # a half-unit centre rounds to the left
        return [left, right, [list(s) for s in strokes] + marks(cx)]
    def acute(cx):
        return [[(cx + 3, -13), (cx - 1, -9)]]
    def diaeresis(cx):
        return [[(x - dot_x + cx + d, y - dot_y - 12) for x, y in i_dot] for d in (-3, 3)]
    return {0xA0: accented("a", acute), 0x82: accented("e", acute), 0x94: accented("o", diaeresis)}


STROKED = [
    # (C++ name, font number, file, own_scale as C++ text, quirks)
    ("triplex", 1, "rowmant.jhf", "1.2", triplex_quirks),
    ("small", 2, "rowmans.jhf", "1.0 / 3.0", small_quirks),
    ("sans_serif", 3, "futural.jhf", "1.0", None),
]


def stroked_font(hershey_dir, file, quirks):
    """Returns (256 glyph entries or None, height)."""
    glyphs = load_jhf(os.path.join(hershey_dir, file))
    extra = (quirks(glyphs) if quirks else None) or {}
    table = [None] * 256
    for byte in range(32, 127):  # cp437 and ASCII agree on these
        table[byte] = glyphs[byte - 32]
    for byte, g in extra.items():
        table[byte] = g
    entries = [None] * 256
    for byte, g in enumerate(table):
        if g is None:
            continue
        left, right, strokes = g
        points = []
        for s in strokes:
            if points:
                points.append(None)  # pen up
            points += [(x - left, y - CAP_TOP) for x, y in s]
        for p in points:
            if p is not None and not all(-127 <= v <= 127 for v in p):
                sys.exit(f"{file} byte 0x{byte:02X}: point {p} out of int8 range")
        advance = right - left
        if not 0 < advance < 256:
            sys.exit(f"{file} byte 0x{byte:02X}: advance {advance}")
        entries[byte] = (advance, points)
    height = max(y for e in entries if e for p in e[1] if p for y in [p[1]])
    return entries, height


# ---------------------------------------------------------------------------------------------
# Output.


def comment_block(text):
    return "\n".join(("// " + line).rstrip() for line in text.split("\n"))


def bitmap_source(name, glyphs, origin, height):
    out = [f"const uint8_t {name}[256][{height}] = {{"]
    for byte in range(256):
        row = ", ".join(f"0x{b:02X}" for b in glyphs[byte])
        note = f"  // 0x{byte:02X} {char_name(byte)}"
        if origin[byte] == "drawn":
            note += " (drawn)"
        elif origin[byte] and origin[byte].startswith("FullGreek"):
            note += " (FullGreek)"
        out.append(f"    {{{row}}},{note}")
    out.append("};")
    return "\n".join(out)


def stroked_source(name, entries, own_scale, height):
    glyphs, total = [], 0
    for byte in range(256):
        e = entries[byte]
        if e is None:
            glyphs.append("{false, 0, 0, 0}")
            continue
        advance, pts = e
        glyphs.append(f"{{true, {advance}, {total}, {len(pts)}}}")
        total += len(pts)
    if total >= 1 << 16:
        sys.exit(f"{name}: {total} points overflow the 16-bit index")
    out = [f"constexpr stroke_point {name}_points[] = {{"]
    for byte in range(256):
        e = entries[byte]
        if e is None or not e[1]:
            continue
        text = ", ".join("{pen_up, 0}" if p is None else f"{{{p[0]}, {p[1]}}}" for p in e[1])
        out.append(f"    // 0x{byte:02X} {char_name(byte)}")
        out.append(wrap("    ", text))
    out.append("};")
    out.append("")
    out.append(f"constexpr stroked_glyph {name}_glyphs[256] = {{")
    for byte in range(0, 256, 4):
        out.append("    " + ", ".join(glyphs[byte:byte + 4]) + f",  // 0x{byte:02X}")
    out.append("};")
    out.append("")
    out.append(f"constexpr stroked_font {name}_font{{{name}_glyphs, {name}_points, {own_scale}, "
               f"{height}}};")
    return "\n".join(out)


def wrap(indent, text, width=99):
    items = text.split("}, ")
    lines, cur = [], indent
    for i, item in enumerate(items):
        piece = item + ("}, " if i + 1 < len(items) else ",")
        if len(cur) + len(piece.rstrip()) > width and cur.strip():
            lines.append(cur.rstrip())
            cur = indent
        cur += piece
    lines.append(cur.rstrip())
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--hershey", default="/usr/share/hershey-fonts")
    ap.add_argument("--console", default="/usr/share/consolefonts")
    ap.add_argument("--out", default=os.path.join(REPO, "src", "platform", "fonts_data.cpp"))
    ap.add_argument("--notice", default=os.path.join(REPO, "NOTICE.fonts"))
    args = ap.parse_args()

    (vga8, origin8), (vga16, origin16) = bitmap_fonts(args.console)
    parts = [
        comment_block(
            "Generated by tools/gen_fonts.py; do not edit. Run `python3 tools/gen_fonts.py` to\n"
            "write it again.\n\n" + HERSHEY_NOTICE + "\n\n" + CONSOLE_NOTICE),
        "",
        '#include "fonts.hpp"',
        "",
        "namespace fonts {",
        "",
        bitmap_source("bitmap_8x8", vga8, origin8, 8),
        "",
        bitmap_source("bitmap_8x16", vga16, origin16, 16),
        "",
        "namespace {",
        "",
        "// Stroked glyphs: x from the cell's left edge, y from the capital top, in font units.",
    ]
    names = {}
    for name, number, file, own_scale, quirks in STROKED:
        entries, height = stroked_font(args.hershey, file, quirks)
        parts += ["", f"// Font {number}: {file}", stroked_source(name, entries, own_scale, height)]
        names[number] = name
    parts += [
        "",
        "}  // namespace",
        "",
        "const stroked_font& stroked(int font) {",
        "    switch (font) {",
        f"    case 2: return {names[2]}_font;",
        f"    case 3: return {names[3]}_font;",
        f"    default: return {names[1]}_font;",
        "    }",
        "}",
        "",
        "}  // namespace fonts",
        "",
    ]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
    with open(args.notice, "w", encoding="utf-8") as f:
        f.write(NOTICE_FILE)
    print(f"wrote {args.out} and {args.notice}")


if __name__ == "__main__":
    main()
