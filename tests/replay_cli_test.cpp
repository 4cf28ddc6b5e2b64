// SPDX-License-Identifier: MIT
// boltramixen-replay as a command-line tool: its command line parsed in-process, help and
// version, where its keys come from (argument, file, standard input, a recorded session),
// UTF-8 keys, refusals with status 2, output that cannot be written, and the line it writes
// when the keys run out.
// Links: replay_options version
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay_options.hpp"
#include "test_support.hpp"

namespace {

using parsed = parsed_line<platform::replay_options>;

// Runs the option parser inside the test process, with its two streams caught as the strings out
// and err. The tests below read status -1 as a command line that was accepted and leaves a run to
// do; 0 and 2 are the exit statuses of a parse that ends there.
parsed parse(std::vector<std::string> args) {
    return parse_line<platform::replay_options>(
        "boltramixen-replay", std::move(args),
        [](int argc, char** argv, platform::replay_options& options, std::FILE* out,
           std::FILE* err) {
            return platform::parse_replay_options(argc, argv, options, out, err);
        });
}

TEST(replay_options, the_command_line_fills_the_options_the_run_takes) {
    // Both ways of giving a value are mixed here, "--trace=-" in one word and "--frame f.png" in
    // two. 65535 is the largest value a uint16_t holds, so it must come through unchanged.
    auto keys = parse({"--random", "1,0,65535", "--trace=-", "--frame", "f.png", "--", "-h"});
    ASSERT_EQ(keys.status, -1) << keys.err;
    ASSERT_TRUE(keys.options.keys);
    ASSERT_EQ(keys.options.keys->size(), 2u);  // "-h" is two keys after --
    EXPECT_EQ((*keys.options.keys)[0].key, '-');
    EXPECT_EQ(keys.options.forced_random, (std::vector<uint16_t>{1, 0, 65535}));
    // The parser hands on "-" as it was written; turning it into standard output is left to the
    // run.
    EXPECT_EQ(keys.options.trace_path, "-");
    EXPECT_EQ(keys.options.frame_path, "f.png");
    EXPECT_FALSE(keys.options.keys_path || keys.options.session_path);
    EXPECT_EQ(keys.out + keys.err, "");

    // An optional without a value is unequal to an empty vector, so the check on forced_random
    // tells "--random=" (a list with nothing in it) from no --random at all, which the session
    // case below expects to be unset.
    auto file = parse({"--keys", "k.txt", "--random="});
    EXPECT_EQ(file.status, -1) << file.err;
    EXPECT_EQ(file.options.keys_path, "k.txt");
    EXPECT_EQ(file.options.forced_random, std::vector<uint16_t>{});  // given, and empty
    EXPECT_FALSE(file.options.keys || file.options.trace_path || file.options.frame_path);

    auto session = parse({"--sess=s.txt"});  // a unique prefix
    EXPECT_EQ(session.status, -1) << session.err;
    EXPECT_EQ(session.options.session_path, "s.txt");
    EXPECT_FALSE(session.options.forced_random);
}

TEST(replay_options, help_version_and_refusals_each_end_the_parse_with_their_status) {
    // The unknown option after --help would give status 2 if it were read; status 0 and an empty
    // err show that parsing stopped before it.
    auto help = parse({"--help", "--bogus"});  // help ends the parse at once
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: boltramixen-replay [OPTION]... [--] KEYS\n"));
    EXPECT_EQ(help.err, "");
    auto version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("boltramixen-replay ")) << version.out;

