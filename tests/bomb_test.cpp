// SPDX-License-Identifier: MIT
// The bomb-code game through the replay runner: difficulty menu, guesses, hints, money, report
// and the play-again question. The secret code is forced with --random: code = 1 + value.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using lines = std::vector<std::string>;

const std::string talald = "outtextxy 200 1 \"Talald ki a bomba kodjat!\"";
const std::string range_error = "outtextxy 220 170 \"ERROR: Rossz szam, usson ujat!\"";
const std::string no_money = "outtextxy 220 130 \"Sajnos nincs tobb  penzed a hatastalanitashoz\"";
const std::string question = "outtextxy 220 160 \"Akarsz meg jatszani?(1=igen/2=nem)\"";

lines title_screen() {
    return title_screen_trace();
}
lines main_menu() {
    return main_menu_trace();
}

// Typed guess lines, each ended with Enter.
std::string typed(const std::vector<int>& numbers) {
    std::string keys;
    for (int n : numbers) keys += std::to_string(n) + "{Enter}";
    return keys;
}

// Main menu '1', the difficulty key, the guesses, then whatever follows.
replay_run defusal(char difficulty, const std::string& random, const std::vector<int>& guesses,
                   const std::string& after = "", bool frame = false) {
    return run_replay(std::string("1") + difficulty + typed(guesses) + after, random, frame);
}

// The higher, lower, success and close lines, in the order drawn.
lines hints(const lines& trace) {
    lines out;
    for (const auto& l : trace)
        if (l.starts_with("outtextxy 25 ") || l.starts_with("outtextxy 30 ")) out.push_back(l);
    return out;
}

// The five report draws for attempts and money.
lines report(const std::string& attempts, const std::string& money) {
    return {"outtextxy 220 110 \"" + attempts + "\"", "outtextxy 240 110 \"probalkozasod volt\"",
            "outtextxy 220 120 \"" + money + "\"", "outtextxy 260 120 \"penzed van\"", question};
}

// The report draws that follow the index of the last success or hint line.
lines report_of(const replay_run& run, int defusal_number = 1) {
    int at = -1;
    for (int i = 0; i < defusal_number; ++i) {
        at = find_line(run.trace, question, at + 1);
        if (at < 0) return {};
    }
    return slice(run.trace, at - 4, at + 1);
}

TEST(difficulty_menu, draws_its_lines_over_a_fresh_title_and_starts_the_defusal) {
    struct row {
        char key;
        std::string random_line;  // random(N) with the forced value
    };
    for (const row& r :
         {row{'1', "random 88 39"}, row{'2', "random 150 39"}, row{'3', "random 250 39"}}) {
        const std::string key(1, r.key);
        auto run = run_replay("1" + key, "39");
        EXPECT_EQ(run.status, 99) << key;
        const int menu_echo = find_line(run.trace, "outtextxy 390 385 \"1\"");
        ASSERT_GE(menu_echo, 0);
        lines want = {"outtextxy 390 385 \"1\"", "delay 1000", "cleardevice"};
        want = concat(want, title_screen());
        want = concat(want, {
                                "outtextxy 225 220 \"1 : Konnyu(1-88)\"",
                                "outtextxy 225 270 \"2 : Kozepes(1-150) \"",
                                "outtextxy 225 320 \"3 : Nehez(1-250)\"",
                                "settextstyle 2 0 4",
                                "outtextxy 205 385 \"Ird be a megfelelo kodot!\"",
                                "read_key \"" + key + "\"",
                                "outtextxy 390 385 \"" + key + "\"",
                                "delay 1000",
                                "cleardevice",
                                "clear_text_screen",
                                "cleardevice",
                                "randomize",
                                r.random_line,
                                talald,
                                "out_of_keys",
                            });
        EXPECT_EQ(slice(run.trace, menu_echo), want) << key;
        // The echoed difficulty stands for one second before the screen is cleared.
        const int echo = find_line(run.trace, "outtextxy 390 385 \"" + key + "\"", menu_echo + 1);
        ASSERT_GE(echo, 0);
        EXPECT_EQ(run.times[echo + 1], run.times[echo] + 1000) << key;
    }
}

