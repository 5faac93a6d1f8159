// The program's clock: monotonic, never 0 (the "none" of its schedules), in
// step with std::chrono::steady_clock.
#include "platform/MachineInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(MonotonicSeconds, StartsAboveZeroAndNeverGoesBack) {
    double last = platform::MonotonicSeconds();
    EXPECT_GE(last, 1.0);
    for (int i = 0; i < 100000; ++i) {
        const double now = platform::MonotonicSeconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

// A lower bound only: the clock moves at least as far as the steady clock
// saw the thread sleep.
TEST(MonotonicSeconds, MovesWithTheSteadyClock) {
    const auto steadyStart = std::chrono::steady_clock::now();
    const double start_s = platform::MonotonicSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double moved_s = platform::MonotonicSeconds() - start_s;
    const double steady_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart).count();
    EXPECT_GE(moved_s, 0.05);
    EXPECT_LE(moved_s, steady_s);
}

} // namespace
