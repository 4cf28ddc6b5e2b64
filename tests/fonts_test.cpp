// SPDX-License-Identifier: MIT
// The built-in fonts: the screens' texts fit where they stand, the small font's lines keep
// apart, the extra and missing characters of the stroked fonts, and the code page 437 bitmaps.
#include "fonts.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "surface.hpp"

namespace {

using platform::box;
using platform::surface;

constexpr int triplex = 1, small = 2, sans_serif = 3;

box ink(int font, int size, int x, int y, const std::string& text) {
    surface s;
    s.set_textstyle(font, 0, size);
    return s.text_ink(x, y, text);
}

std::string str(const box& b) {
    return "x " + std::to_string(b.x1) + ".." + std::to_string(b.x2) + ", y " +
           std::to_string(b.y1) + ".." + std::to_string(b.y2);
}

// Where each screen puts its text, and the room it has there (inclusive bounds).
struct placed_text {
    const char* what;
    int font, size, x, y;
    const char* text;
    int left, right, top, bottom;
};

const placed_text screen_texts[] = {
    {"title in the frame", sans_serif, 3, 225, 145, "BOLTRAMIXEN", 225, 399, 121, 379},
    {"menu line 1", triplex, 2, 225, 200, "1 : Bomber!", 225, 399, 200, 479},
    {"menu line 2", triplex, 2, 225, 250, "2 : Lotto!", 225, 399, 250, 479},
    {"menu line 3", triplex, 2, 225, 300, "3 : Kilepes", 225, 399, 300, 479},
    {"code prompt", small, 4, 205, 385, "Ird be a megfelelo kodot!", 205, 389, 385, 479},
    {"card value 10", small, 4, 220, 300, "10", 220, 239, 300, 479},
};

TEST(stroked_fonts, screen_texts_fit_their_room) {
    for (const auto& t : screen_texts) {
        box b = ink(t.font, t.size, t.x, t.y, t.text);
        SCOPED_TRACE(std::string(t.what) + ": ink " + str(b));
        ASSERT_FALSE(b.empty());
        EXPECT_GE(b.x1, t.left);
        EXPECT_LE(b.x2, t.right);
        EXPECT_GE(b.y1, t.top);
        EXPECT_LE(b.y2, t.bottom);
    }
}

TEST(stroked_fonts, screen_texts_are_not_shrunk_to_nothing) {
    // The fonts are scaled as large as the screens allow; a scale gone wrong the other way
    // would pass the fitting test above with unreadable text.
    struct expected_size {
        int font, size;
        const char* text;
        int min_width, min_height;
    };
    const expected_size cases[] = {
        {sans_serif, 3, "BOLTRAMIXEN", 140, 15},
        {triplex, 2, "1 : Bomber!", 150, 16},
        {small, 4, "Ird be a megfelelo kodot!", 125, 8},
    };
    for (const auto& c : cases) {
        box b = ink(c.font, c.size, 100, 100, c.text);
        SCOPED_TRACE(std::string(c.text) + ": ink " + str(b));
        EXPECT_GE(b.x2 - b.x1 + 1, c.min_width);
        EXPECT_GE(b.y2 - b.y1 + 1, c.min_height);
    }
}

TEST(stroked_fonts, capitals_hang_from_the_text_position) {
    for (int font : {triplex, small, sans_serif}) {
        for (int size : {2, 3, 4}) {
            box b = ink(font, size, 50, 60, "E");
            EXPECT_EQ(b.y1, 60) << "font " << font << " size " << size << ": " << str(b);
            EXPECT_GT(b.x1, 50) << "font " << font << " size " << size << ": " << str(b);
        }
    }
}

TEST(small_font, lines_ten_pixels_apart_do_not_touch) {
    // Each text gathers the highest and lowest glyphs: capitals, descenders, brackets, bars,
    // the accents above small letters.
    const char* texts[] = {
        "Mgjy[]|",
        "(){}/#$_",
        "Tippelj! Melyik k\xA0rtya \x82ri a legt\x94"
        "bbet?",
        "Nagyobbat! Kisebbet! Kozel vagy!",
    };
    for (const char* text : texts) {
        for (int y : {100, 101, 385}) {
            box b = ink(small, 4, 20, y, text);
            EXPECT_GE(b.y1, y) << text << " at y " << y << ": " << str(b);
            EXPECT_LE(b.y2, y + 9) << text << " at y " << y << ": " << str(b);
        }
    }
}

TEST(small_font, the_stem_of_an_exclamation_mark_stands_apart_from_its_dot) {
    surface s;
    s.set_textstyle(small, 0, 4);
    s.outtext(100, 100, "!");
    int runs = 0;
    bool previous = false;
    for (int y = 95; y < 115; ++y) {
        bool row = false;
        for (int x = 95; x < 115; ++x) row = row || s.pixel(x, y) != 0;
        runs += row && !previous;
        previous = row;
    }
    EXPECT_EQ(runs, 2);
}

TEST(small_font, dots_are_single_pixels) {
    // A dot drawn as a two-pixel dash makes 'i' read as an i with a macron.
    for (const char* text : {"i", "j", "."}) {
        surface s;
        s.set_textstyle(small, 0, 4);
        s.outtext(100, 100, text);
        const auto ink = s.text_ink(100, 100, text);
        int dot_width = 0;
        for (int x = ink.x1; x <= ink.x2; ++x) dot_width += s.pixel(x, ink.y1) != 0;
        EXPECT_EQ(dot_width, 1) << text;
    }
}

TEST(small_font, accented_letters_are_their_base_letter_with_a_mark_above) {
    const struct { char accented, base; } letters[] = {{'\xA0', 'a'}, {'\x82', 'e'}, {'\x94', 'o'}};
    for (const auto& l : letters) {
        SCOPED_TRACE(std::string("base ") + l.base);
        surface with_mark, plain;
        with_mark.set_textstyle(small, 0, 4);
        plain.set_textstyle(small, 0, 4);
        with_mark.outtext(100, 100, std::string(1, l.accented));
        plain.outtext(100, 100, std::string(1, l.base));
        EXPECT_NE(with_mark.pixels(), plain.pixels());
        // Every pixel of the base letter is there, and the mark lies above it.
        int base_top = 480, extra_bottom = -1;
        for (int y = 90; y < 115; ++y) {
            for (int x = 90; x < 115; ++x) {
                if (plain.pixel(x, y)) {
                    EXPECT_NE(with_mark.pixel(x, y), 0) << x << "," << y;
                    base_top = std::min(base_top, y);
                } else if (with_mark.pixel(x, y)) {
                    extra_bottom = std::max(extra_bottom, y);
                }
            }
        }
        EXPECT_GE(extra_bottom, 100);
        EXPECT_LT(extra_bottom, base_top);
        // Same width of cell: what follows stands where it stands after the base letter.
        box after_mark = ink(small, 4, 100, 100, std::string(1, l.accented) + "l");
        box after_base = ink(small, 4, 100, 100, std::string(1, l.base) + "l");
        EXPECT_EQ(after_mark.x2, after_base.x2);
    }
}

TEST(stroked_fonts, each_font_has_printable_ascii_and_the_small_one_three_accents) {
    for (int font : {triplex, small, sans_serif}) {
        const fonts::stroked_font& f = fonts::stroked(font);
        EXPECT_EQ(f.height, 28) << "font " << font;  // capital top to descender
        for (int byte = 0; byte < 256; ++byte) {
            bool ascii = byte >= 32 && byte <= 126;
            bool accent = font == small && (byte == 0xA0 || byte == 0x82 || byte == 0x94);
            EXPECT_EQ(f.glyphs[byte].present, ascii || accent)
                << "font " << font << " byte " << byte;
            if (f.glyphs[byte].present) {
                EXPECT_GT(f.glyphs[byte].advance, 0);
            }
        }
    }
}

TEST(stroked_fonts, a_character_the_font_lacks_draws_nothing_and_takes_no_room) {
    for (int font : {triplex, small, sans_serif}) {
        for (const char* lacking : {"\xB0", "\x01", "\x7F", "\xA0"}) {
            if (font == small && lacking[0] == '\xA0') continue;  // the small font has 'á'
            surface with, without;
            with.set_textstyle(font, 0, 4);
            without.set_textstyle(font, 0, 4);
            with.outtext(100, 100, std::string("A") + lacking + "B");
            without.outtext(100, 100, "AB");
            EXPECT_EQ(with.pixels(), without.pixels())
                << "font " << font << " byte " << int(static_cast<uint8_t>(lacking[0]));
        }
    }
}

TEST(stroked_fonts, triplex_J_takes_room) {
    box one = ink(triplex, 4, 100, 100, "J");
    box two = ink(triplex, 4, 100, 100, "JJ");
    ASSERT_FALSE(one.empty());
    // The second J begins right of the first one's ink.
    EXPECT_GT(two.x2 - one.x2, one.x2 - one.x1);
}

// ---- bitmaps -------------------------------------------------------------------------------

template <size_t rows>
bool blank(const uint8_t (&glyph)[rows]) {
    for (uint8_t r : glyph)
        if (r) return false;
    return true;
}

TEST(bitmap_fonts, known_glyphs) {
    EXPECT_TRUE(blank(fonts::bitmap_8x8[0]));
    EXPECT_TRUE(blank(fonts::bitmap_8x8[' ']));
    EXPECT_TRUE(blank(fonts::bitmap_8x16[0]));
    EXPECT_TRUE(blank(fonts::bitmap_8x16[' ']));
    for (uint8_t r : fonts::bitmap_8x8[0xDB]) EXPECT_EQ(r, 0xFF);   // █
    for (uint8_t r : fonts::bitmap_8x16[0xDB]) EXPECT_EQ(r, 0xFF);  // █
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(fonts::bitmap_8x8[0xDF][row], row < 4 ? 0xFF : 0x00) << row;  // ▀
        EXPECT_EQ(fonts::bitmap_8x8[0xDD][row], 0xF0) << row;                   // ▌
        EXPECT_EQ(fonts::bitmap_8x8[0xB3][row], 0x18) << row;                   // │
    }
    // 'A' has its solid crossbar across the seven columns of a letter.
    const uint8_t(&a)[8] = fonts::bitmap_8x8['A'];
    EXPECT_FALSE(blank(a));
    bool crossbar = false;
    for (uint8_t r : a) crossbar = crossbar || r == 0xFE;
    EXPECT_TRUE(crossbar);
    EXPECT_FALSE(blank(fonts::bitmap_8x16['A']));
}

