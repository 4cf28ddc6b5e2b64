// SPDX-License-Identifier: MIT
// The typed-number line: editing keys, echo on the console window, and the number parser.
#include "line_editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "backend.hpp"
#include "key_script.hpp"

namespace {

using platform::console_window;
using platform::line_editor;
using platform::parse_kind;
using platform::parse_number;
using platform::surface;

// Feeds a key script to the editor until a line ends; returns that line.
std::string type_line(line_editor& editor, console_window& echo, const std::string& script) {
    // The editor is the caller's, so a second call with the same one can recall the line typed
    // before. A script that cannot be parsed shows its parse error in the failure text.
    std::string error;
    auto keys = platform::parse_key_script(script, error);
    EXPECT_TRUE(keys) << error;
    // This comes before the first key of every line. Without it the keys would not start from an
    // empty line.
    editor.start_line();
    for (const auto& k : *keys) {
        // feed() returns true on the key that ends the line, so script keys behind that one are
        // left unread. The cast hands over a plain byte, which is why an extended key arrives as
        // two calls: 0, then its scan code.
        if (editor.feed(static_cast<uint8_t>(k.key), echo)) return editor.line();
    }
    // Running out of keys means the script had no working line end. The unfinished text is still
    // returned, so the caller's comparison shows how far the editing got.
    ADD_FAILURE() << "line not ended: " << script;
    return editor.line();
}

// One row of the table below: the keys typed and the line they must give. With nullptr as previous
// the editor has no earlier line to recall from.
struct editing_case {
    const char* previous;  // the line typed before, or nullptr
    const char* keys;
    const char* line;
};

// googletest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so a failing row is named by its keys.
void PrintTo(const editing_case& c, std::ostream* os) {
    *os << c.keys;
}

class editing : public testing::TestWithParam<editing_case> {};

TEST_P(editing, gives_the_line) {
    // The picture is declared before the console window that draws on it, so it is also destroyed
    // after it.
    surface picture;
    console_window echo(picture);
    line_editor editor;
    const editing_case& c = GetParam();
    // The earlier line goes through the same editor as the tested one; a fresh editor would leave
    // Ctrl-D and Ctrl-F nothing to bring back.
    if (c.previous) type_line(editor, echo, std::string(c.previous) + "{Enter}");
    EXPECT_EQ(type_line(editor, echo, c.keys), c.line);
}

// Ctrl-D brings back one character of the previous line and Ctrl-F the rest, both from the
// position the new line has reached: after "1234", typing 9 and then Ctrl-F gives "9234", since
// the 9 stands in place of the 1. Past the end of the previous line they add nothing. Backspace on
// an empty line is harmless, and Ctrl-M is the same byte as Enter, so alone it ends an empty line.
INSTANTIATE_TEST_SUITE_P(
    keys, editing,
    testing::Values(editing_case{nullptr, "42{Enter}", "42"},
                    editing_case{nullptr, "12{Bksp}3{Enter}", "13"},
                    editing_case{nullptr, "12{Ctrl-S}3{Enter}", "13"},
                    editing_case{nullptr, "{Bksp}{Bksp}7{Enter}", "7"},
                    editing_case{nullptr, "123{Esc}4{Enter}", "4"},
                    editing_case{nullptr, "123{Ctrl-A}4{Enter}", "4"},
                    editing_case{"1234", "{Ctrl-D}{Ctrl-D}{Enter}", "12"},
                    editing_case{"1234", "{Ctrl-F}{Enter}", "1234"},
                    editing_case{"1234", "9{Ctrl-F}{Enter}", "9234"},
                    editing_case{"12", "{Ctrl-D}{Ctrl-D}{Ctrl-D}{Ctrl-F}{Enter}", "12"},
                    editing_case{nullptr, "{Ctrl-D}{Ctrl-F}5{Enter}", "5"},
                    // Other control keys, Ctrl-Z, Ctrl+Backspace (127) and extended keys (scan
                    // code included) do nothing.
                    editing_case{nullptr, "1{Tab}2{Ctrl-Z}3{Ctrl-B}{Ctrl-J}{Enter}", "123"},
                    editing_case{nullptr, "12{x7F}{x7F}3{Enter}", "123"},
                    editing_case{nullptr, "{Up}{F1}{Del}5{Left}{Enter}", "5"},
                    editing_case{nullptr, "{Ctrl-M}", ""}));

TEST(editing, stops_at_126_characters) {
    surface picture;
    console_window echo(picture);
    line_editor editor;
    // Four keys more than fit. The Enter behind them must still end the full line, or type_line
    // would report it as not ended.
    const std::string typed = std::string(130, '7') + "{Enter}";
    EXPECT_EQ(type_line(editor, echo, typed), std::string(126, '7'));
    // Ctrl-F also stops at the limit.
    EXPECT_EQ(type_line(editor, echo, "12{Ctrl-F}{Enter}"), "12" + std::string(124, '7'));
}

// A cell is 8 pixels wide and 16 high, so column 1 of row 0 covers x 8..15 and y 0..15. Blank
// means colour 0 throughout: a cell that still shows a coloured picture does not count.
bool cell_blank(const surface& picture, int column, int row) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (picture.pixel(column * 8 + x, row * 16 + y) != 0) return false;
    return true;
}

