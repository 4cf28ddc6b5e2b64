// SPDX-License-Identifier: MIT
// The browser's host, for the web program's entry: the backend over the page's imports, a
// trace that goes to the browser's console, and the wait a watched session plays on.
#pragma once

#include <cstdio>

#include "backend.hpp"
#include "session_watch.hpp"

namespace web {

// The one backend of the page; the program binds the core to it.
platform::backend& host_backend();
// A stream whose lines go to the page's console (the page shows them with ?trace=1).
std::FILE* open_trace();
// The host as a watched session waits on it (session_watch.hpp); from then on the player's
// keys are the viewer's, and do not reach the program.
platform::watch_host& watch_host();

}  // namespace web
