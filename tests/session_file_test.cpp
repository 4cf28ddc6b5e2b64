// SPDX-License-Identifier: MIT
// Session files: what the writer puts down reads back as the same keys, times, random values
// and end; malformed files are refused with their line number.
#include "session_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "backend.hpp"
#include "test_support.hpp"

namespace {

using platform::timed_key;
using std::nullopt;

// What the writer puts in a file for the calls session makes.
std::string written(const std::function<void(platform::session_writer&)>& session) {
    // mkstemp writes the name it picks over the six X's in place, so the path has to be a writable
    // array, not a pointer to a literal.
    char path[] = "/tmp/boltramixen-session-XXXXXX";
    int fd = mkstemp(path);
    // The text lands in the caller's comparison, so a failed set-up shows there as a mismatch
    // naming its cause.
    if (fd < 0) return "mkstemp failed";
    {
        platform::session_writer writer;
        // The writer gets an open stream and a fixed program name and time, which keeps the header
        // the same in each run and lets the test compare whole files.
        writer.open(fdopen(fd, "w"), "boltramixen 9.9", "2026-01-02 03:04:05 UTC");
        session(writer);
        // Everything it was given is in the file already, end line or not.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // POSIX lets a name be removed while the writer still has the file open; the text has been
        // read by then.
        std::remove(path);
        return text.str();
    }
}

TEST(session_file, writes_keys_by_the_programs_clock_and_reads_them_back) {
    const std::string text = written([](platform::session_writer& w) {
        w.key(0, '1', 840);         // typed 840 ms into the menu's key wait
        w.key(1300, '1', nullopt);  // typed during the one-second echo of the menu key
        w.random(88, 56);
        w.key(2000, '5', 1320);
        w.key(2000, ' ', nullopt);
        w.key(2000, '{', nullopt);
        w.key(2000, 13, nullopt);
        w.key(2400, 0, 12);  // an extended key, and a 0 that is none
        w.key(2400, 72, nullopt);
        w.key(2400, 0, nullopt);
        w.key(2400, 2, nullopt);
        w.key(2400, 0x94, nullopt);
        w.key(2400, 4, 0);
        w.key(2500, platform::break_key, 3015);
        w.end(255, "end_program");
    });
    // Waits are differences between key times and run on across the random line: 1300 to 2000
    // gives {wait 700}, 2000 to 2400 gives {wait 400}. A random value closes the keys line, which
    // keeps the calls in order, and {Enter} closes one too. Bytes 0 and 72 merge into {Up}, while
    // 0 and 2 stay apart as {x00}{Ctrl-B}. A typed brace becomes {x7B}, since a bare one opens a
    // key's name. {think 0} is written out because zero differs from no thinking time. The writer
    // puts {idle} before {Break} by itself.
    EXPECT_EQ(text,
              "BOLTRAMIXEN session 2, boltramixen 9.9\n"
              "# recorded 2026-01-02 03:04:05 UTC; watch it with boltramixen --play FILE\n"
              "# or on the game's web page with Watch a session\n"
              "keys {think 840}1{wait 1300}1\n"
              "random 88 56\n"
              "keys {wait 700}{think 1320}5{x20}{x7B}{Enter}\n"
              "keys {wait 400}{think 12}{Up}{x00}{Ctrl-B}{x94}{think 0}{Ctrl-D}{wait 100}{think "
              "3015}{idle}{Break}\n"
              "end 255 end_program\n");

    std::string error;
    auto session = platform::parse_session(text, error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->format, 2);
    // These are the values the lambda passed to key(). The reader has to add the waits up to
    // absolute times again and split {Up} back into 0 and 72, with the thinking time on the 0
    // alone.
    const struct {
        uint32_t at_ms;
        int key;
        std::optional<uint32_t> think_ms;
    } want[] = {{0, '1', 840},
                {1300, '1', nullopt},
                {2000, '5', 1320},
                {2000, ' ', nullopt},
                {2000, '{', nullopt},
                {2000, 13, nullopt},
                {2400, 0, 12},
                {2400, 72, nullopt},
                {2400, 0, nullopt},
                {2400, 2, nullopt},
                {2400, 0x94, nullopt},
                {2400, 4, 0},
                {2500, platform::break_key, 3015}};
    // A wrong count stops the test here, because the loop below indexes the keys by the length of
    // the expected list.
    ASSERT_EQ(session->keys.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(session->keys[i].at_ms, want[i].at_ms) << i;
        EXPECT_EQ(session->keys[i].key, want[i].key) << i;
        EXPECT_EQ(session->keys[i].think_ms, want[i].think_ms) << i;
        // Only the last key, the break, was written with {idle}.
        EXPECT_EQ(session->keys[i].idle, i + 1 == std::size(want)) << i;
    }
    ASSERT_EQ(session->randoms.size(), 1u);
    EXPECT_EQ(session->randoms[0].n, 88);
    EXPECT_EQ(session->randoms[0].value, 56);
    // The header, two comment lines and the first keys line come before it; comments count as
    // lines.
    EXPECT_EQ(session->randoms[0].line, 5);
    ASSERT_TRUE(session->end);
    EXPECT_EQ(session->end->status, 255);
    EXPECT_EQ(session->end->how, "end_program");
}

TEST(session_file, long_runs_of_keys_are_split_into_lines_that_join_up_again) {
    const std::string text = written([](platform::session_writer& w) {
        // No Enter and no random value comes between these keys, so length alone can split the
        // line. Each key after the first takes ten characters, as in {wait 10}1, which makes
        // nearly 2,000 in all.
        for (uint32_t i = 0; i < 200; ++i) w.key(i * 10, '0' + i % 10, nullopt);
        w.key(2000, platform::close_key, 5);
        w.end(0, "window_closed");
    });
    size_t longest = 0, keys_lines = 0;
    // nl - at leaves the line end out of the length, and the search goes on just past it.
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        longest = std::max(longest, nl - at);
        keys_lines += text.compare(at, 5, "keys ") == 0;
    }
    EXPECT_LE(longest, 90u);
    EXPECT_GT(keys_lines, 10u);
    // Key 199 is a 9 typed at 1990 ms, so the close key at 2000 ms follows after {wait 10}.
    EXPECT_NE(text.find("9{wait 10}{think 5}{idle}{Close}\nend 0 window_closed\n"),
              std::string::npos);

