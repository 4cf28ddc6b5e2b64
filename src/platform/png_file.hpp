// SPDX-License-Identifier: MIT
// PNG files of the picture, for the replay's final frame.
#pragma once

#include <string>

#include "surface.hpp"

namespace platform {

// Writes the picture as shown (palette and background colour applied) as an RGB PNG to the
// file of that UTF-8 name, or to standard output for "-". False, with no file left at path,
// when it cannot be written in full.
bool write_png(const std::string& path, const surface& picture);

}  // namespace platform
