// SPDX-License-Identifier: MIT
// The indexed 640x480 picture and the drawing state behind graphics.hpp. Pure memory: the
// backends only read it to show it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr int max_color = 15;

struct rgb {
    uint8_t r, g, b;
};
// Constant values (surface.cpp); clang-tidy 19 takes the declaration for a dynamic initialiser.
extern const std::array<rgb, 16> standard_palette;  // NOLINT(bugprone-dynamic-static-initializers)

// Console window laid over the picture: 80 x 25 cells of 8 x 16 pixels.
constexpr int text_columns = 80;
constexpr int text_rows = 25;
constexpr int cell_width = 8;
constexpr int cell_height = 16;

struct box {
    int x1, y1, x2, y2;  // inclusive; empty when x1 > x2
    bool empty() const { return x1 > x2 || y1 > y2; }
};

class surface {
  public:
    surface() { reset(); }

    // Screen black, default palette and every drawing setting at its default.
    void reset();
    void clear();  // every pixel to colour 0
    void set_bkcolor(int color);
    void set_color(int color);
    void set_fillstyle(int pattern, int color);
    void set_textstyle(int font, int direction, int size);

    void ellipse(int x, int y, int start, int end, int rx, int ry);
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int x1, int y1, int x2, int y2);
    void bar(int x1, int y1, int x2, int y2);
    void outtext(int x, int y, std::string_view text);
    // Bounding box of the pixels outtext would set, without drawing.
    box text_ink(int x, int y, std::string_view text) const;

    // One console cell: glyph pixels in colour, the rest of the cell in colour 0.
    void draw_cell(int column, int row, uint8_t character, int color);
    // The console window moves up one row; its last row becomes colour 0.
    void scroll_text_window();

    void put_pixel(int x, int y, int color);  // clipped at the edges
    int pixel(int x, int y) const {
        const uint8_t pair = pixels_[(y * screen_width + x) / 2];
        return x & 1 ? pair >> 4 : pair & 15;
    }
    // The colour shown at a pixel, the background colour standing in for colour 0.
    rgb shown(int x, int y) const;
    // The colour numbers, two pixels to a byte (the even x in the low half), row after row.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int bkcolor() const { return bkcolor_; }
    // Palette as shown: entry 0 is the background colour's.
    std::array<rgb, 16> shown_palette() const;

  private:
    template <typename Plot>
    void draw_text(int x, int y, std::string_view text, Plot plot) const;

    void set(int x, int y, int color) {
        uint8_t& pair = pixels_[(y * screen_width + x) / 2];
        pair = x & 1 ? static_cast<uint8_t>((pair & 0x0F) | color << 4)
                     : static_cast<uint8_t>((pair & 0xF0) | color);
    }

    // Four bits a pixel, as the colours need: half the memory of a byte each.
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(screen_width * screen_height / 2);
    int color_ = max_color;
    int bkcolor_ = 0;
    int fill_pattern_ = 1;
    int fill_color_ = max_color;
    int font_ = 0;
    int direction_ = 0;
    int text_size_ = 1;
};

}  // namespace platform
