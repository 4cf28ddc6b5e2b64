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
#include "session_attach.hpp"
#include "session_file.hpp"
#include "session_playback.hpp"
#include "session_watch.hpp"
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
    static std::optional<platform::attached_session> played;
    static std::optional<platform::session_playback> playback;
    if (!game_options.play_path.empty()) {
        std::string error;
        auto read = platform::read_session_file(game_options.play_path, error);
        if (!read) {
            std::fprintf(stderr, "boltramixen: %s\n", error.c_str());
            return platform::command_line_status;
        }
        played.emplace("boltramixen", game_options.play_path, std::move(*read));
        played->attach(options);
        playback.emplace(std::move(played->recorded().keys),
                         played->recorded().format == 1 ? platform::format1_think_ms : 0);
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
    // A watched session holds its own end (session_watch.hpp).
    host_options.hold_message = game_options.hold_message && !playback;
    host_options.captions = game_options.captions || remembered.captions;
    host_options.remember_captions = [](bool captions) {
        remembered.captions = captions;
        settings.save(remembered);
    };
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
    static std::unique_ptr<platform::sdl_host> host = platform::make_sdl_backend(host_options);
    // The session watched plays above the window, which it waits on.
    static std::optional<platform::session_watch> watch;
    if (playback) {
        // The title names the file without its folders.
        const std::string& path = played->name();
        watch.emplace(*host, *playback, path.substr(path.find_last_of("/\\") + 1));
        options.player = &*watch;
    }
    options.at_end = [](int status) {
        if (played) played->check_end(status, watch->ended_by_viewer());
        ending(status);
        return status;
    };
    platform::start(*host, options);
    main_loop();
}
