// SPDX-License-Identifier: MIT
// The PC keyboard for every host: a key press, named by its USB HID usage, becomes the bytes a
// PC BIOS gives for it (a character, or 0 then the scan code); typed text becomes code page 437,
// and the program's code page 437 texts become UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard_buffer.hpp"

namespace platform {

// USB HID usages of the keyboard page (0x07) that give PC key bytes. SDL's scancodes and the
// browser's KeyboardEvent.code name the same physical keys.
namespace hid {
constexpr uint16_t a = 0x04;  // ... z = 0x1D, in alphabetical order
constexpr uint16_t z = 0x1D;
constexpr uint16_t enter = 0x28;
constexpr uint16_t escape = 0x29;
constexpr uint16_t backspace = 0x2A;
constexpr uint16_t tab = 0x2B;
constexpr uint16_t f1 = 0x3A;  // ... f10 = 0x43, in order
constexpr uint16_t f10 = 0x43;
constexpr uint16_t print_screen = 0x46;
constexpr uint16_t pause = 0x48;
constexpr uint16_t insert = 0x49;
constexpr uint16_t home = 0x4A;
constexpr uint16_t page_up = 0x4B;
constexpr uint16_t delete_key = 0x4C;
constexpr uint16_t end = 0x4D;
constexpr uint16_t page_down = 0x4E;
constexpr uint16_t right = 0x4F;
constexpr uint16_t left = 0x50;
constexpr uint16_t down = 0x51;
constexpr uint16_t up = 0x52;
constexpr uint16_t keypad_enter = 0x58;
constexpr uint16_t keypad_1 = 0x59;  // ... keypad_9 = 0x61, in order
constexpr uint16_t keypad_9 = 0x61;
constexpr uint16_t keypad_0 = 0x62;
constexpr uint16_t keypad_period = 0x63;
}  // namespace hid

// The keys a PC gives as 0 then a scan code, with their names in the replay's key scripts.
// This is the one table of scan codes: hosts and the key-script parser read it.
struct extended_key {
    std::string_view name;
    uint16_t usage;
    uint8_t scan_code;
};
inline constexpr std::array<extended_key, 20> extended_keys = {{
    {"F1", hid::f1, 59},        {"F2", hid::f1 + 1, 60},      {"F3", hid::f1 + 2, 61},
    {"F4", hid::f1 + 3, 62},    {"F5", hid::f1 + 4, 63},      {"F6", hid::f1 + 5, 64},
    {"F7", hid::f1 + 6, 65},    {"F8", hid::f1 + 7, 66},      {"F9", hid::f1 + 8, 67},
    {"F10", hid::f10, 68},      {"Home", hid::home, 71},      {"Up", hid::up, 72},
    {"PgUp", hid::page_up, 73}, {"Left", hid::left, 75},      {"Right", hid::right, 77},
    {"End", hid::end, 79},      {"Down", hid::down, 80},      {"PgDn", hid::page_down, 81},
    {"Ins", hid::insert, 82},   {"Del", hid::delete_key, 83},
}};

// The scan code of an extended key by its script name, or nothing.
std::optional<uint8_t> scan_code_named(std::string_view name);

// One key press as every host can describe it.
struct key_press {
    uint16_t usage = 0;  // USB HID usage of the key (physical position)
    char letter = 0;     // 'a'..'z' when the active layout puts that letter on the key, else 0
    bool ctrl = false;   // either Ctrl key held
    bool alt = false;    // either Alt key held
    bool num_lock = false;
    bool meta = false;  // either Meta (Windows, Command) key held; only the page reports it
};

// The bytes a key press gives by itself, apart from the text it types.
struct pc_key {
    std::array<int, 2> bytes{};  // a byte 0..255 or break_key; or 0 and a scan code
    int count = 0;
    // Whether the text the key typed, if the host reports one, is a key too. False when the
    // press gave its character here already (Ctrl+letter), so it must not come twice.
    bool text_too = true;
};

// Ctrl+Pause is Ctrl-Break. Ctrl+letter (without Alt) is 1..26. F1..F10 and the cursor block
// give 0 and the scan code; so does the keypad while Num Lock is off (its 7 is Home, its period
// Del); with Num Lock on its keys come as text. Enter (either), Esc, Backspace and Tab give
// 13, 27, 8 and 9; Ctrl+Backspace gives 127. Every other key gives nothing here: printable keys
// come as text.
pc_key translate_key(const key_press& key);

// The keys a desktop host keeps for itself: the game never reads them. Alt+Enter (either
// Enter) switches full screen; Print Screen, and Ctrl+F5 (which desktops leave alone, while
// most bind Print Screen to their own screenshot tool), save the picture; Alt+C (without Ctrl:
// Ctrl+Alt is AltGr, which types text) turns the English captions on or off.
enum class host_key { none, full_screen, screenshot, captions };
host_key desktop_host_key(const key_press& key);

// The keys the page leaves to the browser, although some would give the game a byte: any key
// with Meta; Ctrl (without Alt: Ctrl+Alt is AltGr) with anything but A, S, D, F, Backspace
// and Pause (Break), so that Ctrl+R
// reloads and Ctrl+0, Ctrl+minus and Ctrl+plus zoom; F5, F11, F12 and Tab. Ctrl+A, S, D and F
// are the game's, and Ctrl+Backspace and Ctrl-Break; Alt+Enter the page keeps for full screen.
bool browser_key(const key_press& key);

// The code page 437 byte of a typed character: 32..126 as they are, the code page's upper half
// (accented letters, box drawing, Greek, symbols) by its Unicode code point; -1 for any other
// (control characters included).
int cp437_byte(char32_t code_point);

// The code page 437 bytes of UTF-8 text; characters the code page lacks are dropped.
std::string utf8_to_cp437(std::string_view utf8);
// Appends the code page 437 bytes of UTF-8 text; characters the code page lacks are dropped.
void push_cp437_text(std::string_view utf8, key_queue& keys);
// Code page 437 text as UTF-8: 0..127 as ASCII (as the program draws them), the upper half as
// cp437_byte maps it. Every byte has a character, so the text comes back whole.
std::string cp437_to_utf8(std::string_view cp437);

// The other way, for test drivers that type a key script on a real keyboard: the key press on
// a US layout that gives a key as the program reads it (a byte, or 0 and then scan_code, or
// break_key), and the text it types. A character of code page 437's upper half has no key of
// its own (usage 0): it comes as text only.
struct key_stroke {
    uint16_t usage = 0;
    bool ctrl = false;
    bool shift = false;
    char32_t text = 0;  // the Unicode character typed, 0 for none
};
std::optional<key_stroke> stroke_for_key(int key, int scan_code = 0);

}  // namespace platform
