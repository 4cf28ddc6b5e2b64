// SPDX-License-Identifier: MIT
// Where Print Screen puts its pictures and what it names them.
#pragma once

#include <ctime>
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

}  // namespace platform
