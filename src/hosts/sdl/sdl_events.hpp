// SPDX-License-Identifier: MIT
// SDL's events as the host needs them: key presses and typed text become PC key bytes (through
// pc_keyboard), window events say the picture was lost or the window closed.
#pragma once

#include <SDL.h>

#include "backend.hpp"
#include "pc_keyboard.hpp"

namespace platform {

// A key press as pc_keyboard describes it: SDL's scancode is the USB HID usage; the letter is
// the layout's (its keycode), so that Ctrl-A is on the key marked A.
key_press sdl_key_press(const SDL_Keysym& key);

// What an event means beyond the key bytes it queued.
enum class sdl_event_meaning {
    nothing,
    key_down,       // a key was pressed (its bytes, if any, are queued)
    full_screen,    // Alt+Enter: full screen asked for or left; no key
    screenshot,     // Print Screen or Ctrl+F5: the picture is to be saved; no key
    captions,       // Alt+C: the English captions on or off; no key
    picture_lost,   // the window must be drawn again
    window_closed,  // the window's close button, its destruction by another program, or a quit
                    // request (SIGINT, SIGTERM, SIGHUP)
};

class sdl_events {
  public:
    sdl_event_meaning handle(const SDL_Event& event, key_queue& keys);

  private:
    bool text_taken_ = false;  // the key just pressed gave its byte already
};

}  // namespace platform
