// SPDX-License-Identifier: MIT
// Wiring of the platform core for the two programs' main functions and the backends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "backend.hpp"

namespace platform {

struct run_options {
    std::FILE* trace = nullptr;           // one line per platform call, or none
    std::vector<uint16_t> forced_random;  // values random() returns first, in order
};

// Binds the services of graphics.hpp and console.hpp to a backend. Call once, before the game.
void start(backend& host, run_options options);

// Writes the trace line of an event that is not a platform call and ends the process.
[[noreturn]] void terminate(int status, std::string_view trace_event);

// The picture as the services left it (for the replay's frame).
const surface& current_picture();

}  // namespace platform
