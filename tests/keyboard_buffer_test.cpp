// SPDX-License-Identifier: MIT
// The 15-key keyboard buffer on its own, and the scripted runner's bursts through it: keys
// beyond the room wait, Ctrl-Break throws away what waits and ends the next read.
#include "keyboard_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using platform::break_key;
using platform::keyboard_buffer;

std::vector<int> drain(keyboard_buffer& keys) {
    std::vector<int> bytes;
    while (!keys.empty()) {
        bytes.push_back(keys.front());
        keys.pop_front();
    }
    return bytes;
}

TEST(keyboard_buffer, holds_15_keys_and_drops_the_rest_an_extended_key_being_one) {
    keyboard_buffer keys;
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(keys.push_back('a' + i));
    EXPECT_TRUE(keys.push_back(0));  // the 15th entry: an extended key, both bytes
    EXPECT_TRUE(keys.push_back(72));
    EXPECT_EQ(keys.entries(), 15u);
    EXPECT_FALSE(keys.push_back('z'));
    EXPECT_FALSE(keys.push_back(0));  // a dropped extended key takes its scan code with it
    EXPECT_FALSE(keys.push_back(80));
    std::vector<int> want;
    for (int i = 0; i < 14; ++i) want.push_back('a' + i);
    want.insert(want.end(), {0, 72});
    EXPECT_EQ(drain(keys), want);

    // Taking the first byte of an extended key frees its entry; its scan code still follows.
    keys.push_back(0);
    keys.push_back(59);
    for (int i = 0; i < 14; ++i) keys.push_back('k');
    EXPECT_EQ(keys.front(), 0);
    keys.pop_front();
    EXPECT_TRUE(keys.push_back('n'));
    EXPECT_EQ(keys.front(), 59);
    keys.pop_front();
    EXPECT_EQ(keys.entries(), 15u);
    EXPECT_EQ(drain(keys).back(), 'n');
}

TEST(keyboard_buffer, ctrl_break_is_never_dropped_and_throws_away_what_waits) {
    keyboard_buffer keys;
    for (int i = 0; i < 15; ++i) keys.push_back('1');
    keys.push_back(0);  // half an extended key, then the Break
    EXPECT_TRUE(keys.push_back(break_key));
    EXPECT_TRUE(keys.push_back('2'));  // typed after it: behind it
    EXPECT_EQ(drain(keys), (std::vector<int>{break_key, '2'}));

    keys.push_back('1');
    keys.push_back(0);
    keys.push_back(75);
    keys.pop_front();
    keys.pop_front();  // 0 taken: the scan code is next, and the Break throws it away too
    keys.push_back(break_key);
    EXPECT_EQ(drain(keys), (std::vector<int>{break_key}));
}

TEST(keyboard_buffer, fed_keys_wait_for_room_in_order_and_a_break_enters_when_first_in_line) {
    keyboard_buffer keys;
    for (int i = 0; i < 20; ++i) keys.feed('a' + i);
    keys.feed(0);
    keys.feed(77);
    keys.feed(break_key);
    keys.feed('q');
    EXPECT_EQ(keys.entries(), 15u);
    EXPECT_EQ(keys.held(), 9u);
    std::vector<int> taken;
    for (int i = 0; i < 5; ++i) {
        taken.push_back(keys.front());
        keys.pop_front();
    }
    EXPECT_EQ(taken, (std::vector<int>{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(keys.entries(), 15u);  // f..t
    EXPECT_EQ(keys.held(), 4u);      // the extended key, the Break, the 'q'
    // One more taken: the extended key enters as one entry, the Break is then first in line,
    // enters at once and throws away g..t and the extended key; the 'q' follows it.
    keys.pop_front();
    EXPECT_EQ(drain(keys), (std::vector<int>{break_key, 'q'}));
    EXPECT_EQ(keys.held(), 0u);
}

// ---- the runner ----

size_t reads(const replay_run& run) {
    return lines_starting(run.trace, "read_key").size();
}

TEST(break_in_a_burst, throws_away_the_keys_typed_before_it_and_the_next_read_ends_with_255) {
    const struct {
        const char* keys;
        int status;
        size_t reads;  // keys the game read before it ended
    } cases[] = {
        {"3{Break}", 255, 0},             // typed during the jingle: the '3' is gone
        {"1x3{Break}", 255, 0},           // so are all three
        {"3{wait 400}{Break}", 255, 0},   // still waiting at 400 ms: the menu reads at 500
        {"3{wait 600}{Break}", 0, 1},     // taken at 500, the game ends before another read
        {"1{wait 1600}{Break}", 255, 1},  // the difficulty menu's read is the next one
        // 20 keys and a Break in one burst: 15 fit, the other 5 and the Break enter as the
        // game takes keys; once the Break is in, the next read ends.
        {"xxxxxxxxxxxxxxxxxxxx{Break}", 255, 5},
    };
    for (const auto& c : cases) {
        auto run = run_replay(c.keys);
        EXPECT_EQ(run.status, c.status) << c.keys;
        EXPECT_EQ(reads(run), c.reads) << c.keys;
        if (c.status == 255) {
            EXPECT_EQ(run.trace.back(), "end_program 255") << c.keys;
        }
    }
}

TEST(break_in_a_burst, shows_the_caret_c_echo_on_the_last_picture) {
    auto run = run_replay("12{Break}", "", true);
    EXPECT_EQ(run.status, 255);
    image frame = load_png(run.frame);
    // "^C" in the echo colour (light grey) at the console's first two cells, over the green.
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) lit += frame.at(x, y) == 0xAAAAAA;
    EXPECT_GT(lit, 10);
}

TEST(burst, a_long_burst_never_loses_a_key) {
    // 40 keys at once, far beyond the buffer: each 'x' at the main menu starts a new pass.
    auto run = run_replay(std::string(40, 'x') + "3");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(reads(run), 41u);
    EXPECT_EQ(lines_starting(run.trace, "initgraph").size(), 41u);
}

}  // namespace
