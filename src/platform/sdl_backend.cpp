// SPDX-License-Identifier: MIT
// The real host. The picture goes to the window's own surface (no GL context, no renderer):
// each present converts the indexed pixels through the shown palette and scales them by the
// largest whole multiple that fits, centred on black. Keys become the bytes a PC keyboard
// gives. Tones are a square wave whose changes are time-stamped here and placed at the
// matching sample by the audio callback.
#include "sdl_backend.hpp"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "runtime.hpp"

namespace platform {
namespace {

// ---- clock ----

int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until the monotonic clock reaches deadline_ns; signals do not cut it short.
void sleep_until(int64_t deadline_ns) {
    timespec at{};
    at.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
    at.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// ---- timing log ----

// For the benchmark: BOLTRAMIXEN_TIMING names a file that gets one line per present, key press,
// tone change and delay, in monotonic nanoseconds. Unset, nothing is written.
class timing_log {
  public:
    timing_log() {
        if (const char* path = std::getenv("BOLTRAMIXEN_TIMING"); path && *path)
            file_ = std::fopen(path, "w");
    }
    template <typename... Args>
    void note(const char* format, Args... args) {
        if (!file_) return;
        std::fprintf(file_, format, args...);
        std::fputc('\n', file_);
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
};

// ---- keys ----

// Unicode code points of the code page 437 bytes 128..255.
constexpr std::array<uint16_t, 128> cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code page 437 byte of a typed character, or -1 when it has none.
int cp437_byte(uint32_t code_point) {
    if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
    for (size_t i = 0; i < cp437_upper.size(); ++i) {
        if (cp437_upper[i] == code_point) return static_cast<int>(128 + i);
    }
    return -1;
}

// Typed text (UTF-8) as queue bytes; characters without a code page 437 byte are dropped.
void push_text(std::string_view text, key_queue& keys) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<uint8_t>(text[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        }
        i += length;
        if (int byte = cp437_byte(code); byte >= 0) keys.push_back(byte);
    }
}

// The PC scan code of an extended key (sent as 0 then the code), or 0 for any other key.
int extended_scan_code(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_F1:
            return 59;
        case SDLK_F2:
            return 60;
        case SDLK_F3:
            return 61;
        case SDLK_F4:
            return 62;
        case SDLK_F5:
            return 63;
        case SDLK_F6:
            return 64;
        case SDLK_F7:
            return 65;
        case SDLK_F8:
            return 66;
        case SDLK_F9:
            return 67;
        case SDLK_F10:
            return 68;
        case SDLK_HOME:
            return 71;
        case SDLK_UP:
            return 72;
        case SDLK_PAGEUP:
            return 73;
        case SDLK_LEFT:
            return 75;
        case SDLK_RIGHT:
            return 77;
        case SDLK_END:
            return 79;
        case SDLK_DOWN:
            return 80;
        case SDLK_PAGEDOWN:
            return 81;
        case SDLK_INSERT:
            return 82;
        case SDLK_DELETE:
            return 83;
        default:
            break;
    }
    // The keypad moves the cursor while Num Lock is off; with it on, its digits come as text.
    if (key.mod & KMOD_NUM) return 0;
    switch (key.scancode) {
        case SDL_SCANCODE_KP_7:
            return 71;
        case SDL_SCANCODE_KP_8:
            return 72;
        case SDL_SCANCODE_KP_9:
            return 73;
        case SDL_SCANCODE_KP_4:
            return 75;
        case SDL_SCANCODE_KP_6:
            return 77;
        case SDL_SCANCODE_KP_1:
            return 79;
        case SDL_SCANCODE_KP_2:
            return 80;
        case SDL_SCANCODE_KP_3:
            return 81;
        case SDL_SCANCODE_KP_0:
            return 82;
        case SDL_SCANCODE_KP_PERIOD:
            return 83;
        default:
            return 0;
    }
}

// ---- sound ----

// A square wave that follows tone changes time-stamped on the main thread. The callback maps
// wall time to samples from one anchor (a callback's time and the stream position it wrote
// at) plus a fixed lookahead, so each change lands at the sample matching its time. A device
// that runs faster or slower than the clock moves the stream away from that mapping; the
// anchor is then set anew while silent, or at once when changes would come too late.
class tone_generator {
  public:
    tone_generator() = default;
    tone_generator(const tone_generator&) = delete;
    tone_generator& operator=(const tone_generator&) = delete;
    ~tone_generator() { close(); }

