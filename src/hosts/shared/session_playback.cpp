// SPDX-License-Identifier: MIT
// When a played-back session's keys come.
#include "session_playback.hpp"

#include <algorithm>

namespace platform {

session_playback::session_playback(std::vector<timed_key> keys, uint32_t unmarked_think_ms)
    : keys_(keys.begin(), keys.end()), unmarked_think_ms_(unmarked_think_ms) {
    uint64_t whole = 0;
    bool scan_code = false;  // the key after a 0 is its scan code, typed with it
    for (const timed_key& key : keys_) {
        if (!scan_code) whole += think_of(key);
        scan_code = !scan_code && key.key == 0;
    }
    if (!keys_.empty()) whole += keys_.back().at_ms;
    whole_ms_ = static_cast<uint32_t>(std::min<uint64_t>(whole, UINT32_MAX));
}

bool session_playback::feed_next(key_queue& keys) {
    const timed_key next = keys_.front();
    keys_.pop_front();
    clock_ = std::max(clock_, next.at_ms);
    if (next.key == close_key) return false;
    keys.feed(next.key);
    return true;
}

void session_playback::begin_key_wait() {
    wait_clock_ = clock_;
}

session_playback::step session_playback::key_wait(key_queue& keys, uint32_t elapsed_ms) {
    if (keys_.empty()) return {};
    const timed_key& first = keys_.front();
    const uint64_t due =
        uint64_t{first.at_ms > wait_clock_ ? first.at_ms - wait_clock_ : 0} + think_of(first);
    if (elapsed_ms < due)
        return {wait_end::done, static_cast<uint32_t>(std::min<uint64_t>(due, UINT32_MAX))};
    const bool extended = first.key == 0;
    if (!feed_next(keys)) return {wait_end::window_closed, std::nullopt};
    // What came with it: in a file with thinking times, every key after it that has none and
    // was typed by then; in one without, the scan code of an extended key.
    const bool marked = unmarked_think_ms_ == 0;
    for (bool along = extended; !keys_.empty(); along = false) {
        const timed_key& next = keys_.front();
        if (next.at_ms > clock_ || next.idle) break;
        if (marked ? next.think_ms.has_value() : !along) break;
        if (!feed_next(keys)) return {wait_end::window_closed, std::nullopt};
    }
    return {};
}

void session_playback::begin_sleep(uint16_t ms) {
    sleep_start_ = clock_;
    sleep_end_ = clock_ + ms;
}

session_playback::step session_playback::sleep(key_queue& keys, uint32_t elapsed_ms) {
    while (!keys_.empty()) {
        const timed_key& next = keys_.front();
        if (next.idle || next.at_ms > sleep_end_) break;
        // A key typed in a key wait waits for one. Without thinking times, a key at the delay's
        // very end is taken for one typed in the key wait after it.
        if (next.think_ms) break;
        if (unmarked_think_ms_ > 0 && next.at_ms == sleep_end_ && next.at_ms > sleep_start_) break;
        const uint32_t due = next.at_ms > sleep_start_ ? next.at_ms - sleep_start_ : 0;
        if (elapsed_ms < due) return {wait_end::done, due};
        if (!feed_next(keys)) return {wait_end::window_closed, std::nullopt};
    }
    return {};
}

void session_playback::end_sleep() {
    clock_ = std::max(clock_, sleep_end_);
}

}  // namespace platform
