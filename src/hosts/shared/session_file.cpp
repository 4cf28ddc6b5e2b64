// SPDX-License-Identifier: MIT
// Reading and writing session files.
#include "session_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#if !defined(_WIN32) && !defined(__wasm__)
#include <sys/stat.h>
#endif

#include "backend.hpp"
#include "error_text.hpp"
#include "file_names.hpp"
#include "input_text.hpp"

namespace platform {
namespace {

// A line as messages quote it: in quotes, escaped and cut as every message quotes input.
// (Built by appending: GCC 12 warns falsely about "literal" + std::string.)
std::string shown(std::string_view line) {
    std::string text = "'";
    text += quoted_input(line);
    text += "'";
    return text;
}

// Splits "WORD REST" at the first space; rest is empty when there is none.
std::string_view first_word(std::string_view line, std::string_view& rest) {
    // For "random 88 56" this returns "random" and leaves "88 56" in rest. A second space in a row
    // stays at the front of rest, so splitting rest again then gives an empty word, which
    // whole_number refuses.
    size_t space = line.find(' ');
    rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    return line.substr(0, space);
}

// Whether line starts with format, followed by nothing, a comma or a space.
bool names_format(std::string_view line, std::string_view format) {
    // The size test comes first, so line[format.size()] is read only when it exists. Without the
    // check of the next character, a first line of "BOLTRAMIXEN session 20" would pass as format
    // 2.
    return line.starts_with(format) && (line.size() == format.size() ||
                                        line[format.size()] == ',' || line[format.size()] == ' ');
}

// The format the first line names (1 or 2), or 0 with the problem.
int check_first_line(std::string_view line, std::string& problem) {
    if (names_format(line, session_format)) return 2;
    if (names_format(line, session_format_1)) return 1;
    constexpr std::string_view family = "BOLTRAMIXEN session ";
    if (line.starts_with(family)) {
        problem = "session format ";
        problem += shown(line.substr(family.size()));
        problem += " is not known; this program reads '";
        problem += session_format_1;
        problem += "' and '";
        problem += session_format;
        problem += "'";
    } else {
        problem = "not a session file: the first line is ";
        problem += shown(line);
        problem += ", not '";
        problem += session_format;
        problem += ", ...'";
    }
    return 0;
}

}  // namespace

std::optional<session> parse_session(std::string_view text, std::string& error) {
    session result;
    key_script_parser keys;
    int number = 0;
    bool ended = false;
    skip_byte_order_mark(text);  // as Windows editors begin a file
    auto fail = [&](const std::string& problem) {
        error = std::to_string(number) + ": " + problem;
        return std::nullopt;
    };
    while (!text.empty() || number == 0) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (number == 1) {
            std::string problem;
            result.format = check_first_line(line, problem);
            if (result.format == 0) return fail(problem);
            continue;
        }
        if (line.empty() || line.starts_with('#')) continue;
        if (ended) return fail(shown(line) + " after the end line");
        std::string_view rest;
        std::string_view word = first_word(line, rest);
        if (word == "keys") {
            // Every '{' opens a name, so "{think " can only be one.
            if (result.format == 1 && rest.find("{think ") != std::string_view::npos)
                return fail("{think MS} is not in session format 1 (the first line says 1)");
            std::string problem;
            if (!keys.add(rest, problem)) return fail(problem);
        } else if (word == "random") {
            std::string_view value_text;
            std::string_view n_text = first_word(rest, value_text);
            uint16_t n = 0, value = 0;
            if (!whole_number(n_text, n) || !whole_number(value_text, value))
                return fail(shown(line) + " is not 'random N VALUE' with numbers from 0 to 65535");
            if (value >= n && !(n == 0 && value == 0))
                return fail("random value " + std::to_string(value) + " does not fit random(" +
                            std::to_string(n) + ")");
            result.randoms.push_back({n, value, number});
        } else if (word == "end") {
            std::string_view how;
            std::string_view status_text = first_word(rest, how);
            int status = 0;
            if (!whole_number(status_text, status) || status < 0 || status > 255 ||
                (how != "end_program" && how != "window_closed"))
                return fail(shown(line) +
                            " is not 'end STATUS end_program' or 'end 0 window_closed'");
            if (how == "window_closed" && status != 0)
                return fail("a closed window ends with status 0, not " + std::to_string(status));
            result.end = recorded_end{status, std::string(how)};
            ended = true;
        } else {
            return fail("unknown line " + shown(line));
        }
    }
    result.keys = keys.take();
    return result;
}

std::optional<session> read_session_file(const std::string& path, std::string& error) {
    std::string refusal;
    std::FILE* file = open_regular_file(path, refusal);
    if (!file) {
        error = "cannot read " + path + ": " +
                (refusal.empty() ? std::strerror(errno) : "it is " + refusal + ", not a file");
        return std::nullopt;
    }
    std::string text;
    const int failure = read_limited(file, session_size_limit, text);
    std::fclose(file);
    if (failure == EFBIG) {
        error = "cannot read " + path + ": it is larger than " + size_in_words(session_size_limit) +
                ", which no session reaches";
        return std::nullopt;
    }
    if (failure != 0) {
        error = "cannot read " + path + ": " + std::strerror(failure);
        return std::nullopt;
    }
    std::string problem;
    std::optional<session> result = parse_session(text, problem);
    if (!result) error = path + ":" + problem;
    return result;
}

// ---- writing ----

