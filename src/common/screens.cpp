// SPDX-License-Identifier: MIT
// The title screen, the main menu and the balance they reset.
#include "common/screens.hpp"

#include <cstdint>

#include "common/money.hpp"
#include "platform/console.hpp"
#include "platform/graphics.hpp"

// Draws the title and the menu on one graphics surface and sets the starting balance.
// show_title_screen opens that surface, so it has to run first; show_main_menu adds its lines to
// the picture without clearing it, and puts money back to 1000 each time it is shown.
int16_t money;

namespace {
int16_t graph_driver;
int16_t graph_mode;
}  // namespace

void show_title_screen() {
    graph_driver = 0;  // detect
    initgraph(graph_driver, graph_mode, "");
    setbkcolor(2);
    const uint8_t fan_x = 200;
    for (uint8_t i = 1; i <= 10; ++i) ellipse(fan_x, 120, 0, 270, 100, 10 * i);
    // The product is computed as int, so 2 * 200 gives 400 although fan_x itself is only eight
    // bits wide.
    rectangle(fan_x, 120, 2 * fan_x, 2 * fan_x);
    rectangle(380, 380, 400, 400);
    settextstyle(sans_serif_font, horiz_dir, 3);
    outtextxy(225, 145, "BOLTRAMIXEN");
    settextstyle(default_font, horiz_dir, 1);
    setcolor(4);
    rectangle(200, 410, 400, 460);
    outtextxy(205, 420, "FIGYELEM! NE NYOMJ");
    outtextxy(205, 430, "ENTERT!A SZAM BEIRASA");
    outtextxy(205, 440, "UTAN A PROGRAM AUTO-");
    outtextxy(205, 450, "MATIKUSAN BELEP!!!");
    // The menu sets no colour of its own, so without this its text would come out in the warning's
    // colour.
    setcolor(15);
}

void show_main_menu() {
    for (uint8_t j = 1; j <= 5; ++j) {
        sound(100 * j);
        delay(100);
        no_sound();
    }
    settextstyle(triplex_font, horiz_dir, 2);
    outtextxy(225, 220, "1 : Bomber!");
    outtextxy(225, 270, "2 : Lotto!");
    outtextxy(225, 320, "3 : Kilepes");
    settextstyle(small_font, horiz_dir, 4);
    outtextxy(205, 385, "Ird be a megfelelo kodot!");
    money = 1000;
}