// One pixel of the colour is enough, because a character inks only part of its cell.
bool cell_has_colour(const surface& picture, int column, int row, int colour) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (picture.pixel(column * 8 + x, row * 16 + y) == colour) return true;
    return false;
}

TEST(echo, types_at_the_cursor_and_erases_over_the_picture) {
    surface picture;
    picture.set_color(15);
    // The whole screen is filled first, so that a cell erased to colour 0 can be told from one the
    // console never touched.
    picture.bar(0, 0, 639, 479);  // a picture under the console window
    console_window echo(picture);
    line_editor editor;
    type_line(editor, echo, "42{Bksp}{Enter}");
    EXPECT_TRUE(cell_has_colour(picture, 0, 0, console_window::echo_color));
    // The erased cell is blank, the one after it still shows the picture.
    EXPECT_TRUE(cell_blank(picture, 1, 0));
    // x 16 is the first pixel of column 2. Only columns 0 and 1 were typed in, so the echo must
    // have left it alone.
    EXPECT_EQ(picture.pixel(2 * 8, 0), 15);
    EXPECT_EQ(echo.column(), 0);
    EXPECT_EQ(echo.row(), 1);
    // A second line goes under the first.
    type_line(editor, echo, "9{Enter}");
    EXPECT_TRUE(cell_has_colour(picture, 0, 1, console_window::echo_color));
    EXPECT_EQ(echo.row(), 2);
}

TEST(echo, wraps_past_the_last_column_and_backspace_goes_back_over_it) {
    surface picture;
    console_window echo(picture);
    line_editor editor;
    editor.start_line();
    // 80 characters fill columns 0..79 of row 0 and the 81st lands in column 0 of row 1, which
    // leaves the cursor in column 1.
    for (int i = 0; i < 81; ++i) editor.feed('5', echo);
    EXPECT_EQ(echo.row(), 1);
    EXPECT_EQ(echo.column(), 1);
    // The first backspace erases the character on row 1; the second has to cross back to row 0 and
    // erase the one in column 79. The 5 in column 78 must survive both.
    editor.feed(8, echo);
    editor.feed(8, echo);
    EXPECT_EQ(echo.row(), 0);
    EXPECT_EQ(echo.column(), 79);
    EXPECT_TRUE(cell_blank(picture, 79, 0));
    EXPECT_FALSE(cell_blank(picture, 78, 0));
}

TEST(echo, a_line_end_on_the_last_row_scrolls_the_window) {
    surface picture;
    console_window echo(picture);
    line_editor editor;
    // The first 24 line ends take the cursor from row 0 to row 24; the 25th has no row left to go
    // to and moves the text up by one instead.
    for (int row = 0; row < 25; ++row) type_line(editor, echo, row == 1 ? "8{Enter}" : "{Enter}");
    // 25 line ends: the "8" typed on row 1 has moved up to row 0; the cursor stays on row 24.
    EXPECT_EQ(echo.row(), 24);
    EXPECT_FALSE(cell_blank(picture, 0, 0));
    EXPECT_TRUE(cell_blank(picture, 0, 1));
    // Below the window the picture is untouched by the scroll.
    picture.put_pixel(0, 400, 4);
    // The window is 25 rows of 16 pixels, so y 400 is the first line below it. This further line
    // end scrolls once more, which pushes the "8" off the top and leaves row 0 blank.
    type_line(editor, echo, "{Enter}");
    EXPECT_EQ(picture.pixel(0, 400), 4);
    EXPECT_TRUE(cell_blank(picture, 0, 0));
}

// The value counts only where the kind is number; in the other rows the 0 just fills the field.
struct parse_case {
    const char* line;
    parse_kind kind;
    int32_t value;
};

