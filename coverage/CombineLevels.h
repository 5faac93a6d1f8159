#pragma once
// The amplitude sum of two coverage levels.
#include <cstdint>

namespace coverage {

// Level codes of the cartesian grids: tenths of a dB of path loss relative to
// what the link can afford, so a larger code is a weaker signal.
inline constexpr std::int16_t kLevelNotComputed = 20000;   // block not computed
inline constexpr std::int16_t kLevelNoProfile = 19999;     // no terrain profile

// The level of both signals received together, in the same code:
// -round(200 log10(10^(-a/200) + 10^(-b/200))), halves to even. Two equal
// levels give one 60 lower (6 dB stronger); kLevelNotComputed adds nothing
// measurable. A sum beyond the 16-bit range stops at -32768 or 32767.
std::int16_t CombineLevels(std::int16_t a, std::int16_t b);

} // namespace coverage
