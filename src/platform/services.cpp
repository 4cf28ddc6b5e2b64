// SPDX-License-Identifier: MIT
// graphics.hpp and console.hpp over one picture, one key queue and a backend, with the trace
// of every call.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <type_traits>

#include "console.hpp"
#include "console_window.hpp"
#include "graphics.hpp"
#include "line_editor.hpp"
#include "printf_format.hpp"
#include "runtime.hpp"
#include "trace.hpp"

namespace platform {
namespace {

// What an invalid typed number writes to the standard output before the program ends.
constexpr const char* runtime_error_line = "Runtime error 106 at 0001:02A4!";

// What start() is given: the same for the whole run.
struct run_config {
    backend* host = nullptr;
    std::function<bool(size_t index, uint16_t value, uint16_t n)> forced_random_fits;
    std::function<int(int status)> at_end;
    std::function<void(int error)> trace_failed;
    session_recorder* recorder = nullptr;  // the session being recorded, or none
    session_player* player = nullptr;      // the session being watched, or none
};

enum class wait_kind { none, key, delay };

// What a run changes as it goes. Each start() begins a fresh one as a whole, so that nothing of
// an earlier run is left (the console writes into this run's picture).
struct run_state {
    run_state() = default;
    run_state(const run_state&) = delete;
    run_state& operator=(const run_state&) = delete;

    std::FILE* trace = nullptr;  // dropped once a line cannot be written
    int trace_errno = 0;
    surface picture;
    console_window console{picture};
    line_editor editor;
    key_queue keys;
    bool open = false;  // the graphics surface
    bool changed = true;
    std::mt19937 generator{std::random_device{}()};
    std::deque<uint16_t> forced_random;
    size_t forced_taken = 0;
    const char* waiting_call = "read_key";

