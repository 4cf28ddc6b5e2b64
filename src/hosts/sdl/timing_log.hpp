// SPDX-License-Identifier: MIT
// For the benchmark: a file named by BOLTRAMIXEN_TIMING gets one line per present (and what
// drawing it cost at the window's size), key press, tone change and delay, with times in
// monotonic nanoseconds. Unset, nothing is written.
#pragma once

#include <cstdio>

#include "printf_format.hpp"

namespace platform {

class timing_log {
  public:
    timing_log();  // opens the file BOLTRAMIXEN_TIMING names, if any
    ~timing_log();
    timing_log(const timing_log&) = delete;
    timing_log& operator=(const timing_log&) = delete;

    // One line, as format and its arguments give it, written out at once.
    PRINTF_FORMAT(2, 3) void note(const char* format, ...);
    bool on() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace platform
