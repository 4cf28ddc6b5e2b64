// SPDX-License-Identifier: MIT
// Watching a session: its keys at their times, on a clock the viewer may pause, skip and speed.
#include "session_watch.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

constexpr int64_t ms_ns = 1'000'000;
constexpr int fastest = 8;
constexpr int right_scan_code = 0x4D;
constexpr int esc = 0x1B;

std::string minutes_seconds(uint32_t ms) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u", unsigned(ms / 60000), unsigned(ms / 1000 % 60));
    return text;
}

}  // namespace

session_watch::session_watch(watch_host& host, session_playback& playback, std::string name)
    : host_(host), playback_(playback), name_(std::move(name)) {}

std::string session_watch::line(std::string_view name, uint32_t played_ms, uint32_t whole_ms,
                                int speed, bool paused) {
    std::string text = "Watching ";
    text.append(name);
    // Piece by piece: GCC 12 (MinGW, -O2) warns falsely of an overlapping copy (-Wrestrict)
    // in a literal + a temporary string, which a build with -Werror refuses.
    text += ' ';
    text += minutes_seconds(std::min(played_ms, whole_ms));
    text += " / ";
    text += minutes_seconds(whole_ms);
    text += " x";
    text += std::to_string(speed);
    if (paused) text += " paused";
    return text;
}

uint32_t session_watch::elapsed_ms(int64_t now_ns) const {
    if (paused_) return base_ms_;
    const int64_t real = std::max<int64_t>(0, now_ns - real_ns_);
    return base_ms_ + static_cast<uint32_t>(real * speed_ / ms_ns);
}

void session_watch::rebase(int64_t now_ns) {
    base_ms_ = elapsed_ms(now_ns);
    real_ns_ = now_ns;
}

void session_watch::show(int64_t now_ns, bool force) {
    const std::string text =
        line(name_, before_ms_ + elapsed_ms(now_ns), playback_.whole_ms(), speed_, paused_);
    if (!force && text == shown_) return;
    shown_ = text;
    host_.show_watching(text);
}

bool session_watch::viewer_key(int key, std::optional<uint32_t> target_ms, int64_t now_ns) {
    if (scan_code_next_) {
        scan_code_next_ = false;
        if (key == right_scan_code && target_ms && *target_ms > elapsed_ms(now_ns)) {
            base_ms_ = *target_ms;
            real_ns_ = now_ns;
            off_pace_ = true;
        }
        return true;
    }
    switch (key) {
        case 0:
            scan_code_next_ = true;
            return true;
        case ' ':
            rebase(now_ns);
            paused_ = !paused_;
            host_.pause_sound(paused_);
            break;
        case '+':
            rebase(now_ns);
            speed_ = std::min(fastest, speed_ * 2);
            break;
        case '-':
            rebase(now_ns);
            speed_ = std::max(1, speed_ / 2);
            break;
        case esc:
            stopped_ = true;
            return false;
        default:
            return true;  // the viewer's other keys are dropped
    }
    off_pace_ = true;
    show(now_ns);
    return true;
}

session_watch::reached session_watch::watch_until(std::optional<uint32_t> target_ms,
                                                  bool in_delay) {
    for (;;) {
        const int64_t now = host_.now_ns();
        const uint32_t elapsed = elapsed_ms(now);
        if (target_ms && elapsed >= *target_ms) return reached::target;
        show(now);
        // Until the target, waking when the line's second turns; paused, until a key.
        int64_t deadline = now + 1000 * ms_ns;
        if (!paused_) {
            const uint32_t played = before_ms_ + elapsed;
            const uint32_t next_second = (played / 1000 + 1) * 1000 - before_ms_;
            uint32_t until = next_second;
            if (target_ms) until = std::min(until, *target_ms);
            deadline = real_ns_ + (int64_t{until} - base_ms_) * ms_ns / speed_;
        }
        if (host_.wait_until(deadline, in_delay, viewer_) == watch_host::woke::closed) {
            viewer_.clear();
            closed_ = true;
            return reached::ended;
        }
        const int64_t woke = host_.now_ns();
        while (!viewer_.empty()) {
            const int key = viewer_.front();
            viewer_.pop_front();
            if (!viewer_key(key, target_ms, woke)) {
                viewer_.clear();
                return reached::ended;
            }
        }
    }
}

wait_end session_watch::wait_for_key(key_queue& keys) {
    host_.key_wait_begins();
    real_ns_ = host_.now_ns();
    base_ms_ = 0;
    off_pace_ = false;
    playback_.begin_key_wait();
    for (;;) {
        const session_playback::step step = playback_.key_wait(keys, elapsed_ms(host_.now_ns()));
        if (step.end != wait_end::done) return step.end;
        if (!keys.empty()) break;
        if (!step.next_ms) return wait_end::out_of_keys;
        if (watch_until(*step.next_ms, false) == reached::ended) return wait_end::window_closed;
    }
    before_ms_ += elapsed_ms(host_.now_ns());
    return wait_end::done;
}

wait_end session_watch::sleep(uint16_t milliseconds, key_queue& keys) {
    // The delay lasts its time from its start by the host's rule, at the viewer's speed.
    const int64_t end = host_.delay_end_ns(milliseconds);
    real_ns_ = end - int64_t{milliseconds} * ms_ns;
    base_ms_ = 0;
    off_pace_ = speed_ != 1;
    playback_.begin_sleep(milliseconds);
    for (;;) {
        const session_playback::step step = playback_.sleep(keys, elapsed_ms(host_.now_ns()));
        if (step.end != wait_end::done) return step.end;
        if (!step.next_ms) break;
        if (watch_until(*step.next_ms, true) == reached::ended) return wait_end::window_closed;
    }
    if (watch_until(milliseconds, true) == reached::ended) return wait_end::window_closed;
    playback_.end_sleep();
    before_ms_ += milliseconds;
    // A delay that did not last its own time ends the host's line of tones and delays, so that
    // the next tone sounds now rather than where the line would have been.
    if (off_pace_) host_.key_wait_begins();
    return wait_end::done;
}

void session_watch::presented(const surface& picture) {
    if (!held_) last_shown_ = picture;
}

void session_watch::graphics_closed() {
    if (!held_ && last_shown_) held_ = std::move(last_shown_);
}

const surface& session_watch::ended(int /*status*/, const surface& picture) {
    const surface& last = held_ ? *held_ : picture;
    if (!closed_) host_.hold_end(last, ended_line);
    return last;
}

}  // namespace platform
