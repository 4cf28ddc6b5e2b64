// SPDX-License-Identifier: MIT
// The built-in fonts: two bitmap faces for code page 437 and three stroked faces.
#pragma once

#include <cstdint>

namespace fonts {

// Bitmap glyphs by code page 437 byte; one byte per row, the most significant bit leftmost.
extern const uint8_t bitmap_8x8[256][8];
extern const uint8_t bitmap_8x16[256][16];

// One point of a stroked glyph, in font units: x from the glyph's left edge, y downwards with
// the font's top line at 0. A point with x == pen_up lifts the pen before the next point.
struct stroke_point {
    int8_t x;
    int8_t y;
};
constexpr int8_t pen_up = -128;

struct stroked_glyph {
    bool present;     // false: the font lacks this character and text skips it
    uint8_t advance;  // width of the glyph cell in font units
    uint16_t first;   // index of the first point in the font's point table
    uint16_t count;   // number of points, pen-up markers included
};

struct stroked_font {
    const stroked_glyph* glyphs;  // 256 entries, by code page 437 byte
    const stroke_point* points;
    double own_scale;  // pixels per font unit at the font's own size (text size 4)
    int height;        // font units from the top line to the lowest descender
};

// Font 1 triplex, font 2 small, font 3 sans-serif.
const stroked_font& stroked(int font);

}  // namespace fonts
