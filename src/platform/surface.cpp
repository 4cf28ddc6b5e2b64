// SPDX-License-Identifier: MIT
// The 640x480 16-colour picture: drawing state, arcs, rectangles, patterned bars, stroked and
// bitmap text, console cells.
#include "surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "fonts.hpp"

namespace platform {

const std::array<rgb, 16> standard_palette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

namespace {

// 8x8 fill patterns, one byte per row, most significant bit leftmost, aligned to the screen.
constexpr uint8_t fill_patterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                          // empty: background colour
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},              // horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // thick slashes
    {0x81, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03},  // thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // square hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaving
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// Scale of a stroked font at each text size, relative to the font's own size (size 4).
double stroked_size_factor(int size) {
    constexpr double factors[11] = {1.0,       3.0 / 5.0, 2.0 / 3.0, 3.0 / 4.0, 1.0, 4.0 / 3.0,
                                    5.0 / 3.0, 2.0,       8.0 / 3.0, 3.0,       4.0};
    return factors[std::clamp(size, 1, 10)];
}

// Nearest whole number, halves away from zero, as std::lround gives it, without a call into the
// maths library: the fraction v - trunc(v) is exact for the sizes drawn here (|v| < 2^31).
int rounded(double v) {
    const int whole = static_cast<int>(v);
    const double fraction = v - whole;
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// Calls plot for every pixel of the one-pixel line from (x1, y1) to (x2, y2), ends included.
template <typename Plot>
void trace_line(int x1, int y1, int x2, int y2, Plot plot) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace

void surface::reset() {
    clear();
    color_ = max_color;
    bkcolor_ = 0;
    fill_pattern_ = 1;
    fill_color_ = max_color;
    font_ = 0;
    direction_ = 0;
    text_size_ = 1;
}

void surface::clear() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
}

void surface::set_bkcolor(int color) {
    bkcolor_ = color & max_color;
}
void surface::set_color(int color) {
    color_ = color & max_color;
}

void surface::set_fillstyle(int pattern, int color) {
    fill_pattern_ = (pattern >= 0 && pattern < 12) ? pattern : 1;
    fill_color_ = color & max_color;
}

void surface::set_textstyle(int font, int direction, int size) {
    if (font < 0 || font > 3) {
        // A font that does not exist leaves the bitmap font at size 1 in force.
        font_ = 0;
        text_size_ = 1;
    } else {
        font_ = font;
        text_size_ = std::clamp(size, 1, 10);
    }
    direction_ = direction;
}

void surface::put_pixel(int x, int y, int color) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return;
    set(x, y, color & max_color);
}

rgb surface::shown(int x, int y) const {
    int c = pixel(x, y);
    return standard_palette[c == 0 ? bkcolor_ : c];
}

std::array<rgb, 16> surface::shown_palette() const {
    auto palette = standard_palette;
    palette[0] = standard_palette[bkcolor_];
    return palette;
}

void surface::line(int x1, int y1, int x2, int y2) {
    trace_line(x1, y1, x2, y2, [this](int x, int y) { put_pixel(x, y, color_); });
}

void surface::rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void surface::bar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width - 1);
    y2 = std::min(y2, screen_height - 1);
    const uint8_t* pattern = fill_patterns[fill_pattern_];
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            bool ink = (pattern[y & 7] >> (7 - (x & 7))) & 1;
            set(x, y, ink ? fill_color_ : 0);
        }
    }
}

void surface::ellipse(int cx, int cy, int start, int end, int rx, int ry) {
    rx = std::abs(rx);
    ry = std::abs(ry);
    start %= 360;
    if (start < 0) start += 360;
    end %= 360;
    if (end < 0) end += 360;
    if (end <= start) end += 360;  // counter-clockwise from start; equal angles: whole ellipse
    // Arcs that start and end at right angles (all the game draws) take whole quarters and
    // their ends: a point strictly inside a quarter is within the arc exactly when its quarter
    // is. The angle itself is needed only for other arcs.
    const bool quarters = start % 90 == 0 && end % 90 == 0;
    auto on_arc = [&](int dx, int dy) {
        if (quarters) {
            // The point's angle, counter-clockwise from 3 o'clock (y grows down): an axis gives
            // its own, a point between the axes the middle of its quarter.
            const int a = dy == 0   ? (dx >= 0 ? 0 : 180)
                          : dx == 0 ? (dy < 0 ? 90 : 270)
                          : dy < 0  ? (dx > 0 ? 45 : 135)
                                    : (dx < 0 ? 225 : 315);
            return (a >= start && a <= end) || a + 360 <= end;
        }
        // Angle of the point on the ellipse, counter-clockwise from 3 o'clock (y grows down).
        double a = std::atan2(-static_cast<double>(dy) * std::max(rx, 1),
                              static_cast<double>(dx) * std::max(ry, 1)) *
                   180.0 / std::numbers::pi;
        if (a < 0) a += 360.0;
        constexpr double eps = 1e-9;
        return (a >= start - eps && a <= end + eps) || (a + 360.0 <= end + eps);
    };
    auto plot4 = [&](int x, int y) {
        const int pts[4][2] = {{x, -y}, {-x, -y}, {-x, y}, {x, y}};
        for (const auto& p : pts) {
            if (on_arc(p[0], p[1])) put_pixel(cx + p[0], cy + p[1], color_);
        }
    };
    if (rx == 0 || ry == 0) {
        for (int x = 0; x <= rx; ++x) plot4(x, 0);
        for (int y = 0; y <= ry; ++y) plot4(0, y);
        return;
    }
    // Midpoint ellipse over one quadrant, mirrored to the other three.
    const double rx2 = double(rx) * rx, ry2 = double(ry) * ry;
    int x = 0, y = ry;
    double px = 0, py = 2 * rx2 * y;
    double p = ry2 - rx2 * ry + 0.25 * rx2;
    while (px < py) {
        plot4(x, y);
        ++x;
        px += 2 * ry2;
        if (p < 0) {
            p += ry2 + px;
        } else {
            --y;
            py -= 2 * rx2;
            p += ry2 + px - py;
        }
    }
    p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
    while (y >= 0) {
        plot4(x, y);
        --y;
        py -= 2 * rx2;
        if (p > 0) {
            p += rx2 - py;
        } else {
            ++x;
            px += 2 * ry2;
            p += rx2 - py + px;
        }
    }
}

