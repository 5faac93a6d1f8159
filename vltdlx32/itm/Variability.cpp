// Variability of the received signal [ALG §5].
//   in : reference attenuation A_ref (dB), the path (distance, effective heights, Delta_h in m;
//        k in 1/m), climate, mode of variability, percentages of time, locations, situations
//   out: the attenuation not exceeded at those percentages (dB)
#include "vltdlx32/itm/Variability.h"

#include "vltdlx32/itm/ModelConstants.h"
#include "vltdlx32/itm/SpecialFunctions.h"

#include <array>
#include <cmath>

namespace vltdlx32::itm {

namespace {

// The climate table [ALG Table 5.1; TN101 Fig. 10.13]: the curves of the median V_md and of
// the time deviations sigma_T- and sigma_T+ below and above the median (c1, c2, x1, x2, x3
// each), C_D and z_D of the deviation far above the median, and the frequency factors g-
// and g+. Columns: 1 equatorial, 2 continental subtropical, 3 maritime subtropical,
// 4 desert, 5 continental temperate, 6 maritime temperate over land, 7 over sea.
struct ClimateCurve {
    double c1, c2, x1_m, x2_m, x3_m;
};
struct Climate {
    ClimateCurve median, below, above;
    double CD, zD;
    double gMinus[3], gPlus[3];
};

constexpr std::array<Climate, 7> kClimates = {{
    {{-9.67, 12.7, 144.9e3, 190.3e3, 133.8e3}, {2.13, 159.5, 762.2e3, 123.6e3, 94.5e3},
     {2.11, 102.3, 636.9e3, 134.8e3, 95.6e3}, 1.224, 1.282, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
    {{-0.62, 9.19, 228.9e3, 205.2e3, 143.6e3}, {2.66, 7.67, 100.4e3, 172.5e3, 136.4e3},
     {6.87, 15.53, 138.7e3, 143.7e3, 98.6e3}, 0.801, 2.161, {1.0, 0.0, 0.0}, {0.93, 0.31, 2.00}},
    {{1.26, 15.5, 262.6e3, 185.2e3, 99.8e3}, {6.11, 6.65, 138.2e3, 242.2e3, 178.6e3},
     {10.08, 9.60, 165.3e3, 225.7e3, 129.7e3}, 1.380, 1.282, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
    {{-9.21, 9.05, 84.1e3, 101.1e3, 98.6e3}, {1.98, 13.11, 139.1e3, 132.7e3, 193.5e3},
     {3.68, 159.3, 464.4e3, 93.1e3, 94.2e3}, 1.000, 20.0, {1.0, 0.0, 0.0}, {0.93, 0.19, 1.79}},
    {{-0.62, 9.19, 228.9e3, 205.2e3, 143.6e3}, {2.68, 7.16, 93.7e3, 186.8e3, 133.5e3},
     {4.75, 8.12, 93.2e3, 135.9e3, 113.4e3}, 1.224, 1.282, {0.92, 0.25, 1.77}, {0.93, 0.31, 2.00}},
    {{-0.39, 2.86, 141.7e3, 315.9e3, 167.4e3}, {6.86, 10.38, 187.8e3, 169.6e3, 108.9e3},
     {8.58, 13.97, 216.0e3, 152.0e3, 122.7e3}, 1.518, 1.282, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
    {{3.15, 857.9, 2222.e3, 164.8e3, 116.3e3}, {8.51, 169.8, 609.8e3, 119.9e3, 106.6e3},
     {8.43, 8.19, 136.2e3, 188.5e3, 122.9e3}, 1.518, 1.282, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
}};

constexpr int kDefaultClimate = 5;

double curve(const ClimateCurve& c, double de_m) { return climateCurve(c.c1, c.c2, c.x1_m, c.x2_m, c.x3_m, de_m); }

// Frequency factor g(f) = g1 + g2 / ((g3 q)^2 + 1) with q = ln(0.133 k) [ALG §5]
double frequencyFactor(const double g[3], double k) {
    const double q = std::log(0.133 * k);
    return g[0] + g[1] / ((g[2] * q) * (g[2] * q) + 1.0);
}

} // namespace

VariabilityOfLink variabilityOfLink(const VariabilityRequest& request, double waveNumber_perm) {
    const double k = waveNumber_perm;
    VariabilityOfLink v;
    v.climate = request.climate;
    if (v.climate < 1 || v.climate > 7) {
        v.climate = kDefaultClimate;
        v.warnings.raise(Warning::DefaultsSubstituted);
    }
    const Climate& c = kClimates[v.climate - 1];

    int mode = request.mode;
    v.noSituation = mode >= 20;
    if (v.noSituation) mode -= 20;
    v.noLocation = mode >= 10;
    if (v.noLocation) mode -= 10;
    if (mode < 0 || mode > 3) {
        mode = 0;
        v.warnings.raise(Warning::DefaultsSubstituted);
    }
    v.mode = mode;

    // The part of the effective distance that depends on the frequency alone [ALG §5]
    v.heightFreeDistance_m = std::cbrt(575.7e12 / k);
    v.belowFactor = frequencyFactor(c.gMinus, k);
    v.aboveFactor = frequencyFactor(c.gPlus, k);

    // Standard normal deviates; the mode ties the dimensions that it does not separate.
    v.zt = inverseComplementaryNormal(request.time_pct / 100.0);
    v.zl = inverseComplementaryNormal(request.location_pct / 100.0);
    v.zc = inverseComplementaryNormal(request.situation_pct / 100.0);
    switch (mode) {
    case 0: v.zt = v.zc; v.zl = v.zc; break;   // single message: one dimension
    case 1: v.zl = v.zc; break;                 // accidental: locations go with situations
    case 2: v.zl = v.zt; break;                 // mobile: locations go with time
    default: break;                             // broadcast: all three apart
    }
    if (std::fabs(v.zt) > kExtremeDeviate || std::fabs(v.zl) > kExtremeDeviate || std::fabs(v.zc) > kExtremeDeviate)
        v.warnings.raise(Warning::NearLimits);
    return v;
}

double variabilityAttenuation_dB(double reference_dB, const ModelPath& path,
                                 const VariabilityRequest& request, Warnings& warnings) {
    return variabilityAttenuation_dB(reference_dB, path, variabilityOfLink(request, path.radio.waveNumber_perm),
                                     warnings);
}

double variabilityAttenuation_dB(double reference_dB, const ModelPath& path, const VariabilityOfLink& link,
                                 Warnings& warnings) {
    const PathGeometry& g = path.geometry;
    const double k = path.radio.waveNumber_perm;
    const double d = g.distance_m;
    warnings.raise(link.warnings.level());
    const Climate& c = kClimates[link.climate - 1];
    const int mode = link.mode;
    const double zt = link.zt, zl = link.zl, zc = link.zc;

    // Effective distance de: distances within the sum of the smooth-earth horizons (for a
    // 9000 km earth radius) are scaled to 130 km there [ALG §5]
    const double dex = std::sqrt(18e6 * g.effectiveHeight_m[0]) + std::sqrt(18e6 * g.effectiveHeight_m[1]) +
                       link.heightFreeDistance_m;
    const double de = d < dex ? 130e3 * d / dex : 130e3 + d - dex;

    // Median adjustment and time deviations of the climate [ALG 5.5-5.7]
    const double median_dB = curve(c.median, de);
    const double sigmaBelow_dB = curve(c.below, de) * link.belowFactor;
    const double sigmaAbove_dB = curve(c.above, de) * link.aboveFactor;
    const double sigmaFar_dB = sigmaAbove_dB * c.CD;
    const double farTerm = (sigmaAbove_dB - sigmaFar_dB) * c.zD;
    // Location deviation grows with the terrain irregularity in wavelengths [ALG §5]
    double sigmaLocation_dB = 0.0;
    if (!link.noLocation) {
        const double q = irregularityOver_m(g.irregularity_m, d) * k;
        sigmaLocation_dB = 10.0 * q / (q + 13.0);
    }
    // Situation variance of the prediction itself [ALG §5]
    const double situationVariance0 = link.noSituation ? 0.0 : std::pow(5.0 + 3.0 * std::exp(-de / 100e3), 2.0);

    double sigmaTime_dB;
    if (zt < 0.0)
        sigmaTime_dB = sigmaBelow_dB;
    else if (zt <= c.zD)
        sigmaTime_dB = sigmaAbove_dB;
    else
        sigmaTime_dB = sigmaFar_dB + farTerm / zt;

    constexpr double rt = 7.8, rl = 24.0;   // [ALG §5]
    const double situationVariance = situationVariance0 + std::pow(sigmaTime_dB * zt, 2.0) / (rt + zc * zc) +
                                     std::pow(sigmaLocation_dB * zl, 2.0) / (rl + zc * zc);
    double yr, sigmaSituation;
    switch (mode) {
    case 0:
        yr = 0.0;
        sigmaSituation = std::sqrt(sigmaTime_dB * sigmaTime_dB + sigmaLocation_dB * sigmaLocation_dB + situationVariance);
        break;
    case 1:
        yr = sigmaTime_dB * zt;
        sigmaSituation = std::sqrt(sigmaLocation_dB * sigmaLocation_dB + situationVariance);
        break;
    case 2:
        yr = std::sqrt(sigmaTime_dB * sigmaTime_dB + sigmaLocation_dB * sigmaLocation_dB) * zt;
        sigmaSituation = std::sqrt(situationVariance);
        break;
    default:
        yr = sigmaTime_dB * zt + sigmaLocation_dB * zl;
        sigmaSituation = std::sqrt(situationVariance);
        break;
    }
    double a = reference_dB - median_dB - yr - sigmaSituation * zc;
    // A gain over free space is compressed, to a tenth of its size for large gains [ALG §5]
    if (a < 0.0) a = a * (29.0 - a) / (29.0 - 10.0 * a);
    return a;
}

} // namespace vltdlx32::itm
