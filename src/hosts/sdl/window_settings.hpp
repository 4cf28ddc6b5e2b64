// SPDX-License-Identifier: MIT
// How the real window opens. Apart from the SDL headers, so that the program's main (which
// includes this through sdl_backend.hpp) is not renamed by SDL.h on Windows.
#pragma once

#include "sharp_scale.hpp"

namespace platform {

struct window_settings {
    bool fullscreen = false;
    int width = screen_width;  // the window's size out of full screen
    int height = screen_height;
    bool maximised = false;  // the window opens maximised (its size is the one it goes back to)
    scale_mode scale = scale_mode::fit;
};

}  // namespace platform
