// SPDX-License-Identifier: MIT
// The bomb-code game: difficulty menu, difficulty table and defusals.
#pragma once

#include <cstdint>

// The player's balance; wraps modulo 65,536. The main menu sets it to 1000.
extern int16_t money;

// Draws the difficulty menu over a fresh title screen and runs defusals at the chosen
// difficulty; returns when the player leaves the bomb-code game.
void choose_difficulty();