session_writer::~session_writer() {
    // end() sets file_ to null after closing it, so the file is not closed twice. A session
    // destroyed without end() has no end line, which parse_session accepts.
    if (file_) std::fclose(file_);
}

bool session_writer::open(const std::string& path, std::string_view program, std::string& error) {
    // By its UTF-8 name, and as bytes: the same file on Windows (LF line ends).
    std::FILE* file = open_file(path, "wb");
    if (!file) {
        error = error_text(errno);
        return false;
    }
    std::time_t now = std::time(nullptr);
    char when[32] = "";
    if (const std::tm* utc = std::gmtime(&now))  // once, at the start: no other thread uses it
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", utc);
    open(file, program, when);
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    path_ = path;
    return true;
}

void session_writer::open(std::FILE* file, std::string_view program, std::string_view recorded_at) {
    file_ = file;
    write(std::string(session_format) + ", " + std::string(program) + "\n# recorded " +
          std::string(recorded_at) + "; watch it with boltramixen --play FILE\n" +
          "# or on the game's web page with Watch a session\n");
}

void session_writer::write(std::string_view text) {
    if (!file_ || !failure_.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0)
        return;
    failure_ = errno ? error_text(errno) : "write error";
    if (!path_.empty())
        std::fprintf(stderr, "boltramixen: cannot write %s: %s; the game goes on unrecorded\n",
                     path_.c_str(), failure_.c_str());
}

void session_writer::end_keys_line() {
    if (!in_keys_line_) return;
    write("\n");
    in_keys_line_ = false;
}

void session_writer::put(std::string_view text) {
    if (text.empty()) return;
    // The length is tested before the text is added, and a piece is never split, so a line may run
    // past 72: at 70 a piece of 12 still goes on it, and the next piece starts a new line.
    if (in_keys_line_ && line_length_ > 72) end_keys_line();
    if (!in_keys_line_) {
        write("keys ");
        in_keys_line_ = true;
        // The length of "keys ".
        line_length_ = 5;
    }
    write(text);
    line_length_ += text.size();
}

void session_writer::flush_pending_zero() {
    if (!pending_zero_) return;
    pending_zero_ = false;
    put(key_text(0));
}

// Writes what passed before the key, then the key. Waits are differences from written_ms_: keys at
// 1200, 1200 and 1500 from a start of 0 give {wait 1200}, no wait, and {wait 300}. A time not
// later than written_ms_ adds none, which also keeps the unsigned subtraction from wrapping.
void session_writer::key(uint32_t at_ms, int key, std::optional<uint32_t> think_ms) {
    if (pending_zero_) {
        pending_zero_ = false;
        std::string_view name = extended_key_name(key);
        // A 0 and then 59 at the same time become {F1}. With another time, a thinking time of its
        // own or no name for the code, the 0 is written as a key by itself and this key goes the
        // ordinary way below.
        if (at_ms == pending_zero_ms_ && !name.empty() && !think_ms) {
            std::string braced = "{";
            braced += name;
            braced += "}";
            put(braced);
            return;
        }
        put(key_text(0));
    }
    std::string text;
    if (at_ms > written_ms_) {
        text += "{wait " + std::to_string(at_ms - written_ms_) + "}";
        written_ms_ = at_ms;
    }
    if (think_ms) text += "{think " + std::to_string(*think_ms) + "}";
    // Only Ctrl-Break (which throws the keys waiting away) and the window's close (which ends
    // the program at once) act on the keys before them: elsewhere {idle} would change nothing
    // and is left out.
    if (think_ms && (key == break_key || key == close_key)) text += "{idle}";
    if (key == 0) {
        // The start of an extended key: written with its scan code, by name where it has one.
        pending_zero_ = true;
        pending_zero_ms_ = at_ms;
        // The wait and thinking time go out now, as they belong to the 0 and written_ms_ already
        // counts them; only the 0 itself is held back until the next call shows what follows it.
        put(text);
        return;
    }
    // One put for both, so a key stays on the same line as its wait and thinking time.
    put(text + key_text(key));
    if (key == 13) end_keys_line();  // a typed line to a line
}

void session_writer::random(uint16_t n, uint16_t value) {
    // A held 0 came before this random value, so it is written first; then the keys line is
    // closed, because "random" must start a line. end() keeps the same order.
    flush_pending_zero();
    end_keys_line();
    write("random " + std::to_string(n) + " " + std::to_string(value) + "\n");
}

void session_writer::end(int status, std::string_view how) {
    flush_pending_zero();
    end_keys_line();
    write("end " + std::to_string(status) + " " + std::string(how) + "\n");
    if (file_ && failure_.empty() && !path_.empty() && !still_named()) {
        failure_ = "removed while the game played";
        std::fprintf(stderr,
                     "boltramixen: the session could not be kept: %s, or its folder, was %s\n",
                     path_.c_str(), failure_.c_str());
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Whether the file's name still leads to the file written: the file, or the folder it is in,
// may have been removed (or replaced) while the game played, which the writes never notice.
bool session_writer::still_named() const {
#if defined(_WIN32) || defined(__wasm__)
    return true;  // an open file cannot be removed on Windows, nor its folder; the page has none
#else
    struct stat written {};
    struct stat named {};
    if (fstat(fileno(file_), &written) != 0) return true;
    return stat(path_.c_str(), &named) == 0 && named.st_dev == written.st_dev &&
           named.st_ino == written.st_ino;
#endif
}

}  // namespace platform
