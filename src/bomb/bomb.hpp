// SPDX-License-Identifier: MIT
// The bomb-code game: difficulty menu, difficulty table and defusals.
#pragma once

// Draws the difficulty menu over a fresh title screen and runs defusals at the chosen
// difficulty; returns when the player leaves the bomb-code game.
void choose_difficulty();
