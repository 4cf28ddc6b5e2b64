// SPDX-License-Identifier: MIT
// The X11 error handler that forgives SDL's late wake-ups (x11_errors.hpp).
#include "x11_errors.hpp"

#if defined(__linux__) && __has_include(<X11/Xlib.h>)
#define BOLTRAMIXEN_X11 1
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#endif

namespace platform {

bool late_wakeup(int error_code, int request_code) {
#ifdef BOLTRAMIXEN_X11
    return error_code == BadWindow && request_code == X_SendEvent;
#else
    (void)error_code;
    (void)request_code;
    return false;
#endif
}

#ifdef BOLTRAMIXEN_X11
namespace {

using error_handler = int (*)(Display*, XErrorEvent*);
error_handler handler_before = nullptr;

int forgiving_handler(Display* display, XErrorEvent* error) {
    if (late_wakeup(error->error_code, error->request_code)) return 0;
    return handler_before ? handler_before(display, error) : 0;
}

}  // namespace
#endif

void forgive_late_wakeups() {
#ifdef BOLTRAMIXEN_X11
    // SDL loaded libX11 itself; this host takes the library SDL uses, never a second one.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using set_handler = error_handler (*)(error_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(x11, "XSetErrorHandler"))) {
        const error_handler before = set(&forgiving_handler);
        if (before != &forgiving_handler) handler_before = before;
    }
    dlclose(x11);
#endif
}

}  // namespace platform
