#pragma once
// Rounding to the nearest whole number without a library call, for loops
// that round at every cell or sample.
#include <cmath>

// x rounded to the nearest whole number, a half going to the even neighbour.
//
// std::nearbyint is a library call on plain x86-64 (no rounding instruction
// before SSE4.1): adding and taking away 1.5 x 2^52 rounds to the nearest
// integer, ties to even, exactly as nearbyint does in the default rounding
// mode, for every |x| below 2^51.
inline int Near(double x) {
    constexpr double kRoundingShift = 6755399441055744.0;   // 1.5 x 2^52
    if (std::fabs(x) < 0x1p51) return int((x + kRoundingShift) - kRoundingShift);
    return int(std::nearbyint(x));
}
