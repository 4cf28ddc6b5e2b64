// SPDX-License-Identifier: MIT
// boltramixen-replay: runs the game headless on a virtual clock with scripted keys, writing the
// trace of every platform call and the final picture.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_names.hpp"
#include "platform/headless_backend.hpp"
#include "platform/key_script.hpp"
#include "platform/runtime.hpp"
#include "shell/shell.hpp"

namespace {

constexpr int usage_status = 2;

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "boltramixen-replay: %s\n"
                 "usage: boltramixen-replay [--random LIST] [--trace FILE] [--frame FILE] KEYS\n",
                 why.c_str());
    std::exit(usage_status);
}

std::vector<uint16_t> parse_random_list(std::string_view list) {
    std::vector<uint16_t> values;
    if (list.empty()) return values;
    size_t pos = 0;
    for (;;) {
        size_t comma = list.find(',', pos);
        std::string_view item =
            list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos);
        uint16_t value = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size())
            usage("--random: '" + std::string(item) + "' is not a number from 0 to 65535");
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    platform::utf8_arguments arguments(argc, argv);
    argc = arguments.argc();
    argv = arguments.argv();
    platform::binary_standard_streams();
    platform::run_options options;
    std::string trace_path, frame_path;
    std::optional<std::string> keys;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(std::string(arg) + " needs a value");
            return argv[++i];
        };
        if (arg == "--random") {
            options.forced_random = parse_random_list(value());
        } else if (arg == "--trace") {
            trace_path = value();
        } else if (arg == "--frame") {
            frame_path = value();
        } else if (arg == "--") {
            if (i + 1 < argc) keys = argv[++i];
            if (i + 1 < argc) usage("more than one KEYS argument");
        } else if (arg.starts_with("--")) {
            usage("unknown option " + std::string(arg));
        } else if (keys) {
            usage("more than one KEYS argument");
        } else {
            keys = std::string(arg);
        }
    }
    if (!keys) usage("no KEYS given");
    std::string error;
    auto script = platform::parse_key_script(*keys, error);
    if (!script) usage("KEYS: " + error);
    if (trace_path == "-") {
        options.trace = stdout;
    } else if (!trace_path.empty()) {
        options.trace = platform::open_file(trace_path, "wb");
        if (!options.trace) usage("cannot write " + trace_path);
    }
    options.forced_random_misfit = [](uint16_t value, uint16_t n) {
        std::fprintf(stderr, "boltramixen-replay: --random value %u does not fit random(%u)\n",
                     unsigned{value}, unsigned{n});
    };
    static platform::headless_backend host(std::move(*script), frame_path);
    platform::start(host, options);
    main_loop();
}
