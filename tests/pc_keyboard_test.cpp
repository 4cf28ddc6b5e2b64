// SPDX-License-Identifier: MIT
// The PC keyboard: key presses (USB HID usages) to the bytes a PC BIOS gives, the key-script
// names of the extended keys, and typed text to code page 437.
#include "pc_keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using platform::key_press;

std::vector<int> bytes_of(const key_press& press) {
    const platform::pc_key key = platform::translate_key(press);
    return std::vector<int>(key.bytes.begin(), key.bytes.begin() + key.count);
}

key_press plain(uint16_t usage) {
    key_press press;
    press.usage = usage;
    return press;
}

struct extended_case {
    const char* name;  // in key scripts
    uint16_t usage;
    int scan_code;
};

// USB HID usages and PC scan codes as the two standards give them.
constexpr extended_case extended_cases[] = {
    {"F1", 0x3A, 59},    {"F2", 0x3B, 60},   {"F3", 0x3C, 61},   {"F4", 0x3D, 62},
    {"F5", 0x3E, 63},    {"F6", 0x3F, 64},   {"F7", 0x40, 65},   {"F8", 0x41, 66},
    {"F9", 0x42, 67},    {"F10", 0x43, 68},  {"Ins", 0x49, 82},  {"Home", 0x4A, 71},
    {"PgUp", 0x4B, 73},  {"Del", 0x4C, 83},  {"End", 0x4D, 79},  {"PgDn", 0x4E, 81},
    {"Right", 0x4F, 77}, {"Left", 0x50, 75}, {"Down", 0x51, 80}, {"Up", 0x52, 72},
};

TEST(pc_keyboard, extended_keys_give_zero_then_their_scan_code_whatever_num_lock) {
    for (const extended_case& c : extended_cases) {
        for (bool num_lock : {false, true}) {
            key_press press = plain(c.usage);
            press.num_lock = num_lock;
            EXPECT_EQ(bytes_of(press), (std::vector<int>{0, c.scan_code}))
                << c.name << " num lock " << num_lock;
        }
    }
}

TEST(pc_keyboard, key_script_names_give_the_same_scan_codes) {
    for (const extended_case& c : extended_cases)
        EXPECT_EQ(platform::scan_code_named(c.name), c.scan_code) << c.name;
    for (const char* unknown : {"F11", "home", "PgDown", "Enter", ""})
        EXPECT_EQ(platform::scan_code_named(unknown), std::nullopt) << unknown;
}

TEST(pc_keyboard, keypad_moves_the_cursor_with_num_lock_off_and_types_with_it_on) {
    struct keypad_case {
        const char* label;
        uint16_t usage;
        std::vector<int> num_lock_off;  // with it on, every one of them is text only
    };
    const keypad_case cases[] = {
        {"1", 0x59, {0, 79}}, {"2", 0x5A, {0, 80}}, {"3", 0x5B, {0, 81}}, {"4", 0x5C, {0, 75}},
        {"5", 0x5D, {}},      {"6", 0x5E, {0, 77}}, {"7", 0x5F, {0, 71}}, {"8", 0x60, {0, 72}},
        {"9", 0x61, {0, 73}}, {"0", 0x62, {0, 82}}, {".", 0x63, {0, 83}},
    };
    for (const keypad_case& c : cases) {
        key_press press = plain(c.usage);
        EXPECT_EQ(bytes_of(press), c.num_lock_off) << "keypad " << c.label;
        EXPECT_TRUE(platform::translate_key(press).text_too);
        press.num_lock = true;
        EXPECT_EQ(bytes_of(press), std::vector<int>{}) << "keypad " << c.label << " num lock";
        EXPECT_TRUE(platform::translate_key(press).text_too);
    }
}

