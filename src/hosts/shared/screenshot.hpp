// SPDX-License-Identifier: MIT
// Where Print Screen puts its pictures and what it names them.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace platform {

// The player's pictures folder: XDG_PICTURES_DIR from the environment or from user-dirs.dirs
// ($XDG_CONFIG_HOME or ~/.config), else ~/Pictures, else the current folder; the first that is
// a folder. On Windows the Pictures known folder, else %USERPROFILE%\Pictures, else the
// current folder.
std::string pictures_folder();

// folder/boltramixen-YYYYMMDD-HHMMSS.png (a backslash on Windows) at the local time when; -2, -3...
// added before ".png" while that name is taken.
std::string screenshot_path(const std::string& folder, std::time_t when);

// Creates the screenshot's file, open to write, under the first name of screenshot_path's
// order that is free when the file is made: each name is created exclusively, and one taken
// meanwhile (another game's screenshot of the same second) passes to the next number, so that
// no picture is written over. path is the name; nothing, errno saying why, when none can be
// made. before_create, for tests, is called with each name just before it is tried.
std::FILE* create_screenshot_file(
    const std::string& folder, std::time_t when, std::string& path,
    const std::function<void(const std::string&)>& before_create = {});

}  // namespace platform