    std::string error;
    auto session = platform::parse_session(text, error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->keys.size(), 201u);
    // A wait lost or counted twice where two lines join would shift the times of all later keys.
    for (uint32_t i = 0; i < 200; ++i) EXPECT_EQ(session->keys[i].at_ms, i * 10);
    EXPECT_EQ(session->keys.back().key, platform::close_key);
    EXPECT_EQ(session->keys.back().at_ms, 2000u);
}

TEST(session_file, reads_what_a_person_may_leave_or_change) {
    // No end line (the program crashed), comments and blank lines anywhere, line ends of
    // another system, a wait and an {idle} at a line's end that hold for the next line.
    std::string error;
    // The last line has no line end and must still count. Its random 0 0 is valid, although no
    // value lies below 0: a range of 0 yields 0.
    auto session = platform::parse_session(
        "BOLTRAMIXEN session 1\r\n# mine\r\n\r\nkeys 2{wait 50}\r\nkeys {idle}\r\n"
        "# a note\nkeys 3\nrandom 1 0\nrandom 0 0",
        error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->format, 1);
    // A missing end line leaves end empty and is no error, so a crashed game's session can still
    // be read.
    EXPECT_FALSE(session->end);
    ASSERT_EQ(session->keys.size(), 2u);
    // The {wait 50} stands at the end of the line before, and the key 3 comes two lines further
    // on.
    EXPECT_EQ(session->keys[1].at_ms, 50u);
    EXPECT_EQ(session->keys[1].key, '3');
    EXPECT_TRUE(session->keys[1].idle);
    EXPECT_EQ(session->randoms.size(), 2u);
}

TEST(session_file, thinking_times_carry_over_line_ends_and_go_with_the_next_key_only) {
    std::string error;
    // The 40 ms wait for the next key, which is {Up} on the following line. That key is two bytes,
    // and both the thinking time and {idle} go to its leading 0, not to the 72 or the 3 after it.
    // 4294967295 is the largest value 32 bits hold; one more is refused as a bad thinking time in
    // the malformed files below.
    auto session = platform::parse_session(
        "BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys 2{think 40}\nkeys {idle}{Up}3\n"
        "keys {think 4294967295}4",
        error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->format, 2);
    const struct {
        int key;
        bool idle;
        std::optional<uint32_t> think_ms;
    } want[] = {{'2', false, nullopt},
                {0, true, 40},
                {72, false, nullopt},
                {'3', false, nullopt},
                {'4', false, 4294967295u}};
    ASSERT_EQ(session->keys.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(session->keys[i].key, want[i].key) << i;
        EXPECT_EQ(session->keys[i].idle, want[i].idle) << i;
        EXPECT_EQ(session->keys[i].think_ms, want[i].think_ms) << i;
    }
}

TEST(session_file, a_file_is_read_by_its_name_with_the_name_in_its_messages) {
    const scratch_directory dir(scratch_dir());
    const std::string good = dir.path + "/good.txt", bad = dir.path + "/bad.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(good) << "BOLTRAMIXEN session 2\nkeys {think 9}1\nend 0 end_program\n";
    std::ofstream(bad) << "BOLTRAMIXEN session 2\n\nkeys {Nope}\n";
    std::string error;
    auto session = platform::read_session_file(good, error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->keys.size(), 1u);
    EXPECT_FALSE(platform::read_session_file(bad, error));
    EXPECT_EQ(error, bad + ":3: unknown key {Nope}");
    EXPECT_FALSE(platform::read_session_file(dir.path + "/none.txt", error));
    EXPECT_EQ(error, "cannot read " + dir.path + "/none.txt: No such file or directory");
    // Linux lets a folder be opened for reading and fails only at the read, so this case needs a
    // message of its own.
    EXPECT_FALSE(platform::read_session_file(dir.path, error));
    EXPECT_EQ(error, "cannot read " + dir.path + ": it is a folder, not a file");
}

