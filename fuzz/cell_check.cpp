// SPDX-License-Identifier: MIT
// Reading one console cell back from the picture, for the line editor fuzzer.
#include "cell_check.hpp"

#include "console_window.hpp"
#include "fonts.hpp"

bool cell_shows(const platform::surface& picture, int column, int row, uint8_t character) {
    const uint8_t* glyph = fonts::bitmap_8x16[character];
    for (int j = 0; j < platform::cell_height; ++j) {
        for (int i = 0; i < platform::cell_width; ++i) {
            const bool ink = (glyph[j] >> (7 - i)) & 1;
            const int pixel =
                picture.pixel(column * platform::cell_width + i, row * platform::cell_height + j);
            if (pixel != (ink ? platform::console_window::echo_color : 0)) return false;
        }
    }
    return true;
}
