// SPDX-License-Identifier: MIT
// The pictures folder as the XDG user directories name it, and free screenshot names.
#include "screenshot.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "file_names.hpp"

namespace platform {
namespace {

#ifndef _WIN32
// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs: a quoted absolute path or one that
// starts with $HOME/, as xdg-user-dirs writes it; nothing else is expanded.
std::string from_user_dirs(const std::string& home) {
    std::string config;
    if (auto c = environment("XDG_CONFIG_HOME"); c && c->starts_with("/")) {
        config = *c;
    } else if (!home.empty()) {
        config = home + "/.config";
    } else {
        return "";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.starts_with("XDG_PICTURES_DIR=")) continue;
        l.remove_prefix(17);
        if (l.size() < 2 || l.front() != '"' || l.find('"', 1) == std::string_view::npos) continue;
        l = l.substr(1, l.find('"', 1) - 1);
        if (l.starts_with("$HOME/") || l == "$HOME") {
            if (home.empty()) continue;
            found = home + std::string(l.substr(5));
        } else if (l.starts_with("/")) {
            found = std::string(l);
        }
    }
    return found;
}
#endif

}  // namespace

std::string pictures_folder() {
#ifdef _WIN32
    const std::string home = environment("USERPROFILE").value_or("");
#else
    const std::string home = environment("HOME").value_or("");
    if (auto p = environment("XDG_PICTURES_DIR"); p && p->starts_with("/") && is_folder(*p))
        return *p;
    if (std::string listed = from_user_dirs(home); is_folder(listed)) return listed;
#endif
    if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
    return ".";
}

std::string screenshot_path(const std::string& folder, std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/boltramixen-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; file_exists(path); ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

}  // namespace platform
