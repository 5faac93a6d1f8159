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

// v rounded to a whole number, kept a float, halves to even, as
// std::nearbyint rounds it in the default rounding mode. Below 2^22 in
// magnitude, adding 1.5 x 2^23 leaves the sum no fraction bits, so the
// addition itself does the rounding and taking the constant away again is
// exact; a zero keeps v's sign, as nearbyint keeps it (-0.3 gives -0).
inline float RoundToWhole(float v) {
    constexpr float kRoundingShift = 12582912.0f;   // 1.5 x 2^23
    if (std::fabs(v) < 0x1p22f) return std::copysign((v + kRoundingShift) - kRoundingShift, v);
    return std::nearbyint(v);
}
