// SPDX-License-Identifier: MIT
// Reading, checking and rewriting the settings file.
#include "settings.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "error_text.hpp"
#include "file_names.hpp"
#include "file_sharing.hpp"
#include "input_text.hpp"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace platform {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A word of the file as it is read: in any case.
std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string yes_no(bool value) {
    return value ? "yes" : "no";
}

// Keeps a value that was read; false when there was none.
template <typename T, typename U>
bool keep(const std::optional<T>& read, U& into) {
    if (!read) return false;
    into = *read;
    return true;
}

// Every setting once: its key, the comment above it in a first run's file, the advice of a bad
// value's warning, and how its value is read and written.
struct setting {
    const char* key;
    const char* explanation;  // comment lines, separated by '\n'
    const char* advice;
    bool (*read)(std::string_view text, settings_values& values);  // false: a bad value
    std::string (*text)(const settings_values& values);
};

constexpr setting table[] = {
    {"fullscreen", "# Start in full screen: yes or no.", "use yes or no",
     [](std::string_view t, settings_values& v) { return keep(parse_yes_no(t), v.fullscreen); },
     [](const settings_values& v) { return yes_no(v.fullscreen); }},
    {"window_size",
     "# The window's size, WIDTHxHEIGHT, at least 640x480 (also the size full screen goes\n"
     "# back to).",
     "use WIDTHxHEIGHT, at least 640x480",
     [](std::string_view t, settings_values& v) {
         auto size = parse_window_size(t);
         if (size) std::tie(v.window_width, v.window_height) = *size;
         return size.has_value();
     },
     [](const settings_values& v) {
         return std::to_string(v.window_width) + "x" + std::to_string(v.window_height);
     }},
    {"maximised",
     "# Open the window maximised: yes or no (window_size is then its size once restored).",
     "use yes or no",
     [](std::string_view t, settings_values& v) { return keep(parse_yes_no(t), v.maximised); },
     [](const settings_values& v) { return yes_no(v.maximised); }},
    {"scale",
     "# How the picture fills the window: fit (the largest 4:3 area, still sharp) or\n"
     "# integer (whole multiples of 640x480 only).",
     "use fit or integer",
     [](std::string_view t, settings_values& v) {
         return keep(parse_scale_mode(lower_case(t)), v.scale);
     },
     [](const settings_values& v) { return std::string(scale_mode_name(v.scale)); }},
    {"volume", "# Sound volume from 0 to 100.", "use a whole number from 0 to 100",
     [](std::string_view t, settings_values& v) { return keep(parse_volume(t), v.volume); },
     [](const settings_values& v) { return std::to_string(v.volume); }},
    {"mute", "# No sound at all, no sound device opened: yes or no.", "use yes or no",
     [](std::string_view t, settings_values& v) { return keep(parse_yes_no(t), v.mute); },
     [](const settings_values& v) { return yes_no(v.mute); }},
    {"captions",
     "# English captions of the screens' texts beside the picture: yes or no (Alt+C toggles).",
     "use yes or no",
     [](std::string_view t, settings_values& v) { return keep(parse_yes_no(t), v.captions); },
     [](const settings_values& v) { return yes_no(v.captions); }},
};

const setting* find_setting(std::string_view key) {
    for (const setting& s : table)
        if (key == s.key) return &s;
    return nullptr;
}

// The key of a "key = value" line; nothing for a comment, a blank or a line with no '='.
std::optional<std::string_view> key_of(std::string_view line) {
    std::string_view setting = trim(line.substr(0, line.find('#')));
    size_t eq = setting.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(setting.substr(0, eq));
}

// The file a first run writes: every setting at its default, explained.
std::vector<std::string> default_lines(const settings_values& v) {
    std::vector<std::string> lines = {
        "# BOLTRAMIXEN settings: one \"key = value\" per line; lines starting with # are comments.",
        "# The game writes the choices made while playing (Alt+Enter, Alt+C, the window's size)",
        "# back here and keeps every other line. Command-line options apply to one run only.",
        "",
    };
    for (const setting& s : table) {
        std::string_view explanation = s.explanation;
        for (size_t end; (end = explanation.find('\n')) != std::string_view::npos;) {
            lines.emplace_back(explanation.substr(0, end));
            explanation.remove_prefix(end + 1);
        }
        lines.emplace_back(explanation);
        lines.push_back(std::string(s.key) + " = " + s.text(v));
    }
#ifdef _WIN32
    // Windows' line ends, which every Notepad shows as lines.
    for (std::string& line : lines) line.push_back('\r');
#endif
    return lines;
}

bool whole(std::string_view s, int& value) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return true;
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

