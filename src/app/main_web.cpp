// SPDX-License-Identifier: MIT
// boltramixen.wasm's program: the game behind the browser's host, started once by the page.
// A game played is recorded as a session file in memory, which the page saves on request.
// Built with BOLTRAMIXEN_WATCH it is boltramixen-watch.wasm, which the page fetches only to
// watch a session: a session it hands in is watched instead, as boltramixen --play watches one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "input_text.hpp"
#include "runtime.hpp"
#include "session_attach.hpp"
#include "session_file.hpp"
#include "session_playback.hpp"
#include "session_watch.hpp"
#include "shell/shell.hpp"
#include "version.hpp"
#include "web_host.hpp"

#define EXPORT(name) __attribute__((export_name(#name)))

namespace {

#ifdef BOLTRAMIXEN_WATCH
// What the page hands in to watch: the file's name, then its text.
std::string handed_in;
std::optional<platform::attached_session> watched;
std::optional<platform::session_playback> playback;
std::optional<platform::session_watch> watch;
#endif

// The game being played, as its session file says it so far.
std::string recorded;
platform::session_writer recorder;

ssize_t record_write(void*, const char* text, size_t length) {
    recorded.append(text, length);
    return static_cast<ssize_t>(length);
}

// Now, as a session file's first comment gives it: "2026-12-22 18:30:12 UTC".
std::string utc_now() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()}, int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

#ifdef BOLTRAMIXEN_WATCH
// A session to watch, as boltramixen --play takes one: its keys played back above the page's
// host, its random values forced, and the runner's messages when they do not fit the game.
void watch_it(platform::run_options& options) {
    if (!watched) return;
    watched->attach(options);
    playback.emplace(std::move(watched->recorded().keys),
                     watched->recorded().format == 1 ? platform::format1_think_ms : 0);
    watch.emplace(web::watch_host(), *playback, watched->name());
    options.player = &*watch;
    options.at_end = [](int status) {
        watched->check_end(status, watch->ended_by_viewer());
        return status;
    };
}
#endif

// True, with options set to watch it, when the page handed in a session to watch (never in
// boltramixen.wasm, which has no session reader).
bool watching([[maybe_unused]] platform::run_options& options) {
#ifdef BOLTRAMIXEN_WATCH
    if (watched) {
        watch_it(options);
        return true;
    }
#endif
    return false;
}

// The game to be played recorded, in recorded.
void record(platform::run_options& options) {
    if (std::FILE* file = fopencookie(nullptr, "w", {nullptr, record_write, nullptr, nullptr})) {
        recorder.open(file, "boltramixen " BOLTRAMIXEN_VERSION, utc_now());
        options.recorder = &recorder;
    }
}

}  // namespace

extern "C" {

#ifdef BOLTRAMIXEN_WATCH

// Room for the bytes the page writes before watch_session: a session file's name
// (name_length bytes), then its text. Nothing, with the reader's message on standard error,
// for a text larger than any session, as boltramixen --play refuses it.
EXPORT(session_area) char* session_area(uint32_t name_length, uint32_t text_length) {
    if (text_length > platform::session_size_limit) {
        std::fprintf(stderr,
                     "boltramixen: cannot read the session: it is larger than %s, which no "
                     "session reaches\n",
                     platform::size_in_words(platform::session_size_limit).c_str());
        return nullptr;
    }
    handed_in.resize(size_t{name_length} + text_length);
    return handed_in.data();
}

// Reads the session in session_area, whose first name_length bytes are its file's name, to be
// watched by run. False, with the runner's message on standard error, when it is malformed.
EXPORT(watch_session) bool watch_session(uint32_t name_length) {
    const std::string name = handed_in.substr(0, name_length);
    std::string error;
    auto read = platform::parse_session(std::string_view(handed_in).substr(name_length), error);
    handed_in = std::string();
    if (!read) {
        std::fprintf(stderr, "boltramixen: %s:%s\n", name.c_str(), error.c_str());
        return false;
    }
    watched.emplace("boltramixen", name, std::move(*read));
    return true;
}
#endif

// The session of the game played so far (or to its end), as its file holds it: UTF-8 text at
// recorded_session, recorded_session_size bytes.
EXPORT(recorded_session) const char* recorded_session() {
    return recorded.data();
}
EXPORT(recorded_session_size) uint32_t recorded_session_size() {
    return static_cast<uint32_t>(recorded.size());
}

// The program, started once by the host after _initialize; it ends through exit, never here.
EXPORT(run) void run() {
    platform::run_options options;
    // The page sets BOLTRAMIXEN_TRACE when its address asks for the trace; each line goes to
    // the browser's console.
    if (const char* wanted = std::getenv("BOLTRAMIXEN_TRACE"); wanted && *wanted) {
        options.trace = web::open_trace();
    }
    if (!watching(options)) record(options);
    platform::start(web::host_backend(), options);
    main_loop();
}
}
