// SPDX-License-Identifier: MIT
// PNG files of the picture, for the replay's final frame, through libpng's simplified API.
#pragma once

#include <cstdio>
#include <string>

#include "backend.hpp"  // the picture a host is given

namespace platform {

// Writes the picture as shown (palette and background colour applied) as an RGB PNG to an
// open file, which stays open and is flushed; false when a write failed.
bool write_png(std::FILE* file, const surface& picture);
// The same to the file of that UTF-8 name, or to standard output for "-". False, with no file
// left at path, when it cannot be written in full; errno then says why.
bool write_png(const std::string& path, const surface& picture);
// The same to a file just opened (created) by that name, which it closes. False, with no file
// left at path (unless it is no plain file), when it cannot be written in full.
bool write_png(std::FILE* file, const std::string& path, const surface& picture);

}  // namespace platform
