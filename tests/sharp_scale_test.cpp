// SPDX-License-Identifier: MIT
// The picture's placement for both scale modes, and sharp bilinear scaling: whole multiples
// exact, every picture pixel an equal block elsewhere, only the blocks' edges blended.
// Links: game_options
#include "sharp_scale.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "options.hpp"
#include "test_support.hpp"

namespace {

using platform::place_picture;
using platform::scale_mode;
using platform::sharp_scaler;
using platform::surface;

// The table the browser test also runs through the page: equal rectangles on every host.
TEST(place_picture, fit_fills_the_largest_4_3_area_and_integer_the_largest_whole_multiple) {
    const auto cases = read_cases("placements.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const auto area = words(c[0]);
        ASSERT_EQ(area.size(), 3u) << c[0];
        const scale_mode mode = area[2] == "integer" ? scale_mode::integer : scale_mode::fit;
        const platform::placement p = place_picture(std::stoi(area[0]), std::stoi(area[1]), mode);
        EXPECT_EQ(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) +
                      " " + std::to_string(p.height),
                  c[1])
            << c[0];
    }
}

// The captions' strip (46 cells by 4 lines) comes out of the window before the picture is
// placed: along the bottom, or along the right where the picture comes out wider so; its font
// scale is the picture's whole multiple in the window, less where a line would not fit.
TEST(place_with_strip, takes_the_strip_out_of_the_window_before_the_picture_is_placed) {
    const struct {
        int width, height;
        scale_mode mode;
        platform::placement picture, strip;
        int scale;
        bool beside;
    } cases[] = {
        {640, 480, scale_mode::fit, {53, 0, 533, 400}, {0, 400, 640, 80}, 1, false},
        {800, 640, scale_mode::integer, {80, 40, 640, 480}, {0, 560, 800, 80}, 1, false},
        {1280, 960, scale_mode::fit, {106, 0, 1067, 800}, {0, 800, 1280, 160}, 2, false},
        {1920, 1080, scale_mode::fit, {346, 0, 1227, 920}, {0, 920, 1920, 160}, 2, false},
        {2560, 1080, scale_mode::fit, {176, 0, 1440, 1080}, {1792, 0, 768, 1080}, 2, true},
        {1400, 480, scale_mode::fit, {188, 0, 640, 480}, {1016, 0, 384, 480}, 1, true},
        {640, 480, scale_mode::integer, {0, -40, 640, 480}, {0, 400, 640, 80}, 1, false},
    };
    for (const auto& c : cases) {
        const platform::strip_placement p =
            platform::place_with_strip(c.width, c.height, c.mode, 46, 4);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(p.beside, c.beside) << at;
        EXPECT_EQ(p.scale, c.scale) << at;
        EXPECT_EQ(std::vector<int>({p.picture.x, p.picture.y, p.picture.width, p.picture.height}),
                  std::vector<int>({c.picture.x, c.picture.y, c.picture.width, c.picture.height}))
            << at;
        EXPECT_EQ(std::vector<int>({p.strip.x, p.strip.y, p.strip.width, p.strip.height}),
                  std::vector<int>({c.strip.x, c.strip.y, c.strip.width, c.strip.height}))
            << at;
        // The picture stays clear of the strip where the mode lets it shrink.
        if (c.mode == scale_mode::fit) {
            EXPECT_LE(p.beside ? p.picture.x + p.picture.width : p.picture.y + p.picture.height,
                      p.beside ? p.strip.x : p.strip.y)
                << at;
        }
    }
}

// A remembered window bigger than the screen's usable area shrinks to the largest whole
// multiple that fits, or to the area itself when not even 640x480 does.
TEST(fit_window, a_window_that_fits_stays_and_a_bigger_one_shrinks_to_a_multiple) {
    using platform::window_size;
    const struct {
        window_size asked, room, want;
    } cases[] = {
        {{1000, 700}, {1920, 1050}, {1000, 700}},    // fits: as asked
        {{1920, 1050}, {1920, 1050}, {1920, 1050}},  // exactly the room
        {{2560, 1920}, {1920, 1050}, {1280, 960}},   // from a bigger monitor
        {{1000, 700}, {800, 570}, {640, 480}},       // too tall and wide for the small one
        {{1300, 900}, {1366, 738}, {640, 480}},      // too tall only
        {{3000, 1000}, {2560, 1400}, {1280, 960}},   // 1920x1440 would be too tall
        {{1000, 700}, {800, 450}, {800, 450}},       // not even 640x480 fits: the room
        {{640, 480}, {600, 400}, {600, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fit_window(c.asked, c.room), c.want)
            << c.asked.width << "x" << c.asked.height << " in " << c.room.width << "x"
            << c.room.height;
    }
}

// A picture of random colours in every pixel: the hardest case for sharpness.
surface noise_picture() {
    surface picture;
    std::mt19937 random(7);
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x)
            picture.put_pixel(x, y, static_cast<int>(random() % 16));
    return picture;
}

