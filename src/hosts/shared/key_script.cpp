// SPDX-License-Identifier: MIT
// The replay's key-script parser, and key names back to script text.
#include "key_script.hpp"

#include <array>
#include <cstdint>
#include <cstdio>

#include "backend.hpp"
#include "input_text.hpp"
#include "pc_keyboard.hpp"

namespace platform {
namespace {

struct named_key {
    std::string_view name;
    int key;
};
// Read both ways: named_keys goes from name to key, key_text from key to name.
constexpr std::array<named_key, 6> plain_keys = {{{"Enter", 13},
                                                  {"Esc", 27},
                                                  {"Bksp", 8},
                                                  {"Tab", 9},
                                                  {"Break", break_key},
                                                  {"Close", close_key}}};

// The keys one braced name stands for; empty when the name is unknown.
std::vector<int> named_keys(std::string_view name) {
    for (const named_key& k : plain_keys)
        if (k.name == name) return {k.key};
    // An extended key becomes two entries, 0 and then the scan code, which push stores one after
    // the other with the same time.
    if (auto code = scan_code_named(name)) return {0, *code};
    if (name.size() == 6 && name.starts_with("Ctrl-") && name[5] >= 'A' && name[5] <= 'Z')
        return {name[5] - 'A' + 1};
    // The length of 3 leaves two hex digits, so the value stays within 0..255: {x1B} gives 27.
    unsigned byte = 0;
    if (name.size() == 3 && name[0] == 'x' && whole_number(name.substr(1), byte, 16))
        return {static_cast<int>(byte)};
    return {};
}

// The code point of the UTF-8 character at text[at] and its length in bytes; length 0 when the
// bytes there are no UTF-8 character (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, or beyond U+10FFFF).
std::pair<char32_t, size_t> utf8_at(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1};
    // The lead byte settles the length. 0xC0 and 0xC1 could only begin overlong forms and 0xF5
    // upwards would pass U+10FFFF, so they get 0 like a stray continuation byte.
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return {0, 0};
    // The shift leaves the lead's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
    // C3 A9 that is 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. A smaller one is an
    // overlong form.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return {0, 0};
    return {code, length};
}

}  // namespace

// A pending idle or think goes to the first key pushed after it and is then cleared, so of an
// extended key's pair the 0 carries it and the scan code does not.
void key_script_parser::push(int key) {
    keys_.push_back({now_, key, idle_, think_});
    idle_ = false;
    think_.reset();
}

bool key_script_parser::add(std::string_view script, std::string& error) {
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            // Text is UTF-8; each character is the code page 437 byte the window sends for it.
            auto [code, length] = utf8_at(script, i);
            if (length == 0) {
                error = "no UTF-8 character at position " + std::to_string(i);
                return false;
            }
            const int byte = cp437_byte(code);
            if (byte < 0) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
                error = std::string(name) + " at position " + std::to_string(i) +
                        " has no code page 437 byte (use {xHH} for a raw byte)";
                return false;
            }
            push(byte);
            i += length - 1;
            continue;
        }
        size_t close = script.find('}', i);
        if (close == std::string_view::npos) {
            error = "unclosed '{' at position " + std::to_string(i);
            return false;
        }
        std::string_view name = script.substr(i + 1, close - i - 1);
        i = close;
        if (name.starts_with("wait ")) {
            uint32_t ms = 0;
            if (!whole_number(name.substr(5), ms)) {
                error = "bad wait time in {" + quoted_input(name) + "}";
                return false;
            }
            // The replay's clock counts in 32 bits: a later key may not wrap to an earlier time.
            if (ms > UINT32_MAX - now_) {
                error = "the waits up to {" + quoted_input(name) + "} pass 4294967295 ms";
                return false;
            }
            now_ += ms;
            continue;
        }
        if (name.starts_with("think ")) {
            uint32_t ms = 0;
            if (!whole_number(name.substr(6), ms)) {
                error = "bad thinking time in {" + quoted_input(name) + "}";
                return false;
            }
            think_ = ms;
            continue;
        }
        if (name == "idle") {
            idle_ = true;
            continue;
        }
        std::vector<int> named = named_keys(name);
        if (named.empty()) {
            error = "unknown key {" + quoted_input(name) + "}";
            return false;
        }
        for (int k : named) push(k);
    }
    return true;
}

std::optional<std::vector<timed_key>> parse_key_script(std::string_view script,
                                                       std::string& error) {
    key_script_parser parser;
    if (!parser.add(script, error)) return std::nullopt;
    return parser.take();
}

std::string_view extended_key_name(int scan_code) {
    for (const extended_key& k : extended_keys)
        if (k.scan_code == scan_code) return k.name;
    return {};
}

// Built by appending: GCC 12 warns (-Wrestrict, wrongly) about string + char + string.
std::string key_text(int key) {
    std::string text = "{";
    // The names come before the Ctrl range, which holds some of the same numbers: 13 gives {Enter}
    // rather than {Ctrl-M}, and 8 and 9 give {Bksp} and {Tab}.
    for (const named_key& k : plain_keys) {
        if (k.key == key) {
            text += k.name;
            text += '}';
            return text;
        }
    }
    if (key > ' ' && key < 127 && key != '{') return std::string(1, static_cast<char>(key));
    if (key >= 1 && key <= 26) {
        text += "Ctrl-";
        text += static_cast<char>('A' + key - 1);
    } else {
        // Two digits from the low eight bits: a space gives {x20}, '{' gives {x7B}, and the 0 that
        // opens an extended key gives {x00}.
        static constexpr char hex[] = "0123456789ABCDEF";
        text += 'x';
        text += hex[(key >> 4) & 15];
        text += hex[key & 15];
    }
    text += '}';
    return text;
}

}  // namespace platform
