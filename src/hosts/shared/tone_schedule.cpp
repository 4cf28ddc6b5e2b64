// SPDX-License-Identifier: MIT
// Tone changes placed in the sample stream, and the square wave between them.
#include "tone_schedule.hpp"

#include <algorithm>
#include <cstdlib>

namespace platform {

void tone_schedule::change(int64_t at_ns, uint16_t hertz) {
    // The microseconds between a stop and the next start must not become silence.
    if (hertz != 0 && !changes_.empty() && changes_.back().hertz == 0 &&
        at_ns - changes_.back().at_ns < 1'000'000) {
        changes_.back().hertz = hertz;
        return;
    }
    changes_.push_back({at_ns, hertz});
}

void tone_schedule::silence() {
    changes_.clear();
    hertz_ = 0;
}

void tone_schedule::fill(int16_t* out, int count, int64_t now_ns) {
    if (!anchored_) {
        reanchor(now_ns);
        anchored_ = true;
        // Changes from before the first fill: the earliest goes to the first sample.
        if (!changes_.empty())
            anchor_sample_ += std::max<int64_t>(0, written_ - sample_at(changes_.front().at_ns));
    }
    // How far ahead of this buffer's start the mapping places a change made now.
    int64_t lead = sample_at(now_ns) - written_;
    bool silent = hertz_ == 0 && changes_.empty();
    int64_t tolerance = rate_ / 500;  // 2 ms
    if ((silent && std::abs(lead - lookahead_) > tolerance) || lead < count) reanchor(now_ns);
    if (silent) {
        // Nothing sounds and nothing is due: the buffer is silence, without a look per sample
        // (most buffers of a waiting game).
        std::fill(out, out + count, int16_t{0});
        written_ += count;
        return;
    }

    for (int i = 0; i < count; ++i) {
        int64_t sample = written_ + i;
        while (!changes_.empty() && sample_at(changes_.front().at_ns) <= sample) {
            hertz_ = changes_.front().hertz;
            phase_ = 0;  // each tone starts on a fresh edge
            changes_.pop_front();
        }
        if (hertz_ == 0) {
            out[i] = 0;
        } else {
            // Half periods counted exactly in whole numbers: even ones high, odd ones low.
            int64_t half = phase_ * 2 * hertz_ / rate_;
            out[i] = static_cast<int16_t>((half & 1) == 0 ? level_ : -level_);
            ++phase_;
        }
    }
    written_ += count;
}

}  // namespace platform