TEST(session_file, refuses_malformed_files_naming_the_line) {
    const std::string head = "BOLTRAMIXEN session 1, boltramixen 1.1.0\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "1: not a session file"},
        {"keys 1\n", "1: not a session file"},
        {"BOLTRAMIXEN session 3, boltramixen 7\n",
         "1: session format '3, boltramixen 7' is not known; this program reads 'BOLTRAMIXEN "
         "session 1' and 'BOLTRAMIXEN session 2'"},
        {"BOLTRAMIXEN session 20\n", "1: session format '20' is not known"},
        {"BOLTRAMIXEN session 10\n", "1: session format '10' is not known"},
        {head + "keys 1{Foo}\n", "2: unknown key {Foo}"},
        // Format 1 had no thinking times; format 2 has them as whole milliseconds.
        {head + "keys 1\nkeys {think 5}2\n", "3: {think MS} is not in session format 1"},
        {"BOLTRAMIXEN session 2\nkeys {think}1\n", "2: unknown key {think}"},
        {"BOLTRAMIXEN session 2\nkeys {think -1}1\n", "2: bad thinking time in {think -1}"},
        {"BOLTRAMIXEN session 2\nkeys {think 4294967296}1\n", "2: bad thinking time"},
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
        // Only the start of the message is compared, as far as the expected text goes, so a case
        // may leave out the tail. A message shorter than expected still fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(session_file, a_failed_write_stops_the_writer_with_its_reason) {
    // Linux opens /dev/full normally but fails each write to it for lack of space.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_TRUE(full);
    platform::session_writer writer;
    writer.open(full, "boltramixen 9.9", "now");
    // The failure is known straight after open(), so the header must already have been pushed out
    // of the stream's buffer.
    EXPECT_EQ(writer.failure(), "No space left on device");
    writer.key(0, '1', 0);
    writer.end(0, "end_program");
    // Calls after a failure leave the first reason in place.
    EXPECT_EQ(writer.failure(), "No space left on device");

    // A disk that fills up later: one warning naming the file, and the writer carries on
    // quietly, so that the game plays on.
    const scratch_directory dir(scratch_dir());
    const std::string later = dir.path + "/session.txt";
    // The statement runs in a child process, so the size limit and the ignored signal do not touch
    // the other tests. Unless SIGXFSZ is ignored, a write past the limit kills the process instead
    // of failing. The header takes some 160 of the 300 bytes, so open() succeeds and the 500 keys
    // cross the limit. The pattern spans the whole error output, so a second warning would fail
    // the test.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 300;
            setrlimit(RLIMIT_FSIZE, &limit);
            platform::session_writer w;
            std::string why;
            if (!w.open(later, "boltramixen 9.9", why)) std::exit(3);
            for (int i = 0; i < 500; ++i) w.key(i * 10u, '1', nullopt);
            w.end(0, "end_program");
            std::exit(w.failure() == "File too large" ? 0 : 4);
        },
        testing::ExitedWithCode(0),
        "^boltramixen: cannot write " + later + ": File too large; the game goes on unrecorded\n$");

    // The file's folder removed while the game plays: the writes still succeed (into a file no
    // name leads to), and the end says that the session could not be kept.
    const scratch_directory gone(scratch_dir());
    // The session gets a folder below the scratch directory, which the child can remove without
    // removing the scratch directory itself.
    const std::string folder = gone.path + "/sessions", removed = folder + "/session.txt";
    // Each exit status marks the step that went wrong: 3 for the set-up, 4 for the removal, 5 for
    // a failure reported too early, 6 for an end() that noticed nothing. std::exit skips the
    // destructors of local objects, so the message has to come from end() itself.
    EXPECT_EXIT(
        {
            platform::session_writer w;
            std::string why;
            if (mkdir(folder.c_str(), 0700) != 0 || !w.open(removed, "boltramixen 9.9", why))
                std::exit(3);
            w.key(0, '1', nullopt);
            if (std::remove(removed.c_str()) != 0 || rmdir(folder.c_str()) != 0) std::exit(4);
            w.key(10, '2', nullopt);
            if (!w.failure().empty()) std::exit(5);
            w.end(0, "window_closed");
            std::exit(w.failure().empty() ? 6 : 0);
        },
        testing::ExitedWithCode(0),
        "^boltramixen: the session could not be kept: " + removed +
            ", or its folder, was removed while the game played\n$");

    platform::session_writer missing;
    std::string error;
    EXPECT_FALSE(missing.open("/nonexistent/dir/session.txt", "boltramixen", error));
    // The writer gives the bare reason without the path, unlike read_session_file, whose messages
    // include it.
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
