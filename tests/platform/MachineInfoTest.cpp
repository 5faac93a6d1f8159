// The program's clock: monotonic, never 0 (the "none" of its schedules), in
// step with std::chrono::steady_clock; the cores the process may use.
#include "platform/MachineInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sched.h>
#include <thread>
#include <vector>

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

// The cores allowed to this thread, as a list of CPU numbers.
std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// Under a taskset (or in a container) fewer cores are allowed than the
// machine has; the worker counts follow what is allowed.
TEST(UsableCores, FollowsTheAffinityMask) {
    const std::vector<int> all = AllowedCpus();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(platform::UsableCores(), all.size());

    for (std::size_t allowed : {std::size_t(1), std::size_t(2), all.size()}) {
        if (allowed > all.size()) continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < allowed; ++i) CPU_SET(all[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(platform::UsableCores(), allowed) << allowed << " cores allowed";
    }

    cpu_set_t restore;
    CPU_ZERO(&restore);
    for (int c : all) CPU_SET(c, &restore);
    ASSERT_EQ(sched_setaffinity(0, sizeof restore, &restore), 0);
}

} // namespace
