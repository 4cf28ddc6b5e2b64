// SPDX-License-Identifier: MIT
// The program shell through the replay runner: title screen, jingle, main menu and its keys.
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

// Everything one pass draws and plays before its key read.
std::vector<std::string> title_and_menu() {
    return concat(title_screen_trace(), main_menu_trace());
}

TEST(shell, three_echoes_waits_a_second_closes_and_ends_with_0) {
    auto run = run_replay("3");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.trace, concat(title_and_menu(), {"read_key \"3\"", "outtextxy 390 385 \"3\"",
                                                   "delay 1000", "closegraph", "end_program 0"}));
    // The jingle: five tones of 100 ms each; the menu waits at 500 ms, the end at 1500 ms.
    std::vector<uint32_t> sound_times;
    for (size_t i = 0; i < run.trace.size(); ++i)
        if (run.trace[i].starts_with("sound ")) sound_times.push_back(run.times[i]);
    EXPECT_EQ(sound_times, (std::vector<uint32_t>{0, 100, 200, 300, 400}));
    EXPECT_EQ(run.times[find_line(run.trace, "read_key \"3\"")], 500u);
    EXPECT_EQ(run.times.back(), 1500u);
}

TEST(shell, keys_that_are_no_choice_start_the_next_pass_at_once) {
    for (const char* key : {"x", "0", "4", "9", " ", "{Enter}", "{Esc}"}) {
        auto run = run_replay(std::string(key) + "3");
        EXPECT_EQ(run.status, 0) << key;
        auto first_pass = title_and_menu();
        const size_t read = first_pass.size();
        ASSERT_GT(run.trace.size(), read) << key;
        EXPECT_TRUE(run.trace[read].starts_with("read_key ")) << key;
        // No echo, no wait: the next line opens the surface again, at the same time.
        EXPECT_EQ(run.trace[read + 1], "initgraph") << key;
        EXPECT_EQ(run.times[read + 1], run.times[read]) << key;
        EXPECT_EQ(lines_starting(run.trace, "outtextxy 390 385").size(), 1u) << key;
    }
}

TEST(shell, an_extended_key_counts_as_two_menu_keys) {
    auto run = run_replay("{F1}");  // 0, then scan code 59 (';')
    EXPECT_EQ(run.status, 99);
    EXPECT_EQ(lines_starting(run.trace, "read_key").size(), 2u);
    EXPECT_EQ(lines_starting(run.trace, "read_key")[0], "read_key \"\\x00\"");
    EXPECT_EQ(lines_starting(run.trace, "read_key")[1], "read_key \";\"");
    EXPECT_EQ(lines_starting(run.trace, "initgraph").size(), 3u);
    EXPECT_EQ(run.trace.back(), "out_of_keys");
}

TEST(shell, one_and_two_echo_their_digit_for_a_second_before_the_game) {
    for (const char* key : {"1", "2"}) {
        auto run = run_replay(key);
        const int read = find_line(run.trace, std::string("read_key \"") + key + "\"");
        ASSERT_GE(read, 0);
        EXPECT_EQ(run.trace[read + 1], std::string("outtextxy 390 385 \"") + key + "\"");
        EXPECT_EQ(run.trace[read + 2], "delay 1000");
        EXPECT_EQ(run.times[read + 2], run.times[read] + 1000);
    }
}

TEST(shell, running_out_of_keys_ends_the_replay_with_99) {
    auto run = run_replay("", "", true);
    EXPECT_EQ(run.status, 99);
    EXPECT_EQ(run.trace, concat(title_and_menu(), {"out_of_keys"}));
}

TEST(shell, ctrl_break_at_the_menu_ends_with_255) {
    auto run = run_replay("{Break}");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.trace.back(), "end_program 255");
}

TEST(shell, keys_arrive_at_their_scripted_times) {
    auto run = run_replay("{wait 5000}3");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.times[find_line(run.trace, "read_key \"3\"")], 5000u);
    EXPECT_EQ(run.times.back(), 6000u);
}

TEST(shell, a_closed_window_ends_the_program_where_it_waits_with_status_0) {
    // In the middle of the jingle's third tone: the delay ends there, its line unwritten.
    auto delay = run_replay("{wait 250}{Close}");
    EXPECT_EQ(delay.status, 0);
    ASSERT_GE(delay.trace.size(), 2u);
    EXPECT_EQ(delay.trace[delay.trace.size() - 2], "sound 300");
    EXPECT_EQ(delay.trace.back(), "window_closed");
    EXPECT_EQ(delay.times.back(), 250u);
    // At the main menu's key read, with a key still unread before it.
    auto read = run_replay("{wait 900}x{Close}");
    EXPECT_EQ(read.trace, concat(title_and_menu(), {"window_closed"}));
    EXPECT_EQ(read.times.back(), 900u);
}