TEST(pc_keyboard, ctrl_letters_are_1_to_26_by_the_layouts_letter_and_take_the_text) {
    struct ctrl_case {
        uint16_t usage;
        char letter;
        int byte;
    };
    const ctrl_case cases[] = {
        {0x04, 'a', 1},  {0x06, 'c', 3},
        {0x1D, 'z', 26}, {0x14, 'a', 1},  // a French layout's A sits where a US layout has Q
        {0x1A, 'z', 26},                  // and its Z where the US W is
    };
    for (const ctrl_case& c : cases) {
        key_press press = plain(c.usage);
        press.letter = c.letter;
        press.ctrl = true;
        const platform::pc_key key = platform::translate_key(press);
        EXPECT_EQ(bytes_of(press), std::vector<int>{c.byte}) << c.letter;
        EXPECT_FALSE(key.text_too) << c.letter;
    }
}

TEST(pc_keyboard, plain_control_keys_and_ctrl_break) {
    struct control_case {
        const char* label;
        key_press press;
        int byte;
    };
    const control_case cases[] = {
        {"Enter", {0x28, 0, false, false, false}, 13},
        {"keypad Enter", {0x58, 0, false, false, true}, 13},
        {"Esc", {0x29, 0, false, false, false}, 27},
        {"Backspace", {0x2A, 0, false, false, false}, 8},
        {"Ctrl+Backspace", {0x2A, 0, true, false, false}, 127},
        {"Tab", {0x2B, 0, false, false, false}, 9},
        {"Ctrl+Pause", {0x48, 0, true, false, false}, platform::break_key},
        {"Ctrl+Alt+Pause", {0x48, 0, true, true, false}, platform::break_key},
    };
    for (const control_case& c : cases)
        EXPECT_EQ(bytes_of(c.press), std::vector<int>{c.byte}) << c.label;
}

TEST(pc_keyboard, keys_that_give_nothing_by_themselves) {
    struct nothing_case {
        const char* label;
        key_press press;
    };
    const nothing_case cases[] = {
        {"a (its text is the key)", {0x04, 'a', false, false, false}},
        {"Ctrl+Alt+a (AltGr)", {0x04, 'a', true, true, false}},
        {"Ctrl on a key with no letter", {0x1E, 0, true, false, false}},
        {"Space", {0x2C, 0, false, false, false}},
        {"Pause without Ctrl", {0x48, 0, false, false, false}},
        {"F11", {0x44, 0, false, false, false}},
        {"F12", {0x45, 0, false, false, false}},
        {"Caps Lock", {0x39, 0, false, false, false}},
        {"left Shift", {0xE1, 0, false, false, false}},
        {"right Ctrl", {0xE4, 0, true, false, false}},
        {"no usage", {0, 0, false, false, false}},
    };
    for (const nothing_case& c : cases) {
        EXPECT_EQ(bytes_of(c.press), std::vector<int>{}) << c.label;
        EXPECT_TRUE(platform::translate_key(c.press).text_too) << c.label;
    }
}

TEST(pc_keyboard, code_page_437_bytes_of_typed_characters) {
    struct cp437_case {
        char32_t code_point;
        int byte;
    };
    const cp437_case cases[] = {
        {U' ', 32},
        {U'A', 65},
        {U'~', 126},
        {U'\u00C7', 0x80},
        {U'\u00E9', 0x82},
        {U'\u00E1', 0xA0},
        {U'\u00F6', 0x94},
        {U'\u00C4', 0x8E},
        {U'\u00DC', 0x9A},
        {U'\u00DF', 0xE1},
        {U'\u03A9', 0xEA},
        {U'\u2588', 0xDB},
        {U'\u00BD', 0xAB},
        {U'\u00A0', 0xFF},
        // Not in the code page: control characters, DEL, Hungarian double acutes, euro, emoji.
        {U'\n', -1},
        {U'\x7F', -1},
        {U'\u0151', -1},
        {U'\u0171', -1},
        {U'\u20AC', -1},
        {U'\U0001F600', -1},
    };
    for (const cp437_case& c : cases)
        EXPECT_EQ(platform::cp437_byte(c.code_point), c.byte) << std::hex << unsigned(c.code_point);
}

