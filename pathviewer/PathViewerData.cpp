/*
 * Keeps the path's points consistent when they are cleared, bridged or turned round. The number of
 * points in use is not stored but read from the distances, so clearing must zero the arrays before
 * a shorter path is filled in, or old points would count as its tail.
 */
#include "pathviewer/PathViewerData.h"

#include "core/GroundBridge.h"

#include <utility>

namespace pathviewer {

void PathViewerProfile::clearPoints() {
    PointDistance.fill(0);
    PointElevation.fill(0);
    PointLandClass.fill(0);
    PointLandHeight.fill(0);
    PointNoData.fill(false);
}

bool BridgeNoDataRuns(PathViewerProfile& p, int n) {
    if (n < 1) return false;
    // Keeps the indexes the callbacks receive inside the arrays; the elevation callback returns a
    // reference, so bridged heights land in the profile itself.
    n = n > kMaxPathPoints ? kMaxPathPoints : n;
    return BridgeGroundRuns(
        1, n, [&p](int i) { return p.PointNoData[std::size_t(i)]; },
        [&p](int i) -> float& { return p.PointElevation[std::size_t(i)]; },
        [&p](int i) { return double(p.PointDistance[std::size_t(i)]); });
}

void SwapPathEnds(PathViewerProfile& p) {
    std::swap(p.SiteName[0], p.SiteName[1]);
    std::swap(p.AntennaHeight[0], p.AntennaHeight[1]);
    int n = 1;
    while (n + 1 <= kMaxPathPoints && p.PointDistance[std::size_t(n + 1)] > 0) ++n;
    const float d_km = p.PointDistance[std::size_t(n)];
    for (int j = 1, k = n; j <= k; ++j, --k) {
        const auto a = std::size_t(j);
        const auto b = std::size_t(k);
        std::swap(p.PointElevation[a], p.PointElevation[b]);
        std::swap(p.PointLandClass[a], p.PointLandClass[b]);
        std::swap(p.PointLandHeight[a], p.PointLandHeight[b]);
        std::swap(p.PointNoData[a], p.PointNoData[b]);
        // Both old distances are needed before either is overwritten: 0, 1, 4 km becomes 0, 3, 4
        // km.
        const float da = p.PointDistance[a];
        const float db = p.PointDistance[b];
        p.PointDistance[a] = d_km - db;
        p.PointDistance[b] = d_km - da;   // the middle point of an odd n: both the same
    }
}

} // namespace pathviewer
