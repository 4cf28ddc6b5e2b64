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

#include "runtime.hpp"
#include "session_file.hpp"
#include "session_playback.hpp"
#include "shell/shell.hpp"
#include "version.hpp"
#include "web_host.hpp"

#define EXPORT(name) __attribute__((export_name(#name)))

namespace {

#ifdef BOLTRAMIXEN_WATCH
// What the page hands in to watch: the file's name, then its text.
std::string handed_in;
std::optional<platform::session> watched;
std::optional<platform::session_playback> playback;
std::string watched_name;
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
// A session to watch, as boltramixen --play takes one: its keys played back, its random values
// forced, and the runner's messages when they do not fit the game.
void watch(platform::run_options& options) {
    if (!watched) return;
    playback.emplace(std::move(watched->keys),
                     watched->format == 1 ? platform::format1_think_ms : 0);
    web::play(*playback);
    for (const auto& r : watched->randoms) options.forced_random.push_back(r.value);
    options.forced_random_fits = [](size_t index, uint16_t, uint16_t n) {
        const platform::recorded_random& r = watched->randoms[index];
        if (r.n == n) return true;
        std::fprintf(stderr,
                     "boltramixen: %s:%d: random %u %u does not fit the game's call random(%u)\n",
                     watched_name.c_str(), r.line, unsigned{r.n}, unsigned{r.value}, unsigned{n});
        return false;
    };
    options.at_end = [](int status) {
        if (watched->end && watched->end->status != status &&
            status != platform::forced_random_misfit_status && status != 0)
            std::fprintf(stderr,
                         "boltramixen: %s: the recorded game ended with status %d (%s), this run "
                         "with %d\n",
                         watched_name.c_str(), watched->end->status, watched->end->how.c_str(),
                         status);
        return status;
    };
}
#endif

// True, with options set to watch it, when the page handed in a session to watch (never in
// boltramixen.wasm, which has no session reader).
bool watching([[maybe_unused]] platform::run_options& options) {
#ifdef BOLTRAMIXEN_WATCH
    if (watched) {
        watch(options);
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

// Room for size bytes the page writes before watch_session: a session file's name, its text.
EXPORT(session_area) char* session_area(uint32_t size) {
    handed_in.resize(size);
    return handed_in.data();
}

// Reads the session in session_area, whose first name_length bytes are its file's name, to be
// watched by run. False, with the runner's message on standard error, when it is malformed.
EXPORT(watch_session) bool watch_session(uint32_t name_length) {
    watched_name = handed_in.substr(0, name_length);
    std::string error;
    watched = platform::parse_session(std::string_view(handed_in).substr(name_length), error);
    handed_in = std::string();
    if (!watched) std::fprintf(stderr, "boltramixen: %s:%s\n", watched_name.c_str(), error.c_str());
    return watched.has_value();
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
