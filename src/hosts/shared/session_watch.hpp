// SPDX-License-Identifier: MIT
// A recorded session watched in real time, above any host: the program's waits take the
// session's keys at their times (session_playback), and the viewer's keys steer the real time
// only. Space pauses and resumes, Right skips the pause under way (a thinking time or a delay)
// to the next thing the session does, + and - step the speed through x1, x2, x4 and x8, Esc
// stops watching (the program ends as at a close); other keys are dropped. The trace, the
// random values and the status stay the runner's. A host provides its clock and one wait on it
// (until a time, a viewer's key or the window's close), its rule for delays, a place for one
// line and the hold of the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend.hpp"
#include "session_playback.hpp"

namespace platform {

// What a host does for a session being watched.
class watch_host {
  public:
    virtual ~watch_host() = default;

    enum class woke { time, key, closed };
    // The host's clock, in nanoseconds (monotonic_ns on the desktop and the page).
    virtual int64_t now_ns() = 0;
    // Waits until deadline_ns (monotonic_ns), or until the viewer presses a key, its PC bytes
    // then in keys, or until the window is closed. in_delay: the program waits in a delay (the
    // page holds the tone to the deadline), else in a key wait.
    virtual woke wait_until(int64_t deadline_ns, bool in_delay, key_queue& keys) = 0;
    // The host's rule for delays (delay_timeline.hpp): when one of ms asked for now ends; and a
    // key wait begins, ending the line of tones and delays.
    virtual int64_t delay_end_ns(uint16_t ms) = 0;
    virtual void key_wait_begins() = 0;
    // The viewer paused (the sounding tone goes quiet) or resumed (it sounds again).
    virtual void pause_sound(bool paused) = 0;
    // The line saying what is watched ("Watching FILE 0:12 / 1:10 x1"); empty: none.
    virtual void show_watching(const std::string& line) = 0;
    // Keeps the end in view, picture and line, until a key or the window's close; a host that
    // holds the end its own way after the program (the page) does nothing.
    virtual void hold_end(const surface& picture, const std::string& line) = 0;
};

class session_watch : public session_player {
  public:
    // name: the file's, as the line shows it. The host and playback outlive the watch.
    session_watch(watch_host& host, session_playback& playback, std::string name);

    wait_end wait_for_key(key_queue& keys) override;
    wait_end sleep(uint16_t milliseconds, key_queue& keys) override;
    void presented(const surface& picture) override;
    void graphics_closed() override;
    const surface& ended(int status, const surface& picture) override;

    // The viewer ended the watching: closed the window, or pressed Esc.
    bool ended_by_viewer() const { return closed_ || stopped_; }

    // The line for a position, speed and pause (for the hosts and the tests).
    static std::string line(std::string_view name, uint32_t played_ms, uint32_t whole_ms, int speed,
                            bool paused);
    static constexpr const char* ended_line = "session ended, press a key to close";

  private:
    enum class reached { target, ended };
    // Waits until target_ms of the session's time from the wait's start (none: until the
    // viewer skips or ends), serving the viewer's keys. A skip reaches the target at once.
    reached watch_until(std::optional<uint32_t> target_ms, bool in_delay);
    uint32_t elapsed_ms(int64_t now_ns) const;
    void rebase(int64_t now_ns);
    bool viewer_key(int key, std::optional<uint32_t> target_ms, int64_t now_ns);
    void show(int64_t now_ns, bool force = false);

    watch_host& host_;
    session_playback& playback_;
    std::string name_;
    int speed_ = 1;
    bool paused_ = false;
    bool closed_ = false, stopped_ = false;
    bool scan_code_next_ = false;  // the viewer's last byte was 0: an extended key's scan code
    bool off_pace_ = false;        // the wait under way did not last its time at x1
    key_queue viewer_;
    // The wait under way: the session's time base_ms of it had passed at real_ns.
    int64_t real_ns_ = 0;
    uint32_t base_ms_ = 0;
    uint32_t before_ms_ = 0;  // the session's time of the waits before it
    std::string shown_;
    std::optional<surface> last_shown_, held_;
};

}  // namespace platform
