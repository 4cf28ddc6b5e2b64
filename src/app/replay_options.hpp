// SPDX-License-Identifier: MIT
// boltramixen-replay's command line: its option table, --help text, the checks of what goes
// together, and its error lines, parsed as the game's own options are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "key_script.hpp"

namespace platform {

struct replay_options {
    // Where the keys come from: exactly one of these three.
    std::optional<std::vector<timed_key>> keys;          // the KEYS argument, parsed
    std::optional<std::string> keys_path;                // --keys FILE ("-": standard input)
    std::optional<std::string> session_path;             // --session FILE
    std::optional<std::vector<uint16_t>> forced_random;  // --random LIST
    std::optional<std::string> trace_path;               // --trace FILE ("-": standard output)
    std::optional<std::string> frame_path;               // --frame FILE ("-": standard output)
    // --print-keys KEYS: only the key presses that type KEYS are printed, nothing is run.
    std::optional<std::vector<timed_key>> print_keys;
};

// Status of a command line, input or output the runner refuses.
constexpr int replay_refused_status = 2;

// Parses argv. Returns -1 when the run is to go ahead with options filled in; otherwise the
// status to end with at once, after --help or --version went to out (status 0) or an error
// line and the hint to --help went to err (status 2).
int parse_replay_options(int argc, char** argv, replay_options& options, std::FILE* out,
                         std::FILE* err);

}  // namespace platform
