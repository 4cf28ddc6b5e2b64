// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary key bytes through the typed-number line, the way
// read_number_line drives it. Every input ends in a number read (and the next read begins),
// the runtime-error end, the Ctrl-Break end, or a wait for more keys. Along the way the
// editor's line, the echo on the console window and the parsed number are checked against
// what they must be; any breach aborts, so libFuzzer reports it as a crash.
//
// Input: each byte is one key as read_key delivers it (an extended key is 0, then its scan
// code). Ctrl-Break is not a byte, so it is spelled 0xFF followed by any byte but 0xFF;
// 0xFF 0xFF is the key 255.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cell_check.hpp"
#include "line_editor.hpp"
#include "surface.hpp"

namespace {

using platform::console_window;
using platform::line_editor;
using platform::parse_kind;
using platform::parse_result;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "line_editor_fuzz: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// What the number of a line must be, worked out independently with std::from_chars.
parse_result expected_number(std::string_view line) {
    const parse_result invalid{parse_kind::invalid, 0};
    size_t start = line.find_first_not_of(" \t\r\n");
    // Only bytes of 32 and up are ever typed, so a blank is the only skipped byte here.
    if (start == std::string_view::npos) return {parse_kind::blank, 0};
    size_t end = start;
    while (end < line.size() && end - start < 32 && static_cast<uint8_t>(line[end]) > ' ') ++end;
    std::string_view token = line.substr(start, end - start);
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    const bool hex = !token.empty() && token[0] == '$';
    if (hex) token.remove_prefix(1);
    if (token.empty()) return invalid;
    // from_chars takes no sign here: the token must be digits of the base, every one of them.
    for (char c : token) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && letter)) return invalid;
    }
    if (hex) {
        std::string_view significant =
            token.substr(std::min(token.find_first_not_of('0'), token.size()));
        if (significant.size() > 8) return invalid;
        uint32_t pattern = 0;
        if (!significant.empty())
            std::from_chars(significant.data(), significant.data() + significant.size(), pattern,
                            16);
        if (negative) pattern = 0u - pattern;
        return {parse_kind::number, static_cast<int32_t>(pattern)};
    }
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    if (ec != std::errc() || ptr != token.data() + token.size()) return invalid;
    if (magnitude > (negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX})) return invalid;
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return {parse_kind::number, static_cast<int32_t>(value)};
}

// Cell index of the cursor, counted over the whole window.
int cursor_cell(const console_window& echo) {
    return echo.row() * platform::text_columns + echo.column();
}

// After every key: the line holds only typed characters within the limit, the cursor stands
// inside the window, the last character typed is shown just before it, and the cursor's own
// cell is blank (nothing is ever drawn beyond the end of the line).
void check_echo(const platform::surface& picture, const console_window& echo,
                const line_editor& editor) {
    const std::string& line = editor.line();
    check(line.size() <= line_editor::max_length, "line longer than the limit");
    for (char c : line) {
        const auto b = static_cast<uint8_t>(c);
        check(b >= ' ' && b != 127, "control character in the line");
    }
    check(echo.column() >= 0 && echo.column() < platform::text_columns, "cursor column outside");
    check(echo.row() >= 0 && echo.row() < platform::text_rows, "cursor row outside");
    const int at = cursor_cell(echo);
    check(cell_shows(picture, echo.column(), echo.row(), ' '), "cell under the cursor not blank");
    if (!line.empty() && at > 0) {
        const int before = at - 1;
        check(cell_shows(picture, before % platform::text_columns, before / platform::text_columns,
                         static_cast<uint8_t>(line.back())),
              "last typed character not shown before the cursor");
    }
}

// Once Enter has ended the line, the whole line stands in the cells that end where the cursor
// stood before the Enter (one row higher when the Enter scrolled the window), and the cursor
// is at the start of a blank row.
void check_finished_line(const platform::surface& picture, const console_window& echo,
                         const std::string& line, int cell_before_enter, int row_before_enter) {
    check(echo.column() == 0, "a line end leaves the cursor off the first column");
    const bool scrolled = echo.row() == row_before_enter;
    const int end = cell_before_enter - (scrolled ? platform::text_columns : 0);
    for (size_t k = 0; k < line.size(); ++k) {
        const int cell = end - static_cast<int>(line.size()) + static_cast<int>(k);
        check(cell >= 0, "the line's start went off the window");
        check(cell_shows(picture, cell % platform::text_columns, cell / platform::text_columns,
                         static_cast<uint8_t>(line[k])),
              "finished line not shown as typed");
    }
    for (int column = 0; column < platform::text_columns; ++column)
        check(cell_shows(picture, column, echo.row(), ' '), "row after a line end not blank");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::surface picture;
    picture.reset();
    console_window echo(picture);
    line_editor editor;

    size_t i = 0;
    for (;;) {  // one line per pass; a number read by the game, or a blank line
        editor.start_line();
        bool ended = false;
        int cell_before = 0, row_before = 0;
        while (!ended) {
            if (i == size) return 0;  // waiting for more keys
            uint8_t key = data[i++];
            if (key == 0xFF) {
                if (i < size && data[i] == 0xFF) {
                    ++i;
                } else {
                    // Ctrl-Break: "^C" and a line end are echoed, and the program ends.
                    echo.put('^');
                    echo.put('C');
                    echo.new_line();
                    check(echo.column() == 0, "cursor off the first column after ^C");
                    return 0;
                }
            }
            cell_before = cursor_cell(echo);
            row_before = echo.row();
            ended = editor.feed(key, echo);
            if (!ended) check_echo(picture, echo, editor);
        }
        const std::string& line = editor.line();
        check_finished_line(picture, echo, line, cell_before, row_before);
        const parse_result got = platform::parse_number(line);
        const parse_result want = expected_number(line);
        check(got.kind == want.kind, "wrong kind of line");
        if (got.kind == parse_kind::invalid) return 0;  // runtime error 106
        if (got.kind == parse_kind::number) check(got.value == want.value, "wrong number");
        // After a number the game reads its next guess; after a blank line the same read
        // goes on. Either way the next line begins, with this one as the previous line.
    }
}