TEST(bitmap_fonts, every_character_but_the_blanks_has_a_picture_of_its_own) {
    // Blank: byte 0, space and 0xFF (no-break space). Every other byte draws something no
    // other byte draws: double box lines are not single ones, triangles are not arrows, the
    // Greek letters are not box pieces.
    auto is_blank = [](int b) { return b == 0 || b == ' ' || b == 0xFF; };
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(blank(fonts::bitmap_8x8[b]), is_blank(b)) << "8x8 byte " << b;
        EXPECT_EQ(blank(fonts::bitmap_8x16[b]), is_blank(b)) << "8x16 byte " << b;
    }
    for (int b = 1; b < 255; ++b) {
        if (is_blank(b)) continue;
        for (int c = b + 1; c < 255; ++c) {
            if (is_blank(c)) continue;
            EXPECT_NE(std::memcmp(fonts::bitmap_8x8[b], fonts::bitmap_8x8[c], 8), 0)
                << "8x8 bytes " << b << " and " << c;
            EXPECT_NE(std::memcmp(fonts::bitmap_8x16[b], fonts::bitmap_8x16[c], 16), 0)
                << "8x16 bytes " << b << " and " << c;
        }
    }
}

// Strokes across one row of a glyph: runs of set bits.
int strokes(uint8_t row) {
    int n = 0;
    for (int bit = 7; bit >= 0; --bit)
        if (((row >> bit) & 1) && (bit == 7 || !((row >> (bit + 1)) & 1))) ++n;
    return n;
}

