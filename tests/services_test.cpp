// SPDX-License-Identifier: MIT
// The console and graphics services on the headless host, driven in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"
#include "graphics.hpp"
#include "headless_backend.hpp"
#include "runtime.hpp"
#include "trace.hpp"

namespace {

struct session {
    explicit session(const std::string& keys, std::vector<uint16_t> forced = {}) {
        std::string error;
        host = std::make_unique<platform::headless_backend>(
            *platform::parse_key_script(keys, error), nullptr);
        trace = std::tmpfile();
        platform::start(*host, {trace, std::move(forced)});
    }
    ~session() { std::fclose(trace); }
    std::string trace_text() {
        std::fflush(trace);
        std::rewind(trace);
        std::string text;
        for (int c; (c = std::fgetc(trace)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }
    std::unique_ptr<platform::headless_backend> host;
    std::FILE* trace;
};

// Records the times of the keys.
struct key_times : platform::session_recorder {
    std::vector<uint32_t> times;
    void key(uint32_t at_ms, int, std::optional<uint32_t>) override { times.push_back(at_ms); }
    void random(uint16_t, uint16_t) override {}
    void end(int, std::string_view) override {}
};

// What one run leaves (an open surface, keys not taken, forced values not used, its clock,
// the call it last waited in) is gone when start() begins the next.
TEST(start, a_second_start_begins_clean) {
    std::string error;
    key_times first_keys, second_keys;
    {
        platform::headless_backend host(*platform::parse_key_script("7{Enter}xyz", error), nullptr);
        platform::run_options first;
        first.forced_random = {4, 5};
        first.recorder = &first_keys;
        platform::start(host, first);
        int16_t driver = 0, mode = 0;
        initgraph(driver, mode, "");
        EXPECT_EQ(read_number_line(), 7);
        EXPECT_EQ(random(10), 4);
        delay(300);
        EXPECT_EQ(platform::waiting_call(), "read_number_line");
    }
    platform::headless_backend host(*platform::parse_key_script("{wait 50}q", error), nullptr);
    platform::run_options second;
    second.forced_random = {9};
    second.recorder = &second_keys;
    platform::start(host, second);
    EXPECT_EQ(platform::waiting_call(), "read_key");
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(second_keys.times, std::vector<uint32_t>{0});  // the program's clock from 0
    EXPECT_EQ(random(10), 9);
    EXPECT_EXIT(cleardevice(), testing::ExitedWithCode(1), "Graphics not initialized");
}

TEST(read_number_line, skips_blank_lines_and_drops_the_rest_of_the_line) {
    session s("{Enter}  {Enter}  42{Enter}12 34{Enter}$FF{Enter}-$1{Enter}");
    EXPECT_EQ(read_number_line(), 42);
    EXPECT_EQ(read_number_line(), 12);
    EXPECT_EQ(read_number_line(), 255);
    EXPECT_EQ(read_number_line(), -1);
    EXPECT_NE(s.trace_text().find("0 read_number_line 42\n"), std::string::npos);
}

TEST(read_number_line, ends_the_program_on_a_line_that_is_no_number) {
    for (const char* keys : {"-{Enter}", "1a{Enter}", "2147483648{Enter}", "  x {Enter}"}) {
        EXPECT_EXIT(
            {
                session s(keys);
                read_number_line();
            },
            testing::ExitedWithCode(106), "")
            << keys;
    }
}

TEST(read_number_line, ctrl_break_ends_the_program_with_255) {
    EXPECT_EXIT(
        {
            session s("4{Break}2{Enter}");
            read_number_line();
        },
        testing::ExitedWithCode(255), "");
}

TEST(read_key, extended_keys_come_as_zero_then_the_scan_code) {
    session s("{Up}{F10}a");
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 72);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 68);
    EXPECT_EQ(read_key(), 'a');
}

TEST(key_pressed, reports_a_key_without_taking_it) {
    session s("ab");
    EXPECT_TRUE(key_pressed());
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 'b');
}

TEST(delay, keys_typed_meanwhile_wait_in_order) {
    session s("{wait 50}x{wait 500}y");
    delay(100);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(read_key(), 'y');  // the clock goes on to the key's arrival
    EXPECT_EQ(s.trace_text(), "100 delay 100\n100 read_key \"x\"\n550 read_key \"y\"\n");
}

