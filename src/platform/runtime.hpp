// SPDX-License-Identifier: MIT
// Wiring of the platform core for the programs' main functions: a host, the trace, fixed
// random values for tests and replays, a session being recorded, and the program's last step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.hpp"

namespace platform {

struct run_options {
    std::FILE* trace = nullptr;           // one line per platform call, or none
    std::vector<uint16_t> forced_random;  // values random() returns first, in order
    // Whether forced value number index fits its call random(n); when it does not, the
    // function says why, in the caller's words, and the program ends with
    // forced_random_misfit_status. Unset, a value fits when it is below n.
    std::function<bool(size_t index, uint16_t value, uint16_t n)> forced_random_fits = nullptr;
    session_recorder* recorder = nullptr;  // the session being recorded, or none
    session_player* player = nullptr;      // the session being watched, or none
    // The last step before the process ends, after the host has finished and the trace is
    // flushed: given the program's status, returns the status the process ends with.
    std::function<int(int status)> at_end = nullptr;
    // Called once when a trace line cannot be written (errno's value given); the trace is then
    // closed and the program goes on without it. Unset, the core keeps writing.
    std::function<void(int error)> trace_failed = nullptr;
};
constexpr int forced_random_misfit_status = 2;

// Binds the services of graphics.hpp and console.hpp to a backend. Call once, before the game.
void start(backend& host, run_options options);

// A trace line of the host's own (a screenshot), at the present time.
void trace_host_event(std::string_view line);

// What the PC's screen showed once the program had ended with status: the last picture, with
// the runtime error's line where the console cursor stood for 106 ("^C" is on it already after
// Ctrl-Break). For hosts that keep the end in view; the program's own picture is not changed.
surface end_screen(int status);

// The one way the program ends: writes the trace line of the event (when it is not a platform
// call, such as window_closed), lets the host finish, closes the trace, exits with status.
[[noreturn]] void terminate(int status, std::string_view trace_event);

// The console call that waits for a key now, or last did: read_key, read_number_line or
// key_pressed (for the replay's message when its keys run out).
std::string_view waiting_call();
// The errno of the first write to the trace that failed, or 0.
int trace_write_error();

}  // namespace platform
