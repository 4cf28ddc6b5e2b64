// SPDX-License-Identifier: MIT
// A session watched with the viewer's controls, on a host with a virtual clock: Space pauses
// (the keys and the line's time stand), Right skips a thinking time or the rest of a delay, +
// and - step the speed, Esc stops watching as a close, and the last picture before the graphics
// closed is the one held at the end. The keys and their order are the session's whatever the
// viewer does; only when they come changes.
#include "session_watch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "key_script.hpp"
#include "pc_keyboard.hpp"

namespace {

// The host's clock runs in nanoseconds while scripts, viewer times and logs are in milliseconds:
// times are multiplied by this going in and divided by it, rounding down, coming out.
constexpr int64_t ms = 1'000'000;

// A host whose clock moves only in its waits; the viewer's keys come at their times (ms).
class virtual_host : public platform::watch_host {
  public:
    // The entries must be in ascending order of time, since a wait looks only at the first one not
    // yet delivered.
    explicit virtual_host(std::vector<std::pair<uint32_t, std::vector<int>>> viewer)
        : viewer_(std::move(viewer)) {}

    int64_t now_ns() override { return now_; }
    // Either hands over the viewer's next entry, if it is due by the deadline, or moves the clock
    // straight to the deadline. No real time passes, so the expected times are exact.
    woke wait_until(int64_t deadline_ns, bool, platform::key_queue& keys) override {
        ++waits;
        // An entry due exactly at the deadline wins over it, and one at 0 is met in the first
        // wait, before time has moved.
        if (next_ < viewer_.size() && int64_t{viewer_[next_].first} * ms <= deadline_ns) {
            // An entry whose time has already passed is delivered at the present time; the clock
            // must not run backwards.
            now_ = std::max(now_, int64_t{viewer_[next_].first} * ms);
            const auto& bytes = viewer_[next_++].second;
            if (bytes.empty()) return woke::closed;  // no bytes: the window closed
            // The bytes of an entry enter together, so the two of an extended key are not split
            // between waits.
            for (int b : bytes) (void)keys.push_back(b);
            return woke::key;
        }
        if (waits > 100000) return woke::closed;  // a watch that never ends: fail, not hang
        now_ = std::max(now_, deadline_ns);
        return woke::time;
    }
    int64_t delay_end_ns(uint16_t milliseconds) override { return now_ + milliseconds * ms; }
    void key_wait_begins() override {}
    void pause_sound(bool paused) override {
        lines.push_back(std::to_string(now_ / ms) + (paused ? " quiet" : " sound"));
    }
    void show_watching(const std::string& line) override {
        lines.push_back(std::to_string(now_ / ms) + " " + line);
    }
    // Keeps the picture's address, not a copy, so that a test can check which surface was handed
    // over; that surface must still exist when the test reads it.
    void hold_end(const platform::surface& picture, const std::string& line) override {
        held = &picture;
        held_line = line;
    }

    uint32_t now_ms() const { return static_cast<uint32_t>(now_ / ms); }

    // Sound changes and watching lines share one list, so their order relative to each other is
    // checked too.
    std::vector<std::string> lines;
    const platform::surface* held = nullptr;
    std::string held_line;
    int waits = 0;

