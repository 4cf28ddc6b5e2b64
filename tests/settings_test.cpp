// SPDX-License-Identifier: MIT
// The settings file: the first run writes the defaults, remembered values come back, the
// player's own lines survive the game's writes, bad lines warn with file and line and keep the
// default, and a failed write (a folder that cannot be written, a full disk) loses nothing.
// Links: settings
#include "settings.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using platform::settings_file;
using platform::settings_values;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spill(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a settings file says, and what it warned.
struct reading {
    settings_values values;
    std::string warnings;
};

reading read(const std::string& path) {
    reading r;
    std::FILE* warnings = std::tmpfile();
    settings_file file(path, r.values, warnings);
    std::rewind(warnings);
    for (int c; (c = std::fgetc(warnings)) != EOF;) r.warnings.push_back(static_cast<char>(c));
    std::fclose(warnings);
    return r;
}

bool same(const settings_values& a, const settings_values& b) {
    return a.fullscreen == b.fullscreen && a.window_width == b.window_width &&
           a.window_height == b.window_height && a.scale == b.scale && a.volume == b.volume &&
           a.mute == b.mute && a.maximised == b.maximised;
}

TEST(settings, the_first_run_writes_the_defaults_and_a_remembered_choice_comes_back) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/deep/er/boltramixen.conf";
    auto first = read(path);
    EXPECT_EQ(first.warnings, "");
    EXPECT_TRUE(same(first.values, settings_values{}));
    const std::string written = slurp(path);
    for (const char* line :
         {"\nfullscreen = no\n", "\nwindow_size = 640x480\n", "\nmaximised = no\n",
          "\nscale = fit\n", "\nvolume = 100\n", "\nmute = no\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
    EXPECT_TRUE(written.starts_with("# ")) << written;  // explained

    // Reading the defaults back changes nothing.
    EXPECT_EQ(read(path).warnings, "");
    EXPECT_EQ(slurp(path), written);

    settings_values chosen;
    settings_file file(path, chosen, stderr);
    chosen.fullscreen = true;
    chosen.window_width = 1280;
    chosen.window_height = 960;
    chosen.maximised = true;
    EXPECT_TRUE(file.save(chosen));
    auto again = read(path);
    EXPECT_EQ(again.warnings, "");
    EXPECT_TRUE(same(again.values, chosen));
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path + "/deep/er")->path().filename(),
              "boltramixen.conf");  // no temporary file left beside it
}

// A save changes the lines of the settings the game changed, and only those.
TEST(settings, a_save_changes_only_the_lines_of_what_the_game_changed) {
    const struct {
        const char* name;
        const char* before;
        void (*play)(settings_values&);  // what the game changes
        const char* after;
        int warnings;
    } cases[] = {
        {"the player's lines and comments stay",
         "# my settings\n  volume=40   # quieter at night\n\ncolour = amber\nfullscreen = yes\n",
         [](settings_values& v) {
             v.fullscreen = false;
             v.window_width = 800;
             v.window_height = 600;
         },
         "# my settings\n  volume=40   # quieter at night\n\ncolour = amber\nfullscreen = no\n"
         "window_size = 800x600\n",
         1},
        {"unreadable and upper-case lines stay as written",
         "mute = YES\nscale = blurry\nvolume = 300\nfullscreen=Off\n",
         [](settings_values& v) { v.window_width = 1280, v.window_height = 960; },
         "mute = YES\nscale = blurry\nvolume = 300\nfullscreen=Off\nwindow_size = 1280x960\n", 2},
        {"a changed setting's line keeps its place and its comment",
         "window_size = 1024x768 # big\nvolume = 0\n",
         [](settings_values& v) { v.fullscreen = true, v.window_width = 640; },
         "window_size = 640x768  # big\nvolume = 0\nfullscreen = yes\n", 0},
        {"the line that counts is the last of its key, a bad one too",
         "fullscreen = yes\nfullscreen = maybe\nwindow_size = huge\n",
         [](settings_values& v) { v.fullscreen = false, v.window_width = 800; },
         "fullscreen = yes\nfullscreen = no\nwindow_size = 800x480\n", 2},
        {"CR LF line ends stay", "fullscreen = no\r\nvolume = 40\r\n",
         [](settings_values& v) { v.fullscreen = true; }, "fullscreen = yes\r\nvolume = 40\r\n", 0},
        {"a line added to a CR LF file ends with CR LF", "volume = 40\r\n",
         [](settings_values& v) { v.captions = true; }, "volume = 40\r\ncaptions = yes\r\n", 0},
        {"a last line with no line end keeps none", "fullscreen = no\nvolume = 40",
         [](settings_values& v) { v.fullscreen = true; }, "fullscreen = yes\nvolume = 40", 0},
        {"a line added after a last line with no line end", "volume = 40",
         [](settings_values& v) { v.fullscreen = true; }, "volume = 40\nfullscreen = yes\n", 0},
        {"nothing changed, nothing written", "MUTE = 1\nmute=on\n", [](settings_values&) {},
         "MUTE = 1\nmute=on\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_directory dir(scratch_dir());
        const std::string path = dir.path + "/b.conf";
        spill(path, c.before);
        settings_values values;
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* warnings = open_memstream(&said, &said_size);
        settings_file file(path, values, warnings);
        c.play(values);
        EXPECT_TRUE(file.save(values));
        EXPECT_TRUE(file.save(values));  // the same again changes nothing
        std::fclose(warnings);
        const std::string text(said, said_size);
        std::free(said);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.warnings) << text;
        EXPECT_EQ(slurp(path), c.after);
        // What was written reads back as what the game played with.
        settings_values again;
        const settings_file reread(path, again, warnings = std::tmpfile());
        std::fclose(warnings);
        EXPECT_TRUE(same(again, values));
    }
}

