// SPDX-License-Identifier: MIT
// boltramixen: the game in a real window, with its command line.
#include <cstdio>
#include <cstdlib>

#include "platform/file_names.hpp"
#include "platform/options.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"
#include "platform/session_file.hpp"
#include "shell/shell.hpp"
#ifdef _WIN32
#include "app/windows_messages.hpp"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    route_messages_to_console_or_box();
#endif
    platform::utf8_arguments arguments(argc, argv);
    argc = arguments.argc();
    argv = arguments.argv();
    platform::binary_standard_streams();
    platform::game_options game_options;
    if (int status = platform::parse_options(argc, argv, game_options, stdout, stderr); status >= 0)
        return status;
    platform::run_options options;
    // --record: the session goes to its file as it happens. One that cannot be made ends the
    // program before the window opens.
    static platform::session_writer session;
    if (!game_options.record_path.empty()) {
        std::string error;
        if (!session.open(game_options.record_path, "boltramixen " BOLTRAMIXEN_VERSION, error)) {
            std::fprintf(stderr, "boltramixen: cannot write %s: %s\n",
                         game_options.record_path.c_str(), error.c_str());
            return platform::command_line_status;
        }
        options.recorder = &session;
    }
    // BOLTRAMIXEN_TRACE names a file for the trace of every platform call; unset, no file.
    if (auto path = platform::environment("BOLTRAMIXEN_TRACE"); path && !path->empty()) {
        options.trace = platform::open_file(*path, "wb");
        if (!options.trace)
            std::fprintf(stderr, "boltramixen: cannot write trace %s\n", path->c_str());
    }
    static std::unique_ptr<platform::backend> host = platform::make_sdl_backend();
    platform::start(*host, options);
    main_loop();
}
