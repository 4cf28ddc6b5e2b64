// SPDX-License-Identifier: MIT
// SIGHUP taken for SIGTERM (hang_up.hpp).
#include "hang_up.hpp"

#include <csignal>

#ifdef SIGHUP
#include <signal.h>
#endif

namespace platform {

#ifdef SIGHUP
namespace {

// Whatever SIGTERM does at the time: SDL's handler once SDL is up (a quit event, which the host
// takes for a close), the default end before. raise is safe in a handler.
extern "C" void as_terminate(int) {
    std::raise(SIGTERM);
}

}  // namespace
#endif

void hang_up_as_terminate() {
#ifdef SIGHUP
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction hang_up {};
    hang_up.sa_handler = &as_terminate;
    sigemptyset(&hang_up.sa_mask);
    sigaction(SIGHUP, &hang_up, nullptr);
#endif
}

}  // namespace platform
