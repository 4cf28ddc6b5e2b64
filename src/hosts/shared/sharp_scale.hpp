// SPDX-License-Identifier: MIT
// How the 640x480 picture fills a window or screen, for every host. fit: the largest 4:3 area,
// drawn "sharp bilinear": scaled up by whole pixels (nearest neighbour) to the smallest whole
// multiple at least as large, then once, smoothly, down to the area, so that every picture
// pixel stays a sharp block of the same size and only the blocks' edges blend; a whole
// multiple is exact. integer: the largest whole multiple that fits, centred.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backend.hpp"  // the picture and its size

namespace platform {

// fit: the largest 4:3 area, sharp bilinear; integer: the largest whole multiple.
enum class scale_mode { fit, integer };

struct placement {
    int x, y, width, height;  // may stand out of the target when it is below 640x480
};

// Where the picture goes in a target of that size, centred; the rest is black.
placement place_picture(int target_width, int target_height, scale_mode mode);

// The picture with a strip of text lines (rows lines of columns cells of the console font,
// each font pixel a scale x scale block; half a line of black above and below them, a cell
// left and right). The strip is taken out of the target first, so that the picture, placed in
// the rest by the mode, stays whole and sharp: along the bottom, or along the right where the
// picture comes out wider so. scale is the picture's whole multiple in the whole target (at
// least 1), less where a line would not fit across.
struct strip_placement {
    placement picture;
    placement strip;
    int scale;
    bool beside;
};
strip_placement place_with_strip(int target_width, int target_height, scale_mode mode, int columns,
                                 int rows);

// A window's size for a screen area of room_width x room_height: the size asked for where it
// fits; else the largest whole multiple of 640x480 that fits; else the whole room.
struct window_size {
    int width, height;
    bool operator==(const window_size&) const = default;
};
window_size fit_window(window_size asked, window_size room);

class sharp_scaler {
  public:
    // The picture, through its shown palette, as width x height pixels 0x00RRGGBB, rows pitch
    // pixels apart.
    void scale(const surface& picture, int width, int height, uint32_t* out, size_t pitch);

    // One output pixel's two source pixels along an axis and the second one's weight (0..256).
    struct tap {
        uint16_t first, second;
        uint16_t weight;
    };
    // The taps of every output pixel along an axis of source pixels scaled to target.
    static std::vector<tap> taps(int source, int target, int multiple);
    // The whole multiple the picture is first scaled up to for an area of that size.
    static int multiple_for(int width, int height);

  private:
    std::vector<tap> columns_, rows_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> upper_, lower_;
};

}  // namespace platform
