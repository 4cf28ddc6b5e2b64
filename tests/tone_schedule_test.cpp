// SPDX-License-Identifier: MIT
// The tone schedule on a fake clock: tones land on the samples their times map to, a device
// that runs off the clock is followed, and a stop right before a start leaves no silence.
#include "tone_schedule.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int64_t ms = 1'000'000;  // nanoseconds
constexpr int64_t rate = 48000;
constexpr int64_t samples_per_ms = rate / 1000;
constexpr int64_t lookahead = 960;  // 20 ms
constexpr int buffer = 480;         // 10 ms of stream

// A device asking for a buffer every period_ns of wall time (10 ms when it keeps the clock's
// pace), and everything it was given.
struct fake_device {
    explicit fake_device(int64_t period_ns = 10 * ms) : period(period_ns) {
        schedule.configure(rate, lookahead);
    }

    void fill() {
        int16_t out[buffer];
        schedule.fill(out, buffer, now);
        stream.insert(stream.end(), out, out + buffer);
        now += period;
    }
    // Fills until the wall clock reaches at_ns.
    void run_until(int64_t at_ns) {
        while (now <= at_ns) fill();
    }
    void change_at(int64_t at_ns, uint16_t hertz) {
        run_until(at_ns - 1);
        schedule.change(at_ns, hertz);
    }

    // The sample at which the first run of sound after from begins, and where it ends.
    int64_t first_sound(int64_t from = 0) const {
        for (int64_t i = from; i < static_cast<int64_t>(stream.size()); ++i)
            if (stream[i] != 0) return i;
        return -1;
    }
    int64_t first_silence(int64_t from) const {
        for (int64_t i = from; i < static_cast<int64_t>(stream.size()); ++i)
            if (stream[i] == 0) return i;
        return -1;
    }

    platform::tone_schedule schedule;
    int64_t period;
    int64_t now = 1000 * ms;  // an arbitrary point of the steady clock
    std::vector<int16_t> stream;
};

TEST(tone_schedule, a_tone_starts_and_ends_on_the_samples_its_times_map_to) {
    fake_device device;
    const int64_t t0 = device.now;
    device.fill();  // the anchor: t0 is sample 0, a change sounds a lookahead later
    device.change_at(t0 + 25 * ms, 440);
    device.change_at(t0 + 125 * ms, 0);
    device.run_until(t0 + 300 * ms);

    const int64_t start = 25 * samples_per_ms + lookahead;
    const int64_t end = 125 * samples_per_ms + lookahead;
    EXPECT_EQ(device.first_sound(), start);
    EXPECT_EQ(device.first_silence(start), end);
    EXPECT_EQ(device.first_sound(end), -1);
    // A square wave from a rising edge: 440 Hz is 44 periods in 100 ms, half of them high.
    EXPECT_EQ(device.stream[start], platform::tone_schedule::amplitude);
    int rising = 0, high = 0;
    for (int64_t i = start; i < end; ++i) {
        if (device.stream[i] > 0) ++high;
        if (i > start && device.stream[i] > 0 && device.stream[i - 1] < 0) ++rising;
    }
    EXPECT_EQ(rising + 1, 44);
    EXPECT_NEAR(high, (end - start) / 2.0, 55);
}

TEST(tone_schedule, tones_asked_for_before_the_first_fill_keep_their_distances) {
    fake_device device;
    const int64_t t0 = device.now;
    device.schedule.change(t0 - 40 * ms, 880);  // the device opened 40 ms after the tone
    device.schedule.change(t0 + 60 * ms, 0);
    device.schedule.change(t0 + 70 * ms, 440);
    device.schedule.change(t0 + 80 * ms, 0);
    device.run_until(t0 + 300 * ms);

    EXPECT_EQ(device.first_sound(), 0);
    EXPECT_EQ(device.first_silence(0), 100 * samples_per_ms);
    EXPECT_EQ(device.first_sound(100 * samples_per_ms), 110 * samples_per_ms);
    EXPECT_EQ(device.first_silence(110 * samples_per_ms), 120 * samples_per_ms);
}

