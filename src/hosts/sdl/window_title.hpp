// SPDX-License-Identifier: MIT
// The window's title, composed in this one place from its parts, each set on its own: the
// game's name, what the host says of the run (a session watched, an end held) and a passing
// notice (a screenshot saved).
//   BOLTRAMIXEN
//   BOLTRAMIXEN: Watching game.session 0:12 / 1:10 x2
//   BOLTRAMIXEN: session ended, press a key to close - screenshot saved
#pragma once

#include <string>

namespace platform {

struct window_title {
    std::string status;  // empty: none
    std::string notice;  // empty: none

    std::string text() const {
        std::string title = "BOLTRAMIXEN";
        if (!status.empty()) title += ": " + status;
        if (!notice.empty()) title += " - " + notice;
        return title;
    }
};

}  // namespace platform