    // Opens a sound device; without one the generator stays silent. Changes made before are
    // kept and played from the stream's start at their own distances.
    void open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            give_up();
            return;
        }
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &tone_generator::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            // The subsystem stays until close(): shutting it down now can take 100 ms (ALSA
            // joins its device watcher), in the middle of the program's first delay.
            give_up();
            return;
        }
        rate_ = have.freq;
        buffer_ = have.samples;
        // Drivers that pace themselves by sleeping run several percent off the clock; a long
        // lookahead keeps a continuous run of tones exact there. Nobody listens to them live.
        const char* driver = SDL_GetCurrentAudioDriver();
        bool sleep_paced =
            driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
        lookahead_ = buffer_ + (sleep_paced ? rate_ / 10 : std::max(buffer_, rate_ / 200));
        SDL_PauseAudioDevice(device_, 0);
    }

    void close() {
        if (device_ != 0) {
            silence_now();
            SDL_CloseAudioDevice(device_);
        }
        device_ = 0;
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
        give_up();
    }

    void set(uint16_t hertz) {
        if (silent_) return;
        int64_t at = monotonic_ns();
        std::lock_guard lock(mutex_);
        // A tone started right after a stop is one change of tone: the microseconds between
        // the two calls must not become a sample of silence between the tones.
        if (hertz != 0 && !changes_.empty() && changes_.back().hertz == 0 &&
            at - changes_.back().at_ns < 1'000'000) {
            changes_.back().hertz = hertz;
            return;
        }
        changes_.push_back({at, hertz});
    }

  private:
    struct change {
        int64_t at_ns;
        uint16_t hertz;
    };

    // Stops the tone at once, not a lookahead later, and waits (a few buffers at most) until
    // the device has taken a buffer of silence: closing it then cuts off no tone, and the last
    // buffer a device or file gets is silent.
    void silence_now() {
        std::unique_lock lock(mutex_);
        changes_.clear();
        hertz_ = 0;
        int64_t from = written_;
        filled_.wait_for(lock, std::chrono::milliseconds(50), [&] { return written_ > from; });
    }

    static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
        static_cast<tone_generator*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                                 bytes / static_cast<int>(sizeof(int16_t)));
    }

    int64_t sample_at(int64_t at_ns) const {
        return anchor_sample_ + (at_ns - anchor_ns_) * rate_ / 1'000'000'000 + lookahead_;
    }

    void reanchor(int64_t now) {
        anchor_ns_ = now;
        anchor_sample_ = written_;
    }

    void give_up() {
        silent_ = true;
        std::lock_guard lock(mutex_);
        changes_.clear();
    }

    void fill(int16_t* out, int count) {
        std::lock_guard lock(mutex_);
        int64_t now = monotonic_ns();
        if (!anchored_) {
            reanchor(now);
            anchored_ = true;
            // Changes from before the device was open: the earliest goes to the first sample.
            if (!changes_.empty()) {
                anchor_sample_ +=
                    std::max<int64_t>(0, written_ - sample_at(changes_.front().at_ns));
            }
        }
        // How far ahead of this buffer's start the mapping places a change made now.
        int64_t lead = sample_at(now) - written_;
        bool silent = hertz_ == 0 && changes_.empty();
        int64_t tolerance = rate_ / 500;  // 2 ms
        if ((silent && std::abs(lead - lookahead_) > tolerance) || lead < count) reanchor(now);

        for (int i = 0; i < count; ++i) {
            int64_t sample = written_ + i;
            while (!changes_.empty() && sample_at(changes_.front().at_ns) <= sample) {
                hertz_ = changes_.front().hertz;
                phase_ = 0;  // each tone starts on a fresh edge
                changes_.pop_front();
            }
            if (hertz_ == 0) {
                out[i] = 0;
            } else {
                // Half periods counted exactly in whole numbers: even ones high, odd ones low.
                int64_t half = phase_ * 2 * hertz_ / rate_;
                out[i] = (half & 1) == 0 ? amplitude : -amplitude;
                ++phase_;
            }
        }
        written_ += count;
        filled_.notify_all();
    }

    static constexpr int16_t amplitude = 3000;  // about a tenth of full scale

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    bool silent_ = false;  // no device: changes are dropped
    int64_t rate_ = 48000;
    int64_t buffer_ = 512;
    int64_t lookahead_ = 1024;

    std::mutex mutex_;
    std::condition_variable filled_;  // a callback has filled a buffer
    std::deque<change> changes_;
    bool anchored_ = false;
    int64_t anchor_ns_ = 0;
    int64_t anchor_sample_ = 0;
    int64_t written_ = 0;
    uint16_t hertz_ = 0;
    int64_t phase_ = 0;
};

// ---- the backend ----