    // A refusal is its line and the hint, on err alone; a parse after it starts afresh.
    const struct {
        // The cases also fix which complaint wins. With the bad list "1,x" and the bad key {Foo}
        // together, the key is named; the same list with the good key 3 gets the --random message.
        std::vector<std::string> args;
        const char* line;
    } refused[] = {
        {{"--trace", "t", "--trace", "t", "3"}, "option '--trace' given twice"},
        {{"--keys"}, "option '--keys' needs a value"},
        {{"-q", "3"}, "unknown option '-q'"},
        {{"--random", "1,x", "{Foo}"}, "KEYS: unknown key {Foo}"},
        {{"--random", "1,x", "3"}, "--random: 'x' is not a number from 0 to 65535"},
        {{"--session", "s", "--random", "1"},
         "--random and --session do not go together: the session holds its random values"},
        // No control byte of the command line reaches the terminal raw.
        {{"--random", "1,\x1B[2J", "3"}, "--random: '\\x1B[2J' is not a number from 0 to 65535"},
        {{"--\x1B[2J", "3"}, "unknown option '--\\x1B[2J'"},
        {{"{\x1B]0;t\x07}"}, "KEYS: unknown key {\\x1B]0;t\\x07}"},
    };
    for (const auto& c : refused) {
        auto r = parse(c.args);
        EXPECT_EQ(r.status, 2) << c.line;
        // The whole of err is compared, so a second complaint, or a control byte passed on as it
        // is, fails the case. The doubled backslashes in the expected lines stand for the four
        // printed characters \x1B, not for an escape byte.
        EXPECT_EQ(r.err, std::string("boltramixen-replay: ") + c.line +
                             "\nTry 'boltramixen-replay --help' for more information.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(parse({"3"}).status, -1) << "after " << c.line;
    }
}

struct run_result {
    int status;
    std::string out, err;
};

// Takes args by value because the program's path is put in front of them. Each argument stays a
// string of its own, so blanks, braces and bytes that are not UTF-8 need no quoting, unlike in
// shell() below.
run_result replay(std::vector<std::string> args) {
    args.insert(args.begin(), replay_binary());
    run_result r;
    r.status = run_program(args, r.out, r.err);
    return r;
}

// The runner through a shell, for what run_program cannot set up (standard input, a full
// standard output).
run_result shell(const std::string& command) {
    // sh splits the command at blanks, so the paths joined into it must hold no blanks or shell
    // characters. The status of a pipeline is that of its last command, which is why the tests put
    // the runner last.
    run_result r;
    r.status = run_program({"/bin/sh", "-c", command}, r.out, r.err);
    return r;
}

// Reads the bytes as they are, with no change to line ends. A path that cannot be opened gives an
// empty string and no error, so a test that compares two files also needs a sign that the runs
// wrote them.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before a program started next reads it. A file already there is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// Trace lines without their times.
std::vector<std::string> calls(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    // Cuts through the first blank: "2500 random 88 57" becomes "random 88 57". In a line without
    // a blank, find gives npos, and npos + 1 wraps to 0, so the line is kept whole.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

TEST(replay_cli, help_and_version_go_to_standard_output_with_status_0) {
    auto help = replay({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: boltramixen-replay [OPTION]... [--] KEYS\n"))
        << help.out;
    for (const char* option : {"--keys=FILE", "--session=FILE", "--random=LIST", "--trace=FILE",
                               "--frame=FILE", "--version", "{idle}", "{Close}", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(replay({"-h"}).out, help.out);

    auto version = replay({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("boltramixen-replay ")) << version.out;
    // The first line end must be the last character, so the version is exactly one line. For empty
    // output both sides would be npos and agree; the check before this one rules that out.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
}

TEST(replay_cli, refuses_bad_command_lines_with_status_2_before_it_runs) {
    const scratch_directory dir(scratch_dir());
    // The key file holds a valid script, so the cases that name it are refused for their mix of
    // options and not for what the file says. The trace path is there to show, after the loop,
    // that nothing was created.
    const std::string keys = dir.path + "/keys", trace = dir.path + "/trace";
    put(keys, "3");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no KEYS given"},
        {{"3", "4"}, "more than one KEYS argument"},
        {{"--", "3", "4"}, "more than one KEYS argument"},
        {{"--bogus", "3"}, "unknown option '--bogus'"},
        {{"-x", "3"}, "unknown option '-x'"},
        {{"--trace"}, "option '--trace' needs a value"},
        {{"--random", "1", "--random", "2", "3"}, "option '--random' given twice"},
        {{"--trace", trace, "--trace", trace, "3"}, "option '--trace' given twice"},
        {{"--keys", keys, "3"}, "give one of a KEYS argument, --keys FILE and --session FILE"},
        {{"--keys", keys, "--session", keys}, "give one of"},
        {{"--session", keys, "--random", "1"}, "--random and --session do not go together"},
        {{"--trace", "-", "--frame", "-", "3"}, "cannot both go to standard output"},
        {{"--random", "x", "3"}, "--random: 'x' is not a number from 0 to 65535"},
        {{"--random", "70000", "3"}, "--random: '70000' is not a number"},
        {{"--random", "1,,2", "3"}, "--random: '' is not a number"},
        {{"{Foo}"}, "KEYS: unknown key {Foo}"},
        {{"12{"}, "KEYS: unclosed '{' at position 2"},
        {{"1\xE2\x82\xAC"}, "KEYS: U+20AC at position 1 has no code page 437 byte"},
        {{"12\xFF"}, "KEYS: no UTF-8 character at position 2"},
        {{"\xC3"}, "KEYS: no UTF-8 character at position 0"},
        {{"1\t3"}, "KEYS: U+0009 at position 1 has no code page 437 byte"},
    };
    // The messages are searched for as parts of err, so some cases give just the start of theirs.
    // Positions count from 0: in "12{" the brace is at 2. An empty item, as in "1,,2", is refused
    // although an empty list is accepted.
    for (const auto& c : cases) {
        auto r = replay(c.args);
        // The first case has no arguments, and args[0] of an empty vector is undefined, hence the
        // stand-by label.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.err.starts_with("boltramixen-replay: ")) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find("Try 'boltramixen-replay --help'"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
    EXPECT_FALSE(std::ifstream(trace)) << "a refused run wrote its trace";
}

// The drivers that type scripts on a keyboard (xdotool, the browser's key events) take their
// key presses from here: usage, modifiers (1 Ctrl, 2 Shift) and the text typed.
TEST(replay_cli, print_keys_gives_each_keys_press_and_text) {
    // Ten script items give nine lines, since {wait 50} presses nothing. The usage and the text
    // are in hexadecimal, with "-" for a key that types no text: "2e 2 2b" is the = key with
    // Shift, typing "+". The last item, ö, has no key on the US layout, so its usage is 00 and
    // just its text, f6, is given.
    auto r = replay({"--print-keys", "1A+{Enter}{wait 50}{Esc}{Ctrl-F}{Break}{F5}\xC3\xB6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1e 0 31\n04 2 41\n2e 2 2b\n28 0 -\n29 0 -\n09 1 -\n48 1 -\n3e 0 -\n00 0 f6\n");
    // {Close} is a valid script item, listed in the help, but stands for no key press, so it is
    // refused here with a message of its own. {Nope} is no script item at all.
    auto close = replay({"--print-keys", "1{Close}"});
    EXPECT_EQ(close.status, 2);
    EXPECT_NE(close.err.find("no key press types {Close}"), std::string::npos) << close.err;
    EXPECT_EQ(replay({"--print-keys", "{Nope}"}).status, 2);
}

TEST(replay_cli, utf8_keys_are_the_code_page_437_bytes_the_window_sends) {
    const scratch_directory dir(scratch_dir());
    // The no-break space (C2 A0 in UTF-8) must arrive as byte FF and the plain blank as 20, so the
    // two stay apart. The closing 3 ends the game, which gives status 0 instead of the 99 for
    // running out of keys.
    auto text = replay({"--trace", dir.path + "/text", "\xC3\xB6\xC3\xA9\xC3\xA1\xC2\xA0 ~3"});
    auto bytes = replay({"--trace", dir.path + "/bytes", "{x94}{x82}{xA0}{xFF}{x20}~3"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(bytes.status, 0) << bytes.err;
    auto read = calls(slurp(dir.path + "/text"));
    EXPECT_EQ(read, calls(slurp(dir.path + "/bytes")));
    // Two traces that both lost the text would still be equal, so one of the typed bytes is looked
    // for by name. The trace prints it as the characters \x94, hence the doubled backslash.
    EXPECT_NE(std::find(read.begin(), read.end(), "read_key \"\\x94\""), read.end());
}

TEST(replay_cli, keys_come_from_a_file_or_standard_input_without_their_line_ends) {
    const scratch_directory dir(scratch_dir());
    const std::string file = dir.path + "/keys";
    // Without its LF and CRLF line ends this is 1157{Enter}{wait 100}, the script given as an
    // argument below. A line end taken for a key would change the trace.
    put(file, "1\n1\r\n57{Enter}\n{wait 100}\n");
    auto argument = replay(
        {"--random", "56", "--trace", dir.path + "/argument", "--", "1157{Enter}{wait 100}"});
    auto from_file = replay({"--random", "56", "--trace", dir.path + "/file", "--keys", file});
    auto from_stdin =
        shell(replay_binary() + " --random 56 --trace " + dir.path + "/stdin --keys - <" + file);
    // 99 is the status for running out of keys: the script stops while the game still wants input,
    // and that is expected here.
    EXPECT_EQ(argument.status, 99);
    EXPECT_EQ(from_file.status, 99) << from_file.err;
    EXPECT_EQ(from_stdin.status, 99) << from_stdin.err;
    // Whole traces are compared, times included, so the three sources must also give the same
    // timing. Looking for the typed number first makes sure that it is not empty texts that are
    // found equal.
    const std::string want = slurp(dir.path + "/argument");
    EXPECT_NE(want.find("read_number_line 57"), std::string::npos);
    EXPECT_EQ(slurp(dir.path + "/file"), want);
    EXPECT_EQ(slurp(dir.path + "/stdin"), want);

    put(file, "1\n1{Tab}\n{Nope}\n");
    auto bad = replay({"--keys", file});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(file + ":3: unknown key {Nope}"), std::string::npos) << bad.err;
    auto missing = replay({"--keys", dir.path + "/none"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read " + dir.path + "/none: No such file or directory"),
              std::string::npos)
        << missing.err;
}

// What the runner reads has the limit no session or key script reaches, standard input and
// devices included; it still reads standard input and process substitutions (pipes), and a
// byte-order mark before a key file's first line is no key.
TEST(replay_cli, keys_and_sessions_are_read_up_to_their_limit_from_pipes_and_files) {
    const scratch_directory dir(scratch_dir());
    const std::string keys = dir.path + "/keys";
    // 64 MiB is 64 * 1024 * 1024 = 67108864 bytes, so the head command below sends exactly one
    // byte too many. /dev/zero never ends, so the runner has to stop at the limit by itself;
    // waiting for the end of the input would hang the test.
    const std::string limit = "larger than 64 MiB, which no session or key script reaches";
    const struct {
        std::string command;
        std::string message;
    } refused[] = {
        {"head -c 67108865 /dev/zero | " + replay_binary() + " --keys -",
         "boltramixen-replay: cannot read standard input: it is " + limit},
        {replay_binary() + " --session /dev/zero",
         "boltramixen-replay: cannot read /dev/zero: it is " + limit},
        {replay_binary() + " --keys /dev/zero",
         "boltramixen-replay: cannot read /dev/zero: it is " + limit},
    };
    for (const auto& c : refused) {
        auto r = shell(c.command);
        EXPECT_EQ(r.status, 2) << c.command;
        // The message is all of err: input that cannot be read gets no "Try --help" line, unlike a
        // bad command line.
        EXPECT_EQ(r.err, c.message + "\n") << c.command;
    }
    // The literal is split because 3 is a hexadecimal digit: written together, "\xBF3" would be
    // one escape too large for a char. EF BB BF is the byte-order mark in UTF-8.
    put(keys,
        "\xEF\xBB\xBF"
        "3\r\n");
    auto marked = replay({"--trace", dir.path + "/marked", "--keys", keys});
    auto piped = shell("printf 3 | " + replay_binary() + " --trace " + dir.path +
                       "/piped --keys /dev/stdin");
    // The doubled backslashes leave \n for the shell's printf to turn into line ends. The session
    // has no end line and the key 3 ends the game, so its trace can match that of the plain run.
    auto session = shell("printf 'BOLTRAMIXEN session 2\\nkeys 3\\n' | " + replay_binary() +
                         " --trace " + dir.path + "/session --session -");
    auto plain = replay({"--trace", dir.path + "/plain", "3"});
    for (const auto* r : {&marked, &piped, &session, &plain}) EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(slurp(dir.path + "/marked"), slurp(dir.path + "/plain"));
    EXPECT_EQ(slurp(dir.path + "/piped"), slurp(dir.path + "/plain"));
    EXPECT_EQ(slurp(dir.path + "/session"), slurp(dir.path + "/plain"));
}

// The runner's clock passes 2^32 ms as the script's waits and the program's delays add up:
// the trace's times never go back.
TEST(replay_cli, the_clock_goes_on_past_2_to_the_32_ms) {
    // The wait ends 296 ms short of 2^32 = 4294967296, so the delays that follow it carry the
    // clock across. A 32-bit clock would start again near 0 there.
    auto r = replay({"--trace", "-", "{wait 4294967000}1"});
    EXPECT_EQ(r.status, 99) << r.err;
    std::istringstream in(r.out);
    unsigned long long last = 0, lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const unsigned long long at = std::stoull(line.substr(0, line.find(' ')));
        // Equal times are allowed, as several calls can fall in the same millisecond. An assertion
        // ends the test at the first step back, before last takes the smaller time and hides it.
        ASSERT_GE(at, last) << line;
        last = at;
    }
    // Without this, an empty or very short trace would pass the loop unnoticed.
    EXPECT_GT(lines, 10u);
    EXPECT_GT(last, 4294967296ULL);
    // The time in the message must be that of the last trace line, so the message and the trace
    // are held to one clock.
    EXPECT_EQ(r.err, "boltramixen-replay: out of keys at " + std::to_string(last) +
                         " ms, waiting in read_key\n");
}

TEST(replay_cli, a_session_plays_its_keys_and_random_values_to_its_recorded_end) {
    const scratch_directory dir(scratch_dir());
    const std::string head = "BOLTRAMIXEN session 1, boltramixen 1.1.0\n# recorded now\n";
    const std::string file = dir.path + "/session.txt", trace = dir.path + "/trace";
    put(file,
        head + "keys 1{wait 1300}1\nrandom 88 56\nkeys 57{Enter}\nkeys 23\nend 0 end_program\n");
    // The keys lines join to 1{wait 1300}157{Enter}23, the script of the argument run below.
    // "random 88 56" records that the call random(88) gave 56, so --random 56 is its counterpart
    // there.
    auto played = replay({"--session", file, "--trace", trace});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");
    auto argument =
        replay({"--random", "56", "--trace", dir.path + "/argument", "1{wait 1300}157{Enter}23"});
    EXPECT_EQ(slurp(trace), slurp(dir.path + "/argument"));

    // Without its end line (the game crashed) it plays to the end of its keys.
    put(file, head + "keys 1{wait 1300}1\nrandom 88 56\nkeys 5");
    auto crashed = replay({"--session", file});
    EXPECT_EQ(crashed.status, 99);
    EXPECT_TRUE(crashed.err.ends_with(" ms, waiting in read_number_line\n")) << crashed.err;

    // An end other than the recorded one is pointed out; the status is this run's.
    put(file, head + "keys 1\nend 255 end_program\n");
    auto other = replay({"--session", file});
    EXPECT_EQ(other.status, 99);
    EXPECT_NE(other.err.find("boltramixen-replay: " + file +
                             ": the recorded game ended with status 255 (end_program), this "
                             "run with 99\n"),
              std::string::npos)
        << other.err;
}

TEST(replay_cli, a_session_recorded_in_the_real_window_plays_back) {
    // tests/sessions/defusal.txt: difficulty 1 typed ahead during the main menu's echo; 580
    // (68 modulo 256) too high; then Ctrl-D, Ctrl-F and Backspace make 58 of it, the code; "2"
    // at the question and "3" in the main menu.
    const scratch_directory dir(scratch_dir());
    auto run = replay({"--session", source_dir() + "/tests/sessions/defusal.txt", "--trace",
                       dir.path + "/trace"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string trace = slurp(dir.path + "/trace");
    // The leading and closing \n tie a text to a whole trace line, so its time is checked too;
    // "Kisebbet!" is checked without one. Each search starts at the beginning of the trace, so the
    // order of the lines is not tested.
    for (const char* line : {"\n2500 random 88 57\n", "\n2500 read_number_line 580\n",
                             "\"Kisebbet!\"\n", "\n2800 read_number_line 58\n",
                             "\n3300 outtextxy 220 120 \"1150\"\n", "\n5300 end_program 0\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
}

TEST(replay_cli, a_malformed_session_names_its_file_and_line_with_status_2) {
    const scratch_directory dir(scratch_dir());
    const std::string file = dir.path + "/session.txt";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"BOLTRAMIXEN session 7\n", ":1: session format '7' is not known"},
        {"keys 1\n", ":1: not a session file"},
        {"BOLTRAMIXEN session 1\nkeys 1\nkeys {Nope}\n", ":3: unknown key {Nope}"},
        {"BOLTRAMIXEN session 1\nrandom 88 88\n", ":2: random value 88 does not fit random(88)"},
        // Read well, but the game asks for another call than the one recorded there.
        {"BOLTRAMIXEN session 1\nkeys 11\n\nrandom 150 100\nkeys 1{Enter}\n",
         ":4: random 150 100 does not fit the game's call random(88)"},
    };
    // Line numbers count from 1 and include blank lines: in the last case the random line is the
    // fourth, after an empty third. 88 does not fit random(88) because the values run from 0 to
    // 87. That last case reads without error, so its refusal comes while the game runs, and still
    // with status 2.
    for (const auto& c : cases) {
        put(file, c.text);
        auto r = replay({"--session", file});
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find("boltramixen-replay: " + file + c.message), std::string::npos)
            << r.err;
    }
    auto missing = replay({"--session", dir.path + "/none"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read " + dir.path + "/none"), std::string::npos);
}

TEST(replay_cli, running_out_of_keys_names_the_time_and_the_waiting_call) {
    const struct {
        std::string keys;
        std::string call;
    } cases[] = {{"", "read_key"},
                 {"11", "read_number_line"},
                 {"114", "read_number_line"},
                 {"22", "key_pressed"}};
    // The scripts stop at different kinds of waiting: at once, at a number not begun, at a number
    // with one digit but no Enter, and where the game polls for a key instead of blocking on one.
    for (const auto& c : cases) {
        auto run = run_replay(c.keys);
        EXPECT_EQ(run.status, 99) << c.keys;
        // Calling back() on an empty vector is undefined, so the test ends here if the run left no
        // trace.
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.trace.back(), "out_of_keys");
        EXPECT_EQ(run.err, "boltramixen-replay: out of keys at " +
                               std::to_string(run.times.back()) + " ms, waiting in " + c.call +
                               "\n")
            << c.keys;
    }
    // Without a trace as well.
    auto bare = replay({"11"});
    EXPECT_EQ(bare.status, 99);
    EXPECT_TRUE(bare.err.starts_with("boltramixen-replay: out of keys at ")) << bare.err;
    EXPECT_TRUE(bare.err.ends_with(" ms, waiting in read_number_line\n")) << bare.err;
}

TEST(replay_cli, output_that_cannot_be_written_ends_with_status_2_after_the_rest) {
    const scratch_directory dir(scratch_dir());
    const std::string trace = dir.path + "/trace", frame = dir.path + "/frame.png";
    // Refused before the run: nothing else is written.
    std::vector<std::pair<std::string, std::string>> unopenable = {
        {dir.path + "/missing/trace", "No such file or directory"},
        {dir.path, "Is a directory"},
    };
    // The superuser is not held back by permission bits, so this case would not fail to open and
    // is left out for root.
    if (geteuid() != 0) {  // root writes a read-only file all the same
        put(dir.path + "/read-only", "");
        chmod((dir.path + "/read-only").c_str(), 0444);
        unopenable.push_back({dir.path + "/read-only", "Permission denied"});
    }
    for (const auto& [path, reason] : unopenable) {
        for (const char* option : {"--trace", "--frame"}) {
            auto r = replay({option, path, "--frame", frame, "3"});
            // For --frame the command above names that option twice, and its result is replaced
            // here by a run that pairs the bad frame path with a good trace path. What is checked
            // is thus one bad output beside one good one.
            if (std::string(option) == "--frame") r = replay({option, path, "--trace", trace, "3"});
            EXPECT_EQ(r.status, 2) << option << " " << path;
            EXPECT_EQ(r.err, "boltramixen-replay: cannot write " + path + ": " + reason + "\n");
        }
    }
    // The good path of each pair must not exist afterwards: a refusal for one output leaves
    // nothing at the other.
    EXPECT_FALSE(std::ifstream(trace));
    EXPECT_FALSE(std::ifstream(frame));

    // A full disk: the run and its other output complete, then the message with the game's
    // own status; 2 wins over it.
    auto full_trace = replay({"--trace", "/dev/full", "--frame", frame, "3"});
    EXPECT_EQ(full_trace.status, 2);
    EXPECT_EQ(full_trace.err,
              "boltramixen-replay: cannot write /dev/full: No space left on device (the game "
              "ended with status 0)\n");
    EXPECT_EQ(load_png(frame).width, 640);

    auto full_frame = replay({"--trace", trace, "--frame", "/dev/full", "11"});
    EXPECT_EQ(full_frame.status, 2);
    // The trace went to a good path, so it must reach its last entry although the frame failed. On
    // err the message about the keys comes first and the one about the frame last.
    EXPECT_EQ(calls(slurp(trace)).back(), "out_of_keys");
    EXPECT_TRUE(full_frame.err.ends_with(
        "boltramixen-replay: cannot write /dev/full: No space left on device (the game ended "
        "with status 99)\n"))
        << full_frame.err;
    EXPECT_TRUE(full_frame.err.starts_with("boltramixen-replay: out of keys at "))
        << full_frame.err;

    // sh points standard output at /dev/full, and --trace - writes there. The message then says
    // "standard output", as the runner was given no path to name.
    auto full_stdout = shell(replay_binary() + " --trace - --frame " + frame + " 3 >/dev/full");
    EXPECT_EQ(full_stdout.status, 2);
    EXPECT_EQ(full_stdout.err,
              "boltramixen-replay: cannot write standard output: No space left on device (the "
              "game ended with status 0)\n");
}

TEST(replay_cli, the_frame_goes_to_standard_output_as_the_trace_does) {
    const scratch_directory dir(scratch_dir());
    auto piped = replay({"--trace", dir.path + "/trace", "--frame", "-", "3"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    put(dir.path + "/frame.png", piped.out);
    auto file = replay({"--frame", dir.path + "/file.png", "3"});
    // Equal bytes show that nothing but the picture went to standard output, and that the same
    // keys give the same file.
    EXPECT_EQ(slurp(dir.path + "/file.png"), piped.out);
    EXPECT_EQ(load_png(dir.path + "/frame.png").height, 480);
}

}  // namespace
