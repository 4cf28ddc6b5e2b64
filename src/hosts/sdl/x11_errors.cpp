// SPDX-License-Identifier: MIT
// This host's X11 error handler (x11_errors.hpp).
#include "x11_errors.hpp"

#if defined(__linux__) && __has_include(<X11/Xlib.h>) && defined(SDL_VIDEO_DRIVER_X11)
// Set only where Linux, the Xlib headers and SDL's X11 driver are all there at build time;
// elsewhere the functions below shrink to stubs that keep the same interface.
#define BOLTRAMIXEN_X11 1
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#endif

namespace platform {

bool forgiven_x11_error(int error_code, int request_code, unsigned long resource,
                        unsigned long window, bool ending) {
#ifdef BOLTRAMIXEN_X11
    if (ending) return true;
    // This case does not look at the resource, so it holds even while no window is being watched.
    if (error_code == BadWindow && request_code == X_SendEvent) return true;
    // The test against 0 keeps an error that names resource 0 from matching when there is no game
    // window.
    return window != 0 && resource == window &&
           (error_code == BadWindow || error_code == BadDrawable);
#else
    (void)error_code, (void)request_code, (void)resource, (void)window;
    return ending;
#endif
}

#ifdef BOLTRAMIXEN_X11
namespace {

using error_handler = int (*)(Display*, XErrorEvent*);
// Stays null until take_x11_errors has stored a handler; an error that is not forgiven is then
// simply answered with 0.
error_handler xlib_handler = nullptr;
Window game_window = 0;
bool ending_now = false;

int handler(Display* display, XErrorEvent* error) {
    if (forgiven_x11_error(error->error_code, error->request_code, error->resourceid, game_window,
                           ending_now))
        return 0;
    return xlib_handler ? xlib_handler(display, error) : 0;
}

}  // namespace
#endif

void take_x11_errors() {
#ifdef BOLTRAMIXEN_X11
    // The libX11 that SDL loads is this one; it stays loaded, with this handler, after SDL lets
    // go of it.
    static void* const x11 = dlopen("libX11.so.6", RTLD_LAZY);
    if (!x11) return;
    using set_handler = error_handler (*)(error_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(x11, "XSetErrorHandler"))) {
        const error_handler before = set(&handler);
        // On a second call the handler replaced is this one; storing it would make handler call
        // itself without end.
        if (before != &handler) xlib_handler = before;
    }
#endif
}

void watch_x11_window(SDL_Window* window) {
#ifdef BOLTRAMIXEN_X11
    // Cleared first, so that each early return below leaves no window watched.
    game_window = 0;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version from the caller's structure and fails without it.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    game_window = info.info.x11.window;
    // SDL leaves this event type off by default, and x11_window_destroyed would never see one.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

void x11_ending() {
#ifdef BOLTRAMIXEN_X11
    ending_now = true;
#endif
}

bool x11_window_destroyed(const SDL_Event& event) {
#ifdef BOLTRAMIXEN_X11
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || game_window == 0)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == game_window;
#else
    (void)event;
    return false;
#endif
}

}  // namespace platform
