// SPDX-License-Identifier: MIT
// The replay's key-script parser.
#include "key_script.hpp"

#include <charconv>
#include <cstdint>
#include <map>

#include "backend.hpp"
#include "pc_keyboard.hpp"

namespace platform {
namespace {

// Turns script text into keys stamped with a running time. The parser walks the text once: a plain
// character, or the keys named_keys gives for a braced name, take the current time, and a wait
// only moves that time forward, so the times in the result never decrease. The first malformed
// part ends the parse with error set and no keys returned.
template <typename T>
bool whole_number(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that does not fit, so "12x" would pass as 12 without
    // the test of end.
    return ec == std::errc() && end == text.data() + text.size();
}

// The keys one braced name stands for; empty when the name is unknown.
std::vector<int> named_keys(std::string_view name) {
    static const std::map<std::string_view, int> plain = {
        {"Enter", 13}, {"Esc", 27}, {"Bksp", 8}, {"Tab", 9}, {"Break", break_key}};
    if (auto it = plain.find(name); it != plain.end()) return {it->second};
    // An extended key becomes two keys with the same time; the keyboard buffer joins them into one
    // entry.
    if (auto code = scan_code_named(name)) return {0, *code};
    if (name.size() == 6 && name.starts_with("Ctrl-") && name[5] >= 'A' && name[5] <= 'Z')
        return {name[5] - 'A' + 1};
    unsigned byte = 0;
    if (name.size() == 3 && name[0] == 'x' && whole_number(name.substr(1), byte, 16))
        return {static_cast<int>(byte)};
    return {};
}

}  // namespace

std::optional<std::vector<timed_key>> parse_key_script(std::string_view script,
                                                       std::string& error) {
    std::vector<timed_key> keys;
    uint32_t now = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            // Without the cast, byte 255 would become -1 where char is signed, and that is
            // break_key.
            keys.push_back({now, static_cast<uint8_t>(script[i])});
            continue;
        }
        size_t close = script.find('}', i);
        if (close == std::string_view::npos) {
            error = "unclosed '{' at position " + std::to_string(i);
            return std::nullopt;
        }
        std::string_view name = script.substr(i + 1, close - i - 1);
        // The loop's own ++i then steps past the closing brace.
        i = close;
        if (name.starts_with("wait ")) {
            uint32_t ms = 0;
            if (!whole_number(name.substr(5), ms)) {
                error = "bad wait time in {" + std::string(name) + "}";
                return std::nullopt;
            }
            // The replay's clock counts in 32 bits: a later key may not wrap to an earlier time.
            if (ms > UINT32_MAX - now) {
                error = "the waits up to {" + std::string(name) + "} pass 4294967295 ms";
                return std::nullopt;
            }
            // Waits add up: "{wait 500}a{wait 250}b" puts a at 500 and b at 750.
            now += ms;
            continue;
        }
        std::vector<int> named = named_keys(name);
        if (named.empty()) {
            error = "unknown key {" + std::string(name) + "}";
            return std::nullopt;
        }
        for (int k : named) keys.push_back({now, k});
    }
    return keys;
}

}  // namespace platform