uint32_t colour_of(const surface& picture, int x, int y) {
    const platform::rgb c = picture.shown_palette()[picture.pixel(x, y)];
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

TEST(sharp_scaler, whole_multiples_are_exact_pixel_for_pixel) {
    const surface picture = noise_picture();
    sharp_scaler scaler;
    for (int k : {1, 2, 3}) {
        const int w = 640 * k, h = 480 * k;
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        scaler.scale(picture, w, h, out.data(), static_cast<size_t>(w));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += out[static_cast<size_t>(y) * w + x] != colour_of(picture, x / k, y / k);
        EXPECT_EQ(wrong, 0) << k << "x";
    }
}

TEST(sharp_scaler, between_multiples_every_pixel_is_an_equal_block_with_only_its_edges_blended) {
    for (int target : {960, 1024, 1440, 500}) {
        const int k = sharp_scaler::multiple_for(target, target * 3 / 4);
        const auto taps = sharp_scaler::taps(640, target, k);
        // Each source pixel gets the same share of the output, ±1 output pixel: no pixel is
        // doubled while its neighbour is not.
        std::vector<double> share(640);
        for (const auto& t : taps) {
            share[t.first] += (256 - t.weight) / 256.0;
            share[t.second] += t.weight / 256.0;
            ASSERT_LE(t.second - t.first, 1) << target;  // only neighbours blend
        }
        const double each = target / 640.0;
        for (int i = 1; i < 639; ++i) EXPECT_NEAR(share[i], each, 1.0) << target << " at " << i;
        if (target >= 640) {
            // Upwards, each source pixel has an output pixel that is at least 3/4 its colour.
            std::vector<int> most(640);
            for (const auto& t : taps) {
                most[t.first] = std::max(most[t.first], 256 - t.weight);
                most[t.second] = std::max<int>(most[t.second], t.weight);
            }
            for (int i = 0; i < 640; ++i) EXPECT_GE(most[i], 192) << target << " at " << i;
            // Blends are few: at most one per source pixel edge.
            int blended = 0;
            for (const auto& t : taps) blended += t.weight != 0;
            EXPECT_LE(blended, 640) << target;
        }
    }
}

TEST(sharp_scaler, at_1_5_times_block_centres_keep_their_colour_and_blends_lie_between) {
    const surface picture = noise_picture();
    sharp_scaler scaler;
    const int w = 960, h = 720;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    scaler.scale(picture, w, h, out.data(), static_cast<size_t>(w));
    int wrong = 0, outside = 0;
    auto between = [](uint32_t v, uint32_t a, uint32_t b) {
        for (int s = 0; s <= 16; s += 8) {
            const int c = (v >> s) & 255, ca = (a >> s) & 255, cb = (b >> s) & 255;
            if (c < std::min(ca, cb) || c > std::max(ca, cb)) return false;
        }
        return true;
    };
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int cx = x * 3 / 2 + (x % 2 == 0 ? 0 : 1), cy = y * 3 / 2 + (y % 2 == 0 ? 0 : 1);
            wrong += out[static_cast<size_t>(cy) * w + cx] != colour_of(picture, x, y);
        }
    for (int x = 1; x < w - 1; ++x) {  // along the first row, blends of neighbours only
        const int sx = x * 2 / 3;
        const uint32_t v = out[static_cast<size_t>(x)];
        outside +=
            !between(v, colour_of(picture, std::max(0, sx - 1), 0), colour_of(picture, sx, 0)) &&
            !between(v, colour_of(picture, sx, 0), colour_of(picture, std::min(639, sx + 1), 0));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside, 0);
}

}  // namespace
