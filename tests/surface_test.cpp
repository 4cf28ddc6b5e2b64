// SPDX-License-Identifier: MIT
// Drawing primitives of the picture: arcs, rectangles, patterned bars, text, clipping, palette.
#include "surface.hpp"

#include <gtest/gtest.h>

namespace {

using platform::surface;

int count_colour(const surface& s, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += s.pixel(x, y) == colour;
    return n;
}

TEST(ellipse, arc_from_0_to_270_leaves_the_lower_right_quarter_open) {
    surface s;
    s.ellipse(200, 120, 0, 270, 100, 50);
    // The four ends of the axes are on the arc, 0 and 270 degrees included.
    EXPECT_EQ(s.pixel(300, 120), 15);
    EXPECT_EQ(s.pixel(200, 70), 15);
    EXPECT_EQ(s.pixel(100, 120), 15);
    EXPECT_EQ(s.pixel(200, 170), 15);
    EXPECT_EQ(count_colour(s, 201, 121, 639, 479, 15), 0);  // open quarter
    // The other three quarters are closed curves: each column crosses them.
    for (int x = 101; x < 300; x += 7) EXPECT_GT(count_colour(s, x, 0, x, 119, 15), 0) << x;
    for (int x = 101; x < 200; x += 7) EXPECT_GT(count_colour(s, x, 121, x, 479, 15), 0) << x;
    // Nothing beyond the radii.
    EXPECT_EQ(count_colour(s, 301, 0, 639, 479, 15), 0);
    EXPECT_EQ(count_colour(s, 0, 0, 99, 479, 15), 0);
    EXPECT_EQ(count_colour(s, 0, 0, 639, 69, 15), 0);
    EXPECT_EQ(count_colour(s, 0, 171, 639, 479, 15), 0);
}

TEST(ellipse, the_arc_has_no_gaps) {
    surface s;
    s.ellipse(320, 240, 0, 360, 100, 10);
    // Every set pixel has a set neighbour (8-connected), so the curve is unbroken.
    for (int y = 225; y <= 255; ++y) {
        for (int x = 215; x <= 425; ++x) {
            if (s.pixel(x, y) != 15) continue;
            int neighbours = count_colour(s, x - 1, y - 1, x + 1, y + 1, 15) - 1;
            EXPECT_GE(neighbours, 1) << x << "," << y;
        }
    }
}

TEST(rectangle, outline_only_with_both_corners_included) {
    surface s;
    s.set_color(4);
    s.rectangle(200, 410, 400, 460);
    EXPECT_EQ(s.pixel(200, 410), 4);
    EXPECT_EQ(s.pixel(400, 460), 4);
    EXPECT_EQ(s.pixel(300, 410), 4);
    EXPECT_EQ(s.pixel(200, 435), 4);
    EXPECT_EQ(count_colour(s, 201, 411, 399, 459, 4), 0);
    EXPECT_EQ(count_colour(s, 0, 0, 639, 479, 4), 2 * 201 + 2 * 49);
}

TEST(bar, cross_hatch_pattern_is_white_on_colour_0_without_outline) {
    surface s;
    s.set_color(4);
    s.line(90, 150, 160, 150);  // under the bar: overwritten by the pattern
    s.set_fillstyle(8, 15);
    s.bar(100, 100, 150, 200);
    const int white = count_colour(s, 100, 100, 150, 200, 15);
    EXPECT_GT(white, 51 * 101 / 8);
    EXPECT_LT(white, 51 * 101 / 2);
    EXPECT_EQ(count_colour(s, 100, 100, 150, 200, 4), 0);
    EXPECT_EQ(s.pixel(95, 150), 4);
    // Two diagonals: every white pixel continues down-right or down-left.
    for (int y = 100; y < 200; ++y)
        for (int x = 101; x < 150; ++x)
            if (s.pixel(x, y) == 15) {
                EXPECT_TRUE(s.pixel(x + 1, y + 1) == 15 || s.pixel(x - 1, y + 1) == 15);
            }
    // The pattern repeats every 8 pixels, aligned to the screen; the edges are not outlined.
    for (int y = 100; y <= 192; ++y)
        for (int x = 100; x <= 142; ++x) ASSERT_EQ(s.pixel(x, y), s.pixel(x + 8, y + 8));
    EXPECT_LT(count_colour(s, 100, 100, 100, 200, 15), 101);
    EXPECT_LT(count_colour(s, 100, 100, 150, 100, 15), 51);
    // Solid fill covers every pixel.
    s.set_fillstyle(1, 2);
    s.bar(10, 10, 19, 19);
    EXPECT_EQ(count_colour(s, 10, 10, 19, 19, 2), 100);
}

TEST(clipping, drawing_past_the_edges_keeps_what_fits) {
    surface s;
    s.rectangle(-10, -10, 700, 500);  // all four sides off screen
    EXPECT_EQ(count_colour(s, 0, 0, 639, 479, 15), 0);
    s.line(-100, 5, 100, 5);
    EXPECT_EQ(count_colour(s, 0, 5, 639, 5, 15), 101);
    s.set_fillstyle(1, 4);
    s.bar(630, 470, 700, 500);
    EXPECT_EQ(count_colour(s, 630, 470, 639, 479, 4), 100);
    s.ellipse(0, 0, 0, 360, 50, 50);
    EXPECT_EQ(s.pixel(50, 0), 15);
}

// Text that runs off the picture: what falls inside is what the same text drawn in the open
// shows at the same place in its cells, and nothing else is drawn.
TEST(clipping, text_past_the_edges_keeps_the_part_that_fits) {
    struct text_case {
        int font, size, x, y;  // drawn at (x, y), partly off the picture
        const char* text;
    };
    const text_case cases[] = {
        {0, 4, 630, 470, "W"},            // bitmap font past the right and bottom edges
        {0, 2, -5, -3, "AB"},             // and past the left and top ones
        {3, 4, -20, -10, "BOLTRAMIXEN"},  // stroked font, left and top
        {3, 4, 600, 460, "BOLTRAMIXEN"},  // stroked font, right and bottom
        {1, 2, 560, 200, "1 : Bomber!"},  // right edge only
    };
    const int open_x = 100, open_y = 200;
    for (const text_case& c : cases) {
        surface clipped, open;
        clipped.set_textstyle(c.font, 0, c.size);
        open.set_textstyle(c.font, 0, c.size);
        clipped.outtext(c.x, c.y, c.text);
        open.outtext(open_x, open_y, c.text);
        int inside = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const int ox = x - c.x + open_x, oy = y - c.y + open_y;
                const bool in_open = ox >= 0 && ox < 640 && oy >= 0 && oy < 480;
                const int want = in_open ? open.pixel(ox, oy) : 0;
                ASSERT_EQ(clipped.pixel(x, y), want) << c.text << " at " << x << "," << y;
                inside += want == 15;
            }
        }
        EXPECT_GT(inside, 0) << c.text;  // some of it is on the picture
        EXPECT_LT(inside, count_colour(open, 0, 0, 639, 479, 15)) << c.text;  // not all
    }
}

