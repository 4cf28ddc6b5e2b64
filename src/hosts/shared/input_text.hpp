// SPDX-License-Identifier: MIT
// What every reader of the player's files shares: how a message quotes what it read, the
// byte-order mark that Windows editors put first, the size no real file reaches, and how a
// number in it is read.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The most a message quotes of what it read, in bytes of the input.
inline constexpr size_t quote_limit = 60;

// Text as a message quotes it: valid UTF-8 kept, control bytes (C0, DEL, C1) and bytes that
// are no UTF-8 as \xHH, at most quote_limit bytes of it (never half a character), "..." when
// it was cut. No terminal escape or title change gets through, whatever the input.
std::string quoted_input(std::string_view text);

// The UTF-8 byte-order mark, as Notepad and PowerShell begin a file.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// Removes a byte-order mark from text's start; true when there was one.
bool skip_byte_order_mark(std::string_view& text);

// Sizes no real file reaches: a reader stops there, rather than fill the memory with what a
// device or a growing file gives.
inline constexpr size_t settings_size_limit = size_t{1} << 20;  // 1 MiB
inline constexpr size_t session_size_limit = size_t{64} << 20;  // sessions and key scripts
// The limit in words, for messages: "1 MiB".
std::string size_in_words(size_t bytes);

// Reads the rest of an open file onto text, at most limit bytes. 0, or the errno of the read
// that failed (text holds what came before it), or EFBIG when the file holds more than limit.
int read_limited(std::FILE* file, size_t limit, std::string& text);

// Reads text, all of it, as a whole number in base into value: no sign unless T has one, no
// spaces, nothing after it, nothing out of T's range. On false, value may hold anything.
template <typename T>
bool whole_number(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace platform
