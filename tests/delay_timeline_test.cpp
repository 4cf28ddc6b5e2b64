// SPDX-License-Identifier: MIT
// The delay rule every host times its delays by, over the table of cases the browser test runs
// through the page's wasm too.
#include "delay_timeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

// A case has four fields: its name, the host, the calls in order, and the results expected in
// milliseconds.
TEST(delay_timeline, every_case_of_the_shared_table) {
    const auto cases = read_cases("delays.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        ASSERT_EQ(c.size(), 4u) << c[0];
        ASSERT_TRUE(c[1] == "desktop" || c[1] == "page") << c[0];
        // The host decides only which make-up limit the timeline is built with; the calls then run
        // the same way for both.
        platform::delay_timeline line(c[1] == "page"
                                          ? platform::delay_timeline::page_make_up_ns
                                          : platform::delay_timeline::desktop_make_up_ns);
        std::vector<std::string> got;
        for (const std::string& call : words(c[2])) {
            const size_t at = call.find('@');
            // A call is written kind@time, with the time in milliseconds, while the timeline
            // counts in nanoseconds. "delay:20@100" asks for a 20 ms delay at 100,000,000 ns.
            const int64_t now = std::stoll(call.substr(at + 1)) * 1'000'000;
            const std::string kind = call.substr(0, at);
            if (kind == "present") {
                line.presented(now);
            } else if (kind == "tone") {
                // Tones and delays add a result, cut to whole milliseconds; presents and waits
                // only change the timeline's state.
                got.push_back(std::to_string(line.toned(now) / 1'000'000));
            } else if (kind == "wait") {
                line.waited();
            } else {
                ASSERT_TRUE(kind.starts_with("delay:")) << call;
                const auto ms = static_cast<uint32_t>(std::stoul(kind.substr(6)));
                got.push_back(std::to_string(line.delay(now, ms) / 1'000'000));
            }
        }
        EXPECT_EQ(got, words(c[3])) << c[0];
    }
}

}  // namespace
