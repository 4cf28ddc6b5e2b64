// SPDX-License-Identifier: MIT
// The main loop: the title screen, the main menu and the game each menu key starts.
#include "shell/shell.hpp"

#include "bomb/bomb.hpp"
#include "cards/cards.hpp"
#include "common/screens.hpp"
#include "platform/console.hpp"
#include "platform/graphics.hpp"

namespace {
char menu_key;
}  // namespace

void main_loop() {
    for (;;) {
        show_title_screen();
        show_main_menu();
        menu_key = read_key();
        switch (menu_key) {
            case '1':
                outtextxy(390, 385, "1");
                delay(1000);
                choose_difficulty();
                break;
            case '2':
                outtextxy(390, 385, "2");
                delay(1000);
                play_card_game();
                break;
            case '3':
                outtextxy(390, 385, "3");
                delay(1000);
                closegraph();
                end_program(0);
            default:
                break;
        }
    }
}
