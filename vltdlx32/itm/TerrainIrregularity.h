#pragma once
// The terrain irregularity parameter Delta_h of a path [ALG §3] (keys in itm/Sources.h).
#include "vltdlx32/itm/TerrainPath.h"

#include <vector>

namespace vltdlx32::itm {

// Working memory of the irregularity step, kept from one path to the next. It remembers the
// last interdecile points: the next path of a profile has nearly the same terrain, so only
// the residuals beyond them (minus a margin) need sorting; when too few lie beyond, every
// residual is searched. Either way the result is exact.
struct IrregularityScratch {
    std::vector<double> samples;
    std::vector<double> upperTail;
    std::vector<double> lowerTail;
    std::vector<double> order;   // the short sorted list of a tail's selection
    bool haveGuess = false;
    double upperGuess_m = 0;
    double lowerGuess_m = 0;
};

// Delta_h (m) of the part x1_m..x2_m (distances from point 0) of the path that ends at point
// m: the interdecile range of the terrain about its straight-line fit, scaled up to the
// asymptotic value of a long path. 0 when the part spans fewer than two intervals.
double terrainIrregularity_m(const TerrainPath& terrain, int m, double x1_m, double x2_m,
                             IrregularityScratch& scratch);

} // namespace vltdlx32::itm
