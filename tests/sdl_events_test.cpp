// SPDX-License-Identifier: MIT
// SDL's events as the SDL host reads them: key presses with the text that follows them, and
// the window's events. Events are built by hand; no display is needed.
// Links: sdl_host
#include "sdl_events.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "x11_errors.hpp"

namespace {

using platform::sdl_event_meaning;

// Hand-made SDL events go through platform::sdl_events::handle, and the tests check the meaning it
// returns and the keys it leaves in a platform::key_queue. A helper fills in just the fields a
// test needs. What a text event yields depends on the press before it, so the events of a case
// share one sdl_events object and must keep SDL's order, press first and text after. A new object
// and queue for each case keep that state from leaking. The last test uses no events and checks
// late_wakeup on pairs of X11 numbers.
SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// strncpy stops one byte short of the array and fills what is left with zeros, so a shorter text
// is terminated. A text that filled the array would be cut, perhaps inside a UTF-8 character; the
// longest here has three bytes.
SDL_Event text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// The position or size that such an event carries is not filled in, so a test built on this can
// check the choice by kind of event but not any use of those numbers.
SDL_Event window(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// The bytes are the whole content of the queue after all the events, in order. They are ints
// because an extended key takes two entries, 0 and then its scan code, and because
// platform::break_key is queued among them.
struct events_case {
    const char* label;
    std::vector<SDL_Event> events;
    std::vector<int> bytes;
};

// A printable key gets its byte from the text, since only that knows Shift and dead keys: the e
// after a dead key must give 0x82 alone, not an extra 'e'. Keys such as Ctrl+A, Enter and F1 give
// theirs at the press.
TEST(sdl_events, key_presses_and_their_text_give_each_key_once) {
    const SDL_Event a = key_down(SDL_SCANCODE_A, SDLK_a);
    // It differs from the plain key in the modifier alone. Ctrl with a letter gives the letter's
    // place in the alphabet, so A gives 1, and a text that follows must add nothing.
    const SDL_Event ctrl_a = key_down(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    // The French row shows that Ctrl goes by the keycode: going by the scancode would give Q's 17
    // instead of 1. Pause is likewise known by its keycode, whatever scancode comes with it.
    const events_case cases[] = {
        {"a and its text", {a, text("a")}, {'a'}},
        {"Shift+w and its text", {key_down(SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT), text("W")}, {'W'}},
        {"Ctrl+A, with or without a text", {ctrl_a, text("a"), ctrl_a}, {1, 1}},
        {"the key after Ctrl+A keeps its text", {ctrl_a, text("a"), a, text("a")}, {1, 'a'}},
        {"a French layout's A, where the US Q is",
         {key_down(SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL)},
         {1}},
        {"F1 and Enter",
         {key_down(SDL_SCANCODE_F1, SDLK_F1), key_down(SDL_SCANCODE_RETURN, SDLK_RETURN)},
         {0, 59, 13}},
        {"keypad 7 without Num Lock", {key_down(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {0, 71}},
        {"keypad 7 with Num Lock",
         {key_down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), text("7")},
         {'7'}},
        {"a dead key, then e",
         {key_down(SDL_SCANCODE_APOSTROPHE, SDLK_UNKNOWN), key_down(SDL_SCANCODE_E, SDLK_e),
          text("\xC3\xA9")},
         {0x82}},
        {"typed text the code page lacks", {text("\xC5\x91"), text("\xE2\x82\xAC")}, {}},
        {"Ctrl+Pause",
         {key_down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL)},
         {platform::break_key}},
        {"Ctrl+Pause reported under another scancode",
         {key_down(SDL_SCANCODE_SCROLLLOCK, SDLK_PAUSE, KMOD_RCTRL)},
         {platform::break_key}},
    };
    for (const events_case& c : cases) {
        platform::sdl_events events;
        platform::key_queue keys;
        for (const SDL_Event& event : c.events) events.handle(event, keys);
        std::vector<int> bytes;
        // Taking keys from the front compares them in order of arrival, and a surplus key makes
        // the vectors differ.
        for (; !keys.empty(); keys.pop_front()) bytes.push_back(keys.front());
        EXPECT_EQ(bytes, c.bytes) << c.label;
    }
}

TEST(sdl_events, alt_enter_asks_for_full_screen_and_is_no_key) {
    // The keycode is SDLK_RETURN in both passes, so the second differs by its scancode alone.
    for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
        platform::sdl_events events;
        platform::key_queue keys;
        EXPECT_EQ(events.handle(key_down(enter, SDLK_RETURN, KMOD_LALT), keys),
                  sdl_event_meaning::full_screen);
        EXPECT_TRUE(keys.empty());
        // The same object takes the next key, which shows that Alt+Enter leaves nothing behind
        // that would swallow the following text.
        EXPECT_EQ(events.handle(key_down(SDL_SCANCODE_B, SDLK_b), keys),
                  sdl_event_meaning::key_down);
        events.handle(text("b"), keys);
        // An assertion that stops the test is needed here, because front() must not be called on
        // an empty queue.
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), 'b');
    }
}

