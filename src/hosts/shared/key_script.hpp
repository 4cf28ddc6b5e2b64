// SPDX-License-Identifier: MIT
// The replay's key script: the keys typed, in order, with the virtual time each arrives, and
// the way back from keys to script text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard_buffer.hpp"

namespace platform {

struct timed_key {
    uint32_t at_ms;
    int key;            // a byte, break_key or close_key
    bool idle = false;  // typed only once the program has taken every key before it and waits
    // Set when the key came in a key wait: the real milliseconds from the wait's start until it
    // came (the player's thinking time). Only playing a session in real time uses it.
    std::optional<uint32_t> think_ms;
};

// A character stands for its own key: printable ASCII, and UTF-8 text for the characters of
// code page 437's upper half, which become their bytes (others are refused); in braces: {Enter}
// {Esc} {Bksp} {Tab}, {Ctrl-A}..{Ctrl-Z}, {Break}, {Close}, {F1}..{F10} and the cursor keys
// (extended: 0 then the scan code), {xHH} for one byte, {wait MS}, which delays the keys after it,
// {idle}, which holds the keys after it until the program has taken every key before it and
// waits for the next, and {think MS}: the next key came MS real milliseconds into a key wait
// (the program's clock stands still in one, so the runner has no use for it).
//
// A script may come in pieces (the lines of a file): the time and a pending {idle} or {think}
// carry over.
class key_script_parser {
  public:
    // Adds the keys of text. On a malformed text, false, and error says why and where.
    bool add(std::string_view text, std::string& error);
    const std::vector<timed_key>& keys() const { return keys_; }
    std::vector<timed_key> take() { return std::move(keys_); }
    // The time the next key would arrive at: the sum of the waits so far.
    uint32_t now_ms() const { return now_; }

  private:
    void push(int key);

    std::vector<timed_key> keys_;
    uint32_t now_ = 0;
    bool idle_ = false;
    std::optional<uint32_t> think_;
};

// The whole script at once.
std::optional<std::vector<timed_key>> parse_key_script(std::string_view script, std::string& error);

// The script text of one key as the program reads it: printable characters stand for
// themselves ('{' and ' ' by their bytes, so that text is never ambiguous or lost at a line's
// end), others by name or {xHH}. An extended key is two keys: 0 and then its scan code;
// extended_key_name gives the name of the pair, or "" when the code has none.
std::string key_text(int key);
std::string_view extended_key_name(int scan_code);

}  // namespace platform