TEST(difficulty_menu, a_key_without_a_row_returns_at_once_to_the_main_menu) {
    for (const char* key : {"x", "0", "4", "{Enter}", "{Esc}", " "}) {
        auto run = run_replay(std::string("1") + key);
        EXPECT_EQ(run.status, 99) << key;
        const int prompt = find_line(run.trace, "read_key \"1\"");
        const int read = prompt + 1 + 3 + static_cast<int>(title_screen().size()) + 5;
        ASSERT_LT(read + 1, static_cast<int>(run.trace.size())) << key;
        ASSERT_TRUE(run.trace[read].starts_with("read_key ")) << key;
        // No echo, no wait: main_loop's next pass opens the surface at the same moment.
        EXPECT_EQ(slice(run.trace, read + 1),
                  concat(concat(title_screen(), main_menu()), {"out_of_keys"}))
            << key;
        EXPECT_EQ(run.times[read + 1], run.times[read]) << key;
    }
}

TEST(difficulty_menu, a_main_menu_digit_followed_by_enter_leaves_the_menu_at_once) {
    // The Enter waits during the echo and the second, and is taken as the difficulty key.
    auto run = run_replay("1{Enter}");
    const int read = find_line(run.trace, "read_key \"\\x0D\"");
    ASSERT_GE(read, 0);
    EXPECT_EQ(run.trace[read + 1], "initgraph");
    EXPECT_EQ(run.times[read + 1], run.times[read]);
    EXPECT_EQ(lines_starting(run.trace, "outtextxy 390 385").size(), 1u);
    EXPECT_EQ(find_line(run.trace, "clear_text_screen"), -1);
}

TEST(difficulty_menu, secret_codes_span_exactly_one_to_n) {
    // random(N) yields 0 to N - 1; the code found at the first guess shows the bounds.
    struct row {
        char key;
        int forced, code;
    };
    for (const row& r : {row{'1', 0, 1}, row{'1', 87, 88}, row{'2', 0, 1}, row{'2', 149, 150},
                         row{'3', 0, 1}, row{'3', 249, 250}}) {
        auto run = defusal(r.key, std::to_string(r.forced), {r.code});
        EXPECT_EQ(hints(run.trace), lines{"outtextxy 25 2 \"Megvan, a bomba hatastalanitva!\""})
            << r.key << " " << r.code;
        EXPECT_EQ(find_line(run.trace, range_error), -1) << r.key << " " << r.code;
    }
}

TEST(defusal, one_close_miss_then_the_find_in_order_and_time) {
    auto run = defusal('1', "39", {35, 40});
    const int start = find_line(run.trace, talald);
    ASSERT_GE(start, 0);
    EXPECT_EQ(slice(run.trace, start + 1),
              concat(
                  {
                      "read_number_line 35",
                      "delay 100",
                      "outtextxy 25 2 \"Nagyobbat!\"",
                      "sound 200",
                      "delay 200",
                      "no_sound",
                      "outtextxy 30 22 \"Kozel vagy!\"",
                      "read_number_line 40",
                      "delay 100",
                      "outtextxy 25 32 \"Megvan, a bomba hatastalanitva!\"",
                      "sound 1000",
                      "delay 400",
                      "no_sound",
                  },
                  concat(report("2", "1150"), {"out_of_keys"})));
    // A wrong guess costs 300 ms after its line, the right one 500 ms.
    const int first = start + 1, second = start + 8;
    EXPECT_EQ(run.times[first + 1], run.times[first] + 100);
    EXPECT_EQ(run.times[first + 4], run.times[first] + 300);
    EXPECT_EQ(run.times[second + 1], run.times[second] + 100);
    EXPECT_EQ(run.times[second + 4], run.times[second] + 500);
}