// The quotes make empty lines and leading or trailing blanks visible in a failure message.
void PrintTo(const parse_case& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class parsing : public testing::TestWithParam<parse_case> {};

TEST_P(parsing, reads_the_number) {
    const parse_case& c = GetParam();
    auto r = parse_number(c.line);
    EXPECT_EQ(r.kind, c.kind) << '"' << c.line << '"';
    if (c.kind == parse_kind::number) {
        EXPECT_EQ(r.value, c.value) << '"' << c.line << '"';
    }
}

constexpr auto number = parse_kind::number;
constexpr auto blank = parse_kind::blank;
constexpr auto invalid = parse_kind::invalid;

// Blanks before the number are skipped and a blank after it ends it, so "12 junk" is 12, while
// "1a" is invalid because the junk touches the digits. Decimal values must fit 32 signed bits, but
// hexadecimal ones may use all 32: "$FFFFFFFF" is -1, though 2147483648 is refused. Leading zeros
// do not count against the eight hexadecimal digits: "$000000001" is 1, "$123456789" is invalid.
INSTANTIATE_TEST_SUITE_P(
    lines, parsing,
    testing::Values(parse_case{"42", number, 42}, parse_case{"  42", number, 42},
                    parse_case{"\t 42  ", number, 42}, parse_case{"12 34", number, 12},
                    parse_case{"12 junk", number, 12}, parse_case{"+7", number, 7},
                    parse_case{"-0", number, 0}, parse_case{"-200", number, -200},
                    parse_case{"007", number, 7}, parse_case{"2147483647", number, 2147483647},
                    parse_case{"-2147483648", number, INT32_MIN}, parse_case{"$FF", number, 255},
                    parse_case{"$ff", number, 255}, parse_case{"$7fffFFFF", number, INT32_MAX},
                    parse_case{"$FFFFFFFF", number, -1}, parse_case{"-$1", number, -1},
                    parse_case{"+$10", number, 16}, parse_case{"$000000001", number, 1},
                    // Only the first 32 characters of the run are the number.
                    parse_case{"00000000000000000000000000000000123", number, 0},
                    parse_case{"", blank, 0}, parse_case{"   ", blank, 0},
                    parse_case{"\t", blank, 0}, parse_case{"2147483648", invalid, 0},
                    parse_case{"-2147483649", invalid, 0}, parse_case{"99999999999", invalid, 0},
                    parse_case{"-", invalid, 0}, parse_case{"+", invalid, 0},
                    parse_case{"1a", invalid, 0}, parse_case{"a1", invalid, 0},
                    parse_case{"$", invalid, 0}, parse_case{"-$", invalid, 0},
                    parse_case{"$123456789", invalid, 0}, parse_case{"$FG", invalid, 0},
                    parse_case{"--1", invalid, 0}, parse_case{"1-", invalid, 0},
                    parse_case{"\x82", invalid, 0}));

TEST(key_script, names_and_bytes) {
    std::string error;
    // {F10} becomes two entries, 0 and 68. An opening brace has to be written as its byte, {x7B},
    // but a closing brace with no name before it stands for itself.
    auto keys = platform::parse_key_script("a{Enter}{F10}{Ctrl-Z}{x7B}{Break}}{Close}", error);
    ASSERT_TRUE(keys) << error;
    std::vector<int> bytes;
    for (const auto& k : *keys) bytes.push_back(k.key);
    EXPECT_EQ(bytes, (std::vector<int>{'a', 13, 0, 68, 26, '{', platform::break_key, '}',
                                       platform::close_key}));
}

TEST(key_script, idle_holds_the_next_key_only) {
    std::string error;
    // Of the two entries of {Up}, only the leading 0 is marked; its scan code must not wait again.
    // Two marks in a row count as one, and the last {idle} has no key to hold, so it adds no
    // entry.
    auto keys = platform::parse_key_script("1{idle}2{wait 5}{idle}{idle}{Up}{idle}", error);
    ASSERT_TRUE(keys) << error;
    std::vector<bool> idle;
    for (const auto& k : *keys) idle.push_back(k.idle);
    EXPECT_EQ(idle, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(keys->back().at_ms, 5u);
}

TEST(key_script, every_key_reads_back_from_its_text) {
    std::string text;
    std::vector<int> all;
    // The range starts at close_key, below zero, to take in the keys that are no byte. Skipped
    // keys go into neither the text nor the expected list, which keeps the two in step.
    for (int key = platform::close_key; key < 256; ++key) {
        if (key == -2) continue;
        all.push_back(key);
        text += platform::key_text(key);
    }
    std::string error;
    auto keys = platform::parse_key_script(text, error);
    ASSERT_TRUE(keys) << error;
    std::vector<int> back;
    for (const auto& k : *keys) back.push_back(k.key);
    EXPECT_EQ(back, all);
    // The range includes 32, so this demands that the space key too is written without a literal
    // space.
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(key_script, wait_delays_the_keys_after_it) {
    std::string error;
    auto keys = platform::parse_key_script("1{wait 250}2{wait 50}{Up}", error);
    ASSERT_TRUE(keys) << error;
    std::vector<uint32_t> times;
    for (const auto& k : *keys) times.push_back(k.at_ms);
    // Waits add up: the 2 comes at 250 and {Up} at 250 + 50 = 300. Both bytes of the extended key
    // share that time.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 250, 300, 300}));
}

TEST(key_script, rejects_malformed_scripts) {
    // Names are case-sensitive, so {Idle} and {close} are refused. 4294967296 is one more than 32
    // bits hold; in the script after it each wait fits, but their sum does not.
    for (const char* bad : {"{", "1{Enter", "{Foo}", "{Ctrl-1}", "{xZZ}", "{x1}", "{wait}",
                            "{wait -5}", "{wait 1x}", "{}", "{wait 4294967296}",
                            "{wait 4294967295}a{wait 1}b", "{Idle}", "{idle 1}", "{close}"}) {
        // A new string for each script, so a message left from an earlier one cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(platform::parse_key_script(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
