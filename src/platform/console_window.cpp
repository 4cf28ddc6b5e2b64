// SPDX-License-Identifier: MIT
// The console window's cursor: echo, erase, line ends and scrolling over the picture.
#include "console_window.hpp"

namespace platform {

// Each change keeps the cursor and the picture in step: put draws at the cursor and then advances,
// and a wrap or a line end goes through next_row, which scrolls on the last row instead of moving
// below it.
void console_window::clear() {
    for (int r = 0; r < text_rows; ++r)
        for (int c = 0; c < text_columns; ++c) picture_.draw_cell(c, r, ' ', 0);
    home();
}

void console_window::next_row() {
    if (row_ == text_rows - 1) {
        picture_.scroll_text_window();
    } else {
        ++row_;
    }
}

void console_window::put(uint8_t character) {
    picture_.draw_cell(column_, row_, character, echo_color);
    if (++column_ == text_columns) {
        column_ = 0;
        next_row();
    }
}

void console_window::erase_last() {
    if (column_ > 0) {
        --column_;
    } else if (row_ > 0) {
        --row_;
        // Undoes a wrap: from column 0 of row 5 the cursor goes back to column 79 of row 4.
        column_ = text_columns - 1;
    } else {
        return;
    }
    picture_.draw_cell(column_, row_, ' ', 0);
}

void console_window::new_line() {
    column_ = 0;
    next_row();
}

}  // namespace platform