TEST(settings, yes_and_no_are_read_in_any_case) {
    for (const char* yes : {"yes", "YES", "Yes", "TRUE", "On", "1"})
        EXPECT_EQ(platform::parse_yes_no(yes), true) << yes;
    for (const char* no : {"no", "NO", "nO", "False", "OFF", "0"})
        EXPECT_EQ(platform::parse_yes_no(no), false) << no;
    for (const char* neither : {"", "y", "yess", "2", "n o", "nein"})
        EXPECT_EQ(platform::parse_yes_no(neither), std::nullopt) << neither;
}

// Every word value in any case, and a byte-order mark (as Notepad writes) skipped on reading and
// kept by a save.
TEST(settings, words_in_any_case_and_a_byte_order_mark_are_read_and_kept) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/b.conf";
    spill(path, "\xEF\xBB\xBFvolume = 40\nscale = Integer\nmute = YES\nwindow_size = 800X600\n");
    settings_values values;
    char* said = nullptr;
    size_t said_size = 0;
    std::FILE* warnings = open_memstream(&said, &said_size);
    {
        settings_file file(path, values, warnings);
        EXPECT_EQ(values.volume, 40);
        EXPECT_EQ(values.scale, platform::scale_mode::integer);
        EXPECT_TRUE(values.mute);
        EXPECT_EQ(values.window_width, 800);
        EXPECT_EQ(values.window_height, 600);
        values.fullscreen = true;
        EXPECT_TRUE(file.save(values));
    }
    std::fclose(warnings);
    EXPECT_EQ(std::string(said, said_size), "");
    std::free(said);
    EXPECT_EQ(slurp(path),
              "\xEF\xBB\xBFvolume = 40\nscale = Integer\nmute = YES\nwindow_size = 800X600\n"
              "fullscreen = yes\n");
}

// A settings file kept as a symbolic link (by a dotfile manager): the file it leads to is
// written, in its own folder, and keeps its mode; the links stay links.
TEST(settings, a_symbolic_link_is_written_through) {
    scratch_directory dir(scratch_dir());
    namespace fs = std::filesystem;
    fs::create_directory(dir.path + "/dotfiles");
    const std::string real = dir.path + "/dotfiles/boltramixen.conf";
    spill(real, "volume = 40\n");
    chmod(real.c_str(), 0640);
    fs::create_symlink("dotfiles/boltramixen.conf", dir.path + "/first.conf");  // relative
    fs::create_symlink(dir.path + "/first.conf", dir.path + "/second.conf");    // to a link
    settings_values values;
    settings_file file(dir.path + "/second.conf", values, stderr);
    EXPECT_EQ(values.volume, 40);
    values.fullscreen = true;
    ASSERT_TRUE(file.save(values));
    EXPECT_TRUE(fs::is_symlink(dir.path + "/second.conf"));
    EXPECT_TRUE(fs::is_symlink(dir.path + "/first.conf"));
    EXPECT_EQ(slurp(real), "volume = 40\nfullscreen = yes\n");
    struct stat written {};
    ASSERT_EQ(::stat(real.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path + "/dotfiles"), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 3);  // no temporary file

    // A link to a file not yet there: the first run's file is made where it leads.
    fs::create_symlink("made/later.conf", dir.path + "/ahead.conf");
    auto first = read(dir.path + "/ahead.conf");
    EXPECT_EQ(first.warnings, "");
    EXPECT_TRUE(fs::is_symlink(dir.path + "/ahead.conf"));
    EXPECT_NE(slurp(dir.path + "/made/later.conf").find("\nmute = no\n"), std::string::npos);
}

