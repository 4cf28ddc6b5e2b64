// SPDX-License-Identifier: MIT
// The real host: an SDL2 window showing the picture filling it (sharp) or by whole multiples,
// the keyboard, and a square-wave tone generator on the sound device. It wires sdl_video,
// sdl_events, sdl_sound, the clock and the timing log together. Print Screen and Ctrl+F5 save
// the picture.
#pragma once

#include <functional>
#include <memory>

#include "backend.hpp"
#include "session_watch.hpp"
#include "window_settings.hpp"

namespace platform {

struct sdl_host_options {
    window_settings window;
    int volume = 100;   // 0..100
    bool mute = false;  // no sound device at all
    // After a runtime error or Ctrl-Break, the window shows the end as the PC's screen did
    // until a key is pressed or the window is closed.
    bool hold_message = false;
    // Whether a saved screenshot is named on standard error (its failure always is).
    bool tell_screenshots = true;
    // English captions of the screens' texts in a strip beside the picture (Alt+C toggles
    // them); told when the player toggles them.
    bool captions = false;
    std::function<void(bool captions)> remember_captions;
    // Told when the player changes the window: Alt+Enter, or a resize or (un)maximising once
    // it has settled. The size is the window's out of full screen and maximised.
    std::function<void(bool fullscreen, bool maximised, int width, int height)> remember;
};

// The window is also what a watched session waits on (session_watch.hpp): its title, or the line
// below the picture in full screen, says what is watched, and the end is held as above.
class sdl_host : public backend, public watch_host {};

std::unique_ptr<sdl_host> make_sdl_backend(sdl_host_options options = {});

}  // namespace platform
