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
#include <vector>

#include "captions.hpp"
#include "clock.hpp"
#include "delay_timeline.hpp"
#include "error_text.hpp"
#include "hang_up.hpp"
#include "pc_keyboard.hpp"
#include "png_file.hpp"
#include "runtime.hpp"
#include "screenshot.hpp"
#include "sdl_events.hpp"
#include "sdl_sound.hpp"
#include "sdl_video.hpp"
#include "timing_log.hpp"
#include "window_title.hpp"
#include "x11_errors.hpp"

namespace platform {
namespace {

class sdl_backend : public sdl_host {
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

    uint64_t now_ms() override {
        return static_cast<uint64_t>((monotonic_ns() - start_ns_) / 1'000'000);
    }

    bool open_display() override {
        video_.show_captions(options_.captions);
        return video_.open(options_.window);
    }

    // What the screen says, for the captions: the lines of the screen in the order they came,
    // each typed line and the console's line after the lines before them.
    void screen_cleared() override {
        screen_.clear();
        said_.clear();
        line_at_.clear();
        show_said();
    }
    void text_drawn(int16_t x, int16_t y, std::string_view text) override {
        const size_t line = screen_.add(x, y, text);
        if (line >= line_at_.size()) {
            line_at_.push_back(said_.size());
            said_.emplace_back();
        }
        said_[line_at_[line]] = screen_.line(line);
        show_said();
    }
    void line_typed(std::string_view line) override {
        said_.emplace_back(line);
        show_said();
    }
    void console_line(std::string_view line) override {
        said_.emplace_back(line);
        show_said();
    }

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
        return until_closed(wait_events(0, keys, stop_at::bytes));
    }

    wait_end sleep(uint16_t milliseconds, key_queue& keys) override {
        // The wait began when the program started to wait, showing the picture included
        // (delay_timeline.hpp).
        const int64_t deadline = timeline_.delay(monotonic_ns(), milliseconds);
        const int64_t began = deadline - int64_t{milliseconds} * 1'000'000;
        if (wait_events(deadline, keys, stop_at::never) == woke::closed)
            return wait_end::window_closed;
        timing_.note("delay %u %" PRId64 " %" PRId64, unsigned{milliseconds}, began,
                     monotonic_ns());
        return wait_end::done;
    }

    wait_end poll_keys(key_queue& keys) override {
        timeline_.waited();
        // A key wakes the wait at once; the time-out only bounds a test that finds none. At
        // 50 ms the card game's loop of tests costs about 0.4% of a core (0.8% at 10 ms).
        return until_closed(wait_events(monotonic_ns() + 50'000'000, keys, stop_at::bytes));
    }

    void tone(uint16_t hertz) override {
        const int64_t now = monotonic_ns();
        timeline_.toned(now);
        hertz_ = hertz;
        sound_.set(hertz);
        timing_.note("tone %u %" PRId64, unsigned{hertz}, now);
    }

    void finish(int status, const surface& /*picture*/) override {
        x11_ending();  // the status is decided: nothing X does from here changes it
        if (options_.hold_message && (status == 106 || status == 255) && video_.is_open()) {
            // The end as the PC's screen showed it once the program had ended.
            hold(end_screen(status), status == 106 ? "runtime error 106 - press a key to close"
                                                   : "Ctrl-Break - press a key to close");
        }
        shut_down();
    }

    // ---- a session watched (session_watch.hpp) ----

    int64_t now_ns() override { return monotonic_ns(); }
    woke wait_until(int64_t deadline_ns, bool /*in_delay*/, key_queue& keys) override {
        return wait_events(deadline_ns, keys, stop_at::bytes);
    }
    int64_t delay_end_ns(uint16_t ms) override { return timeline_.delay(monotonic_ns(), ms); }
    void key_wait_begins() override { timeline_.waited(); }
    void pause_sound(bool paused) override { sound_.set(paused ? 0 : hertz_); }
    void show_watching(const std::string& line) override { set_status(line); }
    void hold_end(const surface& picture, const std::string& line) override {
        x11_ending();  // the watched session's end is decided
        if (video_.is_open()) hold(picture, line);
    }

  private:
    // What a wait of the window's events waits for besides its time and the window's close.
    enum class stop_at {
        never,
        bytes,  // a key's bytes in the queue
        press,  // a key pressed, one with no bytes included; a modifier alone is no key yet
    };

    static wait_end until_closed(woke how) {
        return how == woke::closed ? wait_end::window_closed : wait_end::done;
    }

    // The one wait on the window's events, for every wait of the host: handles them until
    // deadline_ns (0: none), until what stop asks for came, or until the window is closed.
    // While a resize settles, the wait wakes to remember it; the last 2 ms before the deadline
    // are slept on the clock.
    woke wait_events(int64_t deadline_ns, key_queue& keys, stop_at stop) {
        bool pressed = false;
        const auto stopped = [&] {
            return stop == stop_at::bytes ? !keys.empty() : stop == stop_at::press && pressed;
        };
        for (;;) {
            if (pump(keys, pressed)) return woke::closed;
            if (stopped()) return woke::key;
            int timeout_ms = -1;
            if (deadline_ns != 0) {
                const int64_t left_ms = (deadline_ns - monotonic_ns()) / 1'000'000 - 2;
                if (left_ms <= 0) {
                    sleep_until_ns(deadline_ns);
                    if (pump(keys, pressed)) return woke::closed;
                    return stopped() ? woke::key : woke::time;
                }
                timeout_ms = static_cast<int>(std::min<int64_t>(left_ms, INT32_MAX));
            }
            // A settling resize, and the title's notice, wake the wait when their time is up.
            for (const int64_t at : {resize_settles_ns_, video_.note_ends_ns()}) {
                if (at == 0) continue;
                const int left = left_ms(at);
                timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
            }
            SDL_Event event;
            const int got =
                timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
            if (got) {
                if (handle(event, keys, pressed)) return woke::closed;
            } else if (timeout_ms < 0) {
                SDL_Delay(10);  // the event queue failed; do not spin on it
            }
        }
    }

