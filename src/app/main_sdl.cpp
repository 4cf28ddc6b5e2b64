// SPDX-License-Identifier: MIT
// boltramixen: the game in a real window, with its command line and remembered settings.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "error_text.hpp"
#include "file_names.hpp"
#include "options.hpp"
#include "runtime.hpp"
#include "sdl_backend.hpp"
#include "session_file.hpp"
#include "session_playback.hpp"
#include "settings.hpp"
#include "shell/shell.hpp"
#include "version.hpp"
#ifdef _WIN32
#include "windows_messages.hpp"
#endif

namespace {

// How the program ends, for the message box's icon on Windows.
void ending(int status, bool asked_for = false) {
#ifdef _WIN32
    messages_end_with(status, asked_for);
#else
    (void)status, (void)asked_for;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const bool box = route_messages_to_console_or_box();
#else
    const bool box = false;
#endif
    platform::utf8_arguments arguments(argc, argv);
    argc = arguments.argc();
    argv = arguments.argv();
    platform::binary_standard_streams();
    platform::game_options game_options;
    if (int status = platform::parse_options(
            argc, argv, game_options, stdout, stderr,
            box ? platform::help_layout::message_box : platform::help_layout::terminal);
        status >= 0) {
        ending(status, status == 0);  // 0: --help or --version
        return status;
    }

    platform::run_options options;
    // --record: the session goes to its file as it happens. One that cannot be made ends the
    // program before the window opens.
    static platform::session_writer session;
    if (!game_options.record_path.empty()) {
        std::string error;
        if (!session.open(game_options.record_path, "boltramixen " BOLTRAMIXEN_VERSION, error)) {
            std::fprintf(stderr, "boltramixen: cannot write %s: %s\n",
                         game_options.record_path.c_str(), error.c_str());
            ending(platform::command_line_status);
            return platform::command_line_status;
        }
        options.recorder = &session;
    }
    // --play: a session read whole before the window opens; a file that cannot be read or is
    // malformed ends the program with the runner's message.
    static std::optional<platform::session> played;
    static std::optional<platform::session_playback> playback;
    static std::string played_name;
    if (!game_options.play_path.empty()) {
        played_name = game_options.play_path;
        std::string error;
        played = platform::read_session_file(played_name, error);
        if (!played) {
            std::fprintf(stderr, "boltramixen: %s\n", error.c_str());
            return platform::command_line_status;
        }
        playback.emplace(std::move(played->keys),
                         played->format == 1 ? platform::format1_think_ms : 0);
        for (const auto& r : played->randoms) options.forced_random.push_back(r.value);
        options.forced_random_fits = [](size_t index, uint16_t, uint16_t n) {
            const platform::recorded_random& r = played->randoms[index];
            if (r.n == n) return true;
            std::fprintf(
                stderr,
                "boltramixen: %s:%d: random %u %u does not fit the game's call random(%u)\n",
                played_name.c_str(), r.line, unsigned{r.n}, unsigned{r.value}, unsigned{n});
            return false;
        };
        options.at_end = [](int status) {
            if (played->end && played->end->status != status &&
                status != platform::forced_random_misfit_status && status != 0)
                std::fprintf(stderr,
                             "boltramixen: %s: the recorded game ended with status %d (%s), this "
                             "run with %d\n",
                             played_name.c_str(), played->end->status, played->end->how.c_str(),
                             status);
            return status;
        };
    }
    // What the settings file remembers, then what this run's options say instead; choices
    // made while playing go back to the file, the options do not.
    static platform::settings_values remembered;
    static platform::settings_file settings(platform::settings_path(game_options.config_path),
                                            remembered, stderr);
    platform::sdl_host_options host_options;
    host_options.window = {game_options.fullscreen.value_or(remembered.fullscreen),
                           remembered.window_width, remembered.window_height, remembered.maximised,
                           game_options.scale.value_or(remembered.scale)};
    host_options.volume = game_options.volume.value_or(remembered.volume);
    host_options.mute = game_options.mute || remembered.mute;
    host_options.hold_message = game_options.hold_message;
    host_options.captions = game_options.captions || remembered.captions;
    host_options.remember_captions = [](bool captions) {
        remembered.captions = captions;
        settings.save(remembered);
    };
    if (playback) host_options.playback = &*playback;
    // A box at the end holds only what went wrong, not a screenshot's name.
    host_options.tell_screenshots = !box;
    host_options.remember = [](bool fullscreen, bool maximised, int width, int height) {
        remembered.fullscreen = fullscreen;
        remembered.maximised = maximised;
        remembered.window_width = width;
        remembered.window_height = height;
        settings.save(remembered);
    };

    // BOLTRAMIXEN_TRACE names a file for the trace of every platform call; unset, no file. A
    // trace that cannot be written is one warning: the game plays without it.
    if (auto path = platform::environment("BOLTRAMIXEN_TRACE"); path && !path->empty()) {
        static const std::string trace_path = *path;
        options.trace = platform::open_file(trace_path, "wb");
        if (!options.trace)
            std::fprintf(stderr, "boltramixen: cannot write the trace to %s: %s\n",
                         trace_path.c_str(), platform::error_text(errno).c_str());
        options.trace_failed = [](int error) {
            std::fprintf(stderr, "boltramixen: cannot write the trace to %s: %s\n",
                         trace_path.c_str(), platform::error_text(error).c_str());
        };
    }
    options.at_end = [](int status) {
        ending(status);
        return status;
    };
    static std::unique_ptr<platform::backend> host = platform::make_sdl_backend(host_options);
    platform::start(*host, options);
    main_loop();
}
