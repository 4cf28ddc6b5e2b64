// SPDX-License-Identifier: MIT
// The PC speaker's square wave as a sample stream: tone changes time-stamped by the program are
// placed at the samples that match their times. Host-neutral, no threads and no locks.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

// Wall time maps to samples from one anchor (the time of a fill and the stream position it
// wrote at) plus a fixed lookahead, so each change lands at the sample matching its time,
// however the fills fall. A device that runs faster or slower than the clock moves the stream
// away from that mapping; the anchor is then set anew while silent, or at once when changes
// would come too late (less than a buffer ahead).
//
// Times are nanoseconds of one steady clock, passed in by the caller. Not thread-safe: a host
// that fills from another thread guards every call with its own lock.
class tone_schedule {
  public:
    static constexpr int16_t amplitude = 3000;  // about a tenth of full scale

    // Loudness from 0 to 100; 100 is amplitude.
    void set_volume(int percent) { level_ = static_cast<int16_t>(amplitude * percent / 100); }

    // Sample rate in hertz, and how many samples after the mapped time a change sounds.
    void configure(int64_t rate, int64_t lookahead) {
        rate_ = rate;
        lookahead_ = lookahead;
    }

    // A change to hertz (0: silence) at at_ns. A tone started within a millisecond of a stop
    // that has not sounded yet replaces the stop: one change of tone, no sample of silence.
    void change(int64_t at_ns, uint16_t hertz);

    // Writes the next count samples of the stream; now_ns is the time of this fill. The first
    // fill anchors the stream; changes made before it play from the stream's start at their
    // own distances.
    void fill(int16_t* out, int count, int64_t now_ns);

    // Silence from the next sample on; pending changes are dropped.
    void silence();
    // Pending changes are dropped; what sounds now goes on.
    void drop_changes() { changes_.clear(); }

    // Samples written so far.
    int64_t written() const { return written_; }
    // Whether a tone sounds now or a change is still to be placed.
    bool busy() const { return hertz_ != 0 || !changes_.empty(); }

  private:
    struct pending {
        int64_t at_ns;
        uint16_t hertz;
    };

    int64_t sample_at(int64_t at_ns) const {
        return anchor_sample_ + (at_ns - anchor_ns_) * rate_ / 1'000'000'000 + lookahead_;
    }
    void reanchor(int64_t now_ns) {
        anchor_ns_ = now_ns;
        anchor_sample_ = written_;
    }

    int64_t rate_ = 48000;
    int64_t lookahead_ = 1024;
    std::deque<pending> changes_;
    bool anchored_ = false;
    int64_t anchor_ns_ = 0;
    int64_t anchor_sample_ = 0;
    int64_t written_ = 0;
    uint16_t hertz_ = 0;
    int64_t phase_ = 0;
    int16_t level_ = amplitude;
};

}  // namespace platform