TEST(pc_keyboard, typed_text_becomes_code_page_437_and_drops_what_it_lacks) {
    struct text_case {
        std::string utf8;
        std::vector<int> bytes;
    };
    const text_case cases[] = {
        {"a", {'a'}},
        {"\xC3\xB6", {0x94}},                  // ö
        {"\xC3\xA9\xC3\xA1", {0x82, 0xA0}},    // éá
        {"x\xC5\x91y", {'x', 'y'}},            // ő has no byte
        {"\xE2\x96\x88\xE2\x82\xAC", {0xDB}},  // █ then € (none)
        {"\xF0\x9F\x98\x80!", {'!'}},          // an emoji, then !
        {"\t\r", {}},                          // control characters are no text
    };
    for (const text_case& c : cases) {
        platform::key_queue keys;
        platform::push_cp437_text(c.utf8, keys);
        std::vector<int> bytes;
        for (; !keys.empty(); keys.pop_front()) bytes.push_back(keys.front());
        EXPECT_EQ(bytes, c.bytes) << c.utf8;
    }
}

}  // namespace

namespace {

// What a host makes of a key stroke: its bytes, or the text's byte when the key gives none.
std::vector<int> typed(const platform::key_stroke& stroke) {
    key_press press;
    press.usage = stroke.usage;
    press.ctrl = stroke.ctrl;
    if (stroke.usage >= platform::hid::a && stroke.usage <= platform::hid::z)
        press.letter = static_cast<char>('a' + stroke.usage - platform::hid::a);
    const platform::pc_key key = platform::translate_key(press);
    std::vector<int> out(key.bytes.begin(), key.bytes.begin() + key.count);
    if (key.count == 0 && key.text_too && stroke.text != 0)
        out.push_back(platform::cp437_byte(stroke.text));
    return out;
}

// The strokes the replay prints for test drivers type, on every host, the key they stand for.
TEST(pc_keyboard, the_stroke_for_every_key_types_that_key_back) {
    for (int key = 1; key <= 255; ++key) {
        const auto stroke = platform::stroke_for_key(key);
        if (key >= 28 && key <= 31) {  // no key of a PC gives these
            EXPECT_FALSE(stroke) << key;
            continue;
        }
        ASSERT_TRUE(stroke) << key;
        EXPECT_EQ(typed(*stroke), std::vector<int>{key}) << key;
    }
    for (const auto& c : extended_cases) {
        const auto stroke = platform::stroke_for_key(0, c.scan_code);
        ASSERT_TRUE(stroke) << c.name;
        EXPECT_EQ(stroke->usage, c.usage) << c.name;
        EXPECT_EQ(typed(*stroke), (std::vector<int>{0, c.scan_code})) << c.name;
    }
    const auto ctrl_break = platform::stroke_for_key(platform::break_key);
    ASSERT_TRUE(ctrl_break);
    EXPECT_EQ(typed(*ctrl_break), std::vector<int>{platform::break_key});
    // Shift only where the US layout needs it; text of the upper half has no key of its own.
    EXPECT_TRUE(platform::stroke_for_key('+')->shift);
    EXPECT_FALSE(platform::stroke_for_key('=')->shift);
    EXPECT_EQ(platform::stroke_for_key(0x94)->usage, 0);
    EXPECT_EQ(platform::stroke_for_key(0x94)->text, U'\u00F6');
    EXPECT_FALSE(platform::stroke_for_key(0, 99));
}

// The table the browser test also runs through the page: which keys the browser keeps.
TEST(pc_keyboard, the_browsers_keys_pass_and_the_games_stay) {
    const auto cases = read_cases("browser_keys.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        ASSERT_EQ(c.size(), 5u) << c[0];
        key_press press = plain(static_cast<uint16_t>(std::stoi(c[1], nullptr, 16)));
        for (const std::string& m : words(c[2])) {
            press.ctrl = press.ctrl || m == "ctrl";
            press.alt = press.alt || m == "alt";
            press.meta = press.meta || m == "meta";
        }
        press.letter = c[3] == "-" ? 0 : c[3][0];
        EXPECT_EQ(platform::browser_key(press) ? "browser" : "game", c[4]) << c[0] << " " << c[2];
    }
}

}  // namespace
