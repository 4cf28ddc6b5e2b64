// SPDX-License-Identifier: MIT
// The SDL host: the backend calls on the window, its events, the sound device and the clock.
#include "sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "clock.hpp"
#include "delay_timeline.hpp"
#include "hang_up.hpp"
#include "png_file.hpp"
#include "runtime.hpp"
#include "screenshot.hpp"
#include "sdl_events.hpp"
#include "sdl_sound.hpp"
#include "sdl_video.hpp"
#include "timing_log.hpp"
#include "x11_errors.hpp"

namespace platform {
namespace {

class sdl_backend : public backend {
  public:
    explicit sdl_backend(sdl_host_options options)
        : options_(std::move(options)), start_ns_(monotonic_ns()) {
        sound_.set_volume(options_.volume);
        if (options_.mute) sound_.disable();
        hang_up_as_terminate();
    }
    // Reached without finish only when something else ended the process, such as Xlib after
    // the display went away: the window is then left to the system, since destroying it would
    // wait forever on the dead connection. The sound device is closed, which needs no display.
    ~sdl_backend() override {
        if (shut_down_) return;
        sound_.close();
        video_.abandon();
    }

    uint32_t now_ms() override {
        return static_cast<uint32_t>((monotonic_ns() - start_ns_) / 1'000'000);
    }

    bool open_display() override { return video_.open(options_.window); }

    void present(const surface& picture) override {
        present_began_ns_ = monotonic_ns();
        timeline_.presented(present_began_ns_);
        shown_ = &picture;
        video_.show(picture);
        const int64_t shown_ns = monotonic_ns();
        timing_.note("present %" PRId64, shown_ns);
        if (timing_.on()) {  // what drawing the picture into the window cost, by its size
            int width = 0, height = 0;
            video_.drawable_size(width, height);
            timing_.note("draw %d %d %" PRId64, width, height, shown_ns - present_began_ns_);
        }
        // The sound device opens once the first picture is up, so that start-up shows it
        // soonest; tones asked for before wait in the generator and keep their timing.
        if (!sound_opened_ && !options_.mute) {
            sound_opened_ = true;
            sound_.open();
        }
    }

    wait_end wait_for_key(key_queue& keys) override {
        timeline_.waited();
        if (options_.playback) return played_key_wait(keys);
        if (pump(keys)) return wait_end::window_closed;
        while (keys.empty()) {
            SDL_Event event;
            // While a resize settles, the wait wakes to remember it.
            const int got = resize_settles_ns_ == 0
                                ? SDL_WaitEvent(&event)
                                : SDL_WaitEventTimeout(&event, settle_left_ms());
            if (got) {
                if (handle(event, keys) || pump(keys)) return wait_end::window_closed;
            } else if (resize_settles_ns_ != 0) {
                if (pump(keys)) return wait_end::window_closed;
            } else {
                SDL_Delay(10);  // the event queue failed; do not spin on it
            }
        }
        return wait_end::done;
    }

