// SPDX-License-Identifier: MIT
// The picture's placement and its sharp bilinear scaling, with the taps worked out once per
// size: the nearest-neighbour step is never drawn, only sampled.
#include "sharp_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Halves rounding down for negative values too, where plain division would round toward zero: -3
// gives -2, not -1. Negative values come up when the picture is larger than its target, and its
// offset then lies outside it.
int floor_half(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

// Mixes two colours channel by channel, weight being b's share in 256ths, from 0 to 255. The 128
// rounds to nearest: 0 and 255 at weight 128 give 32768 >> 8 = 128. No sum exceeds 255 after the
// shift, so channels cannot spill into each other.
uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0 || a == b) return a;
    const uint32_t keep = 256 - weight;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * keep + cb * weight + 128) >> 8) << shift;
    }
    return out;
}

}  // namespace

// A size that fits is kept as asked. Otherwise the largest whole multiple of the screen that fits
// the room is taken, and only when not even one fits is each side cut separately, which may change
// the shape.
window_size fit_window(window_size asked, window_size room) {
    if (asked.width <= room.width && asked.height <= room.height) return asked;
    const int multiple = std::min(room.width / screen_width, room.height / screen_height);
    if (multiple >= 1) return {screen_width * multiple, screen_height * multiple};
    return {std::min(asked.width, room.width), std::min(asked.height, room.height)};
}

placement place_picture(int target_width, int target_height, scale_mode mode) {
    int width = 0, height = 0;
    if (mode == scale_mode::integer) {
        // At least 1, so a target smaller than the screen gets a cropped picture with negative
        // offsets.
        const int k =
            std::max(1, std::min(target_width / screen_width, target_height / screen_height));
        width = screen_width * k;
        height = screen_height * k;
    } else if (int64_t{target_width} * 3 >= int64_t{target_height} * 4) {
        height = target_height;
        width = (target_height * 4 + 1) / 3;  // rounded to the nearest
    } else {
        width = target_width;
        // Also rounded to the nearest: a width of 321 gives 965 / 4 = 241.
        height = (target_width * 3 + 2) / 4;
    }
    // A strip can leave no height or width for the picture, so the sides are held to at least one
    // pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {floor_half(target_width - width), floor_half(target_height - height), width, height};
}

// Lays the strip out both below and beside the picture and keeps the layout with the wider
// picture; a tie goes to below. Width alone decides because within one mode both pictures have the
// same shape.
strip_placement place_with_strip(int target_width, int target_height, scale_mode mode, int columns,
                                 int rows) {
    int scale = std::max(1, std::min(target_width / screen_width, target_height / screen_height));
    while (scale > 1 && columns * cell_width * scale > target_width) --scale;
    const int below_height = (rows + 1) * cell_height * scale;
    const int beside_width = (columns + 2) * cell_width * scale;
    strip_placement below{place_picture(target_width, target_height - below_height, mode),
                          {0, 0, target_width, below_height},
                          scale,
                          false};
    strip_placement beside{place_picture(target_width - beside_width, target_height, mode),
                           {0, 0, beside_width, target_height},
                           scale,
                           true};
    if (beside.picture.width > below.picture.width && target_width > beside_width) {
        beside.strip.x = target_width - beside_width;
        return beside;
    }
    below.strip.y = target_height - below_height;
    return below;
}

// Rounds up on each axis and takes the larger, so the enlarged picture is never smaller than the
// output: an output 2.5 screens wide needs 3.
int sharp_scaler::multiple_for(int width, int height) {
    const int across = (width + screen_width - 1) / screen_width;
    const int down = (height + screen_height - 1) / screen_height;
    return std::max({1, across, down});
}

// For source 2, target 3, multiple 2, the middle pixel lands at 384: big pixels 1 and 2, source
// pixels 0 and 1, weight 128. Its neighbours fall inside one source pixel and stay sharp with
// weight 0.
std::vector<sharp_scaler::tap> sharp_scaler::taps(int source, int target, int multiple) {
    std::vector<tap> out(static_cast<size_t>(target));
    const int64_t big = int64_t{source} * multiple;  // the nearest-neighbour step's size
    for (int i = 0; i < target; ++i) {
        // The output pixel's centre in the big picture, in 1/256 of its pixels, less half a
        // pixel: where a bilinear sample between two big pixels is taken.
        int64_t at = ((2 * int64_t{i} + 1) * big * 256) / (2 * int64_t{target}) - 128;
        at = std::clamp<int64_t>(at, 0, (big - 1) * 256);
        const int64_t first = at / 256, second = std::min(first + 1, big - 1);
        const auto a = static_cast<uint16_t>(first / multiple);
        const auto b = static_cast<uint16_t>(second / multiple);
        out[static_cast<size_t>(i)] = {a, b, static_cast<uint16_t>(a == b ? 0 : at % 256)};
    }
    return out;
}

// pitch counts 32-bit pixels, not bytes. The taps are kept between calls and rebuilt only when the
// size changes.
void sharp_scaler::scale(const surface& picture, int width, int height, uint32_t* out,
                         size_t pitch) {
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) {
        const int k = multiple_for(width, height);
        columns_ = taps(screen_width, width, k);
        rows_ = taps(screen_height, height, k);
        width_ = width;
        height_ = height;
        upper_.resize(static_cast<size_t>(width));
        lower_.resize(static_cast<size_t>(width));
    }
    // Read on every call, so a palette change shows without new taps.
    const std::array<rgb, 16> palette = picture.shown_palette();
    std::array<uint32_t, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = uint32_t{palette[i].r} << 16 | uint32_t{palette[i].g} << 8 | palette[i].b;
    const uint8_t* pixels = picture.pixels().data();

    auto line = [&](int source_row, std::vector<uint32_t>& into) {
        // Two pixels to a byte, the even one in the low half.
        const uint8_t* row = pixels + static_cast<size_t>(source_row) * screen_width / 2;
        auto colour = [&](int x) { return colours[(row[x / 2] >> (x & 1) * 4) & 15]; };
        for (int x = 0; x < width; ++x) {
            const tap& t = columns_[static_cast<size_t>(x)];
            into[static_cast<size_t>(x)] = blend(colour(t.first), colour(t.second), t.weight);
        }
    };
    // No row is held at the start of a call, since the buffers still contain the previous picture.
    int upper_row = -1, lower_row = -1;
    for (int y = 0; y < height; ++y) {
        const tap& t = rows_[static_cast<size_t>(y)];
        if (t.first != upper_row) {
            if (t.first == lower_row) {
                // Source rows only move downward, so the old lower row often becomes the next
                // upper one; swapping saves scaling it across again.
                std::swap(upper_, lower_);
                std::swap(upper_row, lower_row);
            } else {
                line(t.first, upper_);
                upper_row = t.first;
            }
        }
        uint32_t* dst = out + static_cast<size_t>(y) * pitch;
        if (t.weight == 0) {
            std::memcpy(dst, upper_.data(), static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        if (t.second != lower_row) {
            line(t.second, lower_);
            lower_row = t.second;
        }
        for (int x = 0; x < width; ++x)
            dst[x] =
                blend(upper_[static_cast<size_t>(x)], lower_[static_cast<size_t>(x)], t.weight);
    }
}

}  // namespace platform
