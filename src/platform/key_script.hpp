// SPDX-License-Identifier: MIT
// The replay's key script: the keys typed, in order, with the virtual time each arrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct timed_key {
    uint32_t at_ms;
    int key;  // a byte, or break_key
};

// A character stands for its own key; in braces: {Enter} {Esc} {Bksp} {Tab}, {Ctrl-A}..{Ctrl-Z},
// {Break}, {F1}..{F10} and the cursor keys (extended: 0 then the scan code), {xHH} for one byte,
// and {wait MS}, which delays the keys after it. On a malformed script, error says why.
std::optional<std::vector<timed_key>> parse_key_script(std::string_view script, std::string& error);

}  // namespace platform
