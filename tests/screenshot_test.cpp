// SPDX-License-Identifier: MIT
// Screenshot names: each picture gets a file of its own, even when another game takes the
// name between the check that it is free and the file's creation.
// Links: desktop_shared
#include "screenshot.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.hpp"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(screenshot, a_name_taken_before_the_file_is_made_passes_to_the_next_number) {
    const scratch_directory dir(scratch_dir());
    const std::time_t when = 1'800'000'000;
    const std::string first = platform::screenshot_path(dir.path, when);
    ASSERT_TRUE(first.ends_with(".png")) << first;
    const std::string base = first.substr(0, first.size() - 4);

    // Another game saves its picture of the same second just after this one chose the name.
    std::string path;
    int tries = 0;
    std::FILE* file =
        platform::create_screenshot_file(dir.path, when, path, [&](const std::string& name) {
            if (tries++ == 0) std::ofstream(name, std::ios::binary) << "their picture";
        });
    ASSERT_TRUE(file);
    std::fputs("mine", file);
    std::fclose(file);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(path, base + "-2.png");
    EXPECT_EQ(slurp(first), "their picture");
    EXPECT_EQ(slurp(path), "mine");

    // The next picture of that second takes the next free number.
    std::string next;
    file = platform::create_screenshot_file(dir.path, when, next);
    ASSERT_TRUE(file);
    std::fclose(file);
    EXPECT_EQ(next, base + "-3.png");
    EXPECT_EQ(slurp(path), "mine");

    // A folder that is not there: no file, and why.
    std::string none;
    EXPECT_FALSE(platform::create_screenshot_file(dir.path + "/none", when, none));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
