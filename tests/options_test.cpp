// SPDX-License-Identifier: MIT
// The game's command line: every option with good and bad values, --help and --version, the
// error lines and statuses, and that the program itself refuses before it opens a window.
// Links: game_options version
#include "options.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "version.hpp"

namespace {

using parsed = parsed_line<platform::game_options>;

// Runs the option parser inside the test process, with "boltramixen" as the program's name. What
// the parser writes to its two streams comes back as the strings out and err, next to the status
// and the options.
parsed parse(std::vector<std::string> args) {
    return parse_line<platform::game_options>(
        "boltramixen", std::move(args),
        [](int argc, char** argv, platform::game_options& options, std::FILE* out, std::FILE* err) {
            return platform::parse_options(argc, argv, options, out, err);
        });
}

// The second line of every refused command line. Session files that cannot be opened or read get
// their one line of error without it.
const std::string hint = "Try 'boltramixen --help' for more information.\n";

TEST(options, good_values_fill_the_options_and_run_the_game) {
    auto none = parse({});
    // Status -1 means the parse neither answered nor refused, so the game should run. Help and
    // version give 0 and a refusal gives 2.
    EXPECT_EQ(none.status, -1);
    EXPECT_FALSE(none.options.fullscreen);
    EXPECT_FALSE(none.options.scale);
    EXPECT_FALSE(none.options.volume);
    EXPECT_FALSE(none.options.mute);
    EXPECT_FALSE(none.options.hold_message);

    // Both ways of giving a value are mixed on purpose, and 0 is the lowest volume allowed, so it
    // must be accepted as a value.
    auto all = parse({"-f", "--scale=integer", "--volume", "0", "--mute", "--config", "a.conf",
                      "--hold-message"});
    EXPECT_EQ(all.status, -1) << all.err;
    EXPECT_EQ(all.options.fullscreen, true);
    EXPECT_EQ(all.options.scale, platform::scale_mode::integer);
    EXPECT_EQ(all.options.volume, 0);
    EXPECT_TRUE(all.options.mute);
    EXPECT_EQ(all.options.config_path, "a.conf");
    EXPECT_TRUE(all.options.hold_message);
    // Joined so that one comparison shows that neither stream was written to.
    EXPECT_EQ(all.out + all.err, "");

    // The last of -f and -w wins; long forms, '=' or a separate value, and unique prefixes.
    EXPECT_EQ(parse({"--fullscreen", "-w"}).options.fullscreen, false);
    // Short options can share one dash and are taken from left to right, so here f comes last and
    // wins.
    EXPECT_EQ(parse({"-wf"}).options.fullscreen, true);
    EXPECT_EQ(parse({"--window"}).options.fullscreen, false);
    EXPECT_EQ(parse({"--scale", "fit"}).options.scale, platform::scale_mode::fit);
    EXPECT_EQ(parse({"--volume=100"}).options.volume, 100);
    // "--vol" can only mean --volume, while "--v" would also fit --version and is refused as
    // ambiguous in a later test.
    EXPECT_EQ(parse({"--vol=7"}).options.volume, 7);
    // Only the first '=' separates the name from the value; the second belongs to the file name.
    EXPECT_EQ(parse({"--config=x=y"}).options.config_path, "x=y");
    EXPECT_EQ(parse({"--play", "s.txt"}).options.play_path, "s.txt");
}

TEST(options, help_lists_every_option_on_its_own_line_and_version_names_the_release) {
    for (const char* arg : {"-h", "--help"}) {
        // The volume is out of range and would give status 2 and an error line if it were reached.
        auto help = parse({arg, "--volume=999"});  // help ends the parse at once
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with("Usage: boltramixen [OPTION]...\n")) << help.out;
        for (const char* line :
             {"  -h, --help ", "      --version ", "  -f, --fullscreen ", "  -w, --window ",
              "      --scale=MODE ", "      --volume=N ", "      --mute ", "      --config=FILE ",
              "      --hold-message ", "      --record=FILE ", "      --play=FILE "}) {
            // The newline in front ties each option to the start of a line, so a mention inside a
            // paragraph does not count.
            EXPECT_NE(help.out.find(std::string("\n") + line), std::string::npos) << line;
        }
    }
    auto version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "boltramixen " BOLTRAMIXEN_VERSION "\n");
}

