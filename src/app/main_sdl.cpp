// SPDX-License-Identifier: MIT
// boltramixen: the game in a real window, with its command line.
#include <cstdio>
#include <cstdlib>

#include "platform/options.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
    platform::game_options game_options;
    if (int status = platform::parse_options(argc, argv, game_options, stdout, stderr); status >= 0)
        return status;
    platform::run_options options;
    // BOLTRAMIXEN_TRACE names a file for the trace of every platform call; unset, no file.
    if (const char* path = std::getenv("BOLTRAMIXEN_TRACE"); path && *path) {
        options.trace = std::fopen(path, "w");
        if (!options.trace) std::fprintf(stderr, "boltramixen: cannot write trace %s\n", path);
    }
    static std::unique_ptr<platform::backend> host = platform::make_sdl_backend();
    platform::start(*host, options);
    main_loop();
}
