// SPDX-License-Identifier: MIT
// The program shell: the main loop over the title screen, the main menu and the games.
#pragma once

// Runs the main menu for ever; the choice '3' ends the program.
[[noreturn]] void main_loop();
