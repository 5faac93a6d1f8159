// Clearing the upper vector state: both paths run on any processor, the
// processor check agrees with what the kernel reports, and where the
// processor tells which register states are in use (XGETBV 1), the clearing
// leaves the upper halves in their cleared state and the path forced off
// leaves them alone. Its speed effect is measured in bench_vector_state.
#include "vltdlx32/VectorState.h"

#include <gtest/gtest.h>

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

// No fault (an illegal instruction) on either path, whatever the processor.
TEST(VectorState, BothPathsRunOnThisProcessor) {
    ClearUpperVectors(false);              // as on a processor without AVX
    ClearUpperVectors();                   // the path this processor takes
    MakeUpperVectorsDirty();
    ClearUpperVectors(ProcessorHasAvx());
    MakeUpperVectorsDirty();
    ClearUpperVectors(false);
    ClearUpperVectors();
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
    EXPECT_EQ(ProcessorHasAvx(), ProcessorHasAvx());   // asked once, same answer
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

} // namespace
