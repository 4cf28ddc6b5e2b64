// SPDX-License-Identifier: MIT
// The console window over the picture: its 80x25 text cells and the cursor that echoes,
// erases, wraps and scrolls as the text screen does.
#pragma once

#include <cstdint>

#include "surface.hpp"

namespace platform {

// The console window's cursor over the picture: echoed characters wrap past the last column,
// and a line end (or a wrap) on the last row scrolls the window up one row.
class console_window {
  public:
    static constexpr int echo_color = 7;

    explicit console_window(surface& picture) : picture_(picture) {}

    void home() { column_ = row_ = 0; }
    void place(int column, int row) {
        column_ = column;
        row_ = row;
    }
    void clear();  // blank every cell, cursor home
    void put(uint8_t character);
    void erase_last();  // cursor back one cell, that cell blanked
    void new_line();
    int column() const { return column_; }
    int row() const { return row_; }

  private:
    void next_row();

    surface& picture_;
    int column_ = 0;
    int row_ = 0;
};

}  // namespace platform