TEST(random, forced_values_first_then_uniform_within_range) {
    session s("", {3, 0});
    EXPECT_EQ(random(10), 3);
    EXPECT_EQ(random(10), 0);
    EXPECT_EQ(random(0), 0);  // no range at all gives 0, and draws nothing
    // 20,000 draws of 0 to 9 from a seeded generator: every value, each near its tenth (the
    // bounds are seven standard deviations wide, so a fair generator never misses them).
    randomize();
    int counts[10] = {};
    for (int i = 0; i < 20000; ++i) {
        uint16_t v = random(10);
        ASSERT_LT(v, 10);
        ++counts[v];
    }
    for (int v = 0; v < 10; ++v) EXPECT_NEAR(counts[v], 2000, 300) << v;
    // The widest range reaches its top part: no value is cut to fewer bits.
    uint16_t highest = 0;
    for (int i = 0; i < 1000; ++i) highest = std::max(highest, random(65535));
    EXPECT_GT(highest, 60000);
    EXPECT_LT(highest, 65535);
    const std::string trace = s.trace_text();
    EXPECT_EQ(trace.substr(0, trace.find("randomize")),
              "0 random 10 3\n0 random 10 0\n0 random 0 0\n0 ");
}

TEST(random, a_forced_value_that_does_not_fit_ends_the_program_with_status_2) {
    EXPECT_EXIT(
        {
            session s("", {10});
            random(10);
        },
        testing::ExitedWithCode(platform::forced_random_misfit_status), "");
}

TEST(number_text, signed_decimal_without_padding) {
    EXPECT_EQ(number_text(0), "0");
    EXPECT_EQ(number_text(1250), "1250");
    EXPECT_EQ(number_text(-50), "-50");
    EXPECT_EQ(number_text(INT32_MIN), "-2147483648");
}

TEST(trace, quotes_texts_byte_by_byte) {
    session s("");
    int16_t driver = 0, mode = 0;
    initgraph(driver, mode, "");
    outtextxy(1, 2, "k\xA0rtya \"a\\b\"~");
    EXPECT_EQ(s.trace_text(), "0 initgraph\n0 outtextxy 1 2 \"k\\xA0rtya \\x22a\\x5Cb\\x22~\"\n");
}

TEST(graphics, a_surface_never_opened_ends_the_program_with_status_1) {
    EXPECT_EXIT(
        {
            session s("");
            setbkcolor(2);
        },
        testing::ExitedWithCode(1),
        "^Graphics error: Graphics not initialized \\(use initgraph\\)\n$");
}

}  // namespace

// The headless host, taking down what the core tells a host of the screen's texts, and when
// the picture is shown (a | for each present).
struct text_recorder : platform::headless_backend {
    explicit text_recorder(const std::string& keys)
        : headless_backend(*platform::parse_key_script(keys, error), nullptr) {}
    void present(const platform::surface&) override { events += "|"; }
    void screen_cleared() override { events += "[clear]"; }
    void text_drawn(int16_t x, int16_t y, std::string_view text) override {
        events += "[text " + std::to_string(x) + " " + std::to_string(y) + " " +
                  platform::quoted(text) + "]";
    }
    void line_typed(std::string_view line) override {
        events += "[typed " + std::string(line) + "]";
    }
    // Also on the standard error, for the ends that a death test sees from outside.
    void console_line(std::string_view line) override {
        events += "[console " + std::string(line) + "]";
        std::fprintf(stderr, "%s\n", events.c_str());
    }
    std::string error;
    std::string events;
};

TEST(screen_texts, come_in_order_with_the_screens_that_clear_them) {
    text_recorder host("x{Enter}4{Bksp}5 6{Enter}");
    platform::start(host, {});
    int16_t driver = 0, mode = 0;
    initgraph(driver, mode, "");
    outtextxy(225, 145, "k\xA0rtya");
    cleardevice();
    outtextxy(1, 2, "a");
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(read_number_line(), 5);  // a blank line first, then "5 6", shown at each key
    initgraph(driver, mode, "");       // again, in place: a new screen too
    closegraph();
    EXPECT_EQ(host.events,
              "[clear][text 225 145 k\\xA0rtya][clear][text 1 2 a]|[typed ]||||||[typed 5 6]"
              "[clear][clear]");
}

TEST(screen_texts, the_console_line_comes_before_the_end) {
    const struct {
        const char* keys;
        int status;
        const char* events;
    } cases[] = {
        {"1a{Enter}", 106, R"(\[typed 1a\]\|\[console Runtime error 106 at 0001:02A4!\])"},
        {"4{Break}", 255, R"(\|\[console \^C\])"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                text_recorder host(c.keys);
                platform::start(host, {});
                read_number_line();
            },
            testing::ExitedWithCode(c.status), c.events)
            << c.keys;
    }
}
