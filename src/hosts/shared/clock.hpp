// SPDX-License-Identifier: MIT
// The hosts' clock: nanoseconds of std::chrono::steady_clock, and a sleep to a point on it.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Nanoseconds on the steady clock (an arbitrary start, never set back).
inline int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sleeps until monotonic_ns() reaches deadline_ns; signals do not cut it short. In clock.cpp,
// for hosts with std::this_thread; a host without threads (the browser) waits its own way.
void sleep_until_ns(int64_t deadline_ns);

}  // namespace platform