  private:
    // The time in ms and the bytes typed then.
    std::vector<std::pair<uint32_t, std::vector<int>>> viewer_;
    size_t next_ = 0;
    int64_t now_ = 0;
};

// The program's steps ("key", "delay N") against the session script, the viewer typing
// viewer; returns each key as it entered the buffer ("KEY@MS"), and "closed@MS" or "out@MS".
std::string watched(const std::string& script,
                    std::vector<std::pair<uint32_t, std::vector<int>>> viewer,
                    const std::vector<std::string>& steps,
                    std::vector<std::string>* lines = nullptr) {
    std::string error;
    auto keys = platform::parse_key_script(script, error);
    if (!keys) return "bad script: " + error;
    virtual_host the_host(std::move(viewer));
    virtual_host* host = &the_host;
    // With 0 here, a key with no {think} of its own adds no thinking time.
    platform::session_playback playback(std::move(*keys), 0);
    platform::session_watch watch(*host, playback, "s.session");
    platform::key_queue buffer;
    std::string log;
    auto note = [&](const std::string& what) { log += (log.empty() ? "" : " ") + what; };
    // Logs a key when it enters the buffer, not when a step takes it, so a key arriving during a
    // delay shows its own time. A viewer's key that got into this buffer would show up in the log
    // as well.
    buffer.on_enter([&](int key, bool) {
        note(platform::key_text(key) + "@" + std::to_string(host->now_ms()));
    });
    for (const std::string& step : steps) {
        // A key already in the buffer needs no wait, and the step then counts as done.
        platform::wait_end end = platform::wait_end::done;
        if (step == "key") {
            if (buffer.empty()) end = watch.wait_for_key(buffer);
            // Popped only after a wait that ended as done: after a close or the end of the keys
            // there may be nothing to take.
            if (end == platform::wait_end::done) buffer.pop_front();
        } else {
            // Six characters are skipped, the length of "delay ".
            end = watch.sleep(static_cast<uint16_t>(std::stoi(step.substr(6))), buffer);
        }
        if (end == platform::wait_end::window_closed) {
            note("closed@" + std::to_string(host->now_ms()));
            break;
        }
        if (end == platform::wait_end::out_of_keys) {
            note("out@" + std::to_string(host->now_ms()));
            break;
        }
    }
    if (lines) *lines = host->lines;
    return log;
}

constexpr int space = ' ', esc = 0x1B;
// An extended key is two bytes, a 0 and then the scan code.
const std::vector<int> right{0, 0x4D};

// One script for each case, with thinking times of 1000, 3000 and 500. At x4 they last 250, 750
// and 125, giving 250, 1000 and 1125. At x8 the first key comes at 125; by 250 another 1000 of the
// 3000 have played, and the 2000 left at x1 end at 2250.
TEST(session_watch, the_viewer_changes_when_keys_come_never_which) {
    const std::vector<std::string> three_keys{"key", "key", "key"};
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, std::vector<int>>> viewer;
        std::string want;
    } cases[] = {
        {"untouched: at their thinking times", {}, "1@1000 2@4000 3@4500"},
        {"paused from 500 to 2500: two seconds later",
         {{500, {space}}, {2500, {space}}},
         "1@3000 2@6000 3@6500"},
        {"Right in the first thinking time: its key at once",
         {{200, right}},
         "1@200 2@3200 3@3700"},
        {"Right while paused: the next key comes, the pause goes on",
         {{100, {space}}, {300, right}, {900, {space}}},
         "1@300 2@3900 3@4400"},
        {"x2 and x4 from the start", {{0, {'+'}}, {0, {'+'}}}, "1@250 2@1000 3@1125"},
        {"no faster than x8, back down to x1 at 250",
         {{0, {'+', '+', '+', '+'}}, {250, {'-', '-', '-', '-'}}},
         "1@125 2@2250 3@2750"},
        {"other keys are dropped", {{100, {'3', 'x', 0, 0x48, '\r'}}}, "1@1000 2@4000 3@4500"},
        {"Esc ends at once, as a close", {{1500, {esc}}}, "1@1000 closed@1500"},
        {"the window closed", {{1500, {}}}, "1@1000 closed@1500"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(watched("{think 1000}1{think 3000}2{think 500}3", c.viewer, three_keys), c.want)
            << c.what;
    }
}

// Waits are places on the program's clock: 1 is at 600, 2 and 3 at 1400, the end of both delays.
// Right at 100 jumps to 600, so the remaining 400 and the next delay's 400 end at 900. A second
// Right at 200 drops the first 400, giving 600.
TEST(session_watch, delays_keep_their_keys_and_skip_or_speed_up_whole) {
    const std::vector<std::string> steps{"delay 1000", "key", "delay 400", "key", "key"};
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, std::vector<int>>> viewer;
        std::string want;
    } cases[] = {
        {"untouched", {}, "1@600 2@1400 3@1400"},
        {"Right in the delay: to its key typed at 600", {{100, right}}, "1@100 2@900 3@900"},
        {"Right twice: to the key, then to the delay's end",
         {{100, right}, {200, right}},
         "1@100 2@600 3@600"},
        {"x4 from the start", {{0, {'+', '+'}}}, "1@150 2@350 3@350"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(watched("{wait 600}1{wait 800}23", c.viewer, steps), c.want) << c.what;
}

TEST(session_watch, the_line_says_the_time_played_the_whole_and_the_speed) {
    EXPECT_EQ(platform::session_watch::line("a.session", 12345, 70000, 2, false),
              "Watching a.session 0:12 / 1:10 x2");
    // A time played beyond the whole is shown as the whole: 80000 of 70000 reads 1:10.
    EXPECT_EQ(platform::session_watch::line("a", 80000, 70000, 1, true),
              "Watching a 1:10 / 1:10 x1 paused");
    // While paused, the line's time stands (the same line from the pause to the resume), and
    // the tone is quiet.
    std::vector<std::string> lines;
    // The pause lasts from 1500 to 4000, so the key due at 5000 comes 2500 later.
    EXPECT_EQ(watched("{think 5000}1", {{1500, {space}}, {4000, {space}}}, {"key"}, &lines),
              "1@7500");
    // The line is renewed at whole seconds of time played. The pause began at 1500 played, so 0:02
    // comes 500 after the resume, at 4500.
    const std::vector<std::string> want{"0 Watching s.session 0:00 / 0:05 x1",
                                        "1000 Watching s.session 0:01 / 0:05 x1",
                                        "1500 quiet",
                                        "1500 Watching s.session 0:01 / 0:05 x1 paused",
                                        "4000 sound",
                                        "4000 Watching s.session 0:01 / 0:05 x1",
                                        "4500 Watching s.session 0:02 / 0:05 x1",
                                        "5500 Watching s.session 0:03 / 0:05 x1",
                                        "6500 Watching s.session 0:04 / 0:05 x1"};
    EXPECT_EQ(lines, want);
}

// Each case presents drawn, waits, perhaps closes the graphics, then presents blank. Blank should
// be held only where the graphics stayed open.
TEST(session_watch, the_end_holds_the_last_picture_before_the_graphics_closed) {
    std::string error;
    const struct {
        const char* what;
        bool close_graphics;
        std::vector<std::pair<uint32_t, std::vector<int>>> viewer;
        const char* want;  // the picture held: "drawn", "blank", or none
    } cases[] = {
        {"the game's quit: the picture before closegraph", true, {}, "drawn"},
        {"an end in the graphics: the last picture", false, {}, "blank"},
        {"Esc: held too", true, {{100, {esc}}}, "drawn"},
        {"the window closed: nothing held", true, {{100, {}}}, nullptr},
    };
    for (const auto& c : cases) {
        auto keys = platform::parse_key_script("{think 1000}1", error);
        virtual_host host(c.viewer);
        platform::session_playback playback(std::move(*keys), 0);
        platform::session_watch watch(host, playback, "s");
        platform::surface drawn, blank;
        // This one pixel tells the pictures apart: 14 in drawn, 0 in blank.
        drawn.put_pixel(5, 5, 14);
        watch.presented(drawn);
        platform::key_queue buffer;
        (void)watch.wait_for_key(buffer);
        // Has to come before blank is presented, as the close marks drawn as the picture to keep.
        if (c.close_graphics) watch.graphics_closed();
        watch.presented(blank);
        const platform::surface& finished = watch.ended(0, blank);
        if (!c.want) {
            EXPECT_EQ(host.held, nullptr) << c.what;
            EXPECT_TRUE(watch.ended_by_viewer()) << c.what;
            continue;
        }
        // Stops the test here on null, since the lines below dereference the pointer.
        ASSERT_NE(host.held, nullptr) << c.what;
        EXPECT_EQ(host.held, &finished) << c.what;
        // Made a std::string so that the text is compared, not the pointers.
        EXPECT_EQ(host.held->pixel(5, 5), std::string(c.want) == "drawn" ? 14 : 0) << c.what;
        EXPECT_EQ(host.held_line, "session ended, press a key to close") << c.what;
    }
}

}  // namespace