// Each system's help names its own settings place; in a message box's proportional font the
// help has no column padding and no line breaks inside a paragraph.
TEST(options, help_names_each_systems_settings_place_and_fits_a_message_box) {
    using platform::help_layout, platform::help_system;
    const std::string posix = platform::help_text(help_system::posix, help_layout::terminal);
    const std::string windows = platform::help_text(help_system::windows, help_layout::terminal);
    if (platform::this_system == help_system::posix) {
        EXPECT_EQ(parse({"--help"}).out, posix);
    }
    const std::string xdg = "$XDG_CONFIG_HOME/boltramixen/boltramixen.conf\n";
    const std::string appdata = "%APPDATA%\\boltramixen\\boltramixen.conf\n";
    ASSERT_NE(posix.find(xdg), std::string::npos) << posix;
    ASSERT_NE(windows.find(appdata), std::string::npos) << windows;
    // The one difference: the settings place.
    std::string as_posix = windows;
    as_posix.replace(as_posix.find(appdata), appdata.size(), xdg);
    EXPECT_EQ(as_posix, posix);

    for (help_system system : {help_system::posix, help_system::windows}) {
        const std::string box = platform::help_text(system, help_layout::message_box);
        for (const char* line :
             {"\n-h, --help: show this help and end\n", "\n--version: show the version and end\n",
              "\n--scale=MODE: fit (fill, sharp; default) or integer (whole multiples)\n",
              "\n--record=FILE: write the keys and random numbers to FILE (for a bug report)\n"})
            EXPECT_NE(box.find(line), std::string::npos) << line << " in\n" << box;
        EXPECT_EQ(box.find("  "), std::string::npos) << box;
        // The notes are one line, which the box wraps, but for the settings path: on a line of
        // its own, it is not broken at a backslash.
        const std::string path = system == help_system::windows ? appdata : xdg;
        const size_t notes = box.find("\nSettings not given here come from\n" + path);
        ASSERT_NE(notes, std::string::npos) << box;
        const size_t rest = box.find(path, notes) + path.size();
        EXPECT_TRUE(box.substr(rest).starts_with("(or BOLTRAMIXEN_CONFIG)")) << box;
        EXPECT_EQ(box.find('\n', rest), box.size() - 1) << box;
    }
}

TEST(options, a_refused_command_line_names_the_option_and_the_problem_and_ends_with_2) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--volume", "200"},
         "invalid argument '200' for '--volume' (use a whole number from 0 to 100)"},
        {{"--volume=-1"},
         "invalid argument '-1' for '--volume' (use a whole number from 0 to 100)"},
        {{"--volume=5x"},
         "invalid argument '5x' for '--volume' (use a whole number from 0 to 100)"},
        {{"--volume="}, "invalid argument '' for '--volume' (use a whole number from 0 to 100)"},
        {{"--scale", "blurry"}, "invalid argument 'blurry' for '--scale' (use fit or integer)"},
        {{"--scale=FIT"}, "invalid argument 'FIT' for '--scale' (use fit or integer)"},
        {{"--volume"}, "option '--volume' requires an argument"},
        {{"--scale"}, "option '--scale' requires an argument"},
        {{"--config"}, "option '--config' requires an argument"},
        {{"--config="}, "option '--config' needs a file name"},
        {{"--record"}, "option '--record' requires an argument"},
        {{"--record="}, "option '--record' needs a file name"},
        {{"--play"}, "option '--play' requires an argument"},
        {{"--play="}, "option '--play' needs a file name"},
        {{"--play", "a.txt", "--record", "b.txt"},
         "--play and --record do not go together: a session played back is not recorded again"},
        {{"--mute=yes"}, "option '--mute' doesn't allow an argument"},
        {{"--blurry"}, "unrecognized option '--blurry'"},
        {{"--fullscreen-please"}, "unrecognized option '--fullscreen-please'"},
        {{"--v"}, "option '--v' is ambiguous"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-fq"}, "invalid option -- 'q'"},
        {{"level2"}, "unexpected argument 'level2'"},
        // What is quoted, as in every message that quotes input: no control byte raw.
        {{"--scale", "\x1B]0;t\x07"},
         "invalid argument '\\x1B]0;t\\x07' for '--scale' (use fit or integer)"},
        {{"--\x1B[2J"}, "unrecognized option '--\\x1B[2J'"},
        {{"-\x1B"}, "invalid option -- '\\x1B'"},
        {{"\x9B"
          "2J"},
         "unexpected argument '\\x9B2J'"},
    };
    for (const auto& c : cases) {
        auto p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.line;
        EXPECT_EQ(p.out, "") << c.line;
        EXPECT_EQ(p.err, "boltramixen: " + c.line + "\n" + hint);
    }
}

