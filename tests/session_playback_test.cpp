// SPDX-License-Identifier: MIT
// A session played in real time: each key comes at its place on the program's clock and, in a
// key wait, after its recorded thinking time (some 150 ms in a file of format 1), and the
// program meets the keys at the same points of its run as in the runner.
#include "session_playback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script.hpp"
#include "session_file.hpp"

namespace {

// A program that does steps in order ("key": takes a key, waiting for one when none is there;
// "delay N"), time passing only while it waits, against a host that plays script as the SDL
// host does. Returns when each key entered the keyboard buffer ("KEY@MS", in real ms from the
// start), and "closed@MS" or "out@MS" where a wait ended the program.
std::string played(const std::string& script, uint32_t unmarked_think_ms,
                   const std::vector<std::string>& steps) {
    std::string error;
    auto keys = platform::parse_key_script(script, error);
    if (!keys) return "bad script: " + error;
    platform::session_playback playback(std::move(*keys), unmarked_think_ms);
    platform::key_queue buffer;
    uint32_t now = 0;
    std::string log;
    auto note = [&](const std::string& what) { log += (log.empty() ? "" : " ") + what; };
    buffer.on_enter(
        [&](int key, bool) { note(platform::key_text(key) + "@" + std::to_string(now)); });
    for (const std::string& step : steps) {
        const uint32_t began = now;
        if (step == "key") {
            if (buffer.empty()) {
                playback.begin_key_wait();
                for (;;) {
                    const auto next = playback.key_wait(buffer, now - began);
                    if (next.end == platform::wait_end::window_closed) {
                        note("closed@" + std::to_string(now));
                        return log;
                    }
                    if (!buffer.empty()) break;
                    if (!next.next_ms) {
                        note("out@" + std::to_string(now));
                        return log;
                    }
                    now = began + *next.next_ms;
                }
            }
            buffer.pop_front();
        } else {
            const auto ms = static_cast<uint16_t>(std::stoi(step.substr(6)));
            playback.begin_sleep(ms);
            for (;;) {
                const auto next = playback.sleep(buffer, now - began);
                if (next.end == platform::wait_end::window_closed) {
                    note("closed@" + std::to_string(now));
                    return log;
                }
                if (!next.next_ms) break;
                now = began + *next.next_ms;
            }
            now = began + ms;
            playback.end_sleep();
        }
    }
    return log;
}

TEST(session_playback, keys_come_at_their_time_and_after_their_thinking_time) {
    const uint32_t v1 = platform::format1_think_ms;
    const struct {
        const char* what;
        std::string script;
        uint32_t unmarked_think_ms;
        std::vector<std::string> steps;
        std::string want;
    } cases[] = {
        {"a guess typed over two seconds, each key in a wait of its own",
         "{think 800}5{think 600}7{think 900}{Enter}",
         0,
         {"key", "key", "key"},
         "5@800 7@1400 {Enter}@2300"},
        {"format 1: the keys of a wait some 150 ms apart",
         "57{Enter}",
         v1,
         {"key", "key", "key"},
         "5@150 7@300 {Enter}@450"},
        {"a key typed during a delay comes during it",
         "{wait 300}1",
         0,
         {"delay 1000", "key"},
         "1@300"},
        {"format 1 too", "{wait 300}1", v1, {"delay 1000", "key"}, "1@300"},
        {"a key typed in the wait after a delay waits for it and its thinking time",
         "{wait 1000}{think 500}2",
         0,
         {"delay 1000", "key"},
         "2@1500"},
        {"format 1: a key at a delay's very end is taken for one typed in the wait after it",
         "{wait 1000}2",
         v1,
         {"delay 1000", "key"},
         "2@1150"},
        {"a key typed in the delay's last moment comes at its end",
         "{wait 1000}2",
         0,
         {"delay 1000", "key"},
         "2@1000"},
        {"keys typed before a delay come at its start",
         "12",
         0,
         {"key", "delay 500", "key"},
         "1@0 2@0"},
        {"an extended key's scan code comes with it",
         "{think 100}{Up}",
         0,
         {"key", "key"},
         "{x00}@100 H@100"},
        {"format 1 too", "{Up}", v1, {"key", "key"}, "{x00}@150 H@150"},
        {"keys typed at once, or while the program ran, come together",
         "{think 300}12",
         0,
         {"key", "key"},
         "1@300 2@300"},
        {"a key held by {idle} waits for the wait",
         "{think 0}1{think 40}{idle}{Break}",
         0,
         {"key", "key"},
         "1@0 {Break}@40"},
        {"a recorded close ends the wait after its thinking time",
         "1{think 200}{idle}{Close}",
         0,
         {"key", "key"},
         "1@0 closed@200"},
        {"a close during a delay ends it there",
         "{wait 250}{Close}",
         0,
         {"delay 1000"},
         "closed@250"},
        {"the keys run out in a wait", "{think 10}1", 0, {"key", "key"}, "1@10 out@10"},
        {"a key later on the program's clock than a key wait comes that much later",
         "{wait 500}1",
         0,
         {"key"},
         "1@500"},
        {"format 1 too, with the wait's thinking time", "{wait 500}1", v1, {"key"}, "1@650"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(played(c.script, c.unmarked_think_ms, c.steps), c.want) << c.what;
}

}  // namespace
