// SPDX-License-Identifier: MIT
// Wiring of the platform core for the programs' main functions: a host, the trace, and fixed
// random values for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "backend.hpp"

namespace platform {

struct run_options {
    std::FILE* trace = nullptr;           // one line per platform call, or none
    std::vector<uint16_t> forced_random;  // values random() returns first, in order
    // Called when a forced value is not below random()'s n, before the program ends with
    // forced_random_misfit_status (the caller says why, in its own words).
    std::function<void(uint16_t value, uint16_t n)> forced_random_misfit = nullptr;
};
constexpr int forced_random_misfit_status = 2;

// Binds the services of graphics.hpp and console.hpp to a backend. Call once, before the game.
void start(backend& host, run_options options);

// The one way the program ends: writes the trace line of the event (when it is not a platform
// call, such as window_closed), lets the host finish, closes the trace, exits with status.
[[noreturn]] void terminate(int status, std::string_view trace_event);

}  // namespace platform