TEST(defusal, range_error_at_each_limit_and_guesses_taken_modulo_256) {
    struct row {
        char key;
        int typed;
        bool error;
        std::string hint;
    };
    const std::string higher = "outtextxy 25 2 \"Nagyobbat!\"";
    const std::string lower = "outtextxy 25 2 \"Kisebbet!\"";
    const std::string found = "outtextxy 25 2 \"Megvan, a bomba hatastalanitva!\"";
    // The code is 40 in every row.
    for (const row& r : {
             row{'1', 88, false, lower}, row{'1', 89, true, lower}, row{'2', 150, false, lower},
             row{'2', 151, true, lower}, row{'3', 250, false, lower}, row{'3', 251, true, lower},
             row{'1', 0, false, higher}, row{'2', 0, false, higher}, row{'3', 0, false, higher},
             row{'1', 296, false, found},   // 296 mod 256 = 40
             row{'1', -1, true, lower},     // 255
             row{'3', -216, false, found},  // -216 mod 256 = 40
             row{'3', 256, false, higher},  // 0
             row{'3', -200, false, lower},  // 56
         }) {
        auto run = defusal(r.key, "39", {r.typed});
        const std::string what = std::string(1, r.key) + " " + std::to_string(r.typed);
        const int line = find_line(run.trace, "read_number_line " + std::to_string(r.typed));
        ASSERT_GE(line, 0) << what;
        lines want;
        if (r.error) want.push_back(range_error);
        want.insert(want.end(), {"delay 100", r.hint});
        EXPECT_EQ(slice(run.trace, line + 1, line + 1 + static_cast<int>(want.size())), want)
            << what;
    }
}

TEST(defusal, close_is_a_miss_of_one_to_ten_either_way) {
    struct row {
        int typed;
        bool close;
    };
    for (const row& r : {row{30, true}, row{29, false}, row{50, true}, row{51, false},
                         row{39, true}, row{41, true}}) {
        auto run = defusal('1', "39", {r.typed, 40});
        const std::string hint = r.typed < 40 ? "Nagyobbat!" : "Kisebbet!";
        lines want = {"outtextxy 25 2 \"" + hint + "\""};
        if (r.close) want.push_back("outtextxy 30 22 \"Kozel vagy!\"");
        want.push_back("outtextxy 25 " + std::string(r.close ? "32" : "22") +
                       " \"Megvan, a bomba hatastalanitva!\"");
        EXPECT_EQ(hints(run.trace), want) << r.typed;
    }
}

TEST(defusal, a_find_at_the_first_guess_reports_one_and_the_reward) {
    struct row {
        char key;
        std::string money;
    };
    for (const row& r : {row{'1', "1250"}, row{'2', "1500"}, row{'3', "1750"}}) {
        auto run = defusal(r.key, "39", {40});
        EXPECT_EQ(report_of(run), report("1", r.money)) << r.key;
        EXPECT_EQ(find_line(run.trace, no_money), -1) << r.key;
        EXPECT_EQ(run.trace.back(), "out_of_keys");
    }
}

TEST(defusal, ten_misses_at_penalty_100_end_at_zero_and_a_replay_starts_from_1000) {
    for (char key : {'1', '2'}) {
        // Code 88 against ten guesses of 1: never close, so the hints step by 20.
        auto run = defusal(key, "87,39", std::vector<int>(10, 1), "1" + typed({40}));
        EXPECT_EQ(lines_starting(run.trace, "read_number_line").size(), 11u) << key;
        const int first_question = find_line(run.trace, question);
        ASSERT_GE(first_question, 0) << key;
        lines want_hints;
        for (int i = 0; i < 10; ++i)
            want_hints.push_back("outtextxy 25 " + std::to_string(2 + 20 * i) + " \"Nagyobbat!\"");
        EXPECT_EQ(hints(slice(run.trace, 0, first_question)), want_hints) << key;
        // The tenth miss's tone, then the no-money text and the report.
        EXPECT_EQ(slice(run.trace, first_question - 8, first_question + 2),
                  concat({"sound 200", "delay 200", "no_sound", no_money},
                         concat(report("10", "0"), {"read_key \"1\""})))
            << key;
        // The replay tops the balance up to 1000 before its reward.
        const std::string reward = key == '1' ? "1250" : "1500";
        EXPECT_EQ(report_of(run, 2), report("1", reward)) << key;
    }
}

