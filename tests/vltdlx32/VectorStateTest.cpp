// Clearing the upper vector state: the processor check agrees with what the
// kernel reports, and where the processor tells which register states are
// in use (XGETBV 1), the clearing leaves the upper halves in their cleared
// state, the path forced off leaves them alone, the dirty state of the
// tests outlasts a libm call, and the check of builds with checks on stops
// the process on a dirty state, naming the place. Its speed effect is
// measured in bench_vector_state.
#include "vltdlx32/VectorState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

using namespace vltdlx32;

// The flags of the first processor in /proc/cpuinfo, blank-separated with a
// blank at both ends; "" where the file is missing.
std::string cpuFlags() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("flags", 0) == 0) return " " + line.substr(line.find(':') + 1) + " ";
    return {};
}

TEST(VectorState, ProcessorCheckAgreesWithTheKernel) {
    const std::string flags = cpuFlags();
    if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
#if defined(__x86_64__)
    // The kernel lists avx only where it also saves the ymm registers.
    EXPECT_EQ(ProcessorHasAvx(), flags.find(" avx ") != std::string::npos) << flags;
#else
    EXPECT_FALSE(ProcessorHasAvx());
#endif
}

TEST(VectorState, ClearingLeavesTheUpperHalvesCleared) {
    if (!CanReadStateInUse()) GTEST_SKIP() << "this processor does not tell which register states are in use";
    // Read into locals first: the checks themselves run library code.
    MakeUpperVectorsDirty();
    const bool dirty = UpperVectorsInUse();
    ClearUpperVectors();
    const bool cleared = UpperVectorsInUse();
    EXPECT_TRUE(dirty) << "a 256-bit instruction left nothing in use";
    EXPECT_FALSE(cleared);
}

TEST(VectorState, PathWithoutAvxLeavesTheStateAlone) {
    if (!CanReadStateInUse()) GTEST_SKIP() << "this processor does not tell which register states are in use";
    MakeUpperVectorsDirty();
    ClearUpperVectors(false);
    const bool stillDirty = UpperVectorsInUse();
    ClearUpperVectors();
    EXPECT_TRUE(stillDirty);
}

// The dirty state of tests and benchmarks lives in ymm8-15, which no libm
// call touches: it stays dirty through the calls an engine makes.
TEST(VectorState, TheDirtyStateOutlastsLibmCalls) {
    if (!CanReadStateInUse()) GTEST_SKIP() << "this processor does not tell which register states are in use";
    volatile double x = 1.2345;
    MakeUpperVectorsDirty();
    x = std::pow(x, 2.5) + std::exp(x) + std::log(x) + std::sin(x);
    const bool dirty = UpperVectorsInUse();
    ClearUpperVectors();
    EXPECT_TRUE(dirty) << x;
}

#ifdef VLT_CHECK_VECTOR_STATE
TEST(VectorStateCheckDeathTest, ADirtyStateStopsTheProcessNamingThePlace) {
    if (!CanReadStateInUse()) GTEST_SKIP() << "this processor does not tell which register states are in use";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MakeUpperVectorsDirty();
            ExpectUpperVectorsClear("the test's loop");
        },
        "upper halves of the ymm registers are in use at the start of the test's loop; a clear "
        "\\(ClearUpperVectors\\) is missing");
    // Cleared, the same check passes.
    MakeUpperVectorsDirty();
    ClearUpperVectors();
    ExpectUpperVectorsClear("the test's loop");
}
#endif

} // namespace
