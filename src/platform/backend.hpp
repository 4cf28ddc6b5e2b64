// SPDX-License-Identifier: MIT
// What the platform core needs of a host: a clock, a place to show the picture, key input,
// a tone generator and the last steps before the process ends. One backend drives a real SDL
// window, the other a virtual clock for scripted replays.
#pragma once

#include <cstdint>
#include <deque>

#include "surface.hpp"

namespace platform {

// Queued keys: bytes 0..255 as read_key returns them; an extended key is 0 then its scan code.
using key_queue = std::deque<int>;
constexpr int break_key = -1;  // Ctrl-Break

class backend {
  public:
    virtual ~backend() = default;

    // Milliseconds since start, for the trace.
    virtual uint32_t now_ms() = 0;
    // Makes a display ready for the surface; false when there is none.
    virtual bool open_display() = 0;
    // Shows the picture; called whenever the program starts to wait and the picture changed.
    virtual void present(const surface& picture) = 0;
    // Blocks until at least one key is in keys.
    virtual void wait_for_key(key_queue& keys) = 0;
    // Blocks for the given time; keys that arrive meanwhile go to keys.
    virtual void sleep(uint16_t milliseconds, key_queue& keys) = 0;
    // Moves arrived keys to keys; when none waits it may block briefly, so that a loop of key
    // tests neither spins nor misses a key.
    virtual void poll_keys(key_queue& keys) = 0;
    // Square-wave tone at hertz; 0 is silence.
    virtual void tone(uint16_t hertz) = 0;
    // Last steps before the process ends with status: silence, files, window.
    virtual void finish(int status) = 0;
};

}  // namespace platform
