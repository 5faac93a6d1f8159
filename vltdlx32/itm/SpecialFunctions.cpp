// The special functions of the irregular terrain model [ALG §6].
//   in : dimensionless arguments as each declaration says; distances in metres
//   out: attenuations and gains in dB, deviates dimensionless
#include "vltdlx32/itm/SpecialFunctions.h"

#include "vltdlx32/itm/ModelConstants.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vltdlx32::itm {

double knifeEdgeAttenuation_dB(double v2) {
    // Two-piece approximation of the Fresnel integral [ALG 6.1]
    if (v2 < 5.76) return 6.02 + 9.11 * std::sqrt(v2) - 1.27 * v2;
    return 12.953 + kDbPerNeper * std::log(v2);
}

// F(x, K) in its three ranges, all from [ALG 6.2-6.7].
double heightGain_dB(double x, double K) {
    if (x < 200.0) {
        const double w = -std::log(K);
        // Small admittance or large x w^3: the asymptote 17.372 ln x - 117
        if (K < 1e-5 || x * w * w * w > 5495.0) {
            double F = -117.0;
            if (x > 1.0) F += 17.372 * std::log(x);
            return F;
        }
        // Otherwise the quadratic form in x
        return 2.5e-5 * x * x / K - 8.686 * w - 15.0;
    }
    // Large x: 0.05751 x - 4.343 ln x, blended toward the asymptote below x = 2000
    double F = 0.05751 * x - kDbPerNeper * std::log(x);
    if (x < 2000.0) {
        const double w = 0.0134 * x * std::exp(-0.005 * x);
        F = (1.0 - w) * F + w * (17.372 * std::log(x) - 117.0);
    }
    return F;
}

double scatterFrequencyGain_dB(double r, double eta_s) {
    // H0 = 4.343 ln((a r^-2 + b) r^-2 + 1) for whole eta_s = 1..5, interpolated between
    // them [ALG 6.13]
    static constexpr std::array<double, 5> a = {25.0, 80.0, 177.0, 395.0, 705.0};
    static constexpr std::array<double, 5> b = {24.0, 45.0, 68.0, 80.0, 105.0};
    // Truncation toward zero, as the model does; compared first, so that a value
    // beyond int (or not a number) is never converted.
    int index = !(eta_s >= 1.0) ? 0 : eta_s >= 5.0 ? 5 : static_cast<int>(eta_s);
    double fraction = 0.0;
    if (index <= 0) {
        index = 1;
    } else if (index >= 5) {
        index = 5;
    } else {
        fraction = eta_s - index;
    }
    const double x = 1.0 / (r * r);
    const auto H = [x](int i) { return kDbPerNeper * std::log((a[i] * x + b[i]) * x + 1.0); };
    double H0 = H(index - 1);
    if (fraction != 0.0) H0 = (1.0 - fraction) * H0 + fraction * H(index);
    return H0;
}

double scatterDistanceFunction_dB(double D_m) {
    // F0(D) = a + b D + c ln D on three distance ranges [ALG 6.9]
    static constexpr std::array<double, 3> a = {133.4, 104.6, 71.8};
    static constexpr std::array<double, 3> b = {0.332e-3, 0.212e-3, 0.157e-3};
    static constexpr std::array<double, 3> c = {-4.343, -1.086, 2.171};
    const int i = D_m <= 10e3 ? 0 : (D_m <= 70e3 ? 1 : 2);
    return a[i] + b[i] * D_m + c[i] * std::log(D_m);
}

double climateCurve(double c1, double c2, double x1_m, double x2_m, double x3_m, double de_m) {
    const double t = (de_m - x2_m) / x3_m;
    const double u = de_m / x1_m;
    return (c1 + c2 / (1.0 + t * t)) * (u * u) / (1.0 + u * u);   // [ALG 5.5-5.7]
}

double inverseComplementaryNormal(double q) {
    // Rational approximation of Q^-1 [ALG §6; Abramowitz-Stegun 26.2.23]
    constexpr double c0 = 2.515516698, c1 = 0.802853, c2 = 0.010328;
    constexpr double d1 = 1.432788, d2 = 0.189269, d3 = 0.001308;
    // The tail probability is kept at 1e-6 or more, so z stays finite (|z| <= 4.75).
    constexpr double kSmallestTail = 0.000001;
    const double x = 0.5 - q;
    double t = std::max(0.5 - std::fabs(x), kSmallestTail);
    t = std::sqrt(-2.0 * std::log(t));
    const double z = t - ((c2 * t + c1) * t + c0) / (((d3 * t + d2) * t + d1) * t + 1.0);
    return x < 0.0 ? -z : z;
}

} // namespace vltdlx32::itm
