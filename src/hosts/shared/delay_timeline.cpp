// SPDX-License-Identifier: MIT
// The delays' time line.
#include "delay_timeline.hpp"

namespace platform {

int64_t delay_timeline::delay(int64_t now_ns, uint32_t milliseconds) {
    int64_t began = now_ns;
    if (last_ == last_call::present) {
        began = present_began_ns_;
    } else if (last_ == last_call::delay && now_ns - deadline_ns_ <= catch_up_ns) {
        began = deadline_ns_;
    }
    last_ = last_call::delay;
    deadline_ns_ = began + int64_t{milliseconds} * 1'000'000;
    return deadline_ns_;
}

}  // namespace platform
