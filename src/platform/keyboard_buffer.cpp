// SPDX-License-Identifier: MIT
// The keyboard buffer: its 15 places, the keys held back for room, Ctrl-Break's flush.
#include "keyboard_buffer.hpp"

namespace platform {

// Keys enter at once or are dropped through push_back, or wait in held_ through feed until
// fill_from_held finds room. Taking a key with pop_front refills from held_. An extended key is
// one entry whose 0 is read first; its code then moves to scan_code_ and is read next.
bool keyboard_buffer::push_back(int key) {
    const bool was_empty = empty();
    auto entered = [&] {
        if (on_enter_) on_enter_(key, was_empty);
        return true;
    };
    if (key == break_key) {
        entries_.clear();
        scan_code_ = no_byte;
        joining_ = dropping_second_ = false;
        entries_.push_back({break_key, no_byte});
        return entered();
    }
    // Comes before the capacity test, so a 0 that took the 15th place still gets its scan code.
    if (joining_) {
        joining_ = false;
        entries_.back().second = key;
        return entered();
    }
    if (dropping_second_) {
        dropping_second_ = false;
        return false;
    }
    if (entries_.size() >= capacity) {
        dropping_second_ = key == 0;
        return false;
    }
    entries_.push_back({key, no_byte});
    joining_ = key == 0;
    return entered();
}

void keyboard_buffer::feed(int key) {
    held_.push_back(key);
    fill_from_held();
}

void keyboard_buffer::fill_from_held() {
    while (!held_.empty() &&
           (entries_.size() < capacity || joining_ || held_.front() == break_key)) {
        push_back(held_.front());
        held_.pop_front();
    }
}

int keyboard_buffer::front() const {
    if (scan_code_ != no_byte) return scan_code_;
    return entries_.empty() ? no_byte : entries_.front().first;
}

void keyboard_buffer::pop_front() {
    if (scan_code_ != no_byte) {
        scan_code_ = no_byte;
    } else if (!entries_.empty()) {
        const entry taken = entries_.front();
        entries_.pop_front();
        // The entry to join is gone, and entries_.back() needs one; a scan code that comes later
        // enters as a key of its own.
        if (entries_.empty()) joining_ = false;  // a 0 read before its scan code came
        scan_code_ = taken.second;
    }
    fill_from_held();
}

void keyboard_buffer::clear() {
    entries_.clear();
    held_.clear();
    scan_code_ = no_byte;
    joining_ = dropping_second_ = false;
}

}  // namespace platform
