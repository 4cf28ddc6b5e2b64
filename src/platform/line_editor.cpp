// SPDX-License-Identifier: MIT
// The typed-number line's editor and its number parser.
#include "line_editor.hpp"

#include <limits>

namespace platform {

namespace {
// Builds a line from key bytes and reads a number from a line of text. In feed, printable and
// recalled characters go through type, which appends and echoes together, and each erased
// character takes back one cell, so line and screen stay in step. start_line belongs before each
// new line, as it keeps the old text for the recall keys. parse_number cuts out one token and
// parse_token judges it.
constexpr uint8_t ctrl(char letter) {
    return static_cast<uint8_t>(letter - 'A' + 1);
}
constexpr uint8_t backspace = 8, enter = 13, escape = 27, ctrl_backspace = 127;
}  // namespace

void line_editor::start_line() {
    previous_ = std::move(line_);
    line_.clear();
    scan_code_next_ = false;
}

void line_editor::type(uint8_t character, console_window& echo) {
    // A character past the limit is not echoed either; otherwise a later erase would blank the
    // wrong cell.
    if (line_.size() >= max_length) return;
    line_.push_back(static_cast<char>(character));
    echo.put(character);
}

bool line_editor::feed(uint8_t key, console_window& echo) {
    if (scan_code_next_) {  // second half of an extended key
        // A scan code can equal a printable byte (F1's is 59, also ';'), so it must be swallowed
        // before the switch sees it.
        scan_code_next_ = false;
        return false;
    }
    switch (key) {
        case 0:
            scan_code_next_ = true;
            return false;
        case enter:
            echo.new_line();
            return true;
        case backspace:
        case ctrl('S'):
            if (!line_.empty()) {
                line_.pop_back();
                echo.erase_last();
            }
            return false;
        case escape:
        case ctrl('A'):
            // One character at a time, because erase_last also steps back over wrapped rows.
            while (!line_.empty()) {
                line_.pop_back();
                echo.erase_last();
            }
            return false;
        case ctrl('D'):
            // Recall goes by position, not by content: with "1234" before and "9" typed so far,
            // Ctrl-D adds "2".
            if (line_.size() < previous_.size())
                type(static_cast<uint8_t>(previous_[line_.size()]), echo);
            return false;
        case ctrl('F'):
            while (line_.size() < previous_.size() && line_.size() < max_length)
                type(static_cast<uint8_t>(previous_[line_.size()]), echo);
            return false;
        case ctrl_backspace:  // a control key like the others, not an erase
            return false;
        default:
            if (key >= ' ') type(key, echo);
            return false;  // any other control key, Ctrl-Z among them
    }
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

parse_result parse_token(std::string_view token) {
    const parse_result invalid{parse_kind::invalid, 0};
    size_t i = 0;
    bool negative = false;
    // Reading token[0] needs a token that is not empty; parse_number returns blank before it would
    // pass one.
    if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
    if (i == token.size()) return invalid;
    if (token[i] == '$') {
        if (++i == token.size()) return invalid;
        uint32_t pattern = 0;
        int significant = 0;
        for (; i < token.size(); ++i) {
            int d = hex_digit(token[i]);
            if (d < 0) return invalid;
            // Leading zeros do not count: "$0000000012" has two significant digits and gives 18.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) return invalid;
            pattern = (pattern << 4) | static_cast<uint32_t>(d);
        }
        // Unsigned subtraction wraps by definition: "-$1" gives the pattern FFFFFFFF, which is -1.
        if (negative) pattern = 0u - pattern;
        return {parse_kind::number, static_cast<int32_t>(pattern)};
    }
    // Accumulate the magnitude in 64 bits: at most 32 characters, so it is checked digit by digit.
    const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c < '0' || c > '9') return invalid;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps the next multiplication far from overflow. The limit
        // depends on the sign: "-2147483648" passes, "2147483648" does not.
        if (magnitude > limit) return invalid;
    }
    return {parse_kind::number, static_cast<int32_t>(negative ? -magnitude : magnitude)};
}

}  // namespace

parse_result parse_number(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && static_cast<uint8_t>(line[start]) <= ' ') ++start;
    if (start == line.size()) return {parse_kind::blank, 0};
    size_t end = start;
    while (end < line.size() && end - start < 32 && static_cast<uint8_t>(line[end]) > ' ') ++end;
    // A run longer than 32 characters is judged by its first 32 alone.
    return parse_token(line.substr(start, end - start));
}

}  // namespace platform
