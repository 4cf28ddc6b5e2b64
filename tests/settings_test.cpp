// SPDX-License-Identifier: MIT
// The settings file: the first run writes the defaults, remembered values come back, the
// player's own lines survive the game's writes, bad lines warn with file and line and keep the
// default, and a failed write (a folder that cannot be written, a full disk) loses nothing.
#include "settings.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

TEST(settings, the_players_own_lines_and_comments_survive_the_games_write) {
    scratch_directory dir(scratch_dir());
    const std::string path = dir.path + "/b.conf";
    spill(path,
          "# my settings\n"
          "  volume=40   # quieter at night\n"
          "\n"
          "colour = amber\n"
          "fullscreen = yes\n");
    settings_values values;
    std::FILE* warnings = std::tmpfile();
    settings_file file(path, values, warnings);
    std::fclose(warnings);
    EXPECT_EQ(values.volume, 40);
    EXPECT_TRUE(values.fullscreen);
    values.fullscreen = false;
    values.window_width = 800;
    values.window_height = 600;
    ASSERT_TRUE(file.save(values));
    EXPECT_EQ(slurp(path),
              "# my settings\n"
              "volume = 40  # quieter at night\n"
              "\n"
              "colour = amber\n"
              "fullscreen = no\n"
              "window_size = 800x600\n"
              "maximised = no\n"
              "scale = fit\n"
              "mute = no\n");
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
        rlimit limit{8, 8};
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
        _exit(!first && !second && one_line ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);  // the temporary file is gone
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