TEST(defusal, penalty_150_passes_from_100_to_minus_50_and_a_replay_keeps_the_debt) {
    // Thirteen misses: 850, 700, ..., 100, -50, ..., -950; the find adds 750.
    auto run = defusal('3', "199,39", std::vector<int>(13, 1), typed({200}) + "1" + typed({40}));
    EXPECT_EQ(find_line(run.trace, no_money), -1);
    EXPECT_EQ(report_of(run, 1), report("14", "-200"));
    EXPECT_EQ(report_of(run, 2), report("1", "550"));
}

TEST(defusal, the_balance_wraps_at_16_bits_and_the_game_goes_on) {
    // 226 misses at 150 take 1000 to -32900, which wraps to 32636; the find's 750 gives 33386,
    // which wraps to -32150.
    auto run = defusal('3', "199", std::vector<int>(226, 1), typed({200}));
    EXPECT_EQ(find_line(run.trace, no_money), -1);
    EXPECT_EQ(report_of(run), report("227", "-32150"));
}

TEST(defusal, a_find_that_lands_on_zero_ends_with_the_no_money_text) {
    // 9 misses and the find: 350; then 6 misses: -250; the find's 250 makes exactly 0.
    auto run = defusal('1', "87,87,39", std::vector<int>(9, 1),
                       typed({88}) + "1" + typed({1, 1, 1, 1, 1, 1, 88}) + "1" + typed({40}));
    EXPECT_EQ(report_of(run, 1), report("10", "350"));
    const int second = find_line(run.trace, question, find_line(run.trace, question) + 1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(slice(run.trace, second - 9, second + 1),
              concat({"outtextxy 25 122 \"Megvan, a bomba hatastalanitva!\"", "sound 1000",
                      "delay 400", "no_sound", no_money},
                     report("7", "0")));
    EXPECT_EQ(report_of(run, 3), report("1", "1250"));
}

TEST(defusal, hint_lines_wrap_at_256) {
    // Twelve far misses put message_y at 242; a close miss there wraps its close line to 6.
    auto run = defusal('3', "199", std::vector<int>(12, 1), typed({195, 200}));
    lines got = hints(run.trace);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[11], "outtextxy 25 222 \"Nagyobbat!\"");
    EXPECT_EQ(lines(got.begin() + 12, got.end()),
              (lines{"outtextxy 25 242 \"Nagyobbat!\"", "outtextxy 30 6 \"Kozel vagy!\"",
                     "outtextxy 25 16 \"Megvan, a bomba hatastalanitva!\""}));
}

