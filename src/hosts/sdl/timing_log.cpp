// SPDX-License-Identifier: MIT
// The benchmark's timing log.
#include "timing_log.hpp"

#include <cstdarg>
#include <cstdlib>

namespace platform {

// Opens the log only when the variable names a path, emptying an older file; otherwise, or when
// opening fails, file_ stays null and both note and the destructor do nothing.
timing_log::timing_log() {
    if (const char* path = std::getenv("BOLTRAMIXEN_TIMING"); path && *path)
        file_ = std::fopen(path, "w");
}

timing_log::~timing_log() {
    if (file_) std::fclose(file_);
}

void timing_log::note(const char* format, ...) {
    if (!file_) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
    // Flushed per line, so that lines already noted outlast an abrupt end.
    std::fflush(file_);
}

}  // namespace platform