TEST(tone_schedule, a_device_off_the_clock_is_followed_while_silent) {
    // Without a new anchor, 5% in 2 s would put a tone 100 ms away from where it belongs.
    for (int64_t period : {int64_t{10'500'000}, int64_t{9'500'000}}) {
        fake_device device(period);
        device.run_until(device.now + 2000 * ms);
        const int64_t asked = device.now - period / 2;  // between two fills
        device.schedule.change(asked, 440);
        device.schedule.change(asked + 50 * ms, 0);
        device.run_until(device.now + 200 * ms);

        // Where the tone belongs: a lookahead after the stream position of its time, that
        // position estimated from the two fills around it.
        const int64_t stream_then =
            static_cast<int64_t>(device.stream.size()) - (device.now - asked) * buffer / period;
        const int64_t start = device.first_sound();
        EXPECT_NEAR(start, stream_then + lookahead, 2 * samples_per_ms + buffer / 10.0)
            << "fill period " << period;
        // The tone itself keeps its length: no new anchor while it sounds.
        EXPECT_EQ(device.first_silence(start) - start, 50 * samples_per_ms) << period;
    }
}

TEST(tone_schedule, a_device_ahead_of_the_clock_is_followed_before_changes_come_too_late) {
    // 10% fast under a tone that never stops: without a new anchor, after a second the
    // changes below would all map to samples already written, and sound at one sample.
    fake_device device(9 * ms);
    device.fill();
    device.change_at(device.now, 440);
    const int64_t t = device.now + 1000 * ms;
    device.change_at(t, 0);
    device.change_at(t + 20 * ms, 880);
    device.change_at(t + 50 * ms, 0);
    device.run_until(t + 300 * ms);

    const int64_t gap = device.first_silence(device.first_sound());
    const int64_t second = device.first_sound(gap);
    ASSERT_GT(second, 0);
    // A new anchor may fall between two changes and move the later one by the drift since the
    // last anchor, at most a buffer.
    EXPECT_NEAR(second - gap, 20 * samples_per_ms, buffer);
    EXPECT_NEAR(device.first_silence(second) - second, 30 * samples_per_ms, buffer);
}

TEST(tone_schedule, a_stop_right_before_a_start_is_one_change_of_tone) {
    struct join_case {
        int64_t gap_ns;  // from the stop to the next start
        int64_t silent_samples;
    };
    const join_case cases[] = {
        {0, 0},
        {300'000, 0},  // microseconds of program time between no_sound and sound
        {999'000, 0},
        {2 * ms, 2 * samples_per_ms},
    };
    for (const join_case& c : cases) {
        fake_device device;
        const int64_t t0 = device.now;
        device.fill();
        device.change_at(t0 + 10 * ms, 440);
        device.change_at(t0 + 50 * ms, 0);
        device.change_at(t0 + 50 * ms + c.gap_ns, 880);
        device.change_at(t0 + 100 * ms, 0);
        device.run_until(t0 + 300 * ms);

        const int64_t start = device.first_sound();
        ASSERT_EQ(start, 10 * samples_per_ms + lookahead);
        const int64_t gap = device.first_silence(start);
        if (c.silent_samples == 0) {
            EXPECT_EQ(gap, 100 * samples_per_ms + lookahead) << c.gap_ns;
        } else {
            EXPECT_EQ(gap, 50 * samples_per_ms + lookahead) << c.gap_ns;
            EXPECT_EQ(device.first_sound(gap) - gap, c.silent_samples) << c.gap_ns;
        }
        // The second tone, 880 Hz (a half period is 27.3 samples), starts on a fresh edge.
        const int64_t second = 50 * samples_per_ms + lookahead + c.silent_samples;
        EXPECT_GT(device.stream[second], 0) << c.gap_ns;
        EXPECT_GT(device.stream[second + 27], 0) << c.gap_ns;
        EXPECT_LT(device.stream[second + 28], 0) << c.gap_ns;
    }
}

TEST(tone_schedule, silence_stops_the_tone_at_once_and_drops_what_was_to_come) {
    fake_device device;
    const int64_t t0 = device.now;
    device.fill();
    device.change_at(t0 + 10 * ms, 440);
    device.change_at(t0 + 200 * ms, 880);
    device.run_until(t0 + 100 * ms);
    const int64_t written = device.schedule.written();
    device.schedule.silence();
    device.run_until(t0 + 400 * ms);
    EXPECT_EQ(device.first_silence(device.first_sound()), written);
    EXPECT_EQ(device.first_sound(written), -1);
}

}  // namespace
