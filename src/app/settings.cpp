// SPDX-License-Identifier: MIT
// Reading, checking and rewriting the settings file.
#include "settings.hpp"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "file_names.hpp"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr const char* keys[] = {"fullscreen", "window_size", "scale", "volume", "mute"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string value_text(const settings_values& v, std::string_view key) {
    if (key == "fullscreen") return v.fullscreen ? "yes" : "no";
    if (key == "window_size")
        return std::to_string(v.window_width) + "x" + std::to_string(v.window_height);
    if (key == "scale") return scale_mode_name(v.scale);
    if (key == "volume") return std::to_string(v.volume);
    return v.mute ? "yes" : "no";
}

// The file a first run writes: every setting at its default, explained.
std::vector<std::string> default_lines(const settings_values& v) {
    return {
        "# BOLTRAMIXEN settings: one \"key = value\" per line; lines starting with # are comments.",
        "# The game writes the choices made while playing (Alt+Enter, the window's size) back",
        "# here and keeps every other line. Command-line options apply to one run only.",
        "",
        "# Start in full screen: yes or no.",
        "fullscreen = " + value_text(v, "fullscreen"),
        "# The window's size, WIDTHxHEIGHT, at least 640x480 (also the size full screen goes",
        "# back to).",
        "window_size = " + value_text(v, "window_size"),
        "# How the picture fills the window: fit (the largest 4:3 area, still sharp) or",
        "# integer (whole multiples of 640x480 only).",
        "scale = " + value_text(v, "scale"),
        "# Sound volume from 0 to 100.",
        "volume = " + value_text(v, "volume"),
        "# No sound at all, no sound device opened: yes or no.",
        "mute = " + value_text(v, "mute"),
    };
}

bool whole(std::string_view s, int& value) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return true;
}

std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 60)) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    if (s.size() > 60) out += "...";
    return out;
}

std::string directory_of(const std::string& path) {
#ifdef _WIN32
    size_t slash = path.find_last_of("/\\");
#else
    size_t slash = path.rfind('/');
#endif
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<bool> parse_yes_no(std::string_view text) {
    for (const char* yes : {"yes", "true", "on", "1"})
        if (text == yes) return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (text == no) return false;
    return std::nullopt;
}

std::optional<std::pair<int, int>> parse_window_size(std::string_view text) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return std::nullopt;
    if (w < 640 || h < 480 || w > 16384 || h > 16384) return std::nullopt;
    return std::pair{w, h};
}

std::string settings_path(const std::string& override_path) {
    if (!override_path.empty()) return override_path;
    if (auto file = environment("BOLTRAMIXEN_CONFIG"); file && !file->empty()) return *file;
#ifdef _WIN32
    if (auto data = environment("APPDATA"); data && !data->empty())
        return *data + "\\boltramixen\\boltramixen.conf";
#else
    if (auto config = environment("XDG_CONFIG_HOME"); config && config->starts_with("/"))
        return *config + "/boltramixen/boltramixen.conf";
    if (auto home = environment("HOME"); home && !home->empty())
        return *home + "/.config/boltramixen/boltramixen.conf";
#endif
    return "";
}

settings_file::settings_file(std::string path, settings_values& values, std::FILE* warnings)
    : path_(std::move(path)), warnings_(warnings) {
    if (path_.empty()) return;
    std::FILE* in = open_file(path_, "rb");
    if (!in) {
        if (errno == ENOENT) {
            make_folders(directory_of(path_));
            lines_ = default_lines(values);
            std::string why;
            if (!write_lines(lines_, why)) {
                write_failed_ = true;
                std::fprintf(warnings_, "boltramixen: cannot write the settings to %s: %s\n",
                             path_.c_str(), why.c_str());
            }
        } else {
            std::fprintf(warnings_, "boltramixen: cannot read the settings in %s: %s\n",
                         path_.c_str(), std::strerror(errno));
        }
        return;
    }
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    std::fclose(in);
    parse_settings(text, path_, values, warnings_, lines_);
}

