// SPDX-License-Identifier: MIT
// The typed-number line: its editor with the echo at the console cursor, and its parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console_window.hpp"

namespace platform {

// Collects one line, key by key, echoing as it goes. Editing keys: Backspace or Ctrl-S erase
// the last character, Esc or Ctrl-A the whole line; Ctrl-D re-types the next character of the
// previous line, Ctrl-F all the rest of it; Enter ends the line. Other control keys, Ctrl-Z,
// Ctrl+Backspace (127), extended keys (0 and the scan code after it) and characters past the limit
// are ignored.
class line_editor {
  public:
    static constexpr size_t max_length = 126;

    void start_line();  // the finished line becomes the previous one
    // Takes one key byte; true when it ended the line.
    bool feed(uint8_t key, console_window& echo);
    const std::string& line() const { return line_; }

  private:
    void type(uint8_t character, console_window& echo);

    std::string line_;
    std::string previous_;
    bool scan_code_next_ = false;
};

enum class parse_kind { number, blank, invalid };
struct parse_result {
    parse_kind kind;
    int32_t value;
};

// Blanks, tabs and line ends are skipped; the next run of characters above blank (at most 32)
// must be an optionally signed decimal number within 32 bits, or "$" and hexadecimal digits
// (at most 8 significant) taken as a 32-bit pattern. The rest of the line is dropped.
parse_result parse_number(std::string_view line);

}  // namespace platform