    // The program's own clock that places the keys of a session being recorded.
    uint32_t program_ms = 0;  // the sum of the delays so far
    wait_kind waiting = wait_kind::none;
    uint32_t delay_ms = 0;        // the delay under way
    uint64_t delay_began_ms = 0;  // when it began, on the host's clock
    uint32_t recorded_ms = 0;     // the time of the last key recorded
    bool recorded_zero = false;   // that key was a 0: its scan code follows
    // When the key wait under way began on the host's clock; a loop of key tests that find
    // none is one wait, from its first test until a key comes.
    bool key_wait_open = false;
    uint64_t key_wait_began_ms = 0;
};

struct services {
    run_config config;
    std::optional<run_state> run{std::in_place};
};

services& state() {
    static services s;
    return s;
}

// The host start() bound; every service is called after it.
backend& the_host() {
    backend* bound = state().config.host;
    if (!bound) std::abort();  // a service called before start(): a fault of the program
    return *bound;
}

// One trace line: the time, then the call as format and its arguments give it.
PRINTF_FORMAT(1, 2) void trace_call(const char* format, ...) {
    services& s = state();
    if (!s.run->trace) return;
    std::fprintf(s.run->trace, "%" PRIu64 " ", platform::the_host().now_ms());
    std::va_list args;
    va_start(args, format);
    std::vfprintf(s.run->trace, format, args);
    va_end(args);
    std::fputc('\n', s.run->trace);
    if ((std::fflush(s.run->trace) != 0 || std::ferror(s.run->trace)) && s.run->trace_errno == 0)
        s.run->trace_errno = errno != 0 ? errno : EIO;
    if (s.run->trace_errno != 0 && s.config.trace_failed) {
        if (s.run->trace != stdout) std::fclose(s.run->trace);
        s.run->trace = nullptr;  // the game goes on without it
        s.config.trace_failed(s.run->trace_errno);
    }
}

void trace_text(const char* name, int x, int y, std::string_view text) {
    services& s = state();
    if (!s.run->trace) return;
    trace_call("%s %d %d \"%s\"", name, x, y, quoted(text).c_str());
}

// Every drawing call needs an open surface; on a closed one the program ends.
surface& drawing() {
    services& s = state();
    if (!s.run->open) {
        std::fputs("Graphics error: Graphics not initialized (use initgraph)\n", stderr);
        terminate(1, "end_program 1");
    }
    s.run->changed = true;
    return s.run->picture;
}

// Where the program is on its own clock: in a delay, the part of it that has passed (at least
// 1 ms, so that a key typed then comes after every key the program took before the delay).
uint32_t program_time() {
    services& s = state();
    if (s.run->waiting != wait_kind::delay || s.run->delay_ms == 0) return s.run->program_ms;
    const uint64_t passed = platform::the_host().now_ms() - s.run->delay_began_ms;
    return s.run->program_ms +
           static_cast<uint32_t>(std::clamp<uint64_t>(passed, 1, s.run->delay_ms));
}

// A key reached the keyboard buffer, which was empty before it or not. The scan code after a
// 0 comes with it: it gets the 0's time, though the clock may have ticked between the two. A
// key that found the program waiting for it comes with the time the player took.
void record_key(int key, bool buffer_was_empty) {
    services& s = state();
    if (!s.config.recorder) return;
    const uint32_t at = s.run->recorded_zero ? s.run->recorded_ms : program_time();
    s.run->recorded_zero = key == 0 && !s.run->recorded_zero;
    s.run->recorded_ms = at;
    std::optional<uint32_t> think;
    if (s.run->waiting == wait_kind::key && buffer_was_empty)
        think = static_cast<uint32_t>(std::min<uint64_t>(
            platform::the_host().now_ms() - s.run->key_wait_began_ms, UINT32_MAX));
    s.config.recorder->key(at, key, think);
}

// The program starts to wait for a key, or goes on waiting after a key test found none.
void begin_key_wait() {
    services& s = state();
    if (!s.run->key_wait_open) s.run->key_wait_began_ms = platform::the_host().now_ms();
    s.run->key_wait_open = true;
    s.run->waiting = wait_kind::key;
}

// The key wait ended; it goes on while a key test finds no key.
void end_key_wait() {
    services& s = state();
    s.run->waiting = wait_kind::none;
    if (!s.run->keys.empty()) s.run->key_wait_open = false;
}

// A wait the host ended with the window closed or the script out of keys ends the program.
void waited(wait_end end) {
    services& s = state();
    switch (end) {
        case wait_end::done:
            return;
        case wait_end::window_closed:
            record_key(close_key, s.run->keys.empty());
            terminate(0, "window_closed");
        case wait_end::out_of_keys:
            terminate(out_of_keys_status, "out_of_keys");
    }
}

// A watched session's waits, in functions of their own: the page's whole-program build makes each
// call through backend a direct call, as Asyncify needs it, which a host's call and a player's of
// the same shape merged into one indirect call would undo.
[[gnu::noinline]] wait_end played_key_wait(session_player& player, key_queue& keys) {
    return player.wait_for_key(keys);
}
[[gnu::noinline]] wait_end played_sleep(session_player& player, uint16_t milliseconds,
                                        key_queue& keys) {
    return player.sleep(milliseconds, keys);
}

// The picture is shown whenever the program begins to wait.
void show() {
    services& s = state();
    if (!s.run->changed) return;
    platform::the_host().present(s.run->picture);
    if (s.config.player) s.config.player->presented(s.run->picture);
    s.run->changed = false;
}

// The next key from the queue, waiting for one; Ctrl-Break ends the program here.
int next_key() {
    services& s = state();
    show();
    if (s.run->keys.empty()) {
        begin_key_wait();
        waited(s.config.player ? played_key_wait(*s.config.player, s.run->keys)
                               : platform::the_host().wait_for_key(s.run->keys));
        end_key_wait();
    }
    int key = s.run->keys.front();
    s.run->keys.pop_front();
    if (key == break_key) {
        s.run->console.put('^');
        s.run->console.put('C');
        s.run->console.new_line();
        s.run->changed = true;
        show();
        platform::the_host().console_line("^C");
        terminate(255, "end_program 255");
    }
    return key;
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        if (b >= 32 && b <= 126 && c != '"' && c != '\\') {
            out.push_back(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

void start(backend& host, run_options options) {
    services& s = state();
    s.config = {&host,
                std::move(options.forced_random_fits),
                std::move(options.at_end),
                std::move(options.trace_failed),
                options.recorder,
                options.player};
    s.run.emplace();  // in place: the console is bound to this run's picture
    s.run->trace = options.trace;
    s.run->forced_random.assign(options.forced_random.begin(), options.forced_random.end());
    if (s.config.recorder)
        s.run->keys.on_enter([](int key, bool was_empty) { record_key(key, was_empty); });
}

void terminate(int status, std::string_view trace_event) {
    services& s = state();
    trace_call("%.*s", static_cast<int>(trace_event.size()), trace_event.data());
    if (s.config.recorder)
        s.config.recorder->end(status,
                               trace_event == "window_closed" ? "window_closed" : "end_program");
    std::fflush(stdout);  // the runtime error's line is out before a host keeps the end in view
    platform::the_host().finish(
        status, s.config.player ? s.config.player->ended(status, s.run->picture) : s.run->picture);
    if (s.run->trace && s.run->trace != stdout) {
        if (std::fclose(s.run->trace) != 0 && s.run->trace_errno == 0)
            s.run->trace_errno = errno ? errno : EIO;
        s.run->trace = nullptr;
    }
    std::fflush(stdout);
    if (s.config.at_end) status = s.config.at_end(status);
    std::fflush(stdout);
    std::exit(status);
}

std::string_view waiting_call() {
    return state().run->waiting_call;
}

int trace_write_error() {
    return state().run->trace_errno;
}

void trace_host_event(std::string_view line) {
    trace_call("%.*s", static_cast<int>(line.size()), line.data());
}

surface end_screen(int status) {
    services& s = state();
    surface screen = s.run->picture;
    if (status == 106) {
        console_window echo(screen);
        echo.place(s.run->console.column(), s.run->console.row());
        for (const char* c = runtime_error_line; *c; ++c) echo.put(static_cast<uint8_t>(*c));
        echo.new_line();
    }
    return screen;
}

}  // namespace platform

using platform::drawing;
using platform::state;
using platform::trace_call;

// ---- graphics.hpp ----

void initgraph(int16_t& driver, int16_t& mode, std::string_view /*path: fonts are built in*/) {
    auto& s = state();
    if (platform::the_host().open_display()) {
        s.run->open = true;
        s.run->picture.reset();
        s.run->console.home();
        s.run->changed = true;
        driver = 9;  // VGA
        mode = 2;    // 640x480, 16 colours
    } else {
        driver = -2;  // no display found; the surface stays closed
    }
    trace_call("initgraph");
    if (s.run->open) platform::the_host().screen_cleared();
}

void closegraph() {
    auto& s = state();
    s.run->open = false;
    s.run->picture.reset();  // the text screen in force before: blank
    s.run->console.home();
    s.run->changed = true;
    trace_call("closegraph");
    if (s.config.player) s.config.player->graphics_closed();
    platform::the_host().screen_cleared();
}

void cleardevice() {
    drawing().clear();
    trace_call("cleardevice");
    platform::the_host().screen_cleared();
}

void setbkcolor(int16_t color) {
    drawing().set_bkcolor(color);
    trace_call("setbkcolor %d", color);
}

void setcolor(int16_t color) {
    drawing().set_color(color);
    trace_call("setcolor %d", color);
}

int16_t getmaxcolor() {
    return platform::max_color;
}

void ellipse(int16_t x, int16_t y, int16_t start, int16_t end, int16_t rx, int16_t ry) {
    drawing().ellipse(x, y, start, end, rx, ry);
    trace_call("ellipse %d %d %d %d %d %d", x, y, start, end, rx, ry);
}

void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    drawing().rectangle(x1, y1, x2, y2);
    trace_call("rectangle %d %d %d %d", x1, y1, x2, y2);
}

void setfillstyle(int16_t pattern, int16_t color) {
    drawing().set_fillstyle(pattern, color);
    trace_call("setfillstyle %d %d", pattern, color);
}

void bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    drawing().bar(x1, y1, x2, y2);
    trace_call("bar %d %d %d %d", x1, y1, x2, y2);
}

void settextstyle(int16_t font, int16_t direction, int16_t size) {
    drawing().set_textstyle(font, direction, size);
    trace_call("settextstyle %d %d %d", font, direction, size);
}

void outtextxy(int16_t x, int16_t y, std::string_view text) {
    drawing().outtext(x, y, text);
    platform::trace_text("outtextxy", x, y, text);
    platform::the_host().text_drawn(x, y, text);
}

// ---- console.hpp ----

char read_key() {
    state().run->waiting_call = "read_key";
    int key = platform::next_key();
    char c = static_cast<char>(key);
    trace_call("read_key \"%s\"", platform::quoted(std::string_view(&c, 1)).c_str());
    return c;
}

bool key_pressed() {
    auto& s = state();
    platform::show();
    if (s.run->keys.empty()) {
        s.run->waiting_call = "key_pressed";
        platform::begin_key_wait();
        // A watched session's key test waits for its next key, as in the runner.
        platform::waited(s.config.player ? platform::played_key_wait(*s.config.player, s.run->keys)
                                         : platform::the_host().poll_keys(s.run->keys));
        platform::end_key_wait();
    }
    if (s.run->keys.empty()) return false;
    trace_call("key_pressed 1");
    return true;
}

int32_t read_number_line() {
    auto& s = state();
    s.run->waiting_call = "read_number_line";
    for (;;) {
        s.run->editor.start_line();
        while (!s.run->editor.feed(static_cast<uint8_t>(platform::next_key()), s.run->console)) {
            s.run->changed = true;
        }
        s.run->changed = true;
        platform::the_host().line_typed(s.run->editor.line());
        platform::parse_result r = platform::parse_number(s.run->editor.line());
        if (r.kind == platform::parse_kind::number) {
            trace_call("read_number_line %" PRId32, r.value);
            return r.value;
        }
        if (r.kind == platform::parse_kind::invalid) {
            platform::show();
            std::fputs(platform::runtime_error_line, stdout);
            std::fputc('\n', stdout);
            platform::the_host().console_line(platform::runtime_error_line);
            platform::terminate(106, "end_program 106");
        }
    }
}

void clear_text_screen() {
    auto& s = state();
    s.run->console.clear();
    s.run->changed = true;
    trace_call("clear_text_screen");
}

void sound(uint16_t hertz) {
    if (hertz > 18) platform::the_host().tone(hertz);
    trace_call("sound %u", unsigned{hertz});
}

void no_sound() {
    platform::the_host().tone(0);
    trace_call("no_sound");
}

void delay(uint16_t milliseconds) {
    auto& s = state();
    platform::show();
    s.run->waiting = platform::wait_kind::delay;
    s.run->key_wait_open = false;
    s.run->delay_ms = milliseconds;
    s.run->delay_began_ms = platform::the_host().now_ms();
    platform::waited(s.config.player
                         ? platform::played_sleep(*s.config.player, milliseconds, s.run->keys)
                         : platform::the_host().sleep(milliseconds, s.run->keys));
    s.run->waiting = platform::wait_kind::none;
    s.run->program_ms += milliseconds;
    trace_call("delay %u", unsigned{milliseconds});
}

void randomize() {
    auto& s = state();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    s.run->generator.seed(static_cast<std::mt19937::result_type>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    trace_call("randomize");
}

// With POSIX's random() declared (<cstdlib> above), a call with an argument is the game's.
static_assert(std::is_same_v<decltype(random(uint16_t{1})), uint16_t>);
static_assert(std::is_same_v<decltype(random(10)), uint16_t>);

uint16_t random(uint16_t n) {
    auto& s = state();
    uint16_t value = 0;
    if (!s.run->forced_random.empty()) {
        value = s.run->forced_random.front();
        s.run->forced_random.pop_front();
        const size_t index = s.run->forced_taken++;
        if (s.config.forced_random_fits ? !s.config.forced_random_fits(index, value, n)
                                        : value >= n)
            platform::terminate(platform::forced_random_misfit_status, "bad_random");
    } else if (n > 0) {
        value = std::uniform_int_distribution<uint16_t>(0, n - 1)(s.run->generator);
    }
    trace_call("random %u %u", unsigned{n}, unsigned{value});
    if (s.config.recorder) s.config.recorder->random(n, value);
    return value;
}

std::string number_text(int32_t value) {
    return std::to_string(value);
}

void end_program(int status) {
    platform::terminate(status, "end_program " + std::to_string(status));
}