TEST(shell, a_close_anywhere_around_the_line_editors_first_key_ends_the_program_there) {
    // The defusal's line editor waits (its echo is no call): a close before its first key,
    // with it, after it or between two keys, typed at once or held until the program waits,
    // ends the program there with status 0 and nothing read.
    auto waiting = run_replay("11{idle}", "7");
    ASSERT_EQ(waiting.trace.back(), "out_of_keys");
    std::vector<std::string> closed = waiting.trace;
    closed.back() = "window_closed";
    std::vector<std::string> scripts = {"{Close}",         "4{Close}",       "{Close}4",
                                        "4{idle}{Close}",  "42{Close}",      "4{idle}2{Close}",
                                        "42{idle}{Close}", "4{Bksp}{Close}", "{idle}4{Close}"};
    for (int ms = 1; ms <= 40; ms += 3) {
        const std::string wait = "{wait " + std::to_string(ms) + "}";
        scripts.push_back(wait + "{Close}4");
        scripts.push_back("4" + wait + "{Close}");
        scripts.push_back(wait + "4" + wait + "{Close}");
        scripts.push_back("4{idle}" + wait + "2" + wait + "{Close}");
    }
    for (const std::string& keys : scripts) {
        auto run = run_replay("11{idle}" + keys, "7");
        EXPECT_EQ(run.status, 0) << keys;
        EXPECT_EQ(run.trace, closed) << keys;
    }
}

TEST(shell, idle_holds_the_next_key_until_the_program_has_taken_the_ones_before) {
    // Typed at once, the close comes during the jingle with "1" still unread; held, it comes
    // once "1" is read and the difficulty menu waits for its key.
    auto at_once = run_replay("1{Close}");
    EXPECT_EQ(find_line(at_once.trace, "read_key \"1\""), -1);
    EXPECT_EQ(at_once.trace.back(), "window_closed");
    auto held = run_replay("1{idle}{Close}");
    const int read = find_line(held.trace, "read_key \"1\"");
    ASSERT_NE(read, -1);
    EXPECT_NE(find_line(held.trace, "outtextxy 205 385 \"Ird be a megfelelo kodot!\"", read), -1);
    EXPECT_EQ(held.trace.back(), "window_closed");
    EXPECT_EQ(held.times.back(), 1500u);  // after the echo's second
}

TEST(shell, digits_taken_before_an_idle_ctrl_break_keep_their_echo) {
    // Ctrl-Break throws away the keys typed ahead: typed at once with the digits, it takes them
    // too and only "^C" is echoed; after {idle}, the digits were read, echoed, and stay.
    auto lit = [](const replay_run& run) {
        image frame = load_png(run.frame);
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 48; ++x) ink += frame.at(x, y) != frame.at(0, 479);
        return ink;
    };
    auto at_once = run_replay("11{wait 3000}77{Break}", "16", true);
    auto held = run_replay("11{wait 3000}77{idle}{Break}", "16", true);
    EXPECT_EQ(at_once.status, 255);
    EXPECT_EQ(held.status, 255);
    EXPECT_EQ(at_once.trace, held.trace);
    EXPECT_GT(lit(at_once), 0);
    EXPECT_GT(lit(held), lit(at_once) + 10);
}

TEST(replay, rejects_malformed_arguments_with_status_2) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"{Foo}"},
                                                 {"{"},
                                                 {"--random", "x", "3"},
                                                 {"--random", "70000", "3"},
                                                 {"--bogus", "3"},
                                                 {"--trace"},
                                                 {},
                                                 {"3", "4"}}) {
        std::vector<std::string> argv = {replay_binary()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out, err;
        EXPECT_EQ(run_program(argv, out, err), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(err.find("boltramixen-replay"), std::string::npos);
    }
}

TEST(shell, title_screen_and_menu_as_shown) {
    auto run = run_replay("", "", true);
    image frame = load_png(run.frame);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    const uint32_t green = rgb(0, 170, 0), white = rgb(255, 255, 255), red = rgb(170, 0, 0);
    EXPECT_EQ(frame.at(5, 5), green);
    EXPECT_EQ(frame.at(300, 120), white);  // the fan's widest arc ends at 0 degrees
    EXPECT_EQ(frame.at(100, 120), white);
    EXPECT_EQ(frame.at(200, 20), white);   // top of the tallest arc
    EXPECT_EQ(frame.at(300, 300), green);  // inside the frame: the fan's open quarter
    EXPECT_EQ(frame.at(400, 250), white);  // the frame's right side
    EXPECT_EQ(frame.at(390, 380), white);  // the small square
    EXPECT_EQ(frame.at(300, 410), red);    // the warning box
    EXPECT_EQ(frame.at(200, 435), red);
    int red_text = 0, white_title = 0;
    for (int y = 411; y < 460; ++y)
        for (int x = 201; x < 400; ++x) red_text += frame.at(x, y) == red;
    for (int y = 140; y < 170; ++y)
        for (int x = 226; x < 400; ++x) white_title += frame.at(x, y) == white;
    EXPECT_GT(red_text, 200);
    EXPECT_GT(white_title, 200);
}

}  // namespace
