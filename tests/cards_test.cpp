// SPDX-License-Identifier: MIT
// The three-card game, played through the replay from the main menu's '2'.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

// A run that asks for a key when its script has none left ends with this status, and its trace
// ends in "out_of_keys". Tests that leave the game waiting expect it, and tests whose keys reach
// the menu's quit expect 0.
constexpr int out_of_keys_status = 99;
// The background that setbkcolor 2 gives the card screens, as a pixel of the saved frame reads.
constexpr uint32_t green = 0x00AA00;
constexpr uint32_t white = rgb(255, 255, 255);

// The raw string keeps \xA0, \x82 and \x94 as four characters each, because the trace writes such
// bytes of the drawn text as escapes.
const std::string card_prompt =
    R"(outtextxy 100 20 "Tippelj! Melyik k\xA0rtya \x82ri a legt\x94bbet?")";
// Drawn after the verdict, or after the values when no verdict is due, so finding it shows that
// the reveal ran to its end.
const std::string last_line = R"(outtextxy 10 330 "1:Bomber!, 2:Ujrainditas, 3:Kilepes")";
const std::string main_menu_prompt = R"(outtextxy 205 385 "Ird be a megfelelo kodot!")";

// The first '2' picks the card game in the main menu and the second picks card 2. Each value shown
// is its random result plus one, so 2, 7, 4 deals 3, 8, 5 and card 2 wins.
TEST(card_game, draws_covered_cards_then_deals_and_judges_in_order) {
    replay_run run = run_replay("22", "2,7,4");
    EXPECT_EQ(run.status, out_of_keys_status);
    // The comparison starts at the menu's echo of the choice, which leaves the title and menu
    // calls before it out of this test.
    int echo = find_line(run.trace, R"(outtextxy 390 385 "2")");
    ASSERT_GE(echo, 0);
    const std::vector<std::string> want = {
        R"(outtextxy 390 385 "2")",
        "delay 1000",
        "cleardevice",
        "setbkcolor 2",
        card_prompt,
        "setfillstyle 8 15",
        "bar 100 100 150 200",
        "bar 200 100 250 200",
        "bar 300 100 350 200",
        R"(outtextxy 100 210 "1.kartya")",
        R"(outtextxy 200 210 "2.kartya")",
        R"(outtextxy 300 210 "3.kartya")",
        R"(read_key "2")",
        "cleardevice",
        "randomize",
        R"(outtextxy 100 30 "Nezzuk az eredmenyeket!")",
        "random 10 2",
        R"(outtextxy 110 110 "3")",
        "random 10 7",
        R"(outtextxy 210 110 "8")",
        "random 10 4",
        R"(outtextxy 310 110 "5")",
        "rectangle 100 100 150 200",
        "rectangle 200 100 250 200",
        "rectangle 300 100 350 200",
        R"(outtextxy 10 300 "A 2. kartya volt a legnagyobb!")",
        last_line,
        "out_of_keys",
    };
    // The end asked for is one past the wanted list, so a further call after out_of_keys would
    // make the two differ.
    EXPECT_EQ(slice(run.trace, echo, echo + static_cast<int>(want.size()) + 1), want);
}