TEST(text, bitmap_font_sets_only_glyph_pixels_inside_its_cells) {
    surface s;
    s.set_fillstyle(1, 2);
    s.bar(0, 0, 100, 100);
    s.set_color(4);
    s.outtext(10, 20, "AB");
    auto ink = s.text_ink(10, 20, "AB");
    EXPECT_GE(ink.x1, 10);
    EXPECT_GE(ink.y1, 20);
    EXPECT_LE(ink.x2, 25);
    EXPECT_LE(ink.y2, 27);
    const int red = count_colour(s, 10, 20, 25, 27, 4);
    EXPECT_GT(red, 10);
    EXPECT_EQ(red + count_colour(s, 10, 20, 25, 27, 2), 16 * 8);  // the rest stays as it was
    // Size 2 doubles every pixel.
    surface big;
    big.set_textstyle(0, 0, 2);
    big.outtext(10, 20, "AB");
    EXPECT_EQ(count_colour(big, 0, 0, 639, 479, 15), 4 * count_colour(s, 10, 20, 25, 27, 4));
    EXPECT_EQ(big.pixel(10 + 2 * 3, 20 + 2 * 3), big.pixel(11 + 2 * 3, 21 + 2 * 3));
}

TEST(text, stroked_fonts_skip_characters_they_lack) {
    for (int font : {1, 2, 3}) {
        surface with, without;
        with.set_textstyle(font, 0, 4);
        without.set_textstyle(font, 0, 4);
        with.outtext(10, 50, "A\xB0\x01Z");
        without.outtext(10, 50, "AZ");
        EXPECT_EQ(with.pixels(), without.pixels()) << font;
        EXPECT_GT(count_colour(with, 0, 0, 639, 479, 15), 0);
    }
}

TEST(text, stroked_text_hangs_from_its_top_left_corner) {
    for (int font : {1, 2, 3}) {
        surface s;
        s.set_textstyle(font, 0, 4);
        auto ink = s.text_ink(100, 200, "HELLO");
        EXPECT_FALSE(ink.empty());
        EXPECT_GE(ink.x1, 100) << font;
        EXPECT_LE(ink.x1, 104) << font;
        EXPECT_GE(ink.y1, 199) << font;  // capitals start at the top line
        EXPECT_LE(ink.y1, 201) << font;
        // Sizes 2 and 3 are two thirds and three quarters of size 4.
        const int height4 = ink.y2 - ink.y1;
        for (auto [size, ratio] : {std::pair{2, 2.0 / 3.0}, std::pair{3, 0.75}}) {
            s.set_textstyle(font, 0, size);
            auto smaller = s.text_ink(100, 200, "HELLO");
            EXPECT_NEAR(smaller.y2 - smaller.y1, height4 * ratio, 1.5) << font << " " << size;
        }
    }
}

TEST(palette, background_colour_shows_for_colour_0_everywhere_at_once) {
    surface s;
    s.put_pixel(5, 5, 15);
    EXPECT_EQ(s.shown(0, 0).g, 0);
    s.set_bkcolor(2);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 240}}) {
        auto c = s.shown(x, y);
        EXPECT_EQ(c.r, 0);
        EXPECT_EQ(c.g, 170);
        EXPECT_EQ(c.b, 0);
    }
    EXPECT_EQ(s.shown(5, 5).r, 255);
    s.clear();  // a cleared screen is the background colour too
    EXPECT_EQ(s.shown(5, 5).g, 170);
}

TEST(reset, brings_back_a_black_screen_and_the_default_state) {
    surface s;
    s.set_bkcolor(2);
    s.set_color(4);
    s.set_fillstyle(8, 4);
    s.set_textstyle(2, 0, 4);
    s.put_pixel(3, 3, 9);
    s.reset();
    EXPECT_EQ(s.pixel(3, 3), 0);
    EXPECT_EQ(s.bkcolor(), 0);
    s.bar(0, 0, 7, 7);  // solid fill in colour 15
    EXPECT_EQ(count_colour(s, 0, 0, 7, 7, 15), 64);
    s.line(20, 20, 30, 20);  // drawing colour 15
    EXPECT_EQ(s.pixel(25, 20), 15);
    auto ink = s.text_ink(100, 100, "A");  // 8x8 font at size 1
    EXPECT_LE(ink.x2 - ink.x1, 7);
    EXPECT_LE(ink.y2 - ink.y1, 7);
}

}  // namespace
