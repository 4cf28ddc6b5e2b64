// SPDX-License-Identifier: MIT
// boltramixen.wasm's program: the game behind the browser's host, started once by the page.
#include <cstdlib>

#include "runtime.hpp"
#include "shell/shell.hpp"
#include "web_host.hpp"

// The program, started once by the host after _initialize; it ends through exit, never here.
__attribute__((export_name("run"))) void run() {
    platform::run_options options;
    // The page sets BOLTRAMIXEN_TRACE when its address asks for the trace; each line goes to
    // the browser's console.
    if (const char* wanted = std::getenv("BOLTRAMIXEN_TRACE"); wanted && *wanted) {
        options.trace = web::open_trace();
    }
    platform::start(web::host_backend(), options);
    main_loop();
}
