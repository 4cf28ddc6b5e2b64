// SPDX-License-Identifier: MIT
// What the platform core needs of a host: a clock, a place to show the picture, key input,
// a tone generator and the last steps before the process ends; what it tells a host of the
// texts on screen; and what a session recorder is told.
//
// Hosts: sdl_backend (a real window, sound and keyboard, on Linux and Windows),
// headless_backend (a virtual clock and scripted keys, for the replay and the tests). They are
// built from the shared parts: pc_keyboard, keyboard_buffer, tone_schedule, clock. The core
// calls a host from one thread only.
//
// Three calls wait: wait_for_key (until a key comes), sleep (for its time) and poll_keys (a
// key test, which may wait briefly when no key is there). A host whose platform cannot block
// (the browser) must suspend the program in exactly these three and nowhere else, and resume
// it when their condition holds; every other call returns at once. While the program is
// suspended or running, keys that arrive are kept by the host until one of the three hands
// them over. The three report how they ended: a host never ends the program itself, the core
// does, in one place, when a wait ends with window_closed or out_of_keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyboard_buffer.hpp"
#include "surface.hpp"

namespace platform {

// How a waiting call ended.
enum class [[nodiscard]] wait_end{
    done,           // its time passed, or the keys it waits for are queued
    window_closed,  // the user closed the window: the program ends with status 0
    out_of_keys,    // a scripted host has no key left to give: status out_of_keys_status
};
constexpr int out_of_keys_status = 99;

// Takes down a session as it happens: every key that reaches the keyboard buffer, placed by
// the program's own clock (the sum of its delays so far, plus the part of the current one that
// had passed), every value random() returns, and how the program ended.
class session_recorder {
  public:
    virtual ~session_recorder() = default;
    // think_ms is set when the program had taken every key before this one and was waiting for
    // the next (it was idle): the real milliseconds from the start of that key wait. close_key
    // stands for the window closed.
    virtual void key(uint32_t at_ms, int key, std::optional<uint32_t> think_ms) = 0;
    virtual void random(uint16_t n, uint16_t value) = 0;
    // how: end_program or window_closed.
    virtual void end(int status, std::string_view how) = 0;
};

// Plays a recorded session in place of the player's keys, above whatever host runs the program,
// as a recorder takes one down (session_playback.hpp): the core's three waits go to it instead of
// to the host, and it waits on the host's clock through the host's own means.
class session_player {
  public:
    virtual ~session_player() = default;
    // A key read or a key test: until the session's next keys are in keys.
    virtual wait_end wait_for_key(key_queue& keys) = 0;
    // A delay, with the keys typed during it.
    virtual wait_end sleep(uint16_t milliseconds, key_queue& keys) = 0;
    // The host has just been given this picture to show; closegraph ended the graphics.
    virtual void presented(const surface& picture) = 0;
    virtual void graphics_closed() = 0;
    // The program ended with status, its picture being picture: keeps the end in view as the
    // host does, and returns the picture the host is to finish with.
    virtual const surface& ended(int status, const surface& picture) = 0;
};

class backend {
  public:
    virtual ~backend() = default;

    // Milliseconds since start, for the trace: 64 bits, so that a long run's clock never wraps.
    virtual uint64_t now_ms() = 0;
    // Makes a display ready for the surface; false when there is none.
    virtual bool open_display() = 0;
    // Shows the picture; called whenever the program starts to wait and the picture changed.
    // The picture stays valid, and unchanged, until the next call of the core into the host
    // returns: a host may show it again from it (after an expose) without a copy.
    virtual void present(const surface& picture) = 0;
    // Waits until at least one key is in keys.
    virtual wait_end wait_for_key(key_queue& keys) = 0;
    // Waits for the given time; keys that arrive meanwhile go to keys.
    virtual wait_end sleep(uint16_t milliseconds, key_queue& keys) = 0;
    // Moves arrived keys to keys; when none waits it may wait briefly, so that a loop of key
    // tests neither spins nor misses a key.
    virtual wait_end poll_keys(key_queue& keys) = 0;
    // Square-wave tone at hertz; 0 is silence. Returns at once.
    virtual void tone(uint16_t hertz) = 0;
    // Last steps before the process ends with status: silence, files, window. The picture is
    // the one the program last drew (shown or not).
    virtual void finish(int status, const surface& picture) = 0;

    // What the screen says, for a host that reads it aloud or captions it; the others keep
    // these defaults, which do nothing. Texts are code page 437 bytes, as the program has them.
    // A new screen begins: initgraph opened the surface, cleardevice or closegraph blanked it.
    virtual void screen_cleared() {}
    // outtextxy drew text with its top-left corner at (x, y).
    virtual void text_drawn(int16_t /*x*/, int16_t /*y*/, std::string_view /*text*/) {}
    // Enter ended a typed line: the line as typed (edits done), without the Enter; may be empty.
    virtual void line_typed(std::string_view /*line*/) {}
    // The console's own line: "^C" at Ctrl-Break, or the runtime error's line for a typed line
    // that is no number. The program ends right after it.
    virtual void console_line(std::string_view /*line*/) {}
};

}  // namespace platform