// Print Screen and Ctrl+F5 save the picture and Alt+C toggles the captions, reaching the game
// as no key; F5 without Ctrl stays the game's key (0, 63), and the key after keeps its text.
TEST(sdl_events, screenshot_keys_are_the_hosts) {
    struct host_key_case {
        const char* label;
        SDL_Event press;
        sdl_event_meaning meaning;
        std::vector<int> bytes;
    };
    const host_key_case cases[] = {
        {"Print Screen",
         key_down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN),
         sdl_event_meaning::screenshot,
         {}},
        {"left Ctrl+F5",
         key_down(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL),
         sdl_event_meaning::screenshot,
         {}},
        {"right Ctrl+Shift+F5",
         key_down(SDL_SCANCODE_F5, SDLK_F5, KMOD_RCTRL | KMOD_LSHIFT),
         sdl_event_meaning::screenshot,
         {}},
        {"F5", key_down(SDL_SCANCODE_F5, SDLK_F5), sdl_event_meaning::key_down, {0, 63}},
        {"Alt+C", key_down(SDL_SCANCODE_C, SDLK_c, KMOD_LALT), sdl_event_meaning::captions, {}},
        {"AltGr (Ctrl+Alt)+C, which types text",
         key_down(SDL_SCANCODE_C, SDLK_c, KMOD_RALT | KMOD_LCTRL),
         sdl_event_meaning::key_down,
         {}},
        {"Ctrl+F4",
         key_down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL),
         sdl_event_meaning::key_down,
         {0, 62}},
    };
    for (const host_key_case& c : cases) {
        platform::sdl_events events;
        platform::key_queue keys;
        EXPECT_EQ(events.handle(c.press, keys), c.meaning) << c.label;
        events.handle(key_down(SDL_SCANCODE_B, SDLK_b), keys);
        events.handle(text("b"), keys);
        std::vector<int> bytes;
        for (; !keys.empty(); keys.pop_front()) bytes.push_back(keys.front());
        std::vector<int> want = c.bytes;
        want.push_back('b');
        EXPECT_EQ(bytes, want) << c.label;
    }
}

TEST(sdl_events, window_events_say_what_the_host_must_do) {
    struct window_case {
        const char* label;
        SDL_Event event;
        sdl_event_meaning meaning;
    };
    // SDL_QUIT is an event type of its own, not a kind of window event, so the window helper
    // cannot build it.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const window_case cases[] = {
        {"quit (a signal)", quit, sdl_event_meaning::window_closed},
        {"close button", window(SDL_WINDOWEVENT_CLOSE), sdl_event_meaning::window_closed},
        {"exposed", window(SDL_WINDOWEVENT_EXPOSED), sdl_event_meaning::picture_lost},
        {"shown", window(SDL_WINDOWEVENT_SHOWN), sdl_event_meaning::picture_lost},
        {"resized", window(SDL_WINDOWEVENT_RESIZED), sdl_event_meaning::picture_lost},
        {"size changed", window(SDL_WINDOWEVENT_SIZE_CHANGED), sdl_event_meaning::picture_lost},
        {"restored", window(SDL_WINDOWEVENT_RESTORED), sdl_event_meaning::picture_lost},
        {"maximized", window(SDL_WINDOWEVENT_MAXIMIZED), sdl_event_meaning::picture_lost},
        {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), sdl_event_meaning::nothing},
        {"moved", window(SDL_WINDOWEVENT_MOVED), sdl_event_meaning::nothing},
    };
    for (const window_case& c : cases) {
        platform::sdl_events events;
        platform::key_queue keys;
        EXPECT_EQ(events.handle(c.event, keys), c.meaning) << c.label;
        EXPECT_TRUE(keys.empty()) << c.label;
    }
}

// Of X11's errors, BadWindow (3) for a SendEvent request (25) is SDL's late wake-up, forgiven
// always; BadWindow or BadDrawable (9) naming the game's window comes once another program
// destroyed it; once the program is ending every error is forgiven. Any other goes on to Xlib's
// handler (and ends the program).
TEST(x11_errors, the_late_wakeup_the_window_gone_and_any_at_the_end_are_forgiven) {
    const unsigned long window = 0x200007;
    const struct {
        int error_code, request_code;
        unsigned long resource;
        bool ending, forgiven;
    } cases[] = {
        {3, 25, 0x400001, false, true},   // BadWindow, SendEvent: a late wake-up
        {3, 8, 0x400001, false, false},   // BadWindow, MapWindow, another window
        {3, 20, 0x400001, false, false},  // BadWindow, GetProperty, another window
        {8, 25, window, false, false},    // BadMatch, SendEvent
        {11, 25, window, false, false},   // BadAlloc, SendEvent
        {3, 18, window, false, true},     // BadWindow, ChangeProperty, the game's window
        {9, 72, window, false, true},     // BadDrawable, PutImage, the game's window
        {9, 72, 0x400001, false, false},  // BadDrawable, PutImage, another drawable
        {11, 53, 0x400001, true, true},   // BadAlloc, CreatePixmap, while the program ends
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::forgiven_x11_error(c.error_code, c.request_code, c.resource, window,
                                               c.ending),
                  c.forgiven)
            << c.error_code << " for request " << c.request_code << " on " << c.resource
            << (c.ending ? " while ending" : "");
    }
    // Before the window is known, no error names it.
    EXPECT_FALSE(platform::forgiven_x11_error(3, 18, 0, 0, false));
}

}  // namespace