template <typename Plot>
void surface::draw_text(int x, int y, std::string_view text, Plot plot) const {
    if (font_ == 0) {
        const int s = text_size_;
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* glyph = fonts::bitmap_8x8[static_cast<uint8_t>(text[i])];
            const int gx = x + static_cast<int>(i) * 8 * s;
            for (int row = 0; row < 8; ++row) {
                for (int col = 0; col < 8; ++col) {
                    if (!((glyph[row] >> (7 - col)) & 1)) continue;
                    for (int dy = 0; dy < s; ++dy)
                        for (int dx = 0; dx < s; ++dx) plot(gx + col * s + dx, y + row * s + dy);
                }
            }
        }
        return;
    }
    const fonts::stroked_font& font = fonts::stroked(font_);
    const double scale = font.own_scale * stroked_size_factor(text_size_);
    double pen = x;
    for (char ch : text) {
        const fonts::stroked_glyph& glyph = font.glyphs[static_cast<uint8_t>(ch)];
        if (!glyph.present) continue;
        // The glyph's origin is rounded first, then each point's offset from it, so that
        // equal letters come out equal wherever they stand.
        const int origin = rounded(pen);
        bool have_last = false;
        int lx = 0, ly = 0;
        for (uint16_t i = 0; i < glyph.count; ++i) {
            const fonts::stroke_point& pt = font.points[glyph.first + i];
            if (pt.x == fonts::pen_up) {
                have_last = false;
                continue;
            }
            const int px = origin + rounded(pt.x * scale);
            const int py = y + rounded(pt.y * scale);
            const bool stroke_end =
                i + 1 == glyph.count || font.points[glyph.first + i + 1].x == fonts::pen_up;
            if (have_last) {
                trace_line(lx, ly, px, py, plot);
            } else if (stroke_end) {
                plot(px, py);  // a stroke of one point is a dot
            }
            lx = px;
            ly = py;
            have_last = true;
        }
        pen += glyph.advance * scale;
    }
}

void surface::outtext(int x, int y, std::string_view text) {
    draw_text(x, y, text, [this](int px, int py) { put_pixel(px, py, color_); });
}

box surface::text_ink(int x, int y, std::string_view text) const {
    box b{1, 1, 0, 0};
    bool any = false;
    draw_text(x, y, text, [&](int px, int py) {
        if (!any) {
            b = {px, py, px, py};
            any = true;
        }
        b.x1 = std::min(b.x1, px);
        b.y1 = std::min(b.y1, py);
        b.x2 = std::max(b.x2, px);
        b.y2 = std::max(b.y2, py);
    });
    return b;
}

void surface::draw_cell(int column, int row, uint8_t character, int color) {
    const uint8_t* glyph = fonts::bitmap_8x16[character];
    for (int j = 0; j < cell_height; ++j) {
        for (int i = 0; i < cell_width; ++i) {
            bool ink = (glyph[j] >> (7 - i)) & 1;
            put_pixel(column * cell_width + i, row * cell_height + j, ink ? color : 0);
        }
    }
}

void surface::scroll_text_window() {
    const int window_bytes = text_rows * cell_height * screen_width / 2;
    const int row_bytes = cell_height * screen_width / 2;
    std::copy(pixels_.begin() + row_bytes, pixels_.begin() + window_bytes, pixels_.begin());
    std::fill(pixels_.begin() + window_bytes - row_bytes, pixels_.begin() + window_bytes,
              uint8_t{0});
}

}  // namespace platform