// The file a write replaces: path, or the file its symbolic links lead to (as dotfile managers
// keep settings), so that the link stays a link.
std::string link_target(const std::string& path) {
    std::string at = path;
#ifndef _WIN32
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t size = ::readlink(at.c_str(), target, sizeof target);
        if (size < 0 || size == sizeof target) break;  // no link (or a name too long to follow)
        const std::string_view to(target, static_cast<size_t>(size));
        at = to.starts_with('/') ? std::string(to) : directory_of(at) + "/" + std::string(to);
    }
#endif
    return at;
}

}  // namespace

int read_whole_file(std::FILE* file, std::string& text) {
    return read_limited(file, settings_size_limit, text);
}

std::optional<bool> parse_yes_no(std::string_view text) {
    const std::string lower = lower_case(text);
    for (const char* yes : {"yes", "true", "on", "1"})
        if (lower == yes) return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (lower == no) return false;
    return std::nullopt;
}

std::optional<std::pair<int, int>> parse_window_size(std::string_view text) {
    size_t x = text.find_first_of("xX");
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

settings_file::settings_file(std::string path, settings_values& values, std::FILE* warnings,
                             const file_reader& reader)
    : path_(std::move(path)), held_(values), warnings_(warnings), reader_(reader) {
    if (path_.empty()) return;
    const folder_lock lock(directory_of(link_target(path_)));
    std::string text, why;
    const file_state state = read_file(text, why);
    if (state == file_state::missing) {  // a first run
        if (!make_folders(directory_of(link_target(path_)))) {
            why = error_text(errno);
        } else if (write_lines(default_lines(values), {}, why)) {
            return;
        }
        warn_write_failed(why);
        return;
    }
    if (state == file_state::unreadable) {
        // The file is never written over in this run, so that nothing of it is lost.
        read_failed_ = true;
        std::fprintf(warnings_,
                     "boltramixen: cannot read the settings in %s: %s (this run leaves the file "
                     "as it is)\n",
                     path_.c_str(), why.c_str());
    }
    std::string_view rest = text;
    skip_byte_order_mark(rest);  // as Windows editors begin a file; a save keeps it
    std::vector<std::string> lines;
    parse_settings(rest, path_, values, warnings_, lines);
    held_ = values;
}

// The settings file's text. Unreadable: why says it, and text holds the whole lines read
// before the failure (none of a file that is too large, or no regular file).
settings_file::file_state settings_file::read_file(std::string& text, std::string& why) {
    std::string refusal;
    std::FILE* in = open_regular_file(path_, refusal);
    if (!refusal.empty()) {
        why = "it is " + refusal + ", not a file";
        return file_state::unreadable;
    }
    if (!in) {
        if (errno == ENOENT || errno == ENOTDIR) return file_state::missing;
        why = error_text(errno);
        return file_state::unreadable;
    }
    const int error = reader_(in, text);
    std::fclose(in);
    if (error == 0) return file_state::read;
    if (error == EFBIG) {
        why = "it is larger than " + size_in_words(settings_size_limit) +
              ", which no settings file reaches";
        text.clear();
    } else {
        why = error_text(error);
        // The lines read before the failure count, but not one it may have cut short.
        text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
    return file_state::unreadable;
}

void settings_file::warn_write_failed(const std::string& why) {
    if (!write_failed_)
        std::fprintf(warnings_, "boltramixen: cannot write the settings to %s: %s\n", path_.c_str(),
                     why.c_str());
    write_failed_ = true;
}

void parse_settings(std::string_view text, const std::string& name, settings_values& values,
                    std::FILE* warnings, std::vector<std::string>& lines) {
    size_t number = 0;
    auto warn = [&](const std::string& problem) {
        if (!warnings) return;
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
            warn("not a \"key = value\" line: '" + quoted_input(line) + "'");
            continue;
        }
        std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        const setting* s = find_setting(key);
        if (!s) {
            warn("unknown setting '" + quoted_input(key) + "'");
        } else if (!s->read(value, values)) {
            warn("bad value '" + quoted_input(value) + "' for " + s->key + " (" + s->advice + ")");
        }
    }
}

bool settings_file::save(const settings_values& values) {
    if (path_.empty() || read_failed_) return false;
    bool changed = false;
    for (const setting& s : table) changed = changed || s.text(values) != s.text(held_);
    if (!changed) return true;
    // The file as it is now, under the lock a second game's save takes too: what it or the
    // player wrote since this run read the file stays, and only what this run changed goes in.
    const folder_lock lock(directory_of(link_target(path_)));
    std::string text, why;
    std::vector<std::string> now;
    const file_state state = read_file(text, why);
    if (state == file_state::unreadable) {
        if (!write_failed_)
            std::fprintf(warnings_,
                         "boltramixen: cannot read the settings in %s: %s (left as it is)\n",
                         path_.c_str(), why.c_str());
        write_failed_ = true;
        return false;
    }
    file_layout layout;
    if (state == file_state::missing) {
        now = default_lines(held_);  // removed meanwhile: made again, as a first run makes it
    } else {
        std::string_view rest = text;
        layout.bom = skip_byte_order_mark(rest);
        layout.final_line_end = rest.empty() || rest.back() == '\n';
        settings_values ignored;
        parse_settings(rest, path_, ignored, nullptr, now);
    }
    std::vector<std::string> lines = now;
    for (const setting& s : table) {
        const std::string value = s.text(values);
        if (value == s.text(held_)) continue;  // not changed by this run: the file's line stays
        const std::string fresh = std::string(s.key) + " = " + value;
        // The key's last line is the one that counts: the new value takes its place, and a
        // comment after it stays.
        auto line = std::find_if(lines.rbegin(), lines.rend(),
                                 [&](const std::string& l) { return key_of(l) == s.key; });
        if (line == lines.rend()) {
            // A new line ends as the file's first line does (CR LF or LF).
            const bool file_cr = !lines.empty() && lines.front().ends_with('\r');
            lines.push_back(file_cr ? fresh + "\r" : fresh);
            continue;
        }
        const size_t hash = line->find('#');
        const bool cr = line->ends_with('\r');
        *line = fresh + (hash == std::string::npos ? (cr ? "\r" : "") : "  " + line->substr(hash));
    }
    if (state == file_state::read && lines == now) {
        write_failed_ = false;
        held_ = values;
        return true;
    }
    remove_stale_temporaries();
    // A last line that had no line end keeps none while it is the file's last line, unchanged.
    layout.final_line_end = layout.final_line_end || lines.empty() || now.empty() ||
                            lines.size() != now.size() || lines.back() != now.back();
    if (!write_lines(lines, layout, why)) {
        warn_write_failed(why);
        return false;
    }
    write_failed_ = false;
    held_ = values;
    return true;
}

// The temporary files of saves whose process was killed before it could rename or remove
// them: PATH.new-PID-N beside the file, of processes that no longer run. A running game's
// is never touched.
void settings_file::remove_stale_temporaries() {
    namespace fs = std::filesystem;
    const std::string target = link_target(path_);
    const std::string folder = directory_of(target);
#ifdef _WIN32
    const size_t slash = target.find_last_of("/\\");
#else
    const size_t slash = target.rfind('/');
#endif
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + ".new-";
    std::error_code error;
    const auto as_path = [](const std::string& name) {
        return fs::path(std::u8string(name.begin(), name.end()));
    };
    for (fs::directory_iterator it(as_path(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::u8string name8 = it->path().filename().u8string();
        const std::string name(name8.begin(), name8.end());
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const size_t dash = rest.find('-');
        long pid = 0;
        int serial = 0;
        if (dash == std::string_view::npos ||
            std::from_chars(rest.data(), rest.data() + dash, pid).ptr != rest.data() + dash ||
            std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), serial).ptr !=
                rest.data() + rest.size())
            continue;
        if (pid == static_cast<long>(getpid()) || process_running(pid)) continue;
        remove_file(folder + "/" + name);
    }
}

// The whole file into a temporary one beside it, flushed to the disk, then renamed over it:
// the old file stays whole until the new one is. Through a symbolic link, the file it leads to
// is the one replaced, in its own folder.
bool settings_file::write_lines(const std::vector<std::string>& lines, const file_layout& layout,
                                std::string& why) {
    static std::atomic<int> serial = 0;
    std::string text(layout.bom ? byte_order_mark : "");
    for (const std::string& line : lines) text += line + "\n";
    if (!layout.final_line_end && !lines.empty()) text.pop_back();
    const std::string target = link_target(path_);
#ifndef _WIN32
    // A file the player made read-only stays as it is, though its folder would let a rename
    // replace it.
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && (old.st_mode & 0222) == 0) {
        why = "the file is read-only";
        return false;
    }
#endif
    const std::string temporary =
        target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    std::FILE* out = open_file(temporary, "wb");
    if (!out) {
        why = error_text(errno);
        return false;
    }
#ifndef _WIN32
    if (existed) ::fchmod(fileno(out), old.st_mode & 07777);
#endif
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
              std::fflush(out) == 0 && sync_file(out);
    if (!ok) why = error_text(errno ? errno : ENOSPC);
    if (std::fclose(out) != 0 && ok) {
        why = error_text(errno);
        ok = false;
    }
    if (ok && !replace_file(temporary, target)) {
        why = error_text(errno);
        ok = false;
    }
    if (!ok) remove_file(temporary);
    return ok;
}

}  // namespace platform
