// SPDX-License-Identifier: MIT
// The SDL window: the picture goes to the window's own surface (no GL context, no renderer),
// each indexed pixel through the shown palette, scaled by the largest whole multiple that fits
// and centred on black.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "surface.hpp"

namespace platform {

class sdl_video {
  public:
    sdl_video() = default;
    sdl_video(const sdl_video&) = delete;
    sdl_video& operator=(const sdl_video&) = delete;
    ~sdl_video() { close(); }

    // Opens the 640x480 window (resizable, no smaller) and starts text input. False when
    // there is no display, or only a driver that shows nothing which was not asked for by
    // name; the answer then stays false.
    bool open();
    void close();

    // Shows the picture now. The picture is kept by reference and drawn again whenever the
    // window loses it, so it must stay valid (see backend::present).
    void show(const surface& picture);
    // The window lost its contents or changed size: it is redrawn at the next redraw_if_due.
    void picture_lost() { redraw_due_ = true; }
    void redraw_if_due() {
        if (redraw_due_) redraw();
    }
    // Alt+Enter: desktop-sized full screen and back to the window's size before.
    void toggle_full_screen();

  private:
    void redraw();

    SDL_Window* window_ = nullptr;
    bool no_display_ = false;

    // The picture last shown, the program's own: it is drawn on only between waits, and
    // every wait begins by presenting it, so while events are handled it is the one shown.
    // Re-showing it needs no copy of 300 KB.
    const surface* shown_ = nullptr;
    std::vector<uint8_t> row_;
    bool redraw_due_ = false;
    int windowed_width_ = screen_width;
    int windowed_height_ = screen_height;
};

}  // namespace platform
