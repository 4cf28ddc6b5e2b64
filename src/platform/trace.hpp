// SPDX-License-Identifier: MIT
// How the trace writes texts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A text as the trace shows it: bytes 32..126 as they are except '"' and '\', others as \xHH.
std::string quoted(std::string_view text);

}  // namespace platform
