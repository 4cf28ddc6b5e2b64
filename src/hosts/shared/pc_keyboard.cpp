// SPDX-License-Identifier: MIT
// Key presses to PC key bytes, and text between UTF-8 and code page 437.
#include "pc_keyboard.hpp"

namespace platform {
namespace {

// Unicode code points of the code page 437 bytes 128..255.
constexpr std::array<uint16_t, 128> cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The keypad's keys with Num Lock off, as the cursor-block keys they stand for.
struct keypad_key {
    uint16_t usage;
    uint16_t stands_for;
};
// Keypad 5 (keypad_1 + 4) has no entry, so with Num Lock off translate_key finds no scan code for
// it and gives no bytes.
constexpr std::array<keypad_key, 10> keypad_cursor_keys = {{
    {hid::keypad_1, hid::end},
    {hid::keypad_1 + 1, hid::down},
    {hid::keypad_1 + 2, hid::page_down},
    {hid::keypad_1 + 3, hid::left},
    {hid::keypad_1 + 5, hid::right},
    {hid::keypad_1 + 6, hid::home},
    {hid::keypad_1 + 7, hid::up},
    {hid::keypad_9, hid::page_up},
    {hid::keypad_0, hid::insert},
    {hid::keypad_period, hid::delete_key},
}};

// The US layout's characters on the keys from 1 (0x1E) to / (0x38), plain and with Shift;
// 0 where a key types none (Enter to Tab, and the non-US key 0x32).
struct typing_key {
    char plain, shifted;
};
// The position is the key: entry i belongs to usage 0x1E + i, so the empty pairs must stay to keep
// later keys in place. The slash is entry 26, and 0x1E + 26 is 0x38.
constexpr std::array<typing_key, 0x38 - 0x1E + 1> us_typing_keys = {{
    {'1', '!'}, {'2', '@'},  {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'},  {'7', '&'},
    {'8', '*'}, {'9', '('},  {'0', ')'}, {0, 0},     {0, 0},     {0, 0},      {0, 0},
    {' ', ' '}, {'-', '_'},  {'=', '+'}, {'[', '{'}, {']', '}'}, {'\\', '|'}, {0, 0},
    {';', ':'}, {'\'', '"'}, {'`', '~'}, {',', '<'}, {'.', '>'}, {'/', '?'},
}};

// 0 can mean "not an extended key" because the table's scan codes run from 59 to 83. translate_key
// relies on this to decide what to try next.
int scan_code_of_usage(uint16_t usage) {
    for (const extended_key& key : extended_keys) {
        if (key.usage == usage) return key.scan_code;
    }
    return 0;
}

pc_key one_byte(int byte, bool text_too = true) {
    pc_key key;
    key.bytes = {byte, 0};
    key.count = 1;
    key.text_too = text_too;
    return key;
}

}  // namespace

// The name must match exactly, case included: "PgUp" gives 73, "pgup" gives nothing.
std::optional<uint8_t> scan_code_named(std::string_view name) {
    for (const extended_key& key : extended_keys) {
        if (key.name == name) return key.scan_code;
    }
    return std::nullopt;
}

pc_key translate_key(const key_press& key) {
    if (key.ctrl && key.usage == hid::pause) return one_byte(break_key);
    // The letter comes from the active layout, not from the key's position. Ctrl+C gives 'c' - 'a'
    // + 1 = 3, and text_too is false so that a host which also reports text for the press does not
    // enter it twice.
    if (key.ctrl && !key.alt && key.letter >= 'a' && key.letter <= 'z')
        return one_byte(key.letter - 'a' + 1, false);
    int scan_code = scan_code_of_usage(key.usage);
    // Keypad usages are not in extended_keys, so they arrive here with 0. With Num Lock off,
    // keypad 7 (keypad_1 + 6) stands for Home and becomes 0, 71; with Num Lock on it falls through
    // to the empty result and its digit comes as text.
    if (scan_code == 0 && !key.num_lock) {
        for (const keypad_key& pad : keypad_cursor_keys) {
            if (pad.usage == key.usage) scan_code = scan_code_of_usage(pad.stands_for);
        }
    }
    if (scan_code != 0) {
        pc_key extended;
        extended.bytes = {0, scan_code};
        extended.count = 2;
        return extended;
    }
    switch (key.usage) {
        case hid::enter:
        case hid::keypad_enter:
            return one_byte(13);
        case hid::escape:
            return one_byte(27);
        case hid::backspace:
            return one_byte(key.ctrl ? 127 : 8);  // Ctrl+Backspace is DEL on a PC
        case hid::tab:
            return one_byte(9);
        default:
            // No bytes, but text_too keeps its default of true, so the typed text makes the key.
            return {};
    }
}

host_key desktop_host_key(const key_press& key) {
    if (key.alt && (key.usage == hid::enter || key.usage == hid::keypad_enter))
        return host_key::full_screen;
    // The PC never passed Print Screen to a program as a key.
    if (key.usage == hid::print_screen) return host_key::screenshot;
    // f1 + 4 is F5. With Alt held as well it is no host key, and translate_key gives 0, 63 for it.
    if (key.ctrl && !key.alt && key.usage == hid::f1 + 4) return host_key::screenshot;
    if (key.alt && !key.ctrl && key.letter == 'c') return host_key::captions;
    return host_key::none;
}

bool browser_key(const key_press& key) {
    if (key.meta) return true;
    // Ctrl with Alt is AltGr on most layouts, which types text: the game's.
    if (key.ctrl && !key.alt) {
        const bool games = key.letter == 'a' || key.letter == 's' || key.letter == 'd' ||
                           key.letter == 'f' || key.usage == hid::backspace ||
                           key.usage == hid::pause;
        // The game's own Ctrl keys go on to the last test, which names none of them.
        if (!games) return true;
    }
    // F5, F11 and F12 besides Tab, whatever Shift, Ctrl or Alt say.
    return key.usage == hid::tab || key.usage == hid::f1 + 4 || key.usage == hid::f1 + 10 ||
           key.usage == hid::f1 + 11;
}

int cp437_byte(char32_t code_point) {
    // 127 is left out here and is not in the upper table either, whose lowest code point is 0xA0,
    // so DEL gives -1.
    if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
    for (size_t i = 0; i < cp437_upper.size(); ++i) {
        if (cp437_upper[i] == code_point) return static_cast<int>(128 + i);
    }
    return -1;
}

std::optional<key_stroke> stroke_for_key(int key, int scan_code) {
    key_stroke stroke;
    if (key == break_key) {
        stroke.usage = hid::pause;
        stroke.ctrl = true;
        return stroke;
    }
    // scan_code counts only when key is 0; one that no table entry has, such as the default 0,
    // gives nothing.
    if (key == 0) {
        for (const extended_key& k : extended_keys) {
            if (k.scan_code == scan_code) {
                stroke.usage = k.usage;
                return stroke;
            }
        }
        return std::nullopt;
    }
    switch (key) {
        case 13:
            stroke.usage = hid::enter;
            return stroke;
        case 27:
            stroke.usage = hid::escape;
            return stroke;
        case 8:
            stroke.usage = hid::backspace;
            return stroke;
        case 127:
            stroke.usage = hid::backspace;
            stroke.ctrl = true;
            return stroke;
        case 9:
            stroke.usage = hid::tab;
            return stroke;
        default:
            break;
    }
    if (key >= 1 && key <= 26) {
        stroke.usage = static_cast<uint16_t>(hid::a + key - 1);
        stroke.ctrl = true;
        return stroke;
    }
    // Usage stays 0 and only text is set: 130 is entry 2, U+00E9.
    if (key >= 128 && key <= 255) {
        stroke.text = cp437_upper[static_cast<size_t>(key - 128)];
        return stroke;
    }
    // Turns away what the cases above left over: negative values, 28..31 and anything above 255.
    if (key < 32 || key > 126) return std::nullopt;
    stroke.text = static_cast<char32_t>(key);
    if (key >= 'a' && key <= 'z') {
        stroke.usage = static_cast<uint16_t>(hid::a + key - 'a');
        return stroke;
    }
    if (key >= 'A' && key <= 'Z') {
        stroke.usage = static_cast<uint16_t>(hid::a + key - 'A');
        stroke.shift = true;
        return stroke;
    }
    for (size_t i = 0; i < us_typing_keys.size(); ++i) {
        // The empty pairs cannot match, as key is at least 32 here. '%' is entry 4, so usage 0x22,
        // with Shift because the plain character is '5'; space is the same in both columns and so
        // needs no Shift.
        if (us_typing_keys[i].plain == key || us_typing_keys[i].shifted == key) {
            stroke.usage = static_cast<uint16_t>(0x1E + i);
            stroke.shift = us_typing_keys[i].plain != key;
            return stroke;
        }
    }
    return std::nullopt;
}

std::string utf8_to_cp437(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<uint8_t>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // C3 A9 that is 3, then 3 << 6 | 0x29 = 0xE9, which cp437_byte turns into 130.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        // The size test stops a sequence cut off at the end of the text from reading past it; i
        // may then step beyond the end, which also ends the outer loop.
        for (int k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (int byte = cp437_byte(code); byte >= 0) out.push_back(static_cast<char>(byte));
    }
    return out;
}

void push_cp437_text(std::string_view utf8, key_queue& keys) {
    // Where char is signed, byte 130 would be -126; the cast restores 128..255 before it is
    // queued.
    for (char byte : utf8_to_cp437(utf8)) keys.push_back(static_cast<uint8_t>(byte));
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) {
        // Unsigned first, since the byte is compared with 128 and indexes the table.
        const auto byte = static_cast<uint8_t>(c);
        const char32_t code = byte < 128 ? byte : cp437_upper[byte - 128];
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            // Three bytes are the longest form needed, as the table's entries are 16 bits wide.
            // Byte 179 is U+2502 and becomes E2 94 82.
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
