// SPDX-License-Identifier: MIT
// SDL events to key bytes and window happenings.
#include "sdl_events.hpp"

#include "x11_errors.hpp"

namespace platform {

// Turns SDL events into key bytes in the caller's queue and returns what else the caller has to
// act on. A key press is first described by sdl_key_press, then tested as a host key, and only if
// it is none are its bytes queued. SDL may report the same press again as text, so text_taken_
// carries the decision to drop that text from one call of handle to the next; events must
// therefore be passed in the order they arrive.
key_press sdl_key_press(const SDL_Keysym& key) {
    key_press press;
    press.usage = static_cast<uint16_t>(key.scancode);
    // Some systems report Ctrl+Pause under another scancode but still as the Pause key.
    if (key.sym == SDLK_PAUSE) press.usage = hid::pause;
    // Keycodes outside a to z leave letter at its default; arrows and function keys have values
    // far too large for a char.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) press.letter = static_cast<char>(key.sym);
    press.ctrl = (key.mod & KMOD_CTRL) != 0;
    press.alt = (key.mod & KMOD_ALT) != 0;
    press.num_lock = (key.mod & KMOD_NUM) != 0;
    return press;
}

sdl_event_meaning sdl_events::handle(const SDL_Event& event, key_queue& keys) {
    switch (event.type) {
        case SDL_QUIT:
            return sdl_event_meaning::window_closed;
        case SDL_SYSWMEVENT:  // another program destroyed the window: a close
            return x11_window_destroyed(event) ? sdl_event_meaning::window_closed
                                               : sdl_event_meaning::nothing;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return sdl_event_meaning::window_closed;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    return sdl_event_meaning::picture_lost;
                default:
                    return sdl_event_meaning::nothing;
            }
        case SDL_KEYDOWN: {
            const key_press press = sdl_key_press(event.key.keysym);
            switch (desktop_host_key(press)) {
                case host_key::full_screen:
                    text_taken_ = true;
                    return sdl_event_meaning::full_screen;
                case host_key::screenshot:
                    return sdl_event_meaning::screenshot;
                case host_key::captions:
                    text_taken_ = true;  // the "c" the system may type with it
                    return sdl_event_meaning::captions;
                case host_key::none:
                    break;
            }
            const pc_key key = translate_key(press);
            for (int i = 0; i < key.count; ++i) keys.push_back(key.bytes[i]);
            // The key's text, if the system sends one, is not a second key.
            text_taken_ = !key.text_too;
            return sdl_event_meaning::key_down;
        }
        case SDL_TEXTINPUT:
            if (text_taken_) {
                text_taken_ = false;
            } else {
                push_cp437_text(event.text.text, keys);
            }
            return sdl_event_meaning::nothing;
        default:
            return sdl_event_meaning::nothing;
    }
}

}  // namespace platform
