// SPDX-License-Identifier: MIT
// Running the replay and other programs from tests, scratch directories, PNG reading.
#include "test_support.hpp"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs programs as child processes for the tests and turns what they leave behind into values a
// test can compare. run_replay builds a command line and hands it to run_program, then splits the
// trace file the child wrote into parallel lists of times and lines. Those lines can be searched,
// cut, or matched against the expected sequences that the trace builders here produce. The
// remaining helpers decode a PNG into packed pixels, parse the case tables and read back temporary
// files.
extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string, so a child that wrote no trace gives an
// empty trace rather than an exception.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// mkdtemp replaces the X's in place, so the template must be a writable array. The directory
// belongs to the caller: run_replay gives it to a scratch_directory, run_program removes it by
// hand.
std::string scratch_dir() {
    char templ[] = "/tmp/boltramixen-test-XXXXXX";
    const char* dir = mkdtemp(templ);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    return dir;
}

scratch_directory::~scratch_directory() {
    // The error_code overload reports a failed removal here instead of throwing, since an
    // exception leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Output goes to files rather than pipes, so a child that writes a lot to both streams cannot
// block on a full pipe while the parent waits. argv must hold at least the program.
int run_program(const std::vector<std::string>& argv, std::string& out, std::string& err) {
    const std::string dir = scratch_dir();
    const std::string out_path = dir + "/out", err_path = dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads standard input gets end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    // The pointers refer to argv's own strings, which outlive the call; the list must end with a
    // null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a path. It returns the error number
    // instead of setting errno.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out = slurp(out_path);
    err = slurp(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    // rmdir removes only an empty directory, so both files go first.
    rmdir(dir.c_str());
    // Follows the shell's convention: exit code 3 gives 3, death by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

replay_run run_replay(const std::string& keys, const std::string& random, bool want_frame) {
    replay_run run;
    // Copies of the result share this owner, so the frame path stays valid until the last copy is
    // gone.
    run.files = std::make_shared<scratch_directory>(scratch_dir());
    const std::string& dir = run.files->path;
    const std::string trace_path = dir + "/trace";
    std::vector<std::string> argv = {replay_binary(), "--trace", trace_path};
    if (!random.empty()) argv.insert(argv.end(), {"--random", random});
    if (want_frame) {
        run.frame = dir + "/frame.png";
        argv.insert(argv.end(), {"--frame", run.frame});
    }
    argv.insert(argv.end(), {"--", keys});
    run.status = run_program(argv, run.out, run.err);
    std::istringstream lines(slurp(trace_path));
    for (std::string line; std::getline(lines, line);) {
        // "1500 delay 100" becomes time 1500 and trace line "delay 100"; both lists keep the same
        // index.
        size_t space = line.find(' ');
        run.times.push_back(static_cast<uint32_t>(std::stoul(line.substr(0, space))));
        run.trace.push_back(line.substr(space + 1));
    }
    return run;
}

image load_png(const std::string& path) {
    image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it: three
    // bytes a pixel, rows tightly packed.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(size_t(img.width) * img.height);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] =
            uint32_t(buffer[i * 3]) << 16 | uint32_t(buffer[i * 3 + 1]) << 8 | buffer[i * 3 + 2];
    return img;
}

// A negative from converts to a huge index, so the result is -1.
int find_line(const std::vector<std::string>& trace, const std::string& line, int from) {
    for (size_t i = static_cast<size_t>(from); i < trace.size(); ++i)
        if (trace[i] == line) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> slice(const std::vector<std::string>& trace, int from, int to) {
    const int size = static_cast<int>(trace.size());
    // from is clamped first so that it can be the lower bound for to. With 5 lines, (3, 10) gives
    // the last two and (4, 2) gives none.
    from = std::clamp(from, 0, size);
    to = to < 0 ? size : std::clamp(to, from, size);
    return {trace.begin() + from, trace.begin() + to};
}

std::vector<std::string> lines_starting(const std::vector<std::string>& trace,
                                        const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : trace)
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

// Comparisons are exact, so order and spacing matter. The loop gives ten arcs with vertical radii
// 10 to 100.
std::vector<std::string> title_screen_trace() {
    std::vector<std::string> t = {"initgraph", "setbkcolor 2"};
    for (int i = 1; i <= 10; ++i)
        t.push_back("ellipse 200 120 0 270 100 " + std::to_string(10 * i));
    t.insert(t.end(), {
                          "rectangle 200 120 400 400",
                          "rectangle 380 380 400 400",
                          "settextstyle 3 0 3",
                          "outtextxy 225 145 \"BOLTRAMIXEN\"",
                          "settextstyle 0 0 1",
                          "setcolor 4",
                          "rectangle 200 410 400 460",
                          "outtextxy 205 420 \"FIGYELEM! NE NYOMJ\"",
                          "outtextxy 205 430 \"ENTERT!A SZAM BEIRASA\"",
                          "outtextxy 205 440 \"UTAN A PROGRAM AUTO-\"",
                          "outtextxy 205 450 \"MATIKUSAN BELEP!!!\"",
                          "setcolor 15",
                      });
    return t;
}

std::vector<std::string> main_menu_trace() {
    std::vector<std::string> t;
    for (int j = 1; j <= 5; ++j)
        t.insert(t.end(), {"sound " + std::to_string(100 * j), "delay 100", "no_sound"});
    t.insert(t.end(), {
                          "settextstyle 1 0 2",
                          "outtextxy 225 220 \"1 : Bomber!\"",
                          "outtextxy 225 270 \"2 : Lotto!\"",
                          "outtextxy 225 320 \"3 : Kilepes\"",
                          "settextstyle 2 0 4",
                          "outtextxy 205 385 \"Ird be a megfelelo kodot!\"",
                      });
    return t;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::vector<std::string>> read_cases(const std::string& name) {
    std::ifstream in(source_dir() + "/tests/cases/" + name);
    if (!in) throw std::runtime_error("cannot read tests/cases/" + name);
    std::vector<std::vector<std::string>> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        // "a | b c |" gives "a", "b c" and an empty last field, because the loop ends only after a
        // piece with no bar behind it. Only spaces are trimmed; tabs stay.
        for (size_t at = 0;;) {
            const size_t bar = line.find('|', at);
            std::string field = line.substr(at, bar == std::string::npos ? bar : bar - at);
            const size_t first = field.find_first_not_of(' ');
            const size_t last = field.find_last_not_of(' ');
            fields.push_back(first == std::string::npos ? ""
                                                        : field.substr(first, last - first + 1));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        cases.push_back(std::move(fields));
    }
    return cases;
}

std::vector<std::string> words(const std::string& field) {
    std::istringstream in(field);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string drain(std::FILE* file) {
    std::string text;
    // The rewind also flushes pending writes, which is required before switching the stream to
    // reading.
    std::rewind(file);
    // c is an int so that a 0xFF byte stays distinct from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}