TEST(bitmap_fonts, double_lines_are_double_and_single_lines_single) {
    // Lines that cross the whole cell, in both faces: vertical ones as strokes across every
    // row, horizontal ones as inked rows.
    const struct {
        uint8_t byte;
        const char* name;
        int vertical_strokes, horizontal_rows;
    } lines[] = {
        {0xB3, "single vertical", 1, 0},
        {0xBA, "double vertical", 2, 0},
        {0xC4, "single horizontal", 0, 1},
        {0xCD, "double horizontal", 0, 2},
    };
    for (const auto& l : lines) {
        for (int face : {8, 16}) {
            const uint8_t* g = face == 8 ? fonts::bitmap_8x8[l.byte] : fonts::bitmap_8x16[l.byte];
            SCOPED_TRACE(std::string(l.name) + " 8x" + std::to_string(face));
            int full_rows = 0;
            for (int row = 0; row < face; ++row) {
                if (l.vertical_strokes) {
                    EXPECT_EQ(strokes(g[row]), l.vertical_strokes) << row;
                }
                full_rows += g[row] == 0xFF;
            }
            if (!l.vertical_strokes) {
                EXPECT_EQ(full_rows, l.horizontal_rows);
            }
        }
    }
}

TEST(bitmap_fonts, font_0_text_draws_8x8_cells_scaled_by_the_size) {
    for (int size : {1, 2, 3}) {
        surface s;
        s.set_textstyle(0, 0, size);
        s.outtext(10, 20, "\xDB\xDB");  // two full blocks
        box b = s.text_ink(10, 20, "\xDB\xDB");
        EXPECT_EQ(b.x1, 10);
        EXPECT_EQ(b.y1, 20);
        EXPECT_EQ(b.x2, 10 + 16 * size - 1);
        EXPECT_EQ(b.y2, 20 + 8 * size - 1);
        EXPECT_EQ(s.pixel(10 + 16 * size - 1, 20 + 8 * size - 1), 15);
    }
}

}  // namespace