// A video driver that shows nothing counts as no display unless it was asked for by name.
bool shows_nothing(const char* driver) {
    if (!driver) return true;
    std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!wanted) return true;
    std::string_view list = wanted;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (item.size() == name.size() &&
            std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
                return SDL_tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return false;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

class sdl_backend : public backend {
  public:
    sdl_backend() : start_ns_(monotonic_ns()) {}
    ~sdl_backend() override { shut_down(); }

    uint32_t now_ms() override {
        return static_cast<uint32_t>((monotonic_ns() - start_ns_) / 1'000'000);
    }

    bool open_display() override {
        if (window_) return true;
        if (no_display_) return false;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            no_display_ = true;
            return false;
        }
        if (shows_nothing(SDL_GetCurrentVideoDriver())) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            no_display_ = true;
            return false;
        }
        window_ = SDL_CreateWindow("BOLTRAMIXEN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screen_width, screen_height, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            no_display_ = true;
            return false;
        }
        SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
        SDL_StartTextInput();
        return true;
    }

    void present(const surface& picture) override {
        present_began_ns_ = monotonic_ns();
        just_presented_ = true;
        shown_ = &picture;
        redraw();
        timing_.note("present %" PRId64, monotonic_ns());
        // The sound device opens once the first picture is up, so that start-up shows it
        // soonest; tones asked for before wait in the generator and keep their timing.
        if (!sound_opened_) {
            sound_opened_ = true;
            sound_.open();
        }
    }

    void wait_for_key(key_queue& keys) override {
        just_presented_ = false;
        pump(keys);
        while (keys.empty()) {
            SDL_Event event;
            if (SDL_WaitEvent(&event)) {
                handle(event, keys);
                pump(keys);
            } else {
                SDL_Delay(10);  // the event queue failed; do not spin on it
            }
        }
    }

    void sleep(uint16_t milliseconds, key_queue& keys) override {
        // The wait began when the program started to wait, showing the picture included.
        int64_t began = just_presented_ ? present_began_ns_ : monotonic_ns();
        just_presented_ = false;
        int64_t deadline = began + int64_t{milliseconds} * 1'000'000;
        pump(keys);
        // The bulk in the event wait, which wakes for each key; the last 2 ms on the clock.
        for (;;) {
            int64_t left_ms = (deadline - monotonic_ns()) / 1'000'000 - 2;
            if (left_ms <= 0) break;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left_ms))) {
                handle(event, keys);
                pump(keys);
            }
        }
        sleep_until(deadline);
        pump(keys);
        timing_.note("delay %u %" PRId64 " %" PRId64, unsigned{milliseconds}, began,
                     monotonic_ns());
    }

    void poll_keys(key_queue& keys) override {
        just_presented_ = false;
        pump(keys);
        if (!keys.empty()) return;
        // A key wakes the wait at once; the time-out only bounds a test that finds none. At
        // 50 ms the card game's loop of tests costs about 0.4% of a core (0.8% at 10 ms).
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 50)) {
            handle(event, keys);
            pump(keys);
        }
    }

    void tone(uint16_t hertz) override {
        just_presented_ = false;
        sound_.set(hertz);
        timing_.note("tone %u %" PRId64, unsigned{hertz}, monotonic_ns());
    }

    void finish(int) override { shut_down(); }

  private:
    void shut_down() {
        if (shut_down_) return;
        shut_down_ = true;
        sound_.set(0);
        sound_.close();
        if (window_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        SDL_Quit();
    }

    // Handles every event already waiting; a picture the window lost is shown again.
    void pump(key_queue& keys) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, keys);
        if (redraw_due_) redraw();
    }

    void handle(const SDL_Event& event, key_queue& keys) {
        switch (event.type) {
            case SDL_QUIT:
                terminate(0, "window_closed");
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        terminate(0, "window_closed");
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        redraw_due_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                timing_.note("key %" PRId64, monotonic_ns());
                key_down(event.key.keysym, keys);
                break;
            case SDL_TEXTINPUT:
                if (text_taken_) {
                    text_taken_ = false;
                } else {
                    push_text(event.text.text, keys);
                }
                break;
            default:
                break;
        }
    }

    void key_down(const SDL_Keysym& key, key_queue& keys) {
        text_taken_ = false;
        bool ctrl = (key.mod & KMOD_CTRL) != 0;
        bool alt = (key.mod & KMOD_ALT) != 0;
        bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
        if (enter && alt) {
            toggle_full_screen();
            text_taken_ = true;
            return;
        }
        if (ctrl && (key.sym == SDLK_PAUSE || key.scancode == SDL_SCANCODE_PAUSE)) {
            keys.push_back(break_key);
            return;
        }
        if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
            keys.push_back(key.sym - SDLK_a + 1);
            text_taken_ = true;  // the key's text, if the system sends one, is not a second key
            return;
        }
        if (int code = extended_scan_code(key); code != 0) {
            keys.push_back(0);
            keys.push_back(code);
            return;
        }
        switch (key.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                keys.push_back(13);
                break;
            case SDLK_ESCAPE:
                keys.push_back(27);
                break;
            case SDLK_BACKSPACE:
                keys.push_back(8);
                break;
            case SDLK_TAB:
                keys.push_back(9);
                break;
            default:
                break;  // printable keys come as text
        }
    }

    void toggle_full_screen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (full) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
        redraw_due_ = true;
    }

    // Draws the last presented picture into the window, scaled and centred on black. A window
    // smaller than the picture shows its middle.
    void redraw() {
        redraw_due_ = false;
        if (!window_ || !shown_) return;
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return;
        const int scale =
            std::max(1, std::min(target->w / screen_width, target->h / screen_height));
        const int left = floor_half(target->w - screen_width * scale);
        const int top = floor_half(target->h - screen_height * scale);
        const int x0 = std::max(0, left), x1 = std::min(target->w, left + screen_width * scale);
        const int y0 = std::max(0, top), y1 = std::min(target->h, top + screen_height * scale);

        const SDL_Rect borders[] = {
            {0, 0, target->w, y0},
            {0, y1, target->w, target->h - y1},
            {0, y0, x0, y1 - y0},
            {x1, y0, target->w - x1, y1 - y0},
        };
        for (const SDL_Rect& border : borders) {
            if (border.w > 0 && border.h > 0) SDL_FillRect(target, &border, 0);
        }

        const std::array<rgb, 16> palette = shown_->shown_palette();
        std::array<Uint32, 16> colours{};
        for (size_t i = 0; i < colours.size(); ++i) {
            colours[i] = SDL_MapRGB(target->format, palette[i].r, palette[i].g, palette[i].b);
        }
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        const int depth = target->format->BytesPerPixel;
        auto* base = static_cast<uint8_t*>(target->pixels);
        row_.resize(static_cast<size_t>(x1 - x0) * depth);
        int row_source = -1;
        for (int y = y0; y < y1; ++y) {
            // Each source row is scaled once and copied to its scale lines.
            if (int source_y = (y - top) / scale; source_y != row_source) {
                row_source = source_y;
                const uint8_t* source =
                    shown_->pixels().data() + static_cast<size_t>(source_y) * screen_width;
                uint8_t* row = row_.data();
                for (int x = x0; x < x1; ++x, row += depth) {
                    Uint32 colour = colours[source[(x - left) / scale] & 15];
                    store_pixel(row, colour, depth);
                }
            }
            std::memcpy(
                base + static_cast<size_t>(y) * target->pitch + static_cast<size_t>(x0) * depth,
                row_.data(), row_.size());
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        SDL_UpdateWindowSurface(window_);
    }

    static int floor_half(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

    static void store_pixel(uint8_t* at, Uint32 colour, int depth) {
        if (depth == 4) {
            std::memcpy(at, &colour, 4);
        } else if (depth == 2) {
            auto narrow = static_cast<Uint16>(colour);
            std::memcpy(at, &narrow, 2);
        } else if (depth == 3) {
            uint8_t bytes[4];
            std::memcpy(bytes, &colour, 4);
            std::memcpy(at, SDL_BYTEORDER == SDL_LIL_ENDIAN ? bytes : bytes + 1, 3);
        } else {
            *at = static_cast<uint8_t>(colour);
        }
    }

    int64_t start_ns_;
    timing_log timing_;
    SDL_Window* window_ = nullptr;
    bool no_display_ = false;
    bool shut_down_ = false;
    tone_generator sound_;
    bool sound_opened_ = false;

    // The picture last presented, the program's own: it is drawn on only between waits, and
    // every wait begins by presenting it, so while events are handled it is the one shown.
    // Re-showing it needs no copy of 300 KB.
    const surface* shown_ = nullptr;
    std::vector<uint8_t> row_;
    bool redraw_due_ = false;
    int windowed_width_ = screen_width;
    int windowed_height_ = screen_height;

    bool text_taken_ = false;  // the key just pressed gave its byte already
    bool just_presented_ = false;
    int64_t present_began_ns_ = 0;
};

}  // namespace

std::unique_ptr<backend> make_sdl_backend() {
    return std::make_unique<sdl_backend>();
}

}  // namespace platform
