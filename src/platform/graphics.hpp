// SPDX-License-Identifier: MIT
// The graphics surface the game draws on: 640x480, 16 colours, a global drawing state,
// arcs, rectangles, patterned bars and text in four fonts.
#pragma once

#include <cstdint>
#include <string_view>

// Opens the surface (or re-opens an open one in place): screen black, default palette and
// every drawing setting back at its default. driver 0 asks for detection; both are filled in.
void initgraph(int16_t& driver, int16_t& mode, std::string_view path);
// Back to the text screen; the surface's memory is released.
void closegraph();

void cleardevice();
void setbkcolor(int16_t color);
void setcolor(int16_t color);
int16_t getmaxcolor();

// Arc of the ellipse about (x, y) from start to end degrees, counter-clockwise, 0 at 3 o'clock.
void ellipse(int16_t x, int16_t y, int16_t start, int16_t end, int16_t rx, int16_t ry);
void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

constexpr int16_t solid_fill = 1;
constexpr int16_t xhatch_fill = 8;
void setfillstyle(int16_t pattern, int16_t color);
// Filled with the fill pattern and colour, no outline.
void bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

constexpr int16_t default_font = 0;  // 8x8 bitmap, scaled by its size
constexpr int16_t triplex_font = 1;  // stroked serif
constexpr int16_t small_font = 2;    // stroked light face
constexpr int16_t sans_serif_font = 3;
constexpr int16_t horiz_dir = 0;
void settextstyle(int16_t font, int16_t direction, int16_t size);
// Text in the drawing colour with its top-left corner at (x, y); only glyph pixels are set.
void outtextxy(int16_t x, int16_t y, std::string_view text);
