// SPDX-License-Identifier: MIT
// When the program's delays begin and end, the one rule for every host: a delay after a
// picture began with its present, tones and delays one after another keep one time line.
#pragma once

#include <cstdint>

namespace platform {

// Times are nanoseconds of one steady clock, passed in by the host.
//
// Tones and delays one after another keep one time line (a jingle): a tone is at the line's
// time, the end of the delay before it, or starts the line at its own time; a delay after a tone
// or a delay begins where the line is, so that a tone lasts its delay exactly and a delay that
// ended late is made up by the next. Showing the picture, which each wait begins with, is part
// of the line; a delay that follows a present with no line before it began when the present
// began. A delay that ended more than catch_up_ns late (a
// stalled machine, a page in a background tab) starts the line again from now, rather than
// hurrying the delays after it. Any other delay begins now.
class delay_timeline {
  public:
    static constexpr int64_t catch_up_ns = 200'000'000;

    // The program began to show a picture.
    void presented(int64_t now_ns) {
        if (last_ == last_call::line) return;
        last_ = last_call::present;
        present_began_ns_ = now_ns;
    }
    // The program changed the tone: returns the tone's time on the line.
    int64_t toned(int64_t now_ns) {
        if (last_ != last_call::line) {
            last_ = last_call::line;
            line_ns_ = now_ns;
        }
        return line_ns_;
    }
    // The program waited for a key or tested for one: the line ends.
    void waited() { last_ = last_call::other; }
    // A delay of milliseconds asked for at now: when it ends.
    int64_t delay(int64_t now_ns, uint32_t milliseconds);

  private:
    enum class last_call { other, present, line };
    last_call last_ = last_call::other;
    int64_t present_began_ns_ = 0;
    int64_t line_ns_ = 0;  // where the line is, while last_ is line: a tone's time, a delay's end
};

}  // namespace platform
