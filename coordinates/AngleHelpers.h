#pragma once
// Small angle and rounding helpers shared by the coordinate code.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// The longitude brought into -180 (included) .. 180 (excluded) by whole turns.
inline double WrapLongitude(double lon_deg) {
    if (lon_deg >= -180.0 && lon_deg < 180.0) return lon_deg;
    double w = std::fmod(lon_deg + 180.0, 360.0);
    if (w < 0) w += 360.0;
    double wrapped = w - 180.0;
    if (wrapped >= 180.0) wrapped -= 360.0;
    return wrapped;
}

// Rounded to the nearest integer, halves to even, when the result fits in 32
// bits; nothing for values that do not (or are not numbers).
inline std::optional<std::int32_t> RoundToInt32(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double r = std::nearbyint(x);   // default rounding mode: halves to even
    if (r < double(std::numeric_limits<std::int32_t>::min()) ||
        r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}
