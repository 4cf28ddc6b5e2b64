// SPDX-License-Identifier: MIT
// The English captions: the glossary's lookups, the screen's lines, the README's table, and a
// caption for every text the game draws on every screen.
#include "captions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "pc_keyboard.hpp"
#include "test_support.hpp"

namespace {

TEST(captions, of_texts_as_drawn_with_numbers_passing_through) {
    const struct {
        std::string_view text;
        std::string_view english;  // "" for none
    } cases[] = {
        {"3 : Kilepes", "3: Quit"},
        {"Nagyobbat!", "Higher!"},
        {"2 : Kozepes(1-150) ", "2: Medium (1–150)"},  // drawn with its blank
        {"2 : Kozepes(1-150)", ""},
        {"Tippelj! Melyik k\xA0rtya \x82ri a legt\x94"
         "bbet?",
         "Guess! Which card is worth the most?"},
        {"5 probalkozasod volt", "You had 5 tries"},
        {"-31072 penzed van", "Your money: -31072"},  // the balance wraps below zero
        {"Az 1. kartya volt a legnagyobb!", "Card 1 was the highest!"},
        {"Az 2. kartya volt a legnagyobb!", "Card 2 was the highest!"},
        {"A 3. kartya volt a legnagyobb!", "Card 3 was the highest!"},
        {"2.kartya", "card 2"},
        {"42", "42"},
        {"-7", "-7"},
        // Lines of several texts, as a screen's line gathers them.
        {"Ird be a megfelelo kodot! 1", "Type the right code! 1"},
        {"1.kartya 2.kartya 3.kartya", "card 1 card 2 card 3"},
        {"7 10 3", "7 10 3"},
        {"Kisebbet! ERROR: Rossz szam, usson ujat!", "Lower! ERROR: Wrong number, type a new one!"},
        // No caption: a text the glossary lacks, a part of one, a number with more after it.
        {"probalkozasod volt", ""},
        {"5 probalkozasod", ""},
        {"Nagyobbat!!", ""},
        {"12abc", ""},
        {"-", ""},
        {" probalkozasod volt", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::caption(c.text), c.english) << platform::cp437_to_utf8(c.text);
        EXPECT_EQ(platform::has_caption(c.text), !c.english.empty())
            << platform::cp437_to_utf8(c.text);
    }
}

// For the window's strip, drawn in the console font: the caption in code page 437, its dash as
// '-', an accent the code page has kept; a text without a caption as it is.
TEST(captions, for_the_console_font_in_code_page_437) {
    EXPECT_EQ(platform::caption_cp437("2 : Kozepes(1-150) "), "2: Medium (1-150)");
    EXPECT_EQ(platform::caption_cp437("3 : Kilepes"), "3: Quit");
    EXPECT_EQ(platform::caption_cp437("5 probalkozasod volt"), "You had 5 tries");
    EXPECT_EQ(platform::caption_cp437("xyz \x82"), "xyz \x82");
    for (const platform::glossary_row& row : platform::glossary()) {
        const std::string drawn = platform::caption_cp437(row.text);
        EXPECT_EQ(platform::cp437_to_utf8(drawn).size(), drawn.size()) << row.caption;
    }
}

TEST(captions, code_page_437_comes_back_from_utf8_byte_for_byte) {
    EXPECT_EQ(platform::cp437_to_utf8("k\xA0rtya \x82 legt\x94"
                                      "bb \xB0\xDB\xFF"),
              "kártya é legtöbb ░█\u00A0");
    // Every printable byte and the whole upper half, through UTF-8 and back.
    std::string all;
    for (int b = 32; b < 256; ++b)
        if (b != 127) all.push_back(static_cast<char>(b));
    EXPECT_EQ(platform::utf8_to_cp437(platform::cp437_to_utf8(all)), all);
}

TEST(screen_text, gathers_the_texts_of_one_y_into_a_line_left_to_right) {
    platform::screen_text screen;
    EXPECT_EQ(screen.add(240, 110, "probalkozasod volt"), 0U);
    EXPECT_EQ(screen.add(220, 120, "950"), 1U);
    EXPECT_EQ(screen.add(220, 110, "4"), 0U);
    EXPECT_EQ(screen.add(260, 120, "penzed van"), 1U);
    EXPECT_EQ(screen.line(0), "4 probalkozasod volt");
    EXPECT_EQ(screen.line(1), "950 penzed van");
    // Drawn again where it was, a text replaces the one there; a text elsewhere on the line
    // joins it.
    EXPECT_EQ(screen.add(220, 110, "5"), 0U);
    EXPECT_EQ(screen.line(0), "5 probalkozasod volt");
    EXPECT_EQ(screen.add(500, 110, "x"), 0U);
    EXPECT_EQ(screen.line(0), "5 probalkozasod volt x");
    EXPECT_EQ(screen.size(), 2U);
    screen.clear();
    EXPECT_EQ(screen.size(), 0U);
    EXPECT_EQ(screen.add(25, 2, "Nagyobbat!"), 0U);
}

TEST(glossary, is_the_table_in_the_readme) {
    std::ifstream readme(source_dir() + "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    std::string line, rows;
    while (std::getline(readme, line) && line != "## What the screens say") {
    }
    bool in_table = false;
    while (std::getline(readme, line)) {
        if (line.rfind("|---", 0) == 0) {
            in_table = true;
        } else if (in_table) {
            if (line.empty() || line[0] != '|') break;
            rows += line + "\n";
        }
    }
    EXPECT_EQ(rows, platform::glossary_markdown())
        << "README.md's \"What the screens say\" rows are the glossary of "
           "src/hosts/shared/captions.cpp, as glossary_markdown() writes them";
}

// A text of an outtextxy trace line, unquoted.
std::string unquoted(std::string_view quoted) {
    std::string out;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 3 < quoted.size() && quoted[i + 1] == 'x') {
            out.push_back(
                static_cast<char>(std::stoi(std::string(quoted.substr(i + 2, 2)), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(quoted[i]);
        }
    }
    return out;
}

std::string repeated(const std::string& keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

// A glossary row's text as a pattern, "{N}" a whole number.
std::regex row_pattern(std::string_view text) {
    std::string pattern;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "{N}") {
            pattern += "-?[0-9]+";
            i += 2;
        } else {
            if (std::string_view(R"(\.?()[]{}!^$|*+-)").find(text[i]) != std::string_view::npos)
                pattern.push_back('\\');
            pattern.push_back(text[i]);
        }
    }
    return std::regex(pattern);
}

// Plays the game through every screen and checks each line of each screen, as the page's
// captions see it after each text drawn, for a caption: a text the game draws without one in
// the glossary fails here. And every row of the glossary that stands for a drawn text is a
// line at some time, so that the game played here does reach every screen.
TEST(glossary, has_a_caption_for_every_text_the_game_draws) {
    // Each step with its random values.
    const struct {
        std::string keys;
        const char* random;
    } steps[] = {
        {"11", "49"},  // main menu, easy: the code is 50
        // Higher; lower and close; the range error and lower; higher until no money is left.
        {"10{Enter}60{Enter}100{Enter}" + repeated("10{Enter}", 7), ""},
        {"1", "4"},         // played again: the code is 5
        {"5{Enter}2", ""},  // defused; no more: the double title screen
        {"21", "9,0,0"},    // the cards: card 1 wins
        {"22", "0,9,0"},    // card 2 wins
        {"23", "0,0,9"},    // card 3 wins
        {"21", "9,9,0"},    // a tie
        {"21", "0,9,0"},    // a loss
        {"21", "5,5,5"},    // three equal cards: no verdict
        {"3", ""},          // quit
    };
    std::string keys, random;
    for (const auto& step : steps) {
        keys += step.keys;
        if (*step.random) random += (random.empty() ? "" : ",") + std::string(step.random);
    }
    const replay_run run = run_replay(keys, random);
    ASSERT_EQ(run.status, 0) << run.err;

    std::set<std::string> drawn;  // every line as it read after a text was drawn
    platform::screen_text screen;
    const std::regex text_call(R"re(outtextxy (-?\d+) (-?\d+) "(.*)")re");
    for (const std::string& call : run.trace) {
        std::smatch m;
        if (call == "initgraph" || call == "cleardevice" || call == "closegraph") {
            screen.clear();
        } else if (std::regex_match(call, m, text_call)) {
            const std::string text = unquoted(m[3].str());
            const size_t line = screen.add(std::stoi(m[1]), std::stoi(m[2]), text);
            drawn.insert(screen.line(line));
            EXPECT_TRUE(platform::has_caption(screen.line(line)))
                << "no caption for \"" << platform::cp437_to_utf8(screen.line(line)) << "\"";
        }
    }
    for (const platform::glossary_row& row : platform::glossary()) {
        if (row.screen.rfind("Terminal", 0) == 0 || row.screen.rfind("Top left", 0) == 0) continue;
        const std::regex pattern = row_pattern(row.text);
        EXPECT_TRUE(
            std::any_of(drawn.begin(), drawn.end(),
                        [&](const std::string& text) { return std::regex_match(text, pattern); }))
            << "never drawn: \"" << platform::cp437_to_utf8(row.text) << "\"";
    }
}

}  // namespace
