#include "coordinates/CoordinateState.h"

#include <cmath>

namespace {
// Assigns only a value that could be computed: an axis of 0 makes some of the
// quotients below meaningless, and those keep what they were.
void assignComputed(double& target, double value) {
    if (std::isfinite(value)) target = value;
}
} // namespace

void ComputeDerivedValues(GridParameters& g) {
    const double a = g.SemiMajorAxis;
    const double b = g.SemiMinorAxis;
    assignComputed(g.e2, (a * a - b * b) / (a * a));
    assignComputed(g.ep2, g.e2 / (1 - g.e2));
    assignComputed(g.n, (a - b) / (a + b));

    // Meridian arc as Helmert's series in the third flattening n.
    const double n = g.n;
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    assignComputed(g.arcA, a * (1 - n + 5.0 / 4.0 * (n2 - n3) + 81.0 / 64.0 * (n4 - n5)));
    assignComputed(g.arcB, 3.0 / 2.0 * a * (n - n2 + 7.0 / 8.0 * (n3 - n4) + 55.0 / 64.0 * n5));
    assignComputed(g.arcC, 15.0 / 16.0 * a * (n2 - n3 + 3.0 / 4.0 * (n4 - n5)));
    assignComputed(g.arcD, 35.0 / 48.0 * a * (n3 - n4 + 11.0 / 16.0 * n5));
    assignComputed(g.arcE, 315.0 / 512.0 * a * (n4 - n5));
}

GridParameters ResetGridParameters() {
    GridParameters g;
    ComputeDerivedValues(g);
    return g;
}

double MeridianArc_m(const GridParameters& g, double phi) {
    return g.arcA * phi - g.arcB * std::sin(2 * phi) + g.arcC * std::sin(4 * phi) -
           g.arcD * std::sin(6 * phi) + g.arcE * std::sin(8 * phi);
}

CoordinateState& coordinateState() {
    static CoordinateState state;
    return state;
}
