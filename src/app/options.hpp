// SPDX-License-Identifier: MIT
// The game's command line: GNU-style options parsed with getopt_long, its --help text and its
// error lines. Hosts share it; what an option leaves unset comes from the settings file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "sharp_scale.hpp"

namespace platform {

struct game_options {
    std::optional<bool> fullscreen;  // -f / -w; unset: as remembered
    std::optional<scale_mode> scale;
    std::optional<int> volume;  // 0..100
    bool mute = false;          // no sound device is opened at all
    bool captions = false;      // --captions: English captions for this run
    std::string config_path;    // --config; empty: BOLTRAMIXEN_CONFIG or the XDG place
    bool hold_message = false;  // keep a runtime error's or Ctrl-Break's message on screen
    std::string record_path;    // --record: the session file to write as the game goes; or none
    std::string play_path;      // --play: a session file to play in the window; or none
};

// Status of a command line the program refuses before the game starts.
constexpr int command_line_status = 2;

// Where --help is read: a terminal (aligned columns, lines of at most 80 characters) or a
// message box in a proportional font (one option a line, unpadded; a paragraph a line, which
// the box wraps).
enum class help_layout { terminal, message_box };
// Whose names --help gives the settings file: a POSIX system's or Windows'.
enum class help_system { posix, windows };
#ifdef _WIN32
constexpr help_system this_system = help_system::windows;
#else
constexpr help_system this_system = help_system::posix;
#endif

// The --help text.
std::string help_text(help_system system, help_layout layout);

// Parses argv. Returns -1 when the game is to run with options filled in; otherwise the
// status to end with at once, after --help (this system's, laid out for layout) or --version
// went to out (status 0) or an error line and the hint to --help went to err (status 2).
int parse_options(int argc, char** argv, game_options& options, std::FILE* out, std::FILE* err,
                  help_layout layout = help_layout::terminal);

// "fit" or "integer" as the mode, or nothing.
std::optional<scale_mode> parse_scale_mode(std::string_view text);
const char* scale_mode_name(scale_mode mode);
// A whole number from 0 to 100, digits only.
std::optional<int> parse_volume(std::string_view text);

}  // namespace platform
