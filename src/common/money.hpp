// SPDX-License-Identifier: MIT
// The player's balance, shared by the main menu that resets it and the bomb-code game.
#pragma once

#include <cstdint>

// The player's balance; wraps modulo 65,536. The main menu sets it to 1000.
extern int16_t money;
