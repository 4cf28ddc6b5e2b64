// SPDX-License-Identifier: MIT
// Session files: what the writer puts down reads back as the same keys, times, random values
// and end; malformed files are refused with their line number.
#include "session_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "backend.hpp"
#include "test_support.hpp"

namespace {

using platform::timed_key;

// What the writer puts in a file for the calls session makes.
std::string written(const std::function<void(platform::session_writer&)>& session) {
    char path[] = "/tmp/boltramixen-session-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    {
        platform::session_writer writer;
        writer.open(fdopen(fd, "w"), "boltramixen 9.9", "2026-01-02 03:04:05 UTC");
        session(writer);
        // Everything it was given is in the file already, end line or not.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(path);
        return text.str();
    }
}

TEST(session_file, writes_keys_by_the_programs_clock_and_reads_them_back) {
    const std::string text = written([](platform::session_writer& w) {
        w.key(0, '1', true);
        w.key(1300, '1', false);  // typed during the one-second echo of the menu key
        w.random(88, 56);
        w.key(2000, '5', true);
        w.key(2000, ' ', false);
        w.key(2000, '{', false);
        w.key(2000, 13, false);
        w.key(2400, 0, false);  // an extended key, and a 0 that is none
        w.key(2400, 72, false);
        w.key(2400, 0, false);
        w.key(2400, 2, false);
        w.key(2400, 0x94, false);
        w.key(2400, 4, true);
        w.key(2500, platform::break_key, true);
        w.end(255, "end_program");
    });
    EXPECT_EQ(text,
              "BOLTRAMIXEN session 1, boltramixen 9.9\n"
              "# recorded 2026-01-02 03:04:05 UTC; play it with boltramixen-replay --session FILE\n"
              "keys 1{wait 1300}1\n"
              "random 88 56\n"
              "keys {wait 700}5{x20}{x7B}{Enter}\n"
              "keys {wait 400}{Up}{x00}{Ctrl-B}{x94}{Ctrl-D}{wait 100}{idle}{Break}\n"
              "end 255 end_program\n");

    std::string error;
    auto session = platform::parse_session(text, error);
    ASSERT_TRUE(session) << error;
    const std::vector<std::pair<uint32_t, int>> want = {{0, '1'},
                                                        {1300, '1'},
                                                        {2000, '5'},
                                                        {2000, ' '},
                                                        {2000, '{'},
                                                        {2000, 13},
                                                        {2400, 0},
                                                        {2400, 72},
                                                        {2400, 0},
                                                        {2400, 2},
                                                        {2400, 0x94},
                                                        {2400, 4},
                                                        {2500, platform::break_key}};
    ASSERT_EQ(session->keys.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(session->keys[i].at_ms, want[i].first) << i;
        EXPECT_EQ(session->keys[i].key, want[i].second) << i;
        EXPECT_EQ(session->keys[i].idle, i + 1 == want.size()) << i;
    }
    ASSERT_EQ(session->randoms.size(), 1u);
    EXPECT_EQ(session->randoms[0].n, 88);
    EXPECT_EQ(session->randoms[0].value, 56);
    EXPECT_EQ(session->randoms[0].line, 4);
    ASSERT_TRUE(session->end);
    EXPECT_EQ(session->end->status, 255);
    EXPECT_EQ(session->end->how, "end_program");
}

TEST(session_file, long_runs_of_keys_are_split_into_lines_that_join_up_again) {
    const std::string text = written([](platform::session_writer& w) {
        for (uint32_t i = 0; i < 200; ++i) w.key(i * 10, '0' + i % 10, false);
        w.key(2000, platform::close_key, true);
        w.end(0, "window_closed");
    });
    size_t longest = 0, keys_lines = 0;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        longest = std::max(longest, nl - at);
        keys_lines += text.compare(at, 5, "keys ") == 0;
    }
    EXPECT_LE(longest, 90u);
    EXPECT_GT(keys_lines, 10u);
    EXPECT_NE(text.find("9{wait 10}{idle}{Close}\nend 0 window_closed\n"), std::string::npos);

    std::string error;
    auto session = platform::parse_session(text, error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->keys.size(), 201u);
    for (uint32_t i = 0; i < 200; ++i) EXPECT_EQ(session->keys[i].at_ms, i * 10);
    EXPECT_EQ(session->keys.back().key, platform::close_key);
    EXPECT_EQ(session->keys.back().at_ms, 2000u);
}

