// SPDX-License-Identifier: MIT
// The window's own icon, drawn from the title screen as the installed icons are (the fan and
// the frame, transparent around them), as icon_size x icon_size RGBA bytes.
#pragma once

#include <cstdint>

namespace platform {

extern const int icon_size;
extern const uint8_t icon_rgba[];

}  // namespace platform
