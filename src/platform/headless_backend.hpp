// SPDX-License-Identifier: MIT
// A host with no window and no sound: a virtual clock that delays advance, and keys that
// arrive at the times a script gives. When the program waits for a key that will never come,
// the run ends with status 99.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"

namespace platform {

constexpr int out_of_keys_status = 99;

class headless_backend : public backend {
  public:
    headless_backend(std::vector<timed_key> script, std::string frame_path)
        : script_(script.begin(), script.end()), frame_path_(std::move(frame_path)) {}

    uint32_t now_ms() override { return clock_; }
    bool open_display() override { return true; }
    void present(const surface&) override {}
    void wait_for_key(key_queue& keys) override;
    void sleep(uint16_t milliseconds, key_queue& keys) override;
    void poll_keys(key_queue& keys) override;
    void tone(uint16_t) override {}
    void finish(int status) override;

  private:
    void collect(key_queue& keys);
    // Jumps the clock to the next key's arrival; the run ends when no key is left.
    void advance_to_next_key();

    std::deque<timed_key> script_;
    std::string frame_path_;
    uint32_t clock_ = 0;
};

}  // namespace platform