TEST(session_file, reads_what_a_person_may_leave_or_change) {
    // No end line (the program crashed), comments and blank lines anywhere, line ends of
    // another system, a wait and an {idle} at a line's end that hold for the next line.
    std::string error;
    auto session = platform::parse_session(
        "BOLTRAMIXEN session 1\r\n# mine\r\n\r\nkeys 2{wait 50}\r\nkeys {idle}\r\n"
        "# a note\nkeys 3\nrandom 1 0\nrandom 0 0",
        error);
    ASSERT_TRUE(session) << error;
    EXPECT_FALSE(session->end);
    ASSERT_EQ(session->keys.size(), 2u);
    EXPECT_EQ(session->keys[1].at_ms, 50u);
    EXPECT_EQ(session->keys[1].key, '3');
    EXPECT_TRUE(session->keys[1].idle);
    EXPECT_EQ(session->randoms.size(), 2u);
}

TEST(session_file, refuses_malformed_files_naming_the_line) {
    const std::string head = "BOLTRAMIXEN session 1, boltramixen 1.1.0\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "1: not a session file"},
        {"keys 1\n", "1: not a session file"},
        {"BOLTRAMIXEN session 2, boltramixen 7\n", "1: session format '2, boltramixen 7' is not"},
        {"BOLTRAMIXEN session 10\n", "1: session format '10' is not known"},
        {head + "keys 1{Foo}\n", "2: unknown key {Foo}"},
        {head + "# c\nkeys {wait x}\n", "3: bad wait time"},
        {head + "keys {\n", "2: unclosed '{'"},
        {head + "random 10 10\n", "2: random value 10 does not fit random(10)"},
        {head + "random 10\n", "2: 'random 10' is not 'random N VALUE'"},
        {head + "random 10 -1\n", "2: 'random 10 -1' is not"},
        {head + "random 70000 1\n", "2: 'random 70000 1' is not"},
        {head + "end 256 end_program\n", "2: 'end 256 end_program' is not"},
        {head + "end 0 crashed\n", "2: 'end 0 crashed' is not"},
        {head + "end 3 window_closed\n", "2: a closed window ends with status 0"},
        {head + "end 0 end_program\nkeys 1\n", "3: 'keys 1' after the end line"},
        {head + "key 1\n", "2: unknown line 'key 1'"},
        {head + " keys 1\n", "2: unknown line ' keys 1'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::parse_session(c.text, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(session_file, a_failed_write_stops_the_writer_with_its_reason) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_TRUE(full);
    platform::session_writer writer;
    writer.open(full, "boltramixen 9.9", "now");
    EXPECT_EQ(writer.failure(), "No space left on device");
    writer.key(0, '1', true);
    writer.end(0, "end_program");
    EXPECT_EQ(writer.failure(), "No space left on device");

    // A disk that fills up later: one warning naming the file, and the writer carries on
    // quietly, so that the game plays on.
    const scratch_directory dir(scratch_dir());
    const std::string later = dir.path + "/session.txt";
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 300;
            setrlimit(RLIMIT_FSIZE, &limit);
            platform::session_writer w;
            std::string why;
            if (!w.open(later, "boltramixen 9.9", why)) std::exit(3);
            for (int i = 0; i < 500; ++i) w.key(i * 10u, '1', false);
            w.end(0, "end_program");
            std::exit(w.failure() == "File too large" ? 0 : 4);
        },
        testing::ExitedWithCode(0),
        "^boltramixen: cannot write " + later + ": File too large; the game goes on unrecorded\n$");

    platform::session_writer missing;
    std::string error;
    EXPECT_FALSE(missing.open("/nonexistent/dir/session.txt", "boltramixen", error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
