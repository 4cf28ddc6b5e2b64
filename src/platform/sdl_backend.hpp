// SPDX-License-Identifier: MIT
// The real host: an SDL2 window showing the picture scaled by whole multiples, the keyboard,
// and a square-wave tone generator on the sound device. It wires sdl_video, sdl_events,
// sdl_sound, the clock and the timing log together.
#pragma once

#include <memory>

#include "backend.hpp"

namespace platform {

std::unique_ptr<backend> make_sdl_backend();

}  // namespace platform
