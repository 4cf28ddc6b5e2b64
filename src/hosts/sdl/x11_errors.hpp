// SPDX-License-Identifier: MIT
// X11's one error this host forgives: SDL wakes its own event wait with a message that it
// sends to the window over a second connection, and one still on its way when the window is
// destroyed (a key ended the wait, and the program ends at once) comes back as BadWindow, for
// which Xlib's default handler would end the program with status 1.
#pragma once

namespace platform {

// Whether an X error (its error and request codes) is such a late wake-up.
bool late_wakeup(int error_code, int request_code);

// Installs, once SDL's X11 video driver is up, a handler that drops late wake-ups and hands
// every other error to the handler before it. Does nothing on other systems and drivers.
void forgive_late_wakeups();

}  // namespace platform
