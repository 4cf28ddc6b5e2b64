// SPDX-License-Identifier: MIT
// The replay's host: scripted keys on a virtual clock, and the final picture as a PNG file.
#include "headless_backend.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "png_file.hpp"

namespace platform {

wait_end headless_backend::collect(key_queue& keys, bool waiting) {
    while (!script_.empty() && script_.front().at_ms <= clock_) {
        const timed_key next = script_.front();
        if (next.idle && !(waiting && keys.empty() && keys.held() == 0)) break;
        script_.pop_front();
        if (next.key == close_key) return wait_end::window_closed;
        keys.feed(next.key);  // never dropped: held until the buffer has room
    }
    return wait_end::done;
}

wait_end headless_backend::wait_for_key(key_queue& keys) {
    for (;;) {
        if (wait_end end = collect(keys, true); end != wait_end::done) return end;
        if (!keys.empty()) return wait_end::done;
        if (script_.empty()) return wait_end::out_of_keys;
        // Nothing happens until the next key arrives: the clock jumps there.
        clock_ = std::max<uint64_t>(clock_, script_.front().at_ms);
    }
}

wait_end headless_backend::sleep(uint16_t milliseconds, key_queue& keys) {
    const uint64_t end = clock_ + milliseconds;
    // Keys come in order at their times, so that a {Close} in the middle ends the wait there.
    while (!script_.empty() && !script_.front().idle && script_.front().at_ms <= end) {
        clock_ = std::max<uint64_t>(clock_, script_.front().at_ms);
        if (wait_end result = collect(keys, false); result != wait_end::done) return result;
    }
    clock_ = end;
    return collect(keys, false);
}

wait_end headless_backend::poll_keys(key_queue& keys) {
    // A loop of key tests would spin until the next key arrives: go there at once.
    return wait_for_key(keys);
}

void headless_backend::finish(int, const surface& picture) {
    if (!frame_) return;
    errno = 0;
    if (!write_png(frame_, picture)) frame_error_ = errno ? std::strerror(errno) : "write error";
}

}  // namespace platform
