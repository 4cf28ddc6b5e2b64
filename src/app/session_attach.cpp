// SPDX-License-Identifier: MIT
// A recorded session's random values and end, checked against the run.
#include "session_attach.hpp"

#include <cstdio>
#include <utility>

namespace platform {

attached_session::attached_session(std::string program, std::string name, session recorded)
    : program_(std::move(program)), name_(std::move(name)), session_(std::move(recorded)) {}

void attached_session::attach(run_options& options) {
    // Starting from empty keeps both lists in step: entry i here comes from session_.randoms[i],
    // which is how fits finds the record again by index alone.
    options.forced_random.clear();
    for (const auto& r : session_.randoms) options.forced_random.push_back(r.value);
    options.forced_random_fits = [this](size_t index, uint16_t, uint16_t n) {
        return fits(index, n);
    };
}

bool attached_session::fits(size_t index, uint16_t n) const {
    // The index is not range-checked, so it must be below session_.randoms.size().
    const recorded_random& r = session_.randoms[index];
    // Only the argument is compared, not the value: a record with n 10 fits random(10) but not
    // random(12).
    if (r.n == n) return true;
    std::fprintf(stderr, "%s: %s:%d: random %u %u does not fit the game's call random(%u)\n",
                 program_.c_str(), name_.c_str(), r.line, unsigned{r.n}, unsigned{r.value},
                 unsigned{n});
    return false;
}

void attached_session::check_end(int status, bool viewer_ended) const {
    // The test for a recorded end has to come first, since the next one dereferences it.
    if (!session_.end || session_.end->status == status || viewer_ended ||
        status == forced_random_misfit_status)
        return;
    std::fprintf(stderr, "%s: %s: the recorded game ended with status %d (%s), this run with %d\n",
                 program_.c_str(), name_.c_str(), session_.end->status, session_.end->how.c_str(),
                 status);
}

}  // namespace platform
