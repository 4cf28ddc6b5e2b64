// SPDX-License-Identifier: MIT
// When the program's delays begin and end, the one rule for every host: a delay after a
// picture began with its present, delays one after another keep one time line, and the tones
// between them belong to that line.
#pragma once

#include <cstdint>

namespace platform {

// Times are nanoseconds of one steady clock, passed in by the host.
//
// A delay that follows a present began when the present began: showing the picture is part of
// the wait. A delay that follows another delay, with nothing but tones between them, begins
// where that one was due to end, so that a run of delays (a jingle) keeps one time line: a delay
// that ended late is made up by the next, and the tones keep their lengths. A delay that ended
// more than catch_up_ns late (a stalled machine, a page in a background tab) starts the line
// again from now, rather than hurrying the delays after it. Any other delay begins now.
class delay_timeline {
  public:
    static constexpr int64_t catch_up_ns = 200'000'000;

    // The program began to show a picture.
    void presented(int64_t now_ns) {
        last_ = last_call::present;
        present_began_ns_ = now_ns;
    }
    // The program changed the tone: the line goes on, but a delay after it no longer began with
    // a picture. Returns the tone's time on the line: the end of the delay before it when it
    // followed one, else now.
    int64_t toned(int64_t now_ns) {
        if (last_ == last_call::present) last_ = last_call::other;
        return last_ == last_call::delay ? deadline_ns_ : now_ns;
    }
    // The program waited for a key or tested for one: the line ends.
    void waited() { last_ = last_call::other; }
    // A delay of milliseconds asked for at now: when it ends.
    int64_t delay(int64_t now_ns, uint32_t milliseconds);

  private:
    enum class last_call { other, present, delay };
    last_call last_ = last_call::other;
    int64_t present_began_ns_ = 0;
    int64_t deadline_ns_ = 0;  // the end of the last delay, while last_ is delay
};

}  // namespace platform
