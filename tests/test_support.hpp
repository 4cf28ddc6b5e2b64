// SPDX-License-Identifier: MIT
// Running boltramixen-replay from tests, and reading the pictures it writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Where the programs under test and the source tree are. Only tests/test_paths.cpp, a small
// file of its own, is compiled with these folders, so that no other test's object depends on
// where the checkout is and ccache's results serve every clone.
std::string replay_binary();
std::string game_binary();
std::string source_dir();

// A scratch directory that is removed, with what it holds, when the last owner lets go.
struct scratch_directory {
    explicit scratch_directory(std::string where) : path(std::move(where)) {}
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    ~scratch_directory();
    std::string path;
};

struct replay_run {
    int status = -1;
    std::vector<std::string> trace;            // lines without their times
    std::vector<uint32_t> times;               // the time of each trace line
    std::string out;                           // standard output
    std::string err;                           // standard error
    std::string frame;                         // path of the final picture, when asked for
    std::shared_ptr<scratch_directory> files;  // holds the trace and the frame
};

// Runs the replay with the given key script and forced random values ("" for none).
replay_run run_replay(const std::string& keys, const std::string& random = "",
                      bool want_frame = false);

// Runs any program with arguments; returns its exit status and what it wrote.
int run_program(const std::vector<std::string>& argv, std::string& out, std::string& err);

struct image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};
image load_png(const std::string& path);
// A pixel of an image as load_png gives it.
constexpr uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Index of the first trace line equal to line at or after from, or -1.
int find_line(const std::vector<std::string>& trace, const std::string& line, int from = 0);
// The trace lines from index from on, up to (not including) index to, or to the end when to is
// negative; indices beyond the trace give fewer lines (a short slice fails its comparison).
std::vector<std::string> slice(const std::vector<std::string>& trace, int from, int to = -1);
// Trace lines that start with prefix.
std::vector<std::string> lines_starting(const std::vector<std::string>& trace,
                                        const std::string& prefix);

// The trace lines of one title screen, and of the main menu drawn over it.
std::vector<std::string> title_screen_trace();
std::vector<std::string> main_menu_trace();
// a followed by b.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b);

// A fresh scratch directory for one test.
std::string scratch_dir();

// The cases of a table in tests/cases (shared with the browser tests): each line that is not
// empty or a comment, split at '|' into its fields, spaces around them trimmed.
std::vector<std::vector<std::string>> read_cases(const std::string& name);
// The words of a field.
std::vector<std::string> words(const std::string& field);

// A command line as a program's parse function (parse_options and the like) takes it, after
// the program's name, with what it wrote to its standard output and error.
template <typename Options>
struct parsed_line {
    int status;
    Options options;
    std::string out, err;
};

// The whole of a temporary file written so far; the file is closed.
std::string drain(std::FILE* file);

// parse(argc, argv, options, out, err) on program and args.
template <typename Options, typename Parse>
parsed_line<Options> parse_line(const char* program, std::vector<std::string> args, Parse parse) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    parsed_line<Options> p{};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    p.status = parse(static_cast<int>(args.size()), argv.data(), p.options, out, err);
    p.out = drain(out);
    p.err = drain(err);
    return p;
}
