// SPDX-License-Identifier: MIT
// A host with no window and no sound: a virtual clock that delays advance, and keys that
// arrive at the times a script gives. When the program waits for a key that will never come,
// the wait reports out_of_keys. At the end the last picture goes to a PNG file, if one is named.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"

namespace platform {

class headless_backend : public backend {
  public:
    headless_backend(std::vector<timed_key> script, std::string frame_path)
        : script_(script.begin(), script.end()), frame_path_(std::move(frame_path)) {}

    uint32_t now_ms() override { return clock_; }
    bool open_display() override { return true; }
    void present(const surface&) override {}
    wait_end wait_for_key(key_queue& keys) override;
    wait_end sleep(uint16_t milliseconds, key_queue& keys) override;
    wait_end poll_keys(key_queue& keys) override;
    void tone(uint16_t) override {}
    void finish(int status, const surface& picture) override;

  private:
    void collect(key_queue& keys);
    std::deque<timed_key> script_;
    std::string frame_path_;
    uint32_t clock_ = 0;
};

}  // namespace platform
