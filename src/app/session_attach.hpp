// SPDX-License-Identifier: MIT
// A recorded session attached to a run, the same for the window, the page and the runner: its
// random values forced, each checked against the game's call, and the run's end checked against
// the recorded one, with one set of messages on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime.hpp"
#include "session_file.hpp"

namespace platform {

class attached_session {
  public:
    // program: the name the messages begin with; name: the session file's, for them.
    attached_session(std::string program, std::string name, session recorded);
    attached_session(const attached_session&) = delete;
    attached_session& operator=(const attached_session&) = delete;

    // The session's random values forced on the run, checked by fits (options keep a pointer
    // to this, which must outlive the run).
    void attach(run_options& options);
    // Whether forced value number index fits the game's call random(n); when not, says why.
    bool fits(size_t index, uint16_t n) const;
    // The run ended with status: says so when the game itself ended with another status than
    // the recorded one (0 and 99 included); not when the viewer ended the watching (closed the
    // window, stopped), nor for a value that did not fit, which has been said.
    void check_end(int status, bool viewer_ended = false) const;

    session& recorded() { return session_; }
    const std::string& name() const { return name_; }

  private:
    std::string program_, name_;
    session session_;
};

}  // namespace platform
