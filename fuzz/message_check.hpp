// SPDX-License-Identifier: MIT
// What every message that quotes input must hold, whatever the input: no control byte of it
// (C0, DEL, or C1 as UTF-8) reaches the terminal, and the quote is short.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzzing {

// Whether a message's text (without its line end) holds no control byte.
inline bool no_control_bytes(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return false;
    }
    return true;
}

// The longest message a reader writes: its words and a quote of at most 60 bytes of input, each
// byte at most 4 as \xHH.
inline constexpr size_t longest_message = 400;

}  // namespace fuzzing
