// SPDX-License-Identifier: MIT
// The delays' line.
#include "delay_timeline.hpp"

#include <algorithm>

namespace platform {

int64_t delay_timeline::delay(int64_t now_ns, uint32_t milliseconds) {
    const int64_t own_start = presented_ ? present_began_ns_ : now_ns;
    presented_ = false;
    // Lateness beyond make_up_ns_ is dropped: with 200 ms allowed, a line at 1000 ms and an own
    // start at 1250 begin the delay at 1050.
    const int64_t began = in_line_ ? std::max(line_ns_, own_start - make_up_ns_) : own_start;
    in_line_ = true;
    line_ns_ = began + int64_t{milliseconds} * 1'000'000;
    return line_ns_;
}

}  // namespace platform
