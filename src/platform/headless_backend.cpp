// SPDX-License-Identifier: MIT
// The replay's host: scripted keys on a virtual clock, and the final picture as a PNG file.
#include "headless_backend.hpp"

#include <algorithm>
#include <cstdio>

#include "png_file.hpp"

namespace platform {

void headless_backend::collect(key_queue& keys) {
    while (!script_.empty() && script_.front().at_ms <= clock_) {
        keys.feed(script_.front().key);  // never dropped: held until the buffer has room
        script_.pop_front();
    }
}

wait_end headless_backend::wait_for_key(key_queue& keys) {
    collect(keys);
    if (!keys.empty()) return wait_end::done;
    if (script_.empty()) return wait_end::out_of_keys;
    // Nothing happens until the next key arrives: the clock jumps there.
    clock_ = std::max(clock_, script_.front().at_ms);
    collect(keys);
    return wait_end::done;
}

wait_end headless_backend::sleep(uint16_t milliseconds, key_queue& keys) {
    clock_ += milliseconds;
    collect(keys);
    return wait_end::done;
}

wait_end headless_backend::poll_keys(key_queue& keys) {
    // A loop of key tests would spin until the next key arrives: go there at once.
    return wait_for_key(keys);
}

void headless_backend::finish(int, const surface& picture) {
    if (!frame_path_.empty() && !write_png(frame_path_, picture))
        std::fprintf(stderr, "boltramixen-replay: cannot write %s\n", frame_path_.c_str());
}

}  // namespace platform
