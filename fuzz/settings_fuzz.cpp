// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a settings file, the player's own text. Reading never fails
// and never crashes; whatever it keeps is within each setting's range, every line of the text
// is kept as it was (so the game's next write can give it back), and each warning names the
// file and a line that exists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "message_check.hpp"
#include "settings.hpp"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::settings_values values;
    std::vector<std::string> lines;
    char* said = nullptr;
    size_t said_size = 0;
    std::FILE* warnings = open_memstream(&said, &said_size);
    platform::parse_settings(text, "f.conf", values, warnings, lines);
    std::fclose(warnings);
    const std::string warned(said, said_size);
    std::free(said);

    check(values.volume >= 0 && values.volume <= 100, "volume out of range");
    check(values.window_width >= 640 && values.window_height >= 480, "window below 640x480");
    check(values.window_width <= 16384 && values.window_height <= 16384, "window too large");
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    check(joined == text || joined + "\n" == text, "lines not kept as they were");
    for (size_t at = 0; at < warned.size();) {
        const size_t end = warned.find('\n', at);
        check(end != std::string::npos, "warning without a line end");
        const std::string_view warning(warned.data() + at, end - at);
        check(warning.starts_with("boltramixen: f.conf:"), "warning does not name the file");
        const size_t number = std::strtoul(warning.data() + 20, nullptr, 10);
        check(number >= 1 && number <= lines.size(), "warning names no line of the file");
        check(fuzzing::no_control_bytes(warning), "a control byte of the file in a warning");
        check(warning.size() <= fuzzing::longest_message, "a warning longer than its quote allows");
        at = end + 1;
    }
    return 0;
}
