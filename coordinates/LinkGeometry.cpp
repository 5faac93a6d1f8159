#include "coordinates/LinkGeometry.h"

#include <cmath>
#include <numbers>

namespace radiolink {

double AzimuthFromXY(double x, double y) {
    constexpr double pi = std::numbers::pi;
    // The arctangent is taken of the smaller over the larger component, so
    // it never divides by zero and keeps its precision near the axes.
    if (std::fabs(y) >= std::fabs(x)) {
        if (y > 0) return pi / 2 - std::atan(x / y);
        if (y < 0) return 3 * pi / 2 - std::atan(x / y);
        return 0;   // y = 0 and therefore x = 0
    }
    const double a = std::atan(y / x);
    if (x < 0) return a + pi;
    return a < 0 ? a + 2 * pi : a;
}

} // namespace radiolink
