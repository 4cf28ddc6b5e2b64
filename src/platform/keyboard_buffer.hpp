// SPDX-License-Identifier: MIT
// The PC's keyboard buffer: room for 15 keys, an extended key (0 and its scan code) being one
// of them. A key that arrives while it is full is dropped; Ctrl-Break is never dropped and
// throws away every key waiting. Scripted typing can instead hold keys back until there is room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace platform {

constexpr int break_key = -1;  // Ctrl-Break
// Not a key: where a key script or a recorded session has the window closed.
constexpr int close_key = -3;

class keyboard_buffer {
  public:
    static constexpr size_t capacity = 15;

    // A key as the keyboard gives it: a byte 1..255, or 0 that makes the next byte its scan
    // code (one entry for the two), or break_key. False when the buffer was full and the key,
    // with the scan code that follows it, is dropped.
    bool push_back(int key);
    // A typed key that is never dropped: it waits behind the keys held before it and enters
    // as the program takes keys and makes room (a Ctrl-Break enters once it is first in line).
    void feed(int key);

    bool empty() const { return scan_code_ == no_byte && entries_.empty(); }
    // The next byte the program reads, or break_key; an extended key gives 0, then its code.
    int front() const;
    void pop_front();
    // Everything, held keys included, goes.
    void clear();

    size_t entries() const { return entries_.size(); }
    size_t held() const { return held_.size(); }

    // Told of every key that enters the buffer (a dropped one does not), with whether the
    // buffer was empty before it: a recorded session takes its keys from here.
    void on_enter(std::function<void(int key, bool was_empty)> listener) {
        on_enter_ = std::move(listener);
    }

  private:
    struct entry {
        int first;
        int second;  // the scan code after a 0, or -2 while none
    };
    static constexpr int no_byte = -2;
    void fill_from_held();

    std::function<void(int key, bool was_empty)> on_enter_;
    std::deque<entry> entries_;
    std::deque<int> held_;
    int scan_code_ = no_byte;       // read next: the second byte of an extended key just taken
    bool joining_ = false;          // the last entry is a 0 waiting for its scan code
    bool dropping_second_ = false;  // a 0 was dropped: its scan code goes too
};

// Keys waiting for the program: bytes 0..255 as read_key returns them (an extended key is 0
// then its scan code), 15 keys at most as on a PC.
using key_queue = keyboard_buffer;

}  // namespace platform
