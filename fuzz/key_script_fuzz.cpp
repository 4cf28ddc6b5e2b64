// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary text through the replay's key-script parser, the runner's user
// input. A script is either refused with a reason, or gives keys that are bytes, Ctrl-Break
// or the window's close at times that never go back. Two further checks need no second parser:
// the keys written back as a plain script ({xHH}, {Break}, {Close}, {idle}, {think MS}, {wait
// MS}) parse to the same keys, and a script typed twice gives its keys twice, the second time
// later by the script's own length in time. Any breach aborts, so libFuzzer reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.hpp"
#include "key_script.hpp"
#include "message_check.hpp"

namespace {

using platform::timed_key;
using keys = std::vector<timed_key>;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "key_script_fuzz: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

bool same(const keys& a, const keys& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].at_ms != b[i].at_ms || a[i].key != b[i].key || a[i].idle != b[i].idle ||
            a[i].think_ms != b[i].think_ms)
            return false;
    return true;
}

// The keys written back as a script of braced bytes, breaks and waits only.
std::string written_back(const keys& parsed) {
    static const char digits[] = "0123456789ABCDEF";
    std::string script;
    uint32_t now = 0;
    for (const timed_key& k : parsed) {
        if (k.at_ms != now) script += "{wait " + std::to_string(k.at_ms - now) + "}";
        now = k.at_ms;
        if (k.think_ms) script += "{think " + std::to_string(*k.think_ms) + "}";
        if (k.idle) script += "{idle}";
        if (k.key == platform::break_key) {
            script += "{Break}";
        } else if (k.key == platform::close_key) {
            script += "{Close}";
        } else {
            script += "{x";
            script += digits[k.key >> 4];
            script += digits[k.key & 15];
            script += "}";
        }
    }
    return script;
}

// The script's length in time: the sum of its waits, which stand only in "{wait MS}".
uint64_t script_length(std::string_view script) {
    uint64_t total = 0;
    for (size_t at = script.find("{wait "); at != std::string_view::npos;
         at = script.find("{wait ", at + 1)) {
        // Only waits that the parser accepted are counted; it read the script, so every
        // "{wait " whose brace opened a name is a valid wait. A "{wait " inside another name
        // cannot occur, since names end at the first '}' and hold no '{' at their start.
        const size_t close = script.find('}', at);
        total +=
            std::strtoull(std::string(script.substr(at + 6, close - at - 6)).c_str(), nullptr, 10);
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<keys> parsed = platform::parse_key_script(script, error);
    if (!parsed) {
        check(!error.empty(), "a refused script without a reason");
        check(fuzzing::no_control_bytes(error), "a control byte of the script in the message");
        check(error.size() <= fuzzing::longest_message, "a message longer than its quote allows");
        return 0;
    }
    const uint64_t length = script_length(script);
    check(length <= UINT32_MAX, "a script longer in time than the clock is accepted");
    uint32_t previous = 0;
    for (const timed_key& k : *parsed) {
        check((k.key >= 0 && k.key <= 255) || k.key == platform::break_key ||
                  k.key == platform::close_key,
              "a key that is neither a byte, Ctrl-Break nor the window's close");
        check(k.at_ms >= previous, "a key earlier than the one before it");
        previous = k.at_ms;
    }

    std::string again_error;
    const std::optional<keys> again =
        platform::parse_key_script(written_back(*parsed), again_error);
    check(again.has_value(), "the keys written back are refused");
    check(same(*again, *parsed), "the keys written back parse to other keys");

    const std::string twice = std::string(script) + std::string(script);
    const std::optional<keys> doubled = platform::parse_key_script(twice, again_error);
    if (2 * length > UINT32_MAX) {
        check(!doubled.has_value(), "a script longer in time than the clock is accepted");
        return 0;
    }
    check(doubled.has_value(), "a script typed twice is refused");
    // An {idle} at the end of the first copy holds the second copy's first key.
    const std::optional<keys> held =
        platform::parse_key_script(std::string(script) + "{x00}", again_error);
    const bool idle_at_end = held && held->back().idle;
    const std::optional<uint32_t> think_at_end = held ? held->back().think_ms : std::nullopt;
    keys expected = *parsed;
    for (const timed_key& k : *parsed)
        expected.push_back({static_cast<uint32_t>(k.at_ms + length), k.key, k.idle, k.think_ms});
    if (idle_at_end && !parsed->empty()) expected[parsed->size()].idle = true;
    // A {think} at its end goes to the second copy's first key, unless that has its own.
    if (think_at_end && !parsed->empty() && !expected[parsed->size()].think_ms)
        expected[parsed->size()].think_ms = think_at_end;
    check(same(*doubled, expected), "a script typed twice does not give its keys twice");
    return 0;
}