// A choice that is highest alone wins, one that shares the highest value with one other card ties,
// and a lower one loses. With 8,8,3 the cards are 9, 9, 4: choices 1 and 2 tie and choice 3 loses.
// Three equal cards give no verdict at all.
TEST(card_game, verdict_for_each_deal_and_choice) {
    const std::string lose = R"(outtextxy 10 300 "Sajnos rossz szamra tippeltel")";
    const std::string tie = R"(outtextxy 10 310 "DE dontetlen")";
    const std::string win1 = R"(outtextxy 10 300 "Az 1. kartya volt a legnagyobb!")";
    const std::string win2 = R"(outtextxy 10 300 "A 2. kartya volt a legnagyobb!")";
    const std::string win3 = R"(outtextxy 10 300 "A 3. kartya volt a legnagyobb!")";
    // Wins and losses are drawn at y 300 and ties at y 310, so each row lists what must stand at
    // both heights. An empty list means that nothing may be drawn there.
    struct row {
        std::string random;  // random(10) results: card values less one
        char choice;
        std::vector<std::string> at_300, at_310;
    };
    const std::vector<row> rows = {
        {"2,7,4", '1', {lose}, {}}, {"2,7,4", '2', {win2}, {}}, {"2,7,4", '3', {lose}, {}},
        {"8,8,3", '1', {}, {tie}},  {"8,8,3", '2', {}, {tie}},  {"8,8,3", '3', {lose}, {}},
        {"3,8,8", '1', {lose}, {}}, {"3,8,8", '2', {}, {tie}},  {"3,8,8", '3', {}, {tie}},
        {"8,3,8", '1', {}, {tie}},  {"8,3,8", '2', {lose}, {}}, {"8,3,8", '3', {}, {tie}},
        {"9,1,1", '1', {win1}, {}}, {"9,1,1", '2', {lose}, {}}, {"9,1,1", '3', {lose}, {}},
        {"1,4,9", '3', {win3}, {}}, {"0,9,0", '2', {win2}, {}}, {"6,6,6", '1', {}, {}},
        {"6,6,6", '2', {}, {}},     {"6,6,6", '3', {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("random " + r.random + ", choice " + r.choice);
        replay_run run = run_replay(std::string("2") + r.choice, r.random);
        EXPECT_EQ(run.status, out_of_keys_status);
        // The whole list is compared, so a second verdict beside the right one fails too.
        EXPECT_EQ(lines_starting(run.trace, "outtextxy 10 300 "), r.at_300);
        EXPECT_EQ(lines_starting(run.trace, "outtextxy 10 310 "), r.at_310);
        // This holds for three equal cards as well, which shows that their two empty lists come
        // from a finished reveal and not from a run that stopped early.
        EXPECT_GE(find_line(run.trace, last_line), 0);
    }
}

// The three keys of a run are the menu's '2', the key under test, and a '3' that must still be
// unread when the main menu comes back and so quit the program.
TEST(card_game, other_keys_skip_the_reveal_and_leave_the_next_key_to_the_menu) {
    for (const std::string key : {"x", "0", "4", "{Enter}", " "}) {
        SCOPED_TRACE("choice " + key);
        replay_run run = run_replay("2" + key + "3");
        EXPECT_EQ(run.status, 0);
        // The third label is the last thing drawn before the choice is read, so the calls that
        // follow it are the game's answer to the key.
        int labels = find_line(run.trace, R"(outtextxy 300 210 "3.kartya")");
        ASSERT_GE(labels, 0);
        // The choice read, then the wait ends on the '3' already typed, without reading it.
        ASSERT_GT(run.trace.size(), size_t(labels) + 3);
        EXPECT_TRUE(run.trace[labels + 1].starts_with("read_key "));
        EXPECT_EQ(run.trace[labels + 2], "key_pressed 1");
        EXPECT_EQ(run.trace[labels + 3], "initgraph");
        // Neither the generator nor the closing line is touched, so the whole reveal is skipped
        // and not just its verdict.
        EXPECT_EQ(find_line(run.trace, "randomize"), -1);
        EXPECT_TRUE(lines_starting(run.trace, "random ").empty());
        EXPECT_EQ(find_line(run.trace, last_line), -1);
        // The main menu takes the '3' and ends the program.
        int menu = find_line(run.trace, main_menu_prompt, labels);
        // The search began at the labels because the first pass through the menu drew the same
        // prompt.
        ASSERT_GE(menu, 0);
        const std::vector<std::string> want = {
            main_menu_prompt, R"(read_key "3")", R"(outtextxy 390 385 "3")",
            "delay 1000",     "closegraph",      "end_program 0"};
        EXPECT_EQ(slice(run.trace, menu, menu + static_cast<int>(want.size()) + 1), want);
    }
}

// After 'x' the game waits for a key that the script lacks, so the saved frame shows the screen as
// that wait leaves it. Had the key cleared or revealed the cards, the hatching would be gone.
TEST(card_game, covered_cards_stay_after_a_key_that_is_no_choice) {
    replay_run run = run_replay("2x", "", true);
    EXPECT_EQ(run.status, out_of_keys_status);
    image img = load_png(run.frame);
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    // Both ends of a bar count as drawn: x from left to left + 50 and y from 100 to 200, which
    // makes 51 by 101 pixels.
    for (int left : {100, 200, 300}) {
        SCOPED_TRACE("card at x " + std::to_string(left));
        int white_pixels = 0, others = 0;
        for (int y = 100; y <= 200; ++y)
            for (int x = left; x <= left + 50; ++x) {
                uint32_t p = img.at(x, y);
                if (p == white) {
                    ++white_pixels;
                } else if (p != green) {
                    ++others;
                }
            }
        // Cross-hatching: two pixels of every eight in a row are white, the rest green.
        EXPECT_EQ(others, 0);
        // A quarter of the 5151 pixels is about 1288, and the margin of a twentieth accepts 1031
        // to 1545. The pattern is cut off at the bar's edges, so the exact count depends on where
        // it starts. An empty or a solid bar falls far outside.
        EXPECT_NEAR(white_pixels, 51 * 101 / 4.0, 51 * 101 / 20.0);
        // No outline: no edge of the bar is white from end to end, and just outside is green.
        auto edge_all_white = [&](int x1, int y1, int x2, int y2) {
            // Both ends are included, and a caller passes equal x or equal y values to test a
            // single column or row.
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    if (img.at(x, y) != white) return false;
            return true;
        };
        EXPECT_FALSE(edge_all_white(left, 100, left, 200));
        EXPECT_FALSE(edge_all_white(left + 50, 100, left + 50, 200));
        EXPECT_FALSE(edge_all_white(left, 100, left + 50, 100));
        EXPECT_FALSE(edge_all_white(left, 200, left + 50, 200));
        // One pixel beyond the middle of each side must still be background, so a bar drawn one
        // pixel too large fails.
        EXPECT_EQ(img.at(left - 1, 150), green);
        EXPECT_EQ(img.at(left + 51, 150), green);
        EXPECT_EQ(img.at(left + 25, 99), green);
        EXPECT_EQ(img.at(left + 25, 201), green);
    }
}

// An extended key arrives as two reads, first a zero and then its scan code. The card prompt takes
// the zero as its choice, and the code is left for whoever reads next.
TEST(card_game, extended_key_at_the_prompt_is_no_choice_and_its_code_goes_to_the_menu) {
    replay_run run = run_replay("2{F1}");
    EXPECT_EQ(run.status, out_of_keys_status);
    int zero = find_line(run.trace, R"(read_key "\x00")");
    ASSERT_GE(zero, 0);
    ASSERT_GT(run.trace.size(), size_t(zero) + 2);
    // The scan code is already pending, so the wait ends without the clock moving.
    EXPECT_EQ(run.trace[zero + 1], "key_pressed 1");
    EXPECT_EQ(run.times[zero + 1], run.times[zero]);
    EXPECT_EQ(run.trace[zero + 2], "initgraph");
    EXPECT_EQ(find_line(run.trace, "randomize"), -1);
    // F1's scan code 59 is ';', a main-menu key without effect: another pass follows.
    int menu = find_line(run.trace, main_menu_prompt, zero);
    ASSERT_GE(menu, 0);
    const std::vector<std::string> want = {main_menu_prompt, R"(read_key ";")", "initgraph"};
    // No extra entry is asked for here, since the game goes on after this initgraph until the keys
    // run out.
    EXPECT_EQ(slice(run.trace, menu, menu + static_cast<int>(want.size())), want);
    EXPECT_EQ(run.trace.back(), "out_of_keys");
}

// The '3' is in the buffer before the verdict is drawn. The wait looks at it without taking it, so
// the main menu reads it and quits.
TEST(card_game, key_typed_ahead_at_the_prompt_ends_the_wait_at_once) {
    replay_run run = run_replay("213", "2,7,4");
    EXPECT_EQ(run.status, 0);
    int last = find_line(run.trace, last_line);
    ASSERT_GE(last, 0);
    ASSERT_GT(run.trace.size(), size_t(last) + 2);
    EXPECT_EQ(run.trace[last + 1], "key_pressed 1");
    EXPECT_EQ(run.times[last + 1], run.times[last]);
    EXPECT_EQ(run.trace[last + 2], "initgraph");
    EXPECT_EQ(lines_starting(run.trace, "read_key ").back(), R"(read_key "3")");
    EXPECT_EQ(run.trace.back(), "end_program 0");
}

// The same game is played with a late key for each menu choice. Only '3' ends the program; '1' and
// '2' lead on to a game that runs out of keys.
TEST(card_game, key_after_the_verdict_acts_as_the_main_menu_choice) {
    for (char key : {'1', '2', '3'}) {
        SCOPED_TRACE(std::string("key ") + key);
        replay_run run = run_replay(std::string("21{wait 5000}") + key, "2,7,4");
        EXPECT_EQ(run.status, key == '3' ? 0 : out_of_keys_status);
        int last = find_line(run.trace, last_line);
        ASSERT_GE(last, 0);
        // The wait lasts until the key comes, and leaves it for the main menu.
        ASSERT_GT(run.trace.size(), size_t(last) + 2);
        EXPECT_EQ(run.trace[last + 1], "key_pressed 1");
        // The trace's clock reads 5000 when the key is noticed, so the wait ends neither before
        // the key comes nor later.
        EXPECT_EQ(run.times[last + 1], 5000u);
        EXPECT_EQ(run.trace[last + 2], "initgraph");
        // A full pass: title, jingle and menu, then the key acts without another wait.
        int title = find_line(run.trace, R"(outtextxy 225 145 "BOLTRAMIXEN")", last);
        int jingle = find_line(run.trace, "sound 500", last);
        int menu = find_line(run.trace, main_menu_prompt, last);
        int read = find_line(run.trace, std::string("read_key \"") + key + "\"", last);
        ASSERT_GE(title, 0);
        EXPECT_LT(title, jingle);
        EXPECT_LT(jingle, menu);
        ASSERT_EQ(read, menu + 1);
        // The new pass takes 500 ms before the menu reads the key. A second wait for a key would
        // show here as a later time.
        EXPECT_EQ(run.times[read], 5000u + 500u);
        EXPECT_EQ(slice(run.trace, read + 1, read + 3),
                  (std::vector<std::string>{std::string("outtextxy 390 385 \"") + key + "\"",
                                            "delay 1000"}));
        // The search starts at the menu's read, past the first game's prompt, so a hit means that
        // the cards were started again.
        const bool card_game_again = find_line(run.trace, card_prompt, read) >= 0;
        EXPECT_EQ(card_game_again, key == '2');
        if (key == '3') {
            EXPECT_EQ(run.trace.back(), "end_program 0");
        }
    }
}

// Six random values feed two deals of three. The first gives 3, 8, 5, where choice 1 loses, and
// the second gives 10, 2, 2, where it wins.
TEST(card_game, every_reveal_seeds_the_generator_and_deals_anew) {
    replay_run run = run_replay("21{wait 5000}21", "2,7,4,9,1,1");
    EXPECT_EQ(run.status, out_of_keys_status);
    EXPECT_EQ(lines_starting(run.trace, "randomize").size(), 2u);
    EXPECT_EQ(lines_starting(run.trace, "outtextxy 10 300 "),
              (std::vector<std::string>{R"(outtextxy 10 300 "Sajnos rossz szamra tippeltel")",
                                        R"(outtextxy 10 300 "Az 1. kartya volt a legnagyobb!")"}));
    // Starting one past the first randomize finds the second, so the slice below covers the second
    // deal alone.
    int second = find_line(run.trace, "randomize", find_line(run.trace, "randomize") + 1);
    const std::vector<std::string> want = {
        "randomize",   R"(outtextxy 100 30 "Nezzuk az eredmenyeket!")",
        "random 10 9", R"(outtextxy 110 110 "10")",
        "random 10 1", R"(outtextxy 210 110 "2")",
        "random 10 1", R"(outtextxy 310 110 "2")",
    };
    EXPECT_EQ(slice(run.trace, second, second + static_cast<int>(want.size())), want);
}

// The deal is 10, 2, 2, which puts a two-digit value in the first card and single digits in the
// others.
TEST(card_game, revealed_values_stand_inside_their_outlined_cards) {
    replay_run run = run_replay("21", "9,1,1", true);
    EXPECT_EQ(run.status, out_of_keys_status);
    image img = load_png(run.frame);
    ASSERT_EQ(img.width, 640);
    for (int left : {100, 200, 300}) {
        SCOPED_TRACE("card at x " + std::to_string(left));
        // The outline is drawn after the value, and both ends of each side must be white, corners
        // included.
        for (int x = left; x <= left + 50; ++x) {
            EXPECT_EQ(img.at(x, 100), white);
            EXPECT_EQ(img.at(x, 200), white);
        }
        for (int y = 100; y <= 200; ++y) {
            EXPECT_EQ(img.at(left, y), white);
            EXPECT_EQ(img.at(left + 50, y), white);
        }
        // The value's ink: inside the card, from its point 10 pixels in from the corner.
        int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
        // Indexed by distance from the card's left edge, 0 to 50. The two outline columns are not
        // scanned and stay false.
        std::vector<bool> inked_column(51, false);
        for (int y = 101; y < 200; ++y)
            for (int x = left + 1; x < left + 50; ++x)
                if (img.at(x, y) == white) {
                    x1 = std::min(x1, x), y1 = std::min(y1, y);
                    x2 = std::max(x2, x), y2 = std::max(y2, y);
                    inked_column[x - left] = true;
                } else {
                    EXPECT_EQ(img.at(x, y), green);
                }
        ASSERT_GE(x2, 0) << "no value drawn";
        // The value is drawn from left + 10, 110, so its ink must lie in columns left + 10 to left
        // + 39 and rows 110 to 129.
        EXPECT_GE(x1, left + 10);
        EXPECT_GE(y1, 110);
        EXPECT_LT(y2, 130);
        EXPECT_LT(x2, left + 40);
        if (left == 100) {
            // "10": two glyphs, so the inked columns form two runs.
            int runs = 0;
            // A run is counted where an inked column follows a blank one. Starting at 1 misses
            // nothing, because column 0 belongs to the outline and is never marked.
            for (int i = 1; i < 51; ++i)
                if (inked_column[i] && !inked_column[i - 1]) ++runs;
            EXPECT_EQ(runs, 2);
        }
    }
}

}  // namespace
