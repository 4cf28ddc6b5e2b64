// SPDX-License-Identifier: MIT
#include "headless_backend.hpp"

#include <algorithm>
#include <cstdio>

#include "png_file.hpp"
#include "runtime.hpp"

namespace platform {

void headless_backend::collect(key_queue& keys) {
    while (!script_.empty() && script_.front().at_ms <= clock_) {
        keys.push_back(script_.front().key);
        script_.pop_front();
    }
}

void headless_backend::advance_to_next_key() {
    if (script_.empty()) terminate(out_of_keys_status, "out_of_keys");
    clock_ = std::max(clock_, script_.front().at_ms);
}

void headless_backend::wait_for_key(key_queue& keys) {
    collect(keys);
    if (!keys.empty()) return;
    advance_to_next_key();
    collect(keys);
}

void headless_backend::sleep(uint16_t milliseconds, key_queue& keys) {
    clock_ += milliseconds;
    collect(keys);
}

void headless_backend::poll_keys(key_queue& keys) {
    // A loop of key tests would spin until the next key arrives: go there at once.
    wait_for_key(keys);
}

void headless_backend::finish(int) {
    if (!frame_path_.empty() && !write_png(frame_path_, current_picture()))
        std::fprintf(stderr, "boltramixen-replay: cannot write %s\n", frame_path_.c_str());
}

}  // namespace platform
