// SPDX-License-Identifier: MIT
// SIGHUP (the terminal that started the game went away, or a session manager ends it) ends the
// game as SIGTERM does: with SDL's handler in place, as a close of the window (status 0).
#pragma once

namespace platform {

// From now on SIGHUP is taken for SIGTERM, unless the program was started with it ignored
// (nohup), which it then stays. Does nothing where there is no SIGHUP.
void hang_up_as_terminate();

}  // namespace platform
