// SPDX-License-Identifier: MIT
// boltramixen.wasm's host side: the platform backend over the JavaScript host's imports. The
// key read, the delay and the key test suspend the program (binaryen's Asyncify unwinds the
// stack while the host awaits) and resume it where it stopped. What the screen says goes to the
// page as UTF-8, a line of the screen at a time, with its English on demand. Also the exports
// the page asks for rules it must not write again: the picture's placement and the delay
// rule's cases. A recorded session is watched above it (session_watch.hpp) through its wait.
#include "web_host.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "captions.hpp"
#include "clock.hpp"
#include "delay_timeline.hpp"
#include "pc_keyboard.hpp"
#include "sharp_scale.hpp"

#define HOST_IMPORT(name) __attribute__((import_module("host"), import_name(#name)))
#define EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
HOST_IMPORT(now_ms) uint32_t host_now_ms();
// The picture as the surface keeps it (two pixels to a byte) and its 16 colours as RGB.
HOST_IMPORT(present) void host_present(const uint8_t* pixels, const uint8_t* palette);
// These four suspend: they are listed to wasm-opt's Asyncify pass. Times are the page's
// performance.now(), in milliseconds: a delay ends at deadline (delay_timeline.hpp).
HOST_IMPORT(wait_key) void host_wait_key();
HOST_IMPORT(sleep) void host_sleep(double deadline_ms);
HOST_IMPORT(poll_keys) void host_poll_keys(uint32_t milliseconds);
// A wait of a session being watched, until deadline or a viewer's key: in a delay (in_delay)
// the sounding tone is held to the deadline, in a key wait it goes on.
HOST_IMPORT(wait_until) void host_wait_until(double deadline_ms, bool in_delay);
// The line saying what is watched, UTF-8 (empty: none), for the page's banner.
HOST_IMPORT(watching) void host_watching(const char* text, uint32_t length);
// A change of tone (0: silence) at its time on the delays' line.
HOST_IMPORT(tone) void host_tone(uint32_t hertz, double at_ms);
HOST_IMPORT(finish) void host_finish(int32_t status);
HOST_IMPORT(trace) void host_trace(const char* text, uint32_t length);
// What the screen says, UTF-8 (pointer and length in bytes). A new screen begins, blank.
HOST_IMPORT(screen_cleared) void host_screen_cleared();
// Line number line of this screen (0 the first, in the order their first texts were drawn)
// now reads text: a new line when line is the number of lines so far, else the line again with
// a text added to it.
HOST_IMPORT(text) void host_text(uint32_t line, const char* text, uint32_t length);
// Enter ended a typed line; the line as typed, possibly empty.
HOST_IMPORT(line_typed) void host_line_typed(const char* text, uint32_t length);
// The console's line just before the program ends: "^C", or the runtime error's line.
HOST_IMPORT(console_line) void host_console_line(const char* text, uint32_t length);
}

