// SPDX-License-Identifier: MIT
// The program shell: the main loop, the title screen and the main menu.
#pragma once

// Runs the main menu for ever; the choice '3' ends the program.
[[noreturn]] void main_loop();
// Re-opens the graphics surface and draws the title: fan, frame, title word, red warning.
void show_title_screen();
// Plays the menu jingle, draws the three choices and the prompt, and sets money to 1000.
void show_main_menu();
