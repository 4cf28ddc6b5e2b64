// SPDX-License-Identifier: MIT
// The pictures folder as the XDG user directories name it, and free screenshot names.
#include "screenshot.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "file_names.hpp"

#ifdef _WIN32
#include <windows.h>  // first: shlobj.h builds on it
#endif
#ifdef _WIN32
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace platform {
namespace {

#ifdef _WIN32
constexpr char separator = '\\';

// The Pictures known folder, wherever the player or an administrator moved it (another drive,
// OneDrive); empty when Windows names none.
std::string known_pictures_folder() {
    wchar_t* path = nullptr;
    std::string found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &path))) {
        if (int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
            size > 1) {
            found.resize(size);
            WideCharToMultiByte(CP_UTF8, 0, path, -1, found.data(), size, nullptr, nullptr);
            found.pop_back();  // the terminating zero
        }
    }
    CoTaskMemFree(path);
    return found;
}
#else
constexpr char separator = '/';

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
    if (std::string known = known_pictures_folder(); is_folder(known)) return known;
    const std::string home = environment("USERPROFILE").value_or("");
    if (!home.empty() && is_folder(home + "\\Pictures")) return home + "\\Pictures";
#else
    const std::string home = environment("HOME").value_or("");
    if (auto p = environment("XDG_PICTURES_DIR"); p && p->starts_with("/") && is_folder(*p))
        return *p;
    if (std::string listed = from_user_dirs(home); is_folder(listed)) return listed;
    if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
#endif
    return ".";
}

namespace {

// The name number n of a screenshot's names: base.png, then base-2.png, base-3.png...
std::string numbered(const std::string& base, int n) {
    return n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
}

std::string base_name(const std::string& folder, std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return folder + separator + "boltramixen-" + stamp;
}

}  // namespace

std::string screenshot_path(const std::string& folder, std::time_t when) {
    const std::string base = base_name(folder, when);
    int n = 1;
    while (file_exists(numbered(base, n))) ++n;
    return numbered(base, n);
}

std::FILE* create_screenshot_file(const std::string& folder, std::time_t when, std::string& path,
                                  const std::function<void(const std::string&)>& before_create) {
    const std::string base = base_name(folder, when);
    int n = 1;
    while (file_exists(numbered(base, n))) ++n;  // a start past the names surely taken
    for (;; ++n) {
        path = numbered(base, n);
        if (before_create) before_create(path);
        if (std::FILE* file = create_new_file(path)) return file;
        if (errno != EEXIST) return nullptr;
    }
}

}  // namespace platform
