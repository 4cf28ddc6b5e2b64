// SPDX-License-Identifier: MIT
// A recorded session's keys played in real time, for a host that shows the game as it was
// played: when each key reaches the keyboard buffer. The program takes the same keys at the
// same points of its run as in the headless runner, so that the trace and the picture are the
// runner's; a key waits for its place on the program's own clock (the sum of its delays) and, in
// a key wait, for the thinking time recorded with it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"

namespace platform {

class session_playback {
  public:
    // unmarked_think_ms: how long a key that came without a thinking time waits in a key wait (0
    // for a file that records them; some 150 ms for one of format 1, which records none).
    session_playback(std::vector<timed_key> keys, uint32_t unmarked_think_ms);

    // What a host's wait does next: end (window_closed at a recorded {Close}), or wait on until
    // next_ms real milliseconds from the wait's start and ask again; with neither, the wait has
    // no key to come (in a key wait: the keys have run out).
    struct step {
        wait_end end = wait_end::done;
        std::optional<uint32_t> next_ms;
    };

    // A key wait begins; the program has taken every key. key_wait, elapsed_ms after its start,
    // feeds the keys that have come by then: the next one, once its place on the program's clock
    // and its thinking time have passed, with those that came along with it (typed at once,
    // or while the program ran). Keys with a thinking time of their own wait for a key wait of
    // their own.
    void begin_key_wait();
    step key_wait(key_queue& keys, uint32_t elapsed_ms);

    // A delay of ms begins; sleep, elapsed_ms after its start, feeds the keys typed during the
    // delay whose time has come; end_sleep moves the clock to the delay's end.
    void begin_sleep(uint16_t ms);
    step sleep(key_queue& keys, uint32_t elapsed_ms);
    void end_sleep();

    // The program's clock as the keys have moved it.
    uint32_t clock() const { return clock_; }
    // The session's whole time at x1: its last key's place on the program's clock and every
    // thinking time (for a file of format 1, the unmarked one for each key).
    uint32_t whole_ms() const { return whole_ms_; }
    bool finished() const { return keys_.empty(); }

  private:
    // The next key fed; false at a {Close}.
    bool feed_next(key_queue& keys);
    uint32_t think_of(const timed_key& key) const {
        return key.think_ms.value_or(unmarked_think_ms_);
    }

    std::deque<timed_key> keys_;
    uint32_t unmarked_think_ms_;
    uint32_t whole_ms_ = 0;
    uint32_t clock_ = 0;
    uint32_t wait_clock_ = 0;  // the clock when the key wait began
    uint32_t sleep_start_ = 0, sleep_end_ = 0;
};

}  // namespace platform