    wait_end sleep(uint16_t milliseconds, key_queue& keys) override {
        // The wait began when the program started to wait, showing the picture included
        // (delay_timeline.hpp).
        const int64_t deadline = timeline_.delay(monotonic_ns(), milliseconds);
        const int64_t began = deadline - int64_t{milliseconds} * 1'000'000;
        if (options_.playback) {
            if (wait_end end = played_sleep(milliseconds, began, keys); end != wait_end::done)
                return end;
            timing_.note("delay %u %" PRId64 " %" PRId64, unsigned{milliseconds}, began,
                         monotonic_ns());
            return wait_end::done;
        }
        if (pump(keys)) return wait_end::window_closed;
        // The bulk in the event wait, which wakes for each key; the last 2 ms on the clock.
        for (;;) {
            int64_t left_ms = (deadline - monotonic_ns()) / 1'000'000 - 2;
            if (left_ms <= 0) break;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left_ms))) {
                if (handle(event, keys) || pump(keys)) return wait_end::window_closed;
            }
        }
        sleep_until_ns(deadline);
        if (pump(keys)) return wait_end::window_closed;
        timing_.note("delay %u %" PRId64 " %" PRId64, unsigned{milliseconds}, began,
                     monotonic_ns());
        return wait_end::done;
    }

    wait_end poll_keys(key_queue& keys) override {
        timeline_.waited();
        // As in the runner, a key test waits for the session's next key.
        if (options_.playback) return played_key_wait(keys);
        if (pump(keys)) return wait_end::window_closed;
        if (!keys.empty()) return wait_end::done;
        // A key wakes the wait at once; the time-out only bounds a test that finds none. At
        // 50 ms the card game's loop of tests costs about 0.4% of a core (0.8% at 10 ms).
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 50)) {
            if (handle(event, keys) || pump(keys)) return wait_end::window_closed;
        }
        return wait_end::done;
    }

    void tone(uint16_t hertz) override {
        const int64_t now = monotonic_ns();
        timeline_.toned(now);
        sound_.set(hertz);
        timing_.note("tone %u %" PRId64, unsigned{hertz}, now);
    }

    void finish(int status, const surface& picture) override {
        x11_ending();  // the status is decided: nothing X does from here changes it
        if (options_.playback) {
            if (!closed_by_player_ && video_.is_open()) {
                sound_.set(0);
                sound_.close();
                hold(picture, "session ended, press a key to close");
            }
        } else if (options_.hold_message && (status == 106 || status == 255) && video_.is_open()) {
            sound_.set(0);
            sound_.close();
            // The end as the PC's screen showed it once the program had ended.
            hold(end_screen(status), status == 106 ? "runtime error 106 - press a key to close"
                                                   : "Ctrl-Break - press a key to close");
        }
        shut_down();
    }

  private:
    // ---- playing a session back ----

    // A key wait (or a key test) of the program: the session's next keys, once their time has
    // come.
    wait_end played_key_wait(key_queue& keys) {
        const int64_t began = monotonic_ns();
        session_playback& playback = *options_.playback;
        playback.begin_key_wait();
        for (;;) {
            const session_playback::step step = playback.key_wait(keys, ms_since(began));
            if (step.end != wait_end::done) return step.end;
            if (!keys.empty()) return wait_end::done;
            if (!step.next_ms) return wait_end::out_of_keys;
            if (!watch_until(began + int64_t{*step.next_ms} * 1'000'000))
                return wait_end::window_closed;
        }
    }

    // A delay of the program, with the keys typed during it at their times.
    wait_end played_sleep(uint16_t milliseconds, int64_t began, key_queue& keys) {
        session_playback& playback = *options_.playback;
        playback.begin_sleep(milliseconds);
        for (;;) {
            const session_playback::step step = playback.sleep(keys, ms_since(began));
            if (step.end != wait_end::done) return step.end;
            if (!step.next_ms) break;
            if (!watch_until(began + int64_t{*step.next_ms} * 1'000'000))
                return wait_end::window_closed;
        }
        if (!watch_until(began + int64_t{milliseconds} * 1'000'000)) return wait_end::window_closed;
        playback.end_sleep();
        return wait_end::done;
    }

    static bool is_modifier(SDL_Scancode code) {
        return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) ||
               code == SDL_SCANCODE_MODE || code == SDL_SCANCODE_CAPSLOCK ||
               code == SDL_SCANCODE_NUMLOCKCLEAR || code == SDL_SCANCODE_SCROLLLOCK;
    }

    static uint32_t ms_since(int64_t began_ns) {
        return static_cast<uint32_t>(std::max<int64_t>(0, monotonic_ns() - began_ns) / 1'000'000);
    }

    // Handles the window's events until deadline_ns: the player's keys are dropped. False when
    // the player closed the window.
    bool watch_until(int64_t deadline_ns) {
        for (;;) {
            if (pump(ignored_keys_)) break;
            ignored_keys_.clear();
            const int64_t left_ms = (deadline_ns - monotonic_ns()) / 1'000'000 - 2;
            if (left_ms <= 0) {
                sleep_until_ns(deadline_ns);
                if (pump(ignored_keys_)) break;
                ignored_keys_.clear();
                return true;
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left_ms)) &&
                handle(event, ignored_keys_))
                break;
        }
        ignored_keys_.clear();
        closed_by_player_ = true;
        return false;
    }

    // The end held in view: the picture stays, the window's title (and in full screen a line below
    // the picture) saying message, until a key or the window's close. Alt+Enter and the
    // screenshot keys still work; a modifier alone (the Alt of Alt+Enter, say) is no key yet.
    void hold(const surface& picture, const std::string& message) {
        video_.set_title("BOLTRAMIXEN: " + message);
        video_.set_hint(message);
        shown_ = &picture;
        video_.show(picture);
        SDL_Event event;
        while (SDL_WaitEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT &&
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !video_.full_screen())
                resize_settles_ns_ = monotonic_ns() + settle_ns;
            const sdl_event_meaning meaning = events_.handle(event, ignored_keys_);
            ignored_keys_.clear();
            if (meaning == sdl_event_meaning::window_closed) break;
            if (meaning == sdl_event_meaning::key_down && !event.key.repeat &&
                !is_modifier(event.key.keysym.scancode))
                break;
            if (meaning == sdl_event_meaning::full_screen) {
                video_.toggle_full_screen();
                remember();
                video_.show(picture);
            } else if (meaning == sdl_event_meaning::screenshot) {
                screenshot();
            } else if (meaning == sdl_event_meaning::picture_lost) {
                video_.picture_lost();
                video_.redraw_if_due();
            }
        }
        if (resize_settles_ns_ != 0) remember();
        video_.close();  // before the picture it shows goes
        shown_ = nullptr;
    }

    int settle_left_ms() const {
        const int64_t left = (resize_settles_ns_ - monotonic_ns()) / 1'000'000;
        return static_cast<int>(std::max<int64_t>(1, left + 1));
    }

    // The window as the player left it, for the next start.
    void remember() {
        resize_settles_ns_ = 0;
        int width = 0, height = 0;
        video_.remembered_size(width, height);
        if (options_.remember)
            options_.remember(video_.full_screen(), video_.maximised(), width, height);
    }

    // Print Screen or Ctrl+F5: the program's picture as a PNG in the pictures folder.
    void screenshot() {
        if (!shown_) return;
        const std::string path = screenshot_path(pictures_folder(), std::time(nullptr));
        if (write_png(path, *shown_)) {
            if (options_.tell_screenshots)
                std::fprintf(stderr, "boltramixen: screenshot saved to %s\n", path.c_str());
            trace_host_event("screenshot " + path);
        } else {
            std::fprintf(stderr, "boltramixen: cannot write the screenshot %s: %s\n", path.c_str(),
                         std::strerror(errno));
        }
    }

    void shut_down() {
        if (shut_down_) return;
        shut_down_ = true;
        sound_.set(0);
        sound_.close();
        video_.close();
        SDL_Quit();
    }

    // Handles every event already waiting; a picture the window lost is shown again. True
    // when the window was closed (the events after that are left).
    bool pump(key_queue& keys) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (handle(event, keys)) return true;
        }
        video_.redraw_if_due();
        if (resize_settles_ns_ != 0 && monotonic_ns() >= resize_settles_ns_) remember();
        return false;
    }

    // One event; true when it closed the window.
    bool handle(const SDL_Event& event, key_queue& keys) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            !video_.full_screen()) {
            resize_settles_ns_ = monotonic_ns() + settle_ns;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            video_.follow_display();
        switch (events_.handle(event, keys)) {
            case sdl_event_meaning::window_closed:
                return true;
            case sdl_event_meaning::key_down:
                timing_.note("key %" PRId64, monotonic_ns());
                break;
            case sdl_event_meaning::full_screen:
                timing_.note("key %" PRId64, monotonic_ns());
                video_.toggle_full_screen();
                remember();
                break;
            case sdl_event_meaning::screenshot:
                screenshot();
                break;
            case sdl_event_meaning::picture_lost:
                video_.picture_lost();
                break;
            case sdl_event_meaning::nothing:
                break;
        }
        return false;
    }

    // A resize is remembered once no other came for this long.
    static constexpr int64_t settle_ns = 500'000'000;

    sdl_host_options options_;
    int64_t start_ns_;
    timing_log timing_;
    const surface* shown_ = nullptr;  // the program's picture as last presented
    int64_t resize_settles_ns_ = 0;   // when the last resize counts as settled; 0: none
    sdl_video video_;
    sdl_events events_;
    sdl_sound sound_;
    bool sound_opened_ = false;
    bool shut_down_ = false;
    delay_timeline timeline_{delay_timeline::desktop_make_up_ns};
    int64_t present_began_ns_ = 0;
    key_queue ignored_keys_;         // the player's keys while a session plays
    bool closed_by_player_ = false;  // the window was closed while a session played
};

}  // namespace

std::unique_ptr<backend> make_sdl_backend(sdl_host_options options) {
    return std::make_unique<sdl_backend>(std::move(options));
}

}  // namespace platform
