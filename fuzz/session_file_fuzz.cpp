// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary text through the session-file reader, which reads files people
// hand over and edit. A file is either refused with its line number and a reason, or gives
// keys at times that never go back and random values that fit their calls. What it gives,
// written again by the session writer, reads back the same (an {idle} stays where it acts:
// before Ctrl-Break and the window's close; a key's {think} stays, and an {idle} key without
// one gets {think 0}). Any breach aborts, so libFuzzer reports a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "backend.hpp"
#include "message_check.hpp"
#include "session_file.hpp"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "session_file_fuzz: %s\n", what);
    std::abort();
}

bool acts_on_keys_before(int key) {
    return key == platform::break_key || key == platform::close_key;
}

// What the writer is told of a key read: its thinking time; an {idle} alone is a key that
// came into a key wait at once.
std::optional<uint32_t> think_of(const platform::timed_key& key) {
    if (!key.think_ms && key.idle) return 0;
    return key.think_ms;
}

std::string written_again(const platform::session& session) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    check(file != nullptr, "open_memstream failed");
    {
        platform::session_writer writer;
        writer.open(file, "fuzz", "now");
        for (const auto& r : session.randoms) writer.random(r.n, r.value);
        for (const auto& k : session.keys) writer.key(k.at_ms, k.key, think_of(k));
        if (session.end) {
            writer.end(session.end->status, session.end->how);
        } else {
            writer.end(0, "end_program");
        }
        check(writer.failure().empty(), "writing to memory failed");
    }
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto session = platform::parse_session(text, error);
    if (!session) {
        const size_t colon = error.find(": ");
        check(colon != std::string::npos && colon > 0 && colon + 2 < error.size(),
              "a refused file without 'LINE: reason'");
        for (size_t i = 0; i < colon; ++i) check(error[i] >= '0' && error[i] <= '9', "no line");
        check(fuzzing::no_control_bytes(error), "a control byte of the file in the message");
        check(error.size() <= fuzzing::longest_message, "a message longer than its quote allows");
        return 0;
    }
    uint32_t previous = 0;
    for (const auto& k : session->keys) {
        check((k.key >= 0 && k.key <= 255) || acts_on_keys_before(k.key), "an unknown key");
        check(k.at_ms >= previous, "a key earlier than the one before it");
        previous = k.at_ms;
    }
    int line = 1;
    for (const auto& r : session->randoms) {
        check(r.value < r.n || (r.n == 0 && r.value == 0), "a random value that does not fit");
        check(r.line > line, "random lines out of order");
        line = r.line;
    }
    if (session->end) check(session->end->status >= 0 && session->end->status <= 255, "status");

    const std::string again_text = written_again(*session);
    const auto again = platform::parse_session(again_text, error);
    check(again.has_value(), "a session written again is refused");
    check(again->keys.size() == session->keys.size(), "written again: other keys");
    for (size_t i = 0; i < session->keys.size(); ++i) {
        const auto &a = session->keys[i], &b = again->keys[i];
        check(a.at_ms == b.at_ms && a.key == b.key, "written again: other keys");
        check(b.think_ms == think_of(a), "written again: another {think}");
        check(b.idle == (think_of(a) && acts_on_keys_before(a.key)), "written again: other {idle}");
    }
    check(again->randoms.size() == session->randoms.size(), "written again: other randoms");
    for (size_t i = 0; i < session->randoms.size(); ++i)
        check(again->randoms[i].n == session->randoms[i].n &&
                  again->randoms[i].value == session->randoms[i].value,
              "written again: other randoms");
    if (session->end)
        check(again->end && again->end->status == session->end->status &&
                  again->end->how == session->end->how,
              "written again: another end");
    return 0;
}