    static bool is_modifier(SDL_Scancode code) {
        return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) ||
               code == SDL_SCANCODE_MODE || code == SDL_SCANCODE_CAPSLOCK ||
               code == SDL_SCANCODE_NUMLOCKCLEAR || code == SDL_SCANCODE_SCROLLLOCK;
    }

    // The end held in view: the picture stays, the window's title (and in full screen a line below
    // the picture) saying message, until a key or the window's close. Alt+Enter and the
    // screenshot keys still work; a modifier alone (the Alt of Alt+Enter, say) is no key yet.
    void hold(const surface& picture, const std::string& message) {
        sound_.set(0);
        sound_.close();
        set_status(message);
        shown_ = &picture;
        video_.show(picture);
        (void)wait_events(0, ignored_keys_, stop_at::press);
        ignored_keys_.clear();
        if (resize_settles_ns_ != 0) remember();
        video_.close();  // before the picture it shows goes
        shown_ = nullptr;
    }

    // What the host says of the run: in the title, and below the picture in full screen,
    // where the title bar is hidden.
    void set_status(const std::string& line) {
        title_.status = line;
        video_.set_title(title_.text());
        video_.set_hint(utf8_to_cp437(line));
    }

    static int left_ms(int64_t at_ns) {
        const int64_t left = (at_ns - monotonic_ns()) / 1'000'000;
        return static_cast<int>(std::clamp<int64_t>(left + 1, 1, INT32_MAX));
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
        std::string path;
        std::FILE* file = create_screenshot_file(pictures_folder(), std::time(nullptr), path);
        if (file && write_png(file, path, *shown_)) {
            if (options_.tell_screenshots)
                std::fprintf(stderr, "boltramixen: screenshot saved to %s\n", path.c_str());
            trace_host_event("screenshot " + path);
            set_notice("screenshot saved to " + path);
        } else {
            const std::string why = error_text(errno);
            std::fprintf(stderr, "boltramixen: cannot write the screenshot %s: %s\n", path.c_str(),
                         why.c_str());
            set_notice("screenshot not saved: " + why);
        }
    }

    // A passing notice, for two seconds: in the title, and below the picture in full screen.
    void set_notice(const std::string& notice) {
        title_.notice = notice;
        video_.set_title(title_.text());
        video_.show_note(utf8_to_cp437(notice));
    }

    void show_said() {
        std::vector<std::string> english;
        for (const std::string& text : said_) {
            // A line captioned empty is part of a sentence an earlier line says whole.
            std::string line = text.empty() ? std::string() : caption_cp437(text);
            if (!line.empty()) english.push_back(std::move(line));
        }
        video_.set_captions(std::move(english));
    }

    void toggle_captions() {
        video_.show_captions(!video_.captions_shown());
        if (options_.remember_captions) options_.remember_captions(video_.captions_shown());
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
    bool pump(key_queue& keys, bool& pressed) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (handle(event, keys, pressed)) return true;
        }
        if (video_.end_note_if_due()) {
            title_.notice.clear();
            video_.set_title(title_.text());
        }
        video_.redraw_if_due();
        if (resize_settles_ns_ != 0 && monotonic_ns() >= resize_settles_ns_) remember();
        return false;
    }

    // One event; true when it closed the window. pressed is set at a key pressed that is no
    // modifier alone (the Alt of Alt+Enter, say) nor a repeat.
    bool handle(const SDL_Event& event, key_queue& keys, bool& pressed) {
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
                if (!event.key.repeat && !is_modifier(event.key.keysym.scancode)) pressed = true;
                break;
            case sdl_event_meaning::full_screen:
                timing_.note("key %" PRId64, monotonic_ns());
                video_.toggle_full_screen();
                remember();
                video_.picture_lost();
                break;
            case sdl_event_meaning::screenshot:
                screenshot();
                break;
            case sdl_event_meaning::captions:
                toggle_captions();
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
    uint16_t hertz_ = 0;  // the tone the program asked for last
    bool shut_down_ = false;
    delay_timeline timeline_{delay_timeline::desktop_make_up_ns};
    int64_t present_began_ns_ = 0;
    key_queue ignored_keys_;  // the keys pressed while the end is held
    window_title title_;
    screen_text screen_;             // the texts on screen, as lines
    std::vector<std::string> said_;  // its lines, typed lines and the console's, in order
    std::vector<size_t> line_at_;    // where each of screen_'s lines stands in said_
};

}  // namespace

std::unique_ptr<sdl_host> make_sdl_backend(sdl_host_options options) {
    return std::make_unique<sdl_backend>(std::move(options));
}

}  // namespace platform
