// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "surface.hpp"

namespace platform {

// Writes the picture as shown (palette and background colour applied) as an RGB PNG.
bool write_png(const std::string& path, const surface& picture);

}  // namespace platform
