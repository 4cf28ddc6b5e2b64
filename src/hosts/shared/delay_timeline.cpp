// SPDX-License-Identifier: MIT
// The delays' time line.
#include "delay_timeline.hpp"

namespace platform {

int64_t delay_timeline::delay(int64_t now_ns, uint32_t milliseconds) {
    int64_t began = now_ns;
    if (last_ == last_call::present) {
        began = present_began_ns_;
    } else if (last_ == last_call::line && now_ns - line_ns_ <= catch_up_ns) {
        began = line_ns_;
    }
    last_ = last_call::line;
    line_ns_ = began + int64_t{milliseconds} * 1'000'000;
    return line_ns_;
}

}  // namespace platform
