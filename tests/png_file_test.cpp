// SPDX-License-Identifier: MIT
// The PNG writer when the file cannot be written in full: it says so, with the reason, and
// leaves no file.
#include "png_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_support.hpp"

namespace {

TEST(write_png, fails_and_leaves_no_file_when_it_cannot_write_in_full) {
    // Speckles that do not compress to almost nothing, and one yellow pixel to find again.
    platform::surface picture;
    uint32_t noise = 1;
    for (int y = 0; y < platform::screen_height; y += 2) {
        for (int x = 0; x < platform::screen_width; ++x) {
            noise = noise * 1103515245 + 12345;
            picture.put_pixel(x, y, static_cast<int>(noise >> 28));
        }
    }
    picture.put_pixel(300, 201, 14);
    const scratch_directory scratch(scratch_dir());
    const std::string& dir = scratch.path;

    // Each failure says why (a screenshot's message gives the reason).
    EXPECT_FALSE(platform::write_png(dir + "/no/such/dir/frame.png", picture));
    EXPECT_EQ(errno, ENOENT);
    const std::string file = dir + "/file";
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_FALSE(platform::write_png(file + "/frame.png", picture));
    EXPECT_EQ(errno, ENOTDIR);
    // A folder that cannot be written; as root, checked as nobody, for whom the bits count.
    chmod(dir.c_str(), 0755);
    const std::string locked = dir + "/locked";
    mkdir(locked.c_str(), 0555);
    EXPECT_EXIT(
        {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(2);
            const bool written = platform::write_png(locked + "/frame.png", picture);
            std::exit(!written && errno == EACCES ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // A file that may not grow past 2 KB fails part way, as on a full disk.
    const std::string cut = dir + "/cut.png";
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 2048;
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool written = platform::write_png(cut, picture);
            const int error = errno;
            std::exit(!written && error == EFBIG && !std::filesystem::exists(cut) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    const std::string whole = dir + "/whole.png";
    ASSERT_TRUE(platform::write_png(whole, picture));
    const image read = load_png(whole);
    EXPECT_EQ(read.at(300, 201), 0xFFFF55u);  // yellow
    EXPECT_EQ(read.at(620, 451), 0x000000u);
}

}  // namespace
