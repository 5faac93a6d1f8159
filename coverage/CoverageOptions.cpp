/*
 * Reads and edits the option bits and block size straight in the program settings, with no copy
 * kept here, so a change shows at the next query.
 */
#include "coverage/CoverageOptions.h"

#include "core/ProgramSettings.h"

#include <algorithm>

namespace coverage {

namespace {

// The setting is kept as a signed 16-bit number; the bits are what counts.
std::uint16_t bitsOf(std::int16_t word) { return static_cast<std::uint16_t>(word); }

} // namespace

std::uint16_t CoverageOptions() { return bitsOf(programSettings().coverage.CombSav); }

// With several bits passed, one set bit is enough for true.
bool HasCoverageOption(std::uint16_t option) { return (CoverageOptions() & option) != 0; }

void SetCoverageOption(std::uint16_t option, bool on) {
    std::uint16_t bits = CoverageOptions();
    bits = on ? std::uint16_t(bits | option) : std::uint16_t(bits & ~option);
    programSettings().coverage.CombSav = static_cast<std::int16_t>(bits);
}

bool DrawPatternBackground() { return !HasCoverageOption(CoverageOption::NoPatternBackground); }

bool DrawPatternsBig() { return !HasCoverageOption(CoverageOption::SmallPatterns); }

int CoverageBlockSize_px() {
    // Clamped at each read while the stored setting stays as it is: 0 gives 1, 80 gives 50.
    return std::clamp(int(programSettings().coverage.CombSize_px), kMinCoverageBlockSize_px,
                      kMaxCoverageBlockSize_px);
}

} // namespace coverage
