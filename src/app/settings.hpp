// SPDX-License-Identifier: MIT
// The remembered settings: a plain "key = value" file with "#" comments that belongs to the
// player. Reading never fails (a bad line warns and keeps that setting's default); the game's
// own writes keep every other line and go through a temporary file renamed over the old one.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"

namespace platform {

struct settings_values {
    bool fullscreen = false;
    int window_width = 640;  // the window's size, also the one full screen goes back to
    int window_height = 480;
    bool maximised = false;  // the window opens maximised; window_size is its size restored
    scale_mode scale = scale_mode::fit;
    int volume = 100;
    bool mute = false;
};

// Where the settings live: override (from --config) if given, else $BOLTRAMIXEN_CONFIG, else
// $XDG_CONFIG_HOME/boltramixen/boltramixen.conf, else ~/.config/boltramixen/boltramixen.conf;
// empty when there is no home to put it in.
std::string settings_path(const std::string& override_path);

class settings_file {
  public:
    // Reads path into values. A missing file is written with the defaults, explained; a line
    // that is malformed, an unknown key or a bad value writes one warning to warnings (file,
    // line number, problem) and leaves that setting as it was.
    settings_file(std::string path, settings_values& values, std::FILE* warnings);

    // Writes values, keeping the player's other lines and comments. The first failure (a
    // read-only file or folder, a full disk) writes one line to warnings; later saves then
    // stay silent. The old file is never left half-written. True when the file now holds them.
    bool save(const settings_values& values);

    const std::string& path() const { return path_; }

  private:
    bool write_lines(const std::vector<std::string>& lines, std::string& why);

    std::string path_;
    std::vector<std::string> lines_;  // the file as last read or written
    std::FILE* warnings_;
    bool write_failed_ = false;
};

// Reads a settings file's text into values; name is the file's name in the warnings. Every
// line of text goes to lines, as it was.
void parse_settings(std::string_view text, const std::string& name, settings_values& values,
                    std::FILE* warnings, std::vector<std::string>& lines);

// The settings file's reading of one value.
std::optional<bool> parse_yes_no(std::string_view text);
std::optional<std::pair<int, int>> parse_window_size(std::string_view text);

}  // namespace platform