TEST(defusal, lines_that_hold_no_guess) {
    // A blank line is skipped by the line editor: nothing is judged until the number.
    auto blank = defusal('1', "39", {}, "{Enter}  {Enter}40{Enter}");
    EXPECT_EQ(lines_starting(blank.trace, "read_number_line"), lines{"read_number_line 40"});
    EXPECT_EQ(report_of(blank), report("1", "1250"));

    // A line that is no number ends the program inside the line editor.
    auto bad = defusal('1', "39", {}, "abc{Enter}");
    EXPECT_EQ(bad.status, 106);
    EXPECT_TRUE(
        std::regex_match(bad.out, std::regex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}!\n")))
        << bad.out;
    EXPECT_EQ(slice(bad.trace, find_line(bad.trace, talald)), (lines{talald, "end_program 106"}));
}

TEST(play_again, each_answer_leads_on_as_its_own) {
    // A defusal with one miss leaves 1150 at difficulty '1'.
    const lines menu_twice =
        concat(concat(title_screen(), main_menu()), concat(title_screen(), main_menu()));
    const lines menu_once = concat(title_screen(), main_menu());
    struct row {
        std::string answer;
        lines after;  // what follows the answer's read_key
    };
    for (const row& r : {
             row{"1", {"clear_text_screen", "cleardevice", "randomize", "random 88 9", talald}},
             row{"2", menu_twice},
             row{"x", menu_once},
             row{"{Esc}", menu_once},
         }) {
        auto run = defusal('1', "39,9", {1, 40}, r.answer);
        EXPECT_EQ(run.status, 99) << r.answer;
        const int question_at = find_line(run.trace, question);
        ASSERT_GE(question_at, 0) << r.answer;
        EXPECT_EQ(slice(run.trace, question_at + 2), concat(r.after, {"out_of_keys"})) << r.answer;
        EXPECT_EQ(run.times[question_at + 2], run.times[question_at + 1]) << r.answer;
    }
    // After '2' the main menu has set the balance back to 1000; after '1' it carries over.
    auto back = defusal('1', "39,9", {1, 40},
                        "2"
                        "11" +
                            typed({10}));
    EXPECT_EQ(report_of(back, 2), report("1", "1250"));
    auto again = defusal('1', "39,9", {1, 40}, "1" + typed({10}));
    EXPECT_EQ(report_of(again, 2), report("1", "1400"));
}

TEST(frames, a_defusal_with_hints_its_echoed_guesses_and_its_report) {
    auto run = defusal('1', "39", {10, 70, 35, 45, 40}, "", true);
    ASSERT_EQ(run.trace.back(), "out_of_keys");
    image frame = load_png(run.frame);
    ASSERT_EQ(frame.width, 640);
    const uint32_t green = rgb(0, 170, 0), white = rgb(255, 255, 255), grey = rgb(170, 170, 170);
    auto count = [&](int x1, int y1, int x2, int y2, uint32_t colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += frame.at(x, y) == colour;
        return n;
    };
    // Five echoed guesses, one per 16-pixel console row from the top-left corner, in grey;
    // each has two digits, so nothing of the echo reaches x = 16.
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(count(0, 16 * row, 15, 16 * row + 15, grey), 10) << row;
    EXPECT_EQ(count(0, 80, 15, 479, grey), 0);
    EXPECT_EQ(count(16, 0, 639, 479, grey), 0);
    // Hints at 2, 22, 42, 72 and 102, close lines at 62 and 92, all white from x = 25; the title
    // line at y = 1; the report block at x = 220.
    for (int y : {2, 22, 42, 62, 72, 92, 102}) EXPECT_GT(count(25, y, 100, y + 9, white), 10) << y;
    EXPECT_GT(count(200, 1, 400, 10, white), 30);
    EXPECT_GT(count(220, 110, 400, 128, white), 50);
    EXPECT_GT(count(220, 160, 500, 170, white), 50);
    EXPECT_EQ(frame.at(630, 470), green);
    EXPECT_EQ(count(0, 200, 639, 479, white), 0);  // the title screen is gone
}

TEST(frames, the_difficulty_lines_are_in_the_small_bitmap_font) {
    auto run = run_replay("1", "", true);
    image frame = load_png(run.frame);
    const uint32_t white = rgb(255, 255, 255);
    for (int line_y : {220, 270, 320}) {
        int inside = 0, below = 0;
        for (int x = 225; x < 400; ++x) {
            for (int y = line_y; y < line_y + 8; ++y) inside += frame.at(x, y) == white;
            for (int y = line_y + 8; y < line_y + 40; ++y) below += frame.at(x, y) == white;
        }
        EXPECT_GT(inside, 100) << line_y;
        EXPECT_EQ(below, 0) << line_y;
    }
}

}  // namespace
