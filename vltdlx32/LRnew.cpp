// The C entry of the Longley-Rice call: LRnew (vltdlx32/PropagationCall.h).
//   in : profile (n, spacing m, elevations m), clutter table (m, fractions), land-cover
//        classes, record inputs
//   out: record outputs (dB, m, rad, 1/m, N-units, codes); with point count 0 the loss from
//        end A to every point of the profile (dB)
#include "vltdlx32/vltdlx32.h"

#include "vltdlx32/ClutterModel.h"
#include "vltdlx32/PropagationInputs.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/itm/PointToPoint.h"
#include "vltdlx32/itm/TerrainPath.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vltdlx32 {

namespace {

// Every point beyond end A reports a loss above 0 (callers take 0 and below as "no loss
// known", which is point 0); only paths of a few metres at the lowest frequencies come near.
constexpr double kSmallestLoss_dB = 0.01;

struct TerminalLosses {
    double city_dB = 0;
    double forest_dB = 0;
};

TerminalLosses terminalLosses(const PropagationInputs& in, const itm::PathGeometry& g) {
    const auto both = [&](double clutter_m) {
        return terminalClutterLoss_dB(g.antennaHeight_m[0], clutter_m, in.link.freq_MHz) +
               terminalClutterLoss_dB(g.antennaHeight_m[1], clutter_m, in.link.freq_MHz);
    };
    TerminalLosses t;
    if (in.cityShare > 0.0) t.city_dB = in.cityShare * both(in.cityClutter_m);
    if (in.forestShare > 0.0) t.forest_dB = in.forestShare * both(in.forestClutter_m);
    return t;
}

double reportedLoss(const itm::PathLoss& path, const TerminalLosses& t) {
    return std::max(path.loss_dB + t.city_dB + t.forest_dB, kSmallestLoss_dB);
}

// The record's outputs, written field by field through memcpy (PropagationCall.h says why).
struct RecordOutputs {
    double totalLoss_dB = VLT_LOSS_NOT_COMPUTED;
    double terrainIrregularity_m = 0, distance_m = 0;
    double horizonDistanceA_m = 0, horizonDistanceB_m = 0, horizonAngleA_rad = 0, horizonAngleB_rad = 0;
    double earthCurvature_perm = 0, freeSpaceLoss_dB = 0, obstructionLoss_dB = 0, surfaceRefractivity_N = 0;
    double city_dB = 0, forest_dB = 0;
    int32_t warningCode = static_cast<int32_t>(itm::Warning::OutOfRange);
    int32_t lineOfSight = 0, scatter = 0;
};

void store(PropagationRecord& r, const RecordOutputs& out) {
    setField(r, field::totalLoss_dB, out.totalLoss_dB);
    setField(r, field::terrainIrregularity_m, out.terrainIrregularity_m);
    setField(r, field::distance_m, out.distance_m);
    setField(r, field::horizonDistanceA_m, out.horizonDistanceA_m);
    setField(r, field::horizonDistanceB_m, out.horizonDistanceB_m);
    setField(r, field::horizonAngleA_rad, out.horizonAngleA_rad);
    setField(r, field::horizonAngleB_rad, out.horizonAngleB_rad);
    setField(r, field::earthCurvature_perm, out.earthCurvature_perm);
    setField(r, field::freeSpaceLoss_dB, out.freeSpaceLoss_dB);
    setField(r, field::obstructionLoss_dB, out.obstructionLoss_dB);
    setField(r, field::surfaceRefractivity_N, out.surfaceRefractivity_N);
    setField(r, field::city, out.city_dB);
    setField(r, field::forest, out.forest_dB);
    setField(r, field::warningCode, out.warningCode);
    setField(r, field::lineOfSight, out.lineOfSight);
    setField(r, field::scatter, out.scatter);
}

// Warning 4, 1000 dB and zeroes; the per-point array, when asked for and its count usable,
// 0 at point 0 and 1000 dB beyond.
int32_t writeNotComputed(PropagationRecord& r, double* pathLosses, int intervals, bool allPoints) {
    const RecordOutputs none;
    store(r, none);
    if (allPoints && pathLosses != nullptr && intervals >= 1 && intervals <= VLT_PROFILE_MAX_INTERVALS) {
        pathLosses[3] = 0.0;
        std::fill(pathLosses + 4, pathLosses + 4 + intervals, VLT_LOSS_NOT_COMPUTED);
    }
    return none.warningCode;
}

int32_t writeOutputs(PropagationRecord& r, const itm::PathLoss& path, const TerminalLosses& t, int warningCode) {
    const itm::PathGeometry& g = path.geometry;
    RecordOutputs out;
    out.totalLoss_dB = reportedLoss(path, t);
    out.terrainIrregularity_m = g.irregularity_m;
    out.distance_m = g.distance_m;
    out.horizonDistanceA_m = g.horizonDistance_m[0];
    out.horizonDistanceB_m = g.horizonDistance_m[1];
    out.horizonAngleA_rad = g.horizonAngle_rad[0];
    out.horizonAngleB_rad = g.horizonAngle_rad[1];
    out.earthCurvature_perm = path.atmosphere.earthCurvature_perm;
    out.freeSpaceLoss_dB = path.freeSpace_dB;
    out.obstructionLoss_dB = path.reference_dB;
    out.surfaceRefractivity_N = path.atmosphere.surfaceRefractivity_N;
    out.city_dB = t.city_dB;
    out.forest_dB = t.forest_dB;
    out.warningCode = warningCode;
    out.lineOfSight = path.lineOfSight ? 1 : 0;
    out.scatter = !path.lineOfSight && path.region == itm::PropagationRegion::Troposcatter ? 1 : 0;
    store(r, out);
    return out.warningCode;
}

int32_t computeLink(const double* elevations, double* pathLosses, const double* clutterHeights_m,
                    const double* clutterDensities, const uint8_t* landCoverClasses, PropagationRecord& r) {
    const PropagationInputs in =
        readPropagationInputs(elevations, clutterHeights_m, clutterDensities, landCoverClasses, r);
    if (!in.computable) return writeNotComputed(r, pathLosses, in.intervals, in.allPoints);
    const int n = in.intervals;
    // This thread's working memory, kept from call to call: coverages make a call per block.
    thread_local itm::PathBuffers buffers;
    const itm::TerrainPath terrain(in.ground_m, in.spacing_m, in.clutter_m, &buffers.terrain);

    // The whole path, on its own: the same result whether or not every point is asked for.
    itm::PointToPoint whole(terrain, in.link, n, n, &buffers);
    const itm::PathLoss total = whole.path(n);
    if (!total.computed) return writeNotComputed(r, pathLosses, n, in.allPoints);
    itm::Warnings warnings = in.warnings;
    warnings.raise(total.warnings.level());
    const int32_t warningCode = writeOutputs(r, total, terminalLosses(in, total.geometry), warnings.code());

    if (in.allPoints && pathLosses != nullptr) {
        pathLosses[3] = 0.0;
        itm::PointToPoint each(terrain, in.link, 1, n);
        for (int m = 1; m < n; ++m) {
            const itm::PathLoss path = each.path(m);
            pathLosses[3 + m] =
                path.computed ? reportedLoss(path, terminalLosses(in, path.geometry)) : VLT_LOSS_NOT_COMPUTED;
        }
        pathLosses[3 + n] = getField(r, field::totalLoss_dB);
    }
    return warningCode;
}

} // namespace

} // namespace vltdlx32

extern "C" VLTDLX32_API int32_t LRnew(const double* elevations, double* pathLosses, const double* clutterHeights_m,
                                      const double* clutterDensities, const uint8_t* landCoverClasses,
                                      PropagationRecord* record) {
    vltdlx32::ClearUpperVectors();
    if (record == nullptr) return -1;
    try {
        return vltdlx32::computeLink(elevations, pathLosses, clutterHeights_m, clutterDensities, landCoverClasses,
                                     *record);
    } catch (const std::bad_alloc&) {
        // Out of memory for the working arrays: reported like any call that could not compute.
        const double count = elevations != nullptr ? elevations[1] : 0.0;
        const bool usable = std::isfinite(count) && count >= 0.5 && count < VLT_PROFILE_MAX_INTERVALS + 0.5;
        return vltdlx32::writeNotComputed(*record, pathLosses, usable ? static_cast<int>(std::lround(count)) : 0,
                                          vltdlx32::getField(*record, vltdlx32::field::pointCount) == 0);
    }
}
