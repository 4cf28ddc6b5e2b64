// SPDX-License-Identifier: MIT
// When the program's delays begin and end, and the time of its tones: the one rule for every
// host, with the lateness a host's delays make up as its one setting.
#pragma once

#include <cstdint>

namespace platform {

// Times are nanoseconds of one steady clock, passed in by the host.
//
// A delay lasts its time from when the program began to wait: from the start of the present
// just before it (showing the picture, which each wait begins with, is part of the wait), else
// from the delay's call. Tones and delays one after another are one line (a jingle): a tone's
// time is where the line is, the end of the delay before it, and a delay in a line begins where
// the line is when that is at most make_up_ns before its own start: a delay that ended late is
// made up by the next, and a tone lasts exactly the delays after it. A line starts at the first
// tone or delay after a key read or key test (or the run's start).
//
// The desktop makes up nothing (desktop_make_up_ns): its sleeps end within a fraction of a
// millisecond and each of its delays lasts its whole time. The page's timers end late by
// milliseconds, and by much more on a busy machine, while its tones are played ahead of time on
// the line; it makes up to page_make_up_ns (two of its tone lookaheads, audio.js), beyond which a
// late line starts again rather than hurrying every delay after it.
class delay_timeline {
  public:
    static constexpr int64_t desktop_make_up_ns = 0;
    static constexpr int64_t page_make_up_ns = 200'000'000;

    explicit delay_timeline(int64_t make_up_ns) : make_up_ns_(make_up_ns) {}

    // The program began to show a picture.
    void presented(int64_t now_ns) {
        presented_ = true;
        present_began_ns_ = now_ns;
    }
    // The program changed the tone: returns the tone's time on the line.
    int64_t toned(int64_t now_ns) {
        presented_ = false;
        if (!in_line_) {
            in_line_ = true;
            line_ns_ = now_ns;
        }
        return line_ns_;
    }
    // The program waited for a key or tested for one: the line ends.
    void waited() {
        presented_ = false;
        in_line_ = false;
    }
    // A delay of milliseconds asked for at now: when it ends.
    int64_t delay(int64_t now_ns, uint32_t milliseconds);

  private:
    int64_t make_up_ns_;
    bool presented_ = false;  // the last call was a present
    int64_t present_began_ns_ = 0;
    bool in_line_ = false;
    int64_t line_ns_ = 0;  // a tone's time, or the end of the last delay
};

}  // namespace platform
