// SPDX-License-Identifier: MIT
// Reading the console window's cells back from the picture, for the fuzz target's checks.
// Built without coverage counting: its pixel loops guide nothing and would only slow every
// input down.
#pragma once

#include <cstdint>

#include "surface.hpp"

// True when the console cell shows the character in the echo colour, and nothing else.
bool cell_shows(const platform::surface& picture, int column, int row, uint8_t character);
