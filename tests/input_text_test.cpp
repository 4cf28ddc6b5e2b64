// SPDX-License-Identifier: MIT
// What every reader of the player's files shares: a message's quote of its input (no control
// byte reaches the terminal, UTF-8 stays, a long quote is cut), the byte-order mark, and the
// size limit a reader stops at. And the readers using them: the session file, the key script.
#include "input_text.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "key_script.hpp"
#include "session_file.hpp"
#include "test_support.hpp"

namespace {

TEST(input_text, a_quote_escapes_control_bytes_keeps_utf8_and_is_cut_at_60_bytes) {
    const std::string sixty(60, 'a');
    const struct {
        std::string input;
        std::string shown;
    } cases[] = {
        {"volume", "volume"},
        {"\x1B]0;pwned\x07", "\\x1B]0;pwned\\x07"},  // a terminal's title
        {"{\x1B[2J}", "{\\x1B[2J}"},                 // clears a terminal
        {std::string("a\0b\r\n\t\x7F", 7), "a\\x00b\\x0D\\x0A\\x09\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},  // C1 CSI as UTF-8
        {"\x9B"
         "2J",
         "\\x9B2J"},  // C1 CSI as a raw byte (no UTF-8)
        {"k\xC3\xB6z\xE2\x82\xAC \xF0\x9F\x92\xA3", "k\xC3\xB6z\xE2\x82\xAC \xF0\x9F\x92\xA3"},
        {"\xEF\xBB\xBFvolume", "\xEF\xBB\xBFvolume"},  // kept: valid UTF-8, no control
        {"\xFF\xC3(\xE0\x80\x80\xED\xA0\x80", "\\xFF\\xC3(\\xE0\\x80\\x80\\xED\\xA0\\x80"},
        {sixty, sixty},
        {sixty + "b", sixty + "..."},
        {std::string(1'000'000, 'x'), std::string(60, 'x') + "..."},
        // Cut before a character that would pass the limit, never in its middle.
        {std::string(59, 'a') + "\xC3\xB6", std::string(59, 'a') + "..."},
        {std::string(58, 'a') + "\xC3\xB6", std::string(58, 'a') + "\xC3\xB6"},
        {std::string(59, 'a') + "\x1B" + "b", std::string(59, 'a') + "\\x1B..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 80));
        EXPECT_EQ(platform::quoted_input(c.input), c.shown);
    }
}

TEST(input_text, the_byte_order_mark_is_skipped_once_at_the_start) {
    std::string_view text = "\xEF\xBB\xBF\xEF\xBB\xBFx";
    EXPECT_TRUE(platform::skip_byte_order_mark(text));
    EXPECT_EQ(text, "\xEF\xBB\xBFx");
    std::string_view plain = "x\xEF\xBB\xBF";
    EXPECT_FALSE(platform::skip_byte_order_mark(plain));
    EXPECT_EQ(plain, "x\xEF\xBB\xBF");
}

// A number in a file is all digits: no sign, space or rest, and within its type.
TEST(input_text, a_whole_number_is_the_whole_text_and_within_its_type) {
    const struct {
        std::string_view text;
        int base;
        bool read;
        unsigned value;
    } cases[] = {
        {"0", 10, true, 0},   {"255", 10, true, 255}, {"256", 10, false, 0}, {"", 10, false, 0},
        {"+1", 10, false, 0}, {"-1", 10, false, 0},   {" 1", 10, false, 0},  {"1 ", 10, false, 0},
        {"1x", 10, false, 0}, {"ff", 16, true, 255},  {"FF", 16, true, 255}, {"0xff", 16, false, 0},
    };
    for (const auto& c : cases) {
        uint8_t value = 0;
        EXPECT_EQ(platform::whole_number(c.text, value, c.base), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(input_text, a_reader_stops_at_its_limit_however_much_more_there_is) {
    std::FILE* zero = std::fopen("/dev/zero", "rb");
    ASSERT_TRUE(zero);
    std::string text;
    EXPECT_EQ(platform::read_limited(zero, platform::settings_size_limit, text), EFBIG);
    EXPECT_LE(text.size(), platform::settings_size_limit);
    std::fclose(zero);
    const scratch_directory dir(scratch_dir());
    const std::string exact = dir.path + "/exact";
    std::ofstream(exact, std::ios::binary) << std::string(1000, 'k');
    for (const auto& [limit, result] :
         {std::pair{size_t{1000}, 0}, std::pair{size_t{999}, EFBIG}}) {
        std::FILE* file = std::fopen(exact.c_str(), "rb");
        std::string read;
        EXPECT_EQ(platform::read_limited(file, limit, read), result) << limit;
        std::fclose(file);
    }
    EXPECT_EQ(platform::size_in_words(platform::settings_size_limit), "1 MiB");
    EXPECT_EQ(platform::size_in_words(platform::session_size_limit), "64 MiB");
}

// The session reader and the key-script parser quote what they refuse by the one rule.
TEST(input_text, session_and_key_script_messages_quote_by_the_rule) {
    const std::string long_name(1'000'000, 'Q');
    const struct {
        std::string session;
        std::string error;
    } cases[] = {
        {"BOLTRAMIXEN session 2, x\n\x1B]0;pwned\x07\n", "2: unknown line '\\x1B]0;pwned\\x07'"},
        {"\x1B[2JBOLTRAMIXEN session 2\n",
         "1: not a session file: the first line is '\\x1B[2JBOLTRAMIXEN session 2', not "
         "'BOLTRAMIXEN session 2, ...'"},
        {"BOLTRAMIXEN session 2\nkeys {\x1B[2J}\n", "2: unknown key {\\x1B[2J}"},
        {"BOLTRAMIXEN session 2\nkeys {" + long_name + "}\n",
         "2: unknown key {" + std::string(60, 'Q') + "...}"},
        {"BOLTRAMIXEN session 2\nkeys {wait \x9B}\n", "2: bad wait time in {wait \\x9B}"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::parse_session(c.session, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(platform::parse_key_script("1{\x1B]0;x\x07}", error));
    EXPECT_EQ(error, "unknown key {\\x1B]0;x\\x07}");
}

// A byte-order mark, as Notepad writes it, before a session's first line.
TEST(input_text, a_session_with_a_byte_order_mark_is_read) {
    std::string error;
    auto s = platform::parse_session(
        "\xEF\xBB\xBF"
        "BOLTRAMIXEN session 2, x\r\nkeys 1\r\n",
        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->keys.size(), 1u);
}

// boltramixen --play reads a regular file only, and no more than any session holds.
TEST(input_text, a_session_file_that_is_no_file_or_too_large_is_refused_at_once) {
    const scratch_directory dir(scratch_dir());
    const std::string fifo = dir.path + "/fifo.txt", large = dir.path + "/large.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(large) << "BOLTRAMIXEN session 2\n";
    std::filesystem::resize_file(large, platform::session_size_limit + 1);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {fifo, "cannot read " + fifo + ": it is a FIFO, not a file"},
        {"/dev/zero", "cannot read /dev/zero: it is a device, not a file"},
        {large, "cannot read " + large + ": it is larger than 64 MiB, which no session reaches"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::read_session_file(c.path, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