TEST(settings, a_bad_line_warns_with_file_and_line_and_keeps_that_default) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/bad.conf";
    spill(path,
          "volume = 250\n"
          "scale = blurry\n"
          "fullscreen\n"
          "window_size = 320x200\n"
          "mute = maybe\n"
          "speed = 3\n"
          "window_size = 1024x768\n"
          "\xff\xfe = \x01\n");
    auto r = read(path);
    settings_values want;
    want.window_width = 1024;
    want.window_height = 768;
    EXPECT_TRUE(same(r.values, want));
    const std::string p = "boltramixen: " + path + ":";
    EXPECT_EQ(r.warnings,
              p + "1: bad value '250' for volume (use a whole number from 0 to 100)\n" + p +
                  "2: bad value 'blurry' for scale (use fit or integer)\n" + p +
                  "3: not a \"key = value\" line: 'fullscreen'\n" + p +
                  "4: bad value '320x200' for window_size (use WIDTHxHEIGHT, at least 640x480)\n" +
                  p + "5: bad value 'maybe' for mute (use yes or no)\n" + p +
                  "6: unknown setting 'speed'\n" + p + "8: unknown setting '\\xFF\\xFE'\n");
}

// The file as it was, after a save that could not be written: one line, and nothing lost.
TEST(settings, a_failed_write_warns_once_and_loses_nothing) {
    // A folder that cannot be made or written (even by root).
    auto none = read("/proc/boltramixen-nowhere/boltramixen.conf");
    EXPECT_TRUE(same(none.values, settings_values{}));
    EXPECT_EQ(std::count(none.warnings.begin(), none.warnings.end(), '\n'), 1) << none.warnings;
    EXPECT_TRUE(none.warnings.starts_with("boltramixen: cannot write the settings to "))
        << none.warnings;

    // A file the player made read-only (its folder is writable): left as it is.
    scratch_directory locked(scratch_dir());
    const std::string locked_path = locked.path + "/locked.conf";
    spill(locked_path, "volume = 20\n");
    chmod(locked_path.c_str(), 0444);
    {
        settings_values values;
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* warnings = open_memstream(&said, &said_size);
        settings_file file(locked_path, values, warnings);
        values.fullscreen = true;
        EXPECT_FALSE(file.save(values));
        EXPECT_FALSE(file.save(values));
        std::fclose(warnings);
        EXPECT_EQ(std::string(said, said_size), "boltramixen: cannot write the settings to " +
                                                    locked_path + ": the file is read-only\n");
        std::free(said);
    }
    EXPECT_EQ(slurp(locked_path), "volume = 20\n");

    // A full disk: a file size limit below the new file's size makes the write fail.
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/full.conf";
    const std::string before = "# mine\nvolume = 30\n";
    spill(path, before);
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        settings_values values;
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* warnings = open_memstream(&said, &said_size);  // memory: not limited
        settings_file file(path, values, warnings);
        values.fullscreen = true;
        const bool first = file.save(values);
        values.volume = 10;
        const bool second = file.save(values);
        std::fclose(warnings);
        const std::string text(said, said_size);
        const bool one_line = std::count(text.begin(), text.end(), '\n') == 1 &&
                              text.starts_with("boltramixen: cannot write the settings to ");
        const bool gone = std::distance(std::filesystem::directory_iterator(dir.path),
                                        std::filesystem::directory_iterator()) == 1;
        const bool kept = slurp(path) == before;
        // Room on the disk again: the next save writes what the failed ones could not.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
        values.mute = true;
        const bool third = file.save(values);
        _exit(!first && !second && one_line && gone && kept && third ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Every change of the run is there, those the failed saves could not write too.
    EXPECT_EQ(slurp(path), "# mine\nvolume = 10\nfullscreen = yes\nmute = yes\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file is left
}

// A file that is there but cannot be read in full: one line, the game plays with what was
// read, and nothing is written over the file in that run.
TEST(settings, a_file_that_cannot_be_read_is_never_written_over) {
    scratch_directory dir(scratch_dir());
    namespace fs = std::filesystem;
    const std::string folder = dir.path + "/folder.conf", loop = dir.path + "/loop.conf";
    fs::create_directory(folder);    // opens, and reading it fails
    fs::create_symlink(loop, loop);  // does not open
    // Opened as files, a FIFO waits for a writer for ever, and a device or a file larger than
    // any settings file fills the memory.
    const std::string fifo = dir.path + "/fifo.conf", large = dir.path + "/large.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    spill(large, "volume = 40\n");
    fs::resize_file(large, (1u << 20) + 1);
    const struct {
        std::string path;
        std::string reason;
    } unreadable[] = {{folder, "it is a folder, not a file"},
                      {loop, "Too many levels of symbolic links"},
                      {fifo, "it is a FIFO, not a file"},
                      {"/dev/zero", "it is a device, not a file"},
                      {large, "it is larger than 1 MiB, which no settings file reaches"}};
    for (const auto& c : unreadable) {
        settings_values values;
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* warnings = open_memstream(&said, &said_size);
        {
            settings_file file(c.path, values, warnings);
            values.fullscreen = true;
            EXPECT_FALSE(file.save(values));
            EXPECT_FALSE(file.save(values));
        }
        std::fclose(warnings);
        EXPECT_EQ(std::string(said, said_size), "boltramixen: cannot read the settings in " +
                                                    c.path + ": " + c.reason +
                                                    " (this run leaves the file as it is)\n");
        std::free(said);
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(loop));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(fs::file_size(large), (1u << 20) + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 4);

    // A read error part way: the lines before it count, the line it cut does not.
    const std::string path = dir.path + "/cut.conf";
    const std::string whole = "# mine\nvolume = 40\nmute = yes\nfullscreen = yes\n";
    spill(path, whole);
    auto fails_at_mute = [](std::FILE* file, std::string& text) {
        char start[28];
        text.append(start, std::fread(start, 1, sizeof start, file));  // up to "mute = ye"
        return EIO;
    };
    settings_values values;
    char* said = nullptr;
    size_t said_size = 0;
    std::FILE* warnings = open_memstream(&said, &said_size);
    {
        settings_file file(path, values, warnings, fails_at_mute);
        EXPECT_EQ(values.volume, 40);
        EXPECT_FALSE(values.mute);
        EXPECT_FALSE(values.fullscreen);
        values.fullscreen = true;
        values.window_width = 800;
        EXPECT_FALSE(file.save(values));
    }
    std::fclose(warnings);
    EXPECT_EQ(std::string(said, said_size), "boltramixen: cannot read the settings in " + path +
                                                ": Input/output error (this run leaves the file "
                                                "as it is)\n");
    std::free(said);
    EXPECT_EQ(slurp(path), whole);
}

// Two games on one file, and the player editing it between their saves: each save writes
// only what its game changed, into the file as it is then, so that all of it stays.
TEST(settings, two_games_and_a_hand_edit_keep_every_change) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/b.conf";
    spill(path, "# mine\nfullscreen = no\nvolume = 100\n");
    // Game B runs in a process of its own; it starts with A and saves when told.
    int to_b[2], from_b[2];
    ASSERT_EQ(pipe(to_b), 0);
    ASSERT_EQ(pipe(from_b), 0);
    const pid_t b = fork();
    if (b == 0) {
        settings_values values;
        settings_file file(path, values, stderr);
        char go = 0;
        bool ok = ::read(to_b[0], &go, 1) == 1;
        values.window_width = 1024;  // B's window was resized
        values.window_height = 768;
        ok = ok && file.save(values);
        _exit(ok && ::write(from_b[1], "d", 1) == 1 ? 0 : 1);
    }
    settings_values a_values;
    settings_file a(path, a_values, stderr);
    a_values.fullscreen = true;  // Alt+Enter in A
    ASSERT_TRUE(a.save(a_values));
    ASSERT_EQ(::write(to_b[1], "g", 1), 1);
    char done = 0;
    ASSERT_EQ(::read(from_b[0], &done, 1), 1);
    int status = 0;
    waitpid(b, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The player adds a comment and turns the sound down by hand.
    spill(path, "# mine\n# quieter\n" + slurp(path).substr(7) + "volume = 40\n");
    a_values.mute = true;
    ASSERT_TRUE(a.save(a_values));
    EXPECT_EQ(slurp(path),
              "# mine\n# quieter\nfullscreen = yes\nvolume = 100\nwindow_size = 1024x768\n"
              "volume = 40\nmute = yes\n");
    const auto last = read(path).values;
    EXPECT_TRUE(last.fullscreen);
    EXPECT_EQ(last.window_width, 1024);
    EXPECT_EQ(last.volume, 40);
    EXPECT_TRUE(last.mute);
    for (int fd : {to_b[0], to_b[1], from_b[0], from_b[1]}) close(fd);
}

// Games that save at the same moment take turns: each one's read of the file and its write
// are one step under the lock, so no save writes over another's change that it never saw.
TEST(settings, games_saving_at_once_lose_none_of_each_others_changes) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/b.conf";
    spill(path, "volume = 0\nwindow_size = 640x480\nfullscreen = no\nmute = no\n");
    // Each game changes one setting of its own, many times; the last values must all stay.
    constexpr int rounds = 60;
    std::vector<pid_t> games;
    for (int game = 0; game < 4; ++game) {
        const pid_t child = fork();
        if (child == 0) {
            settings_values values;
            settings_file file(path, values, stderr);
            bool ok = true;
            for (int round = 1; round <= rounds; ++round) {
                if (game == 0) values.volume = round;
                if (game == 1) values.window_width = 640 + round;
                if (game == 2) values.fullscreen = round % 2 == 0;
                if (game == 3) values.mute = round % 2 == 0;
                ok = file.save(values) && ok;
            }
            _exit(ok ? 0 : 1);
        }
        games.push_back(child);
    }
    for (pid_t game : games) {
        int status = 0;
        waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(slurp(path), "volume = " + std::to_string(rounds) +
                               "\nwindow_size = " + std::to_string(640 + rounds) +
                               "x480\nfullscreen = yes\nmute = yes\n");
}

// A game killed during a save leaves its temporary file; a later save removes those of
// processes that no longer run, never a running game's, nor other files.
TEST(settings, a_save_removes_the_temporary_files_of_games_that_no_longer_run) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/b.conf";
    spill(path, "volume = 40\n");
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    const std::string dead = path + ".new-" + std::to_string(gone) + "-3",
                      alive = path + ".new-" + std::to_string(running) + "-0",
                      other = path + ".new-notes",
                      another = dir.path + "/c.conf.new-" + std::to_string(gone) + "-0";
    for (const std::string& f : {dead, alive, other, another}) spill(f, "volume = 1\n");
    settings_values values;
    settings_file file(path, values, stderr);
    values.mute = true;
    EXPECT_TRUE(file.save(values));
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(another));
    EXPECT_EQ(slurp(path), "volume = 40\nmute = yes\n");
}

