// SPDX-License-Identifier: MIT
// The title screen and the main menu: the shell shows them, and the bomb-code game returns
// to them when the player leaves it.
#pragma once

// Re-opens the graphics surface and draws the title: fan, frame, title word, red warning.
void show_title_screen();
// Plays the menu jingle, draws the three choices and the prompt, and sets money to 1000.
void show_main_menu();
