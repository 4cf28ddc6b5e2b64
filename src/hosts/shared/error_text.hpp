// SPDX-License-Identifier: MIT
// The words of a C library error (an errno value) for a message the player reads: on Windows
// the system's own (FormatMessage, in the user's language), as every other Windows program
// says it; elsewhere the C library's.
#pragma once

#include <string>

namespace platform {

// "Permission denied" on Linux; "Access is denied" on Windows. UTF-8, without a final period.
std::string error_text(int errnum);

}  // namespace platform