void parse_settings(std::string_view text, const std::string& name, settings_values& values,
                    std::FILE* warnings, std::vector<std::string>& lines) {
    size_t number = 0;
    auto warn = [&](const std::string& problem) {
        std::fprintf(warnings, "boltramixen: %s:%zu: %s\n", name.c_str(), number, problem.c_str());
    };
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        lines.emplace_back(raw);
        ++number;
        std::string_view line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            warn("not a \"key = value\" line: '" + printable(line) + "'");
            continue;
        }
        std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        auto bad = [&](const char* want) {
            warn("bad value '" + printable(value) + "' for " + std::string(key) + " (" + want +
                 ")");
        };
        if (key == "fullscreen" || key == "mute") {
            auto b = parse_yes_no(value);
            if (!b) {
                bad("use yes or no");
            } else {
                (key == "mute" ? values.mute : values.fullscreen) = *b;
            }
        } else if (key == "window_size") {
            auto size = parse_window_size(value);
            if (!size) {
                bad("use WIDTHxHEIGHT, at least 640x480");
            } else {
                values.window_width = size->first;
                values.window_height = size->second;
            }
        } else if (key == "scale") {
            auto mode = parse_scale_mode(value);
            if (!mode) {
                bad("use fit or integer");
            } else {
                values.scale = *mode;
            }
        } else if (key == "volume") {
            auto volume = parse_volume(value);
            if (!volume) {
                bad("use a whole number from 0 to 100");
            } else {
                values.volume = *volume;
            }
        } else {
            warn("unknown setting '" + printable(key) + "'");
        }
    }
}

bool settings_file::save(const settings_values& values) {
    if (path_.empty() || write_failed_) return false;
    std::vector<std::string> lines = lines_;
    for (const char* key : keys) {
        const std::string fresh = std::string(key) + " = " + value_text(values, key);
        bool found = false;
        for (std::string& line : lines) {
            std::string_view setting = trim(std::string_view(line).substr(0, line.find('#')));
            size_t eq = setting.find('=');
            if (eq == std::string_view::npos || trim(setting.substr(0, eq)) != key) continue;
            // The setting's own line, in its place; a comment after it stays.
            size_t hash = line.find('#');
            line = fresh + (hash == std::string::npos ? "" : "  " + line.substr(hash));
            found = true;
        }
        if (!found) lines.push_back(fresh);
    }
    if (lines == lines_) return true;
    std::string why;
    if (!write_lines(lines, why)) {
        write_failed_ = true;
        std::fprintf(warnings_, "boltramixen: cannot write the settings to %s: %s\n", path_.c_str(),
                     why.c_str());
        return false;
    }
    lines_ = std::move(lines);
    return true;
}

// The whole file into a temporary one beside it, flushed to the disk, then renamed over it:
// the old file stays whole until the new one is.
bool settings_file::write_lines(const std::vector<std::string>& lines, std::string& why) {
    static std::atomic<int> serial = 0;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
#ifndef _WIN32
    // A file the player made read-only stays as it is, though its folder would let a rename
    // replace it.
    struct stat old {};
    const bool existed = ::stat(path_.c_str(), &old) == 0;
    if (existed && (old.st_mode & 0222) == 0) {
        why = "the file is read-only";
        return false;
    }
#endif
    const std::string temporary =
        path_ + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    std::FILE* out = open_file(temporary, "wb");
    if (!out) {
        why = std::strerror(errno);
        return false;
    }
#ifndef _WIN32
    if (existed) ::fchmod(fileno(out), old.st_mode & 07777);
#endif
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
              std::fflush(out) == 0 && sync_file(out);
    if (!ok) why = std::strerror(errno ? errno : ENOSPC);
    if (std::fclose(out) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && !replace_file(temporary, path_)) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) remove_file(temporary);
    return ok;
}

}  // namespace platform