// Why a first run's file could not be made is the reason of the step that failed: a folder
// that could not be made, not the file that then was not there.
TEST(settings, a_folder_that_cannot_be_made_says_why) {
    scratch_directory dir(scratch_dir());
    spill(dir.path + "/home", "a file where the home folder should be\n");
    const std::string under_file = dir.path + "/home/.config/boltramixen/boltramixen.conf";
    auto r = read(under_file);
    EXPECT_EQ(r.warnings,
              "boltramixen: cannot write the settings to " + under_file + ": Not a directory\n");

    // A home folder that cannot be written. Root may write anywhere: the check then runs as
    // nobody, for whom the folder's permission bits count.
    chmod(dir.path.c_str(), 0755);
    const std::string home = dir.path + "/locked";
    mkdir(home.c_str(), 0555);
    const std::string path = home + "/.config/boltramixen/boltramixen.conf";
    pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        auto locked = read(path);
        const bool said = locked.warnings == "boltramixen: cannot write the settings to " + path +
                                                 ": Permission denied\n";
        if (!said) std::fputs(locked.warnings.c_str(), stderr);
        _exit(said ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(settings, the_file_is_found_by_option_then_environment_then_xdg_then_home) {
    struct saved {
        const char* name;
        std::string value;
        bool set;
    } env[] = {
        {"BOLTRAMIXEN_CONFIG", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (auto& e : env) {
        if (const char* v = std::getenv(e.name)) e.value = v, e.set = true;
    }
    setenv("HOME", "/home/p", 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("BOLTRAMIXEN_CONFIG");
    EXPECT_EQ(platform::settings_path(""), "/home/p/.config/boltramixen/boltramixen.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(platform::settings_path(""), "/home/p/.config/boltramixen/boltramixen.conf");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(platform::settings_path(""), "/xdg/boltramixen/boltramixen.conf");
    setenv("BOLTRAMIXEN_CONFIG", "/tmp/b.conf", 1);
    EXPECT_EQ(platform::settings_path(""), "/tmp/b.conf");
    EXPECT_EQ(platform::settings_path("given.conf"), "given.conf");
    for (auto& e : env) {
        if (e.set) {
            setenv(e.name, e.value.c_str(), 1);
        } else {
            unsetenv(e.name);
        }
    }
}

}  // namespace
