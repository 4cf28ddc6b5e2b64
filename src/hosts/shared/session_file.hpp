// SPDX-License-Identifier: MIT
// Recorded sessions: what a real game's player typed, when, and what its random numbers were, in
// a plain text file that the headless runner plays back to the same trace and picture, and that
// the game plays in its window as it was played.
//
//   BOLTRAMIXEN session 2, boltramixen 1.2.0
//   # recorded 2026-12-22 18:30:12 UTC; watch it with boltramixen --play FILE
//   # or on the game's web page with Watch a session
//   keys {think 840}1{wait 1200}1
//   random 88 56
//   keys {think 1320}5{think 410}7{think 630}{Enter}
//   keys {wait 2400}{think 3015}{idle}{Break}
//   end 255 end_program
//
// The first line names the format and the program that wrote it. Lines starting with '#' and
// empty lines are comments. "keys TEXT" holds keys in the key-script syntax; the lines' texts
// make one script, their line ends are no keys. Times in {wait MS} are the program's own clock
// (the sum of its delays); {think MS} before a key that came in a key wait, while the program's
// clock stood, is how long the player took, in real milliseconds from the wait's start. "random
// N V": random(N) returned V. "end S HOW" is the last line: how the program ended (end_program,
// window_closed) and its status. A file that stops without it (the program crashed) plays to
// the end of its keys.
//
// Format 1 is the same without {think MS} (a format 1 reader refuses the first line of format
// 2, and {think} as an unknown key); its keys are still read, and are watched with about
// format1_think_ms between the keys typed in a key wait.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"

namespace platform {

// The first line's start as the writer puts it; the program and its version follow. The reader
// also takes format 1.
inline constexpr std::string_view session_format = "BOLTRAMIXEN session 2";
inline constexpr std::string_view session_format_1 = "BOLTRAMIXEN session 1";
// The thinking time a format 1 file's keys are watched with, in a key wait.
inline constexpr uint32_t format1_think_ms = 150;

struct recorded_random {
    uint16_t n;
    uint16_t value;
    int line;  // in the file, for messages
};

struct recorded_end {
    int status;
    std::string how;  // end_program or window_closed
};

struct session {
    int format = 2;  // 1: no thinking times were recorded
    std::vector<timed_key> keys;
    std::vector<recorded_random> randoms;
    std::optional<recorded_end> end;
};

// Reads a session file's text. On a malformed one, nothing, and error is "LINE: problem".
std::optional<session> parse_session(std::string_view text, std::string& error);
// Reads a session file by its (UTF-8) name: a regular file (not a FIFO, a device or a folder) of
// at most session_size_limit bytes. On a malformed one, nothing, and error is
// "PATH:LINE: problem"; on one that cannot be read, "cannot read PATH: reason". A byte-order
// mark before the first line is skipped.
std::optional<session> read_session_file(const std::string& path, std::string& error);

// Writes a session as it happens; every key, random value and the end reach the file at once,
// so that whatever ends the process leaves what came before it. After the first failed write
// nothing more is written; a writer opened by a file's name says so once on standard error.
class session_writer : public session_recorder {
  public:
    session_writer() = default;
    session_writer(const session_writer&) = delete;
    session_writer& operator=(const session_writer&) = delete;
    ~session_writer() override;

    // Creates the file and writes its first two lines; false, with the reason, when it cannot.
    bool open(const std::string& path, std::string_view program, std::string& error);
    // Writes to a file already open (the page's file in memory, a test's); the writer closes it.
    void open(std::FILE* file, std::string_view program, std::string_view recorded_at);
    bool is_open() const { return file_ != nullptr; }

    // A key that reached the keyboard buffer at the program's time at_ms; think_ms when the
    // program had taken every key before it and was waiting for the next (see session_recorder).
    void key(uint32_t at_ms, int key, std::optional<uint32_t> think_ms) override;
    void random(uint16_t n, uint16_t value) override;
    void end(int status, std::string_view how) override;

    // Set once a write failed: the reason (the writer has stopped).
    const std::string& failure() const { return failure_; }

  private:
    void write(std::string_view text);
    // Writes key text, in a keys line of its own once the line is long.
    void put(std::string_view text);
    void end_keys_line();
    void flush_pending_zero();
    bool still_named() const;

    std::FILE* file_ = nullptr;
    std::string path_;  // for the warning; empty: none
    std::string failure_;
    bool in_keys_line_ = false;
    size_t line_length_ = 0;
    uint32_t written_ms_ = 0;    // the time the keys written so far reach
    bool pending_zero_ = false;  // a 0 whose scan code is still to come
    uint32_t pending_zero_ms_ = 0;
};

}  // namespace platform
