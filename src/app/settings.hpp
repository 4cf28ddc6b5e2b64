// SPDX-License-Identifier: MIT
// The remembered settings: a plain "key = value" file with "#" comments that belongs to the
// player. Reading never fails (a bad line warns and keeps that setting's default); the game's
// own writes change only the lines of the settings it changed, keep every other line byte for
// byte, and go through a temporary file renamed over the old one.
#pragma once

#include <cstdio>
#include <functional>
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
    bool captions = false;  // English captions of the screens in the window
};

// Where the settings live: override (from --config) if given, else $BOLTRAMIXEN_CONFIG, else
// $XDG_CONFIG_HOME/boltramixen/boltramixen.conf, else ~/.config/boltramixen/boltramixen.conf;
// empty when there is no home to put it in.
std::string settings_path(const std::string& override_path);

// Reads the whole of an open file onto the end of text: 0, or the errno of the read that
// failed, with text holding what came before it; EFBIG past settings_size_limit (1 MiB).
using file_reader = std::function<int(std::FILE* file, std::string& text)>;
int read_whole_file(std::FILE* file, std::string& text);

class settings_file {
  public:
    // Reads path into values. A missing file is written with the defaults, explained; a line
    // that is malformed, an unknown key or a bad value writes one warning to warnings (file,
    // line number, problem) and leaves that setting as it was. A file that is there but
    // cannot be read in full, is larger than 1 MiB, or is no regular file (a FIFO, a device,
    // a folder) is one warning: values take what could be read, and this run never writes
    // over the file. A UTF-8 byte-order mark before the first line is skipped.
    settings_file(std::string path, settings_values& values, std::FILE* warnings,
                  const file_reader& reader = read_whole_file);

    // Writes the settings that this run changed since it read or last saved them, each in the
    // place of its line. The file is read again first, under a lock that another game's save
    // takes too, so that every other line stays as it is now: the player's edits and another
    // game's saves made meanwhile are kept (a byte-order mark too). A failure (a read-only
    // file or folder, a full disk) writes one line to warnings; saves after it try again,
    // silently until one succeeds. The old file is never left half-written, a symbolic link
    // stays a link (the file it leads to is replaced), and the temporary files that killed
    // games left beside the file are removed. True when the file now holds the values.
    bool save(const settings_values& values);

    const std::string& path() const { return path_; }

  private:
    enum class file_state { read, missing, unreadable };
    struct file_layout {
        bool bom = false;            // a byte-order mark before the first line
        bool final_line_end = true;  // whether the last line ends with a line end
    };
    file_state read_file(std::string& text, std::string& why);
    bool write_lines(const std::vector<std::string>& lines, const file_layout& layout,
                     std::string& why);
    void warn_write_failed(const std::string& why);
    void remove_stale_temporaries();

    std::string path_;
    settings_values held_;  // what the file said for this run's settings, as last read or saved
    std::FILE* warnings_;
    file_reader reader_;
    bool write_failed_ = false;  // the last save failed: the next says nothing unless it succeeds
    bool read_failed_ = false;   // the file could not be read in full: it is never written
};

// Reads a settings file's text into values; name is the file's name in the warnings (none when
// warnings is null). Every line of text goes to lines, as it was.
void parse_settings(std::string_view text, const std::string& name, settings_values& values,
                    std::FILE* warnings, std::vector<std::string>& lines);

// The settings file's reading of one value; yes, no and their synonyms in any case.
std::optional<bool> parse_yes_no(std::string_view text);
std::optional<std::pair<int, int>> parse_window_size(std::string_view text);

}  // namespace platform
