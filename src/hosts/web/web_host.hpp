// SPDX-License-Identifier: MIT
// The browser's host, for the web program's entry: the backend over the page's imports, a
// trace that goes to the browser's console, and a recorded session played in real time.
#pragma once

#include <cstdio>

#include "backend.hpp"
#include "session_playback.hpp"

namespace web {

// The one backend of the page; the program binds the core to it.
platform::backend& host_backend();
// A stream whose lines go to the page's console (the page shows them with ?trace=1).
std::FILE* open_trace();
// Plays a recorded session in real time (it outlives the run): its keys at their times, in
// place of the player's, which then do not reach the program.
void play(platform::session_playback& playback);

}  // namespace web
