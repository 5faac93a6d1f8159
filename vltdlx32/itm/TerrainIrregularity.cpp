// The terrain irregularity parameter Delta_h [ALG §3].
//   in : terrain of the path 0..m, the part x1..x2 to measure (m)
//   out: Delta_h (m)
// The part is resampled at 10 ka - 5 evenly spaced points (ka = 4..25 grows with its length),
// detrended by its least-squares line, and the range between the ka-th highest and the ka-th
// lowest residual (about the 10 % and 90 % points) is divided by the growth factor
// 1 - 0.8 exp(-s / 50 km), which turns the interdecile range of a part of length s into the
// value the model uses for all distances.
#include "vltdlx32/itm/TerrainIrregularity.h"

#include "vltdlx32/itm/ModelConstants.h"
#include "vltdlx32/itm/RankSelection.h"
#include "vltdlx32/itm/TerrainFit.h"

#include <algorithm>
#include <cmath>

namespace vltdlx32::itm {

namespace {

// Guesses are widened by this share of the last interdecile range, so that a slightly
// wider spread of the next path still leaves enough residuals beyond them. Wider margins
// leave longer tails to select from, narrower ones more paths where every residual is
// searched; 1 % gave the fewest instructions and mispredicted branches on radials of
// 200 to 1000 points (3 % before).
constexpr double kGuessMargin = 0.01;

} // namespace

double terrainIrregularity_m(const TerrainPath& terrain, int m, double x1_m, double x2_m,
                             IrregularityScratch& scratch) {
    // In point indices, on the path 0..m (callers pass parts of it; kept there so that every
    // index below stays inside the profile and every conversion to int is defined).
    const double xa = std::clamp(x1_m / terrain.spacing_m(), 0.0, double(m));
    const double xb = std::clamp(x2_m / terrain.spacing_m(), 0.0, double(m));
    if (!(xb - xa >= 2.0)) return 0.0;   // also for a NaN

    const int ka = static_cast<int>(std::clamp(0.1 * (xb - xa + 8.0), 4.0, 25.0));
    const int count = 10 * ka - 5;
    const double step = (xb - xa) / (count - 1);

    // Linear interpolation between points k-1 and k: sample j lies at fraction f = f0 + j step
    // past point k0 and takes k = k0 + ceil(f) (no further than m), as walking k forward
    // while f > 0 would. The trapezoid sums of the straight-line fit are taken on the way.
    const std::size_t size = static_cast<std::size_t>(count);
    // The buffers only grow (to at most 245 values): no allocation or clearing per path.
    if (scratch.samples.size() < size) {
        scratch.samples.resize(size);
        scratch.upperTail.resize(size);
        scratch.lowerTail.resize(size);
    }
    double* const z = scratch.samples.data();
    const int k0 = static_cast<int>(xa + 1.0);
    const double f0 = xa - k0;
    const double* inner = terrain.innerSurface();
    const double endGround = terrain.ground_m(m);
    const int lastAhead = m - k0;   // k stays at or before m
    double sum0 = 0.0, sum1 = 0.0;
    for (int j = 0; j < count; ++j) {
        const double f = f0 + j * step;
        // ceil(f) for f > 0, else 0, without a call: f >= f0 >= -1 (-1 when xa is whole),
        // and the truncation toward 0 is floor(f) for f >= 0 and -1 or 0 below.
        const int whole = static_cast<int>(f);
        const int ahead = std::clamp(whole + (whole < f ? 1 : 0), 0, lastAhead);
        const int k = k0 + ahead;
        const double zk = k == m ? endGround : inner[k];
        const double sample = zk + (zk - inner[k - 1]) * (f - ahead);
        z[j] = sample;
        sum0 += sample;
        sum1 += j * sample;
    }
    // Trapezoid weights: the two end samples count half.
    sum0 -= 0.5 * (z[0] + z[size - 1]);
    sum1 -= 0.5 * (count - 1) * z[size - 1];
    const FitLine fit = fitFromSums(0, count - 1, sum0, sum1, count - 1);

    // Residuals about the line; those beyond the guessed interdecile points are set aside.
    const double slope = (fit.end_m - fit.start_m) / (count - 1);
    const double margin = kGuessMargin * (scratch.upperGuess_m - scratch.lowerGuess_m);
    const double upperBound = scratch.upperGuess_m - margin;
    const double lowerBound = scratch.lowerGuess_m + margin;
    double* const upperTail = scratch.upperTail.data();
    double* const lowerTail = scratch.lowerTail.data();
    std::size_t upperCount = 0, lowerCount = 0;
    double line = fit.start_m;
    if (scratch.haveGuess) {
        for (std::size_t j = 0; j < size; ++j) {
            const double r = z[j] - line;
            z[j] = r;
            line += slope;
            upperTail[upperCount] = r;   // kept only when beyond the bound
            upperCount += r >= upperBound;
            lowerTail[lowerCount] = r;
            lowerCount += r <= lowerBound;
        }
    } else {
        // No guess (the first path of a profile, or a path computed alone): nothing to set
        // aside, the same residuals.
        for (std::size_t j = 0; j < size; ++j) {
            z[j] -= line;
            line += slope;
        }
    }

    // The ka-th highest lies among the set-aside residuals when at least ka were set aside
    // (all others are lower); otherwise search them all. Likewise the ka-th lowest.
    const std::size_t rank = static_cast<std::size_t>(ka);
    const bool upperFound = upperCount >= rank;
    const bool lowerFound = lowerCount >= rank;
    double upper, lower;
    if (!upperFound && !lowerFound) {
        const RankedPair both = lowestAndHighest(z, size, rank);
        lower = both.lowest;
        upper = both.highest;
    } else {
        // A tail of count values holds the ka-th highest as its (count - ka + 1)-th lowest,
        // a few places from its low end: kept in a short sorted list while reading the tail.
        upper = upperFound ? nthLowest(upperTail, upperCount, upperCount - rank + 1, scratch.order)
                           : highest(z, size, rank);
        lower = lowerFound ? nthHighest(lowerTail, lowerCount, lowerCount - rank + 1, scratch.order)
                           : lowest(z, size, rank);
    }
    scratch.haveGuess = true;
    scratch.upperGuess_m = upper;
    scratch.lowerGuess_m = lower;

    // Asymptotic value from the part's interdecile range [ALG §3, Delta_h(s)]
    return (upper - lower) /
           (1.0 - kIrregularityReduction * std::exp(-(x2_m - x1_m) / kIrregularityDistance_m));
}

} // namespace vltdlx32::itm
