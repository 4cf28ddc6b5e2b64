// SPDX-License-Identifier: MIT
// A host with no window and no sound: a virtual clock that delays advance, and keys that
// arrive at the times a script gives. When the program waits for a key that will never come,
// the wait reports out_of_keys; at a {Close} in the script it reports the window closed. At
// the end the last picture goes to a PNG file, if one is given.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"

namespace platform {

class headless_backend : public backend {
  public:
    // frame: an open file for the last picture, or nullptr for none; the host does not close it.
    headless_backend(std::vector<timed_key> script, std::FILE* frame)
        : script_(script.begin(), script.end()), frame_(frame) {}

    uint64_t now_ms() override { return clock_; }
    bool open_display() override { return true; }
    void present(const surface&) override {}
    wait_end wait_for_key(key_queue& keys) override;
    wait_end sleep(uint16_t milliseconds, key_queue& keys) override;
    wait_end poll_keys(key_queue& keys) override;
    void tone(uint16_t) override {}
    void finish(int status, const surface& picture) override;

    // Why the frame could not be written at the end; empty when it was (or none was asked).
    const std::string& frame_error() const { return frame_error_; }

  private:
    // Moves the keys that have arrived by the clock into keys. A key held by {idle} comes only
    // while the program waits for a key (waiting) and has taken every key before it.
    wait_end collect(key_queue& keys, bool waiting);

    std::deque<timed_key> script_;
    std::FILE* frame_;
    std::string frame_error_;
    uint64_t clock_ = 0;  // passes 2^32 ms when the script and the program's delays do
};

}  // namespace platform