namespace {

// performance.now() in nanoseconds: WASI's monotonic clock is the page's.
int64_t now_ns() {
    return platform::monotonic_ns();
}
double as_ms(int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

// Keys the page handed in since the program last waited. They stay here, in a buffer of the
// PC's size, until one of the three waits resumes and moves them into the core's buffer: a
// full buffer drops a key there as it would have dropped it at once.
platform::key_queue arrived;

void take_arrived(platform::key_queue& keys) {
    while (!arrived.empty()) {
        (void)keys.push_back(arrived.front());
        arrived.pop_front();
    }
}

// While a session is watched, the viewer's keys, for the watch (session_watch.hpp) and never
// for the program.
bool watching = false;
platform::key_queue viewer_arrived;

// The screen's texts as lines, for host_text.
platform::screen_text screen;

void send(void (*import)(const char*, uint32_t), std::string_view cp437) {
    const std::string utf8 = platform::cp437_to_utf8(cp437);
    import(utf8.data(), static_cast<uint32_t>(utf8.size()));
}

class web_backend : public platform::backend {
  public:
    uint64_t now_ms() override { return host_now_ms(); }
    bool open_display() override { return true; }

    void present(const platform::surface& picture) override {
        timeline_.presented(now_ns());
        const auto colours = picture.shown_palette();
        uint8_t palette[16 * 3];
        for (size_t i = 0; i < colours.size(); ++i) {
            palette[3 * i] = colours[i].r;
            palette[3 * i + 1] = colours[i].g;
            palette[3 * i + 2] = colours[i].b;
        }
        host_present(picture.pixels().data(), palette);  // two pixels to a byte
    }

    platform::wait_end wait_for_key(platform::key_queue& keys) override {
        timeline_.waited();
        take_arrived(keys);
        while (keys.empty()) {
            host_wait_key();
            take_arrived(keys);
        }
        return platform::wait_end::done;
    }

    platform::wait_end sleep(uint16_t milliseconds, platform::key_queue& keys) override {
        host_sleep(as_ms(timeline_.delay(now_ns(), milliseconds)));
        take_arrived(keys);
        return platform::wait_end::done;
    }

    // A test that finds no key waits up to 50 ms for one, as the desktop host does: a loop of
    // tests leaves the browser its turns and costs next to nothing.
    platform::wait_end poll_keys(platform::key_queue& keys) override {
        timeline_.waited();
        take_arrived(keys);
        if (keys.empty()) {
            host_poll_keys(50);
            take_arrived(keys);
        }
        return platform::wait_end::done;
    }

    void tone(uint16_t hertz) override {
        hertz_ = hertz;
        host_tone(hertz, as_ms(timeline_.toned(now_ns())));
    }
    // The page keeps showing what the screen held at the end: after closegraph the blank text
    // screen, after Ctrl-Break the "^C".
    void finish(int status, const platform::surface& picture) override {
        tone(0);
        present(picture);
        host_finish(status);
    }

    void screen_cleared() override {
        screen.clear();
        host_screen_cleared();
    }
    void text_drawn(int16_t x, int16_t y, std::string_view text) override {
        const size_t line = screen.add(x, y, text);
        const std::string utf8 = platform::cp437_to_utf8(screen.line(line));
        host_text(static_cast<uint32_t>(line), utf8.data(), static_cast<uint32_t>(utf8.size()));
    }
    void line_typed(std::string_view line) override { send(host_line_typed, line); }
    void console_line(std::string_view line) override { send(host_console_line, line); }

    // The rule for delays, which a watched session's waits keep too.
    platform::delay_timeline& timeline() { return timeline_; }
    // A watched session paused: its tone goes quiet now, and sounds again at the resume.
    void pause_tone(bool paused) { host_tone(paused ? 0 : hertz_, as_ms(now_ns())); }

  private:
    platform::delay_timeline timeline_{platform::delay_timeline::page_make_up_ns};
    uint16_t hertz_ = 0;  // the tone the program asked for last
};

ssize_t trace_write(void*, const char* text, size_t length) {
    host_trace(text, static_cast<uint32_t>(length));
    return static_cast<ssize_t>(length);
}

web_backend host;

// What a watched session waits on (session_watch.hpp), beside the backend rather than in it:
// each of the two is then the one class of its kind, whose calls the whole-program build makes
// direct, as Asyncify needs them (web.cmake).
class page_watch : public platform::watch_host {
  public:
    int64_t now_ns() override { return ::now_ns(); }
    woke wait_until(int64_t deadline_ns, bool in_delay, platform::key_queue& keys) override {
        if (viewer_arrived.empty()) host_wait_until(as_ms(deadline_ns), in_delay);
        if (viewer_arrived.empty()) return woke::time;
        while (!viewer_arrived.empty()) {
            (void)keys.push_back(viewer_arrived.front());
            viewer_arrived.pop_front();
        }
        return woke::key;
    }
    int64_t delay_end_ns(uint16_t ms) override { return host.timeline().delay(now_ns(), ms); }
    void key_wait_begins() override { host.timeline().waited(); }
    void pause_sound(bool paused) override { host.pause_tone(paused); }
    void show_watching(const std::string& line) override {
        host_watching(line.data(), static_cast<uint32_t>(line.size()));
    }
    // The page holds the end itself, once the program has ended (endscreen.js).
    void hold_end(const platform::surface&, const std::string&) override {}
};

page_watch watch;

// Where the page puts a text for caption, and finds its English.
char caption_area[4096];

// Asyncify's save area: the host puts its bounds at the start.
alignas(16) uint8_t suspend_area[64 * 1024];

// What the exports below hand back: the page reads it from the program's memory.
int32_t answer[4];

// The delay rule's own line for its cases, apart from the program's.
platform::delay_timeline rule_cases{platform::delay_timeline::page_make_up_ns};

// The bits of the modifiers in key_down and browser_key; the page takes them from
// modifier_bits.
constexpr uint32_t mod_ctrl = 1, mod_alt = 4, mod_num_lock = 8, mod_meta = 16;

// A key as the page describes it: its HID usage, the modifiers and the letter the layout puts
// on it ('a'..'z', else 0).
platform::key_press press_of(uint32_t usage, uint32_t modifiers, uint32_t letter) {
    platform::key_press press;
    press.usage = static_cast<uint16_t>(usage);
    press.letter = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter) : 0;
    press.ctrl = (modifiers & mod_ctrl) != 0;
    press.alt = (modifiers & mod_alt) != 0;
    press.num_lock = (modifiers & mod_num_lock) != 0;
    press.meta = (modifiers & mod_meta) != 0;
    return press;
}

}  // namespace

