// SPDX-License-Identifier: MIT
// The SDL host: the backend calls on the window, its events, the sound device and the clock.
#include "sdl_backend.hpp"

#include <SDL.h>

#include <cinttypes>
#include <cstdint>

#include "clock.hpp"
#include "sdl_events.hpp"
#include "sdl_sound.hpp"
#include "sdl_video.hpp"
#include "timing_log.hpp"

namespace platform {
namespace {

class sdl_backend : public backend {
  public:
    sdl_backend() : start_ns_(monotonic_ns()) {}
    ~sdl_backend() override { shut_down(); }

    uint32_t now_ms() override {
        return static_cast<uint32_t>((monotonic_ns() - start_ns_) / 1'000'000);
    }

    bool open_display() override { return video_.open(); }

    void present(const surface& picture) override {
        present_began_ns_ = monotonic_ns();
        just_presented_ = true;
        video_.show(picture);
        timing_.note("present %" PRId64, monotonic_ns());
        // The sound device opens once the first picture is up, so that start-up shows it
        // soonest; tones asked for before wait in the generator and keep their timing.
        if (!sound_opened_) {
            sound_opened_ = true;
            sound_.open();
        }
    }

    wait_end wait_for_key(key_queue& keys) override {
        just_presented_ = false;
        if (pump(keys)) return wait_end::window_closed;
        while (keys.empty()) {
            SDL_Event event;
            if (SDL_WaitEvent(&event)) {
                if (handle(event, keys) || pump(keys)) return wait_end::window_closed;
            } else {
                SDL_Delay(10);  // the event queue failed; do not spin on it
            }
        }
        return wait_end::done;
    }

    wait_end sleep(uint16_t milliseconds, key_queue& keys) override {
        // The wait began when the program started to wait, showing the picture included.
        int64_t began = just_presented_ ? present_began_ns_ : monotonic_ns();
        just_presented_ = false;
        int64_t deadline = began + int64_t{milliseconds} * 1'000'000;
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
        just_presented_ = false;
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
        just_presented_ = false;
        sound_.set(hertz);
        timing_.note("tone %u %" PRId64, unsigned{hertz}, monotonic_ns());
    }

    void finish(int, const surface&) override { shut_down(); }

  private:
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
        return false;
    }

    // One event; true when it closed the window.
    bool handle(const SDL_Event& event, key_queue& keys) {
        switch (events_.handle(event, keys)) {
            case sdl_event_meaning::window_closed:
                return true;
            case sdl_event_meaning::key_down:
                timing_.note("key %" PRId64, monotonic_ns());
                break;
            case sdl_event_meaning::full_screen:
                timing_.note("key %" PRId64, monotonic_ns());
                video_.toggle_full_screen();
                break;
            case sdl_event_meaning::picture_lost:
                video_.picture_lost();
                break;
            case sdl_event_meaning::nothing:
                break;
        }
        return false;
    }

    int64_t start_ns_;
    timing_log timing_;
    sdl_video video_;
    sdl_events events_;
    sdl_sound sound_;
    bool sound_opened_ = false;
    bool shut_down_ = false;
    bool just_presented_ = false;
    int64_t present_began_ns_ = 0;
};

}  // namespace

std::unique_ptr<backend> make_sdl_backend() {
    return std::make_unique<sdl_backend>();
}

}  // namespace platform
