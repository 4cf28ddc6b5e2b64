// SPDX-License-Identifier: MIT
// X11's errors as this host takes them. Xlib's default handler ends the program with status 1
// on any error, and SDL passes every error on to the handler it found when its video driver
// started, putting that one back when it closes its displays. Three kinds of error must not end
// the game:
// - a late wake-up: SDL wakes its own event wait with a message that it sends to the window over
//   a second connection; one still on its way when the window is destroyed (a key ended the
//   wait, and the program ends at once) comes back as BadWindow, read when SDL closes that
//   connection, after it has put the handler it found back;
// - an error naming the game's window once another program destroyed it: its DestroyNotify,
//   which comes first on the same connection, ends the game as a close does;
// - any error once the program has decided how to end: the window is going, and nothing X does
//   then changes the status.
#pragma once

#include <SDL.h>

namespace platform {

// Whether an X error (its error and request codes, the resource it names) is forgiven: a late
// wake-up, an error naming window (the game's; 0 when none), or any error once ending.
bool forgiven_x11_error(int error_code, int request_code, unsigned long resource,
                        unsigned long window, bool ending);

// Installs this host's handler before SDL's X11 video driver starts, so that it is the one SDL
// passes errors on to and puts back, and it stays in place until the program ends; every error
// it does not forgive goes on to Xlib's own. Does nothing on other systems.
void take_x11_errors();

// The game's window, whose errors are forgiven once it is gone (none: nullptr).
void watch_x11_window(SDL_Window* window);

// The program has decided how to end: from now on every X error is forgiven.
void x11_ending();

// Whether event is X11's word that another program destroyed the game's window. It comes as
// an SDL_SYSWMEVENT, which watch_x11_window turns on.
bool x11_window_destroyed(const SDL_Event& event);

}  // namespace platform