// The program: help and errors need no display, so with none they cannot have opened a window
// (that would end with status 1 and the graphics error instead).
TEST(options, the_game_answers_its_command_line_without_a_display) {
    std::string out, err;
    const std::vector<std::string> no_display = {"/usr/bin/env",    "-u",         "DISPLAY", "-u",
                                                 "WAYLAND_DISPLAY", game_binary()};
    auto with = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = no_display;
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, out, err);
    };
    EXPECT_EQ(with({"--help"}), 0);
    EXPECT_TRUE(out.starts_with("Usage: boltramixen [OPTION]...")) << out;
    EXPECT_EQ(err, "");
    EXPECT_EQ(with({"--version"}), 0);
    EXPECT_EQ(out, "boltramixen " BOLTRAMIXEN_VERSION "\n");
    EXPECT_EQ(with({"--scale", "blurry"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "boltramixen: invalid argument 'blurry' for '--scale' (use fit or integer)\n" + hint);
    // A session file that cannot be made: one line, status 2, no window.
    EXPECT_EQ(with({"--record", "/nonexistent/dir/session.txt"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(
        err, "boltramixen: cannot write /nonexistent/dir/session.txt: No such file or directory\n");
    EXPECT_EQ(with({"--record", "/dev/full"}), 2);
    EXPECT_EQ(err, "boltramixen: cannot write /dev/full: No space left on device\n");
    // A session to play that cannot be read, or is malformed: the runner's message, status 2.
    EXPECT_EQ(with({"--play", "/nonexistent/session.txt"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "boltramixen: cannot read /nonexistent/session.txt: No such file or directory\n");
    const scratch_directory dir(scratch_dir());
    const std::string malformed = dir.path + "/bad.txt";
    if (std::FILE* f = std::fopen(malformed.c_str(), "wb")) {
        std::fputs("BOLTRAMIXEN session 2\nkeys 1\nrandom 5 9\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(with({"--play", malformed}), 2);
    EXPECT_EQ(err, "boltramixen: " + malformed + ":3: random value 9 does not fit random(5)\n");
}

}  // namespace

namespace {

// Reads the whole file byte by byte, unchanged. A file that cannot be opened gives an empty
// string, which the caller has to check for.
std::string file_text(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // c is an int so that EOF stays distinct from every byte value, 0xFF included.
        for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return text;
}

// --help, the manual page and the README tell the same story: each option --help lists is
// described in the other two.
TEST(options, the_manual_page_and_the_readme_describe_every_option_of_help) {
    auto help = parse({"--help"});
    const std::string man = file_text(source_dir() + "/man/boltramixen.6.in");
    const std::string readme = file_text(source_dir() + "/README.md");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(readme.empty());
    size_t options = 0;
    for (size_t at = help.out.find("\n  "); at != std::string::npos;
         at = help.out.find("\n  ", at + 1)) {
        const size_t dashes = help.out.find("--", at);
        const size_t end = help.out.find_first_of(" =\n", dashes);
        const std::string name = help.out.substr(dashes + 2, end - dashes - 2);
        std::string man_name = "\\-\\-";
        for (char c : name) man_name += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(man_name), std::string::npos) << "--" << name << " not in the manual";
        EXPECT_NE(readme.find("`--" + name), std::string::npos) << "--" << name << " not in README";
        ++options;
    }
    EXPECT_GE(options, 9u);
}

}  // namespace