extern "C" {

EXPORT(asyncify_area) uint8_t* asyncify_area() {
    return suspend_area;
}
EXPORT(asyncify_area_size) uint32_t asyncify_area_size() {
    return sizeof suspend_area;
}

EXPORT(caption_buffer) char* caption_buffer() {
    return caption_area;
}
EXPORT(caption_buffer_size) uint32_t caption_buffer_size() {
    return sizeof caption_area;
}
// The English of the UTF-8 text of length bytes in caption_buffer (a line host_text gave, or
// any text of the game): written over it, UTF-8; returns its length. A text the glossary has
// no caption for (a typed line that is no number) comes back as it was; one captioned empty
// (a line of a sentence said whole at its first) comes back empty.
EXPORT(caption) uint32_t caption(uint32_t length) {
    length = std::min<uint32_t>(length, sizeof caption_area);
    const std::string cp437 = platform::utf8_to_cp437(std::string_view(caption_area, length));
    if (!platform::has_caption(cp437)) return length;
    const std::string english = platform::caption(cp437);
    const size_t n = std::min(english.size(), sizeof caption_area);
    std::copy_n(english.data(), n, caption_area);  // a length, not a terminating zero, ends it
    return static_cast<uint32_t>(n);
}

// Whether the browser keeps a key (pc_keyboard.hpp's browser_key): the page then leaves it to
// the browser, on the start screen too.
EXPORT(browser_key) bool browser_key(uint32_t usage, uint32_t modifiers, uint32_t letter) {
    return platform::browser_key(press_of(usage, modifiers, letter));
}

// A key as the page saw it (as for browser_key), and the text it typed (a Unicode code point,
// 0 for none). Returns true when the key gave the program a byte, so that the page keeps the
// browser from acting on it, and wakes the program's wait; a key the browser keeps gives none.
// While a session is watched, no key reaches the program: the keys go to the watch, which
// takes its controls from them (Space, Right, +, -, Esc) and drops the others.
EXPORT(key_down)
bool key_down(uint32_t usage, uint32_t modifiers, uint32_t letter, uint32_t code_point) {
    const platform::key_press press = press_of(usage, modifiers, letter);
    if (platform::browser_key(press)) return false;
    platform::key_queue& to = watching ? viewer_arrived : arrived;
    const platform::pc_key key = platform::translate_key(press);
    // A full buffer drops the key, as a PC's does; it was the program's key all the same.
    for (int i = 0; i < key.count; ++i) (void)to.push_back(key.bytes[i]);
    if (key.count > 0) return true;
    if (!key.text_too || code_point == 0) return false;
    const int byte = platform::cp437_byte(static_cast<char32_t>(code_point));
    if (byte < 0) return false;
    (void)to.push_back(byte);
    return true;
}

// The modifier bits key_down and browser_key take: Ctrl, Alt, Num Lock and Meta, as four
// 32-bit numbers at the address returned.
EXPORT(modifier_bits) const int32_t* modifier_bits() {
    answer[0] = mod_ctrl;
    answer[1] = mod_alt;
    answer[2] = mod_num_lock;
    answer[3] = mod_meta;
    return answer;
}

// The picture's place in an area of width x height device pixels (integer: whole multiples
// only): x, y, width and height, as four 32-bit numbers at the address returned.
EXPORT(place_picture) const int32_t* place_picture(int32_t width, int32_t height, bool integer) {
    const platform::placement p = platform::place_picture(
        width, height, integer ? platform::scale_mode::integer : platform::scale_mode::fit);
    answer[0] = p.x;
    answer[1] = p.y;
    answer[2] = p.width;
    answer[3] = p.height;
    return answer;
}

// The delay rule on a timeline of its own, for its table of cases: call 0 starts it again (for
// the page, or with milliseconds 1 for the desktop), 1 is a present, 2 a tone (returns its
// time), 3 a key wait, 4 a delay of milliseconds (returns its end); times in ms.
EXPORT(delay_rule) double delay_rule(int32_t call, double now_ms, uint32_t milliseconds) {
    const auto now = static_cast<int64_t>(now_ms * 1e6);
    switch (call) {
        case 0:
            rule_cases = platform::delay_timeline(milliseconds == 1
                                                      ? platform::delay_timeline::desktop_make_up_ns
                                                      : platform::delay_timeline::page_make_up_ns);
            return 0;
        case 1:
            rule_cases.presented(now);
            return 0;
        case 2:
            return as_ms(rule_cases.toned(now));
        case 3:
            rule_cases.waited();
            return 0;
        default:
            return as_ms(rule_cases.delay(now, milliseconds));
    }
}
}

namespace web {

platform::backend& host_backend() {
    return host;
}

platform::watch_host& watch_host() {
    watching = true;
    return watch;
}

std::FILE* open_trace() {
    std::FILE* trace = fopencookie(nullptr, "w", {nullptr, trace_write, nullptr, nullptr});
    if (trace) std::setvbuf(trace, nullptr, _IOLBF, 256);
    return trace;
}

}  // namespace web
