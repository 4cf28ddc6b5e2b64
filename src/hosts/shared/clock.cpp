// SPDX-License-Identifier: MIT
// Sleeping on the steady clock, for hosts with threads.
#include "clock.hpp"

#include <thread>

namespace platform {

void sleep_until_ns(int64_t deadline_ns) {
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadline_ns)};
    // sleep_until checks the clock again after each sleep, so an interrupted sleep goes on.
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

}  // namespace platform
