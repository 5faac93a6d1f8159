// ComputeBestSiteRow: one target's links from every block of a row, on one
// worker's records.
#include "coverage/BestSiteBlocks.h"

#include "core/ValueHelpers.h"
#include "coverage/BlockLink.h"
#include "coverage/InterferenceJudgement.h"
#include "vltdlx32/PropagationCall.h"
#include "vltdlx32/VectorState.h"

#include <cmath>

namespace coverage {

namespace field = vltdlx32::field;

// Colour indices of the result scale.
namespace {
constexpr int kColourBelowScale = 0;
constexpr int kColourAtMinimum = 1;
constexpr int kColourAtMaximum = 11;
constexpr int kScaleSteps = 10;
} // namespace

bool BestSiteGrid::rowTaken(int r) const {
    if (!selection) return true;
    const float y = centreY(r);
    return y >= float(selection->top) && y < float(selection->bottom);
}

bool BestSiteGrid::blockTaken(int c, int r) const {
    if (!selection) return true;
    return rowTaken(r) && centreX(c) >= float(selection->left) && centreX(c) < float(selection->right);
}

BestSiteGrid BestSiteGridFor(const PictureGeoRef& picture, int blockSize_px, std::optional<PixelBounds> selection) {
    BestSiteGrid grid;
    grid.picture = picture;
    grid.blockSize_px = blockSize_px;
    grid.lastColumn = CartesianBlockCount(int(std::nearbyint(picture.ScaleWidth)), blockSize_px) - 1;
    grid.lastRow = CartesianBlockCount(int(std::nearbyint(picture.ScaleHeight)), blockSize_px) - 1;
    grid.selection = selection;
    return grid;
}

CoveredRow ComputeBestSiteRow(const BestSiteGrid& grid, const BestSiteTarget& target, int r,
                              BestSiteWorkspace& workspace) {
    CoveredRow row(std::size_t(MaxVar(0, grid.columns())), 0);
    if (!grid.rowTaken(r) || !target.linkComplete) return row;
    radiolink::PathProfile& profile = workspace.profile;
    radiolink::LongleyRiceCall call = target.call;
    for (int c = 0; c <= grid.lastColumn; ++c) {
        if (!grid.blockTaken(c, r)) continue;
        vltdlx32::ExpectUpperVectorsClear("a best-site block");
        // A block whose centre lies beyond the picture is not computed.
        float lon = 0, lat = 0;
        if (!PictureToGeo(grid.picture, grid.centreX(c), grid.centreY(r), lon, lat)) continue;
        ProfileGround ground;
        const int n = BuildGridProfileBetween(lon, lat, target.longitude_deg, target.latitude_deg, profile, &ground);
        if (n < 1) continue;
        // The ground rule of the radio link window: no antenna base where
        // the map holds no ground data.
        if (!ground.fromOnGround) {
            row[std::size_t(c)] = kBlockWithoutGround;
            continue;
        }
        if (!ground.toOnGround && !target.endElevationFromFile) continue;
        if (target.endElevation_m) profile.elevation_m(n) = *target.endElevation_m;
        // The interval count travels in the record, as ComputeLinkLoss(..., 1) passes it.
        vltdlx32::setField(call.record, field::pointCount, n);
        QString reason;
        if (!radiolink::CallLongleyRice(call, profile, workspace.record, reason)) {
            if (workspace.failures++ == 0) workspace.failureReason = reason;
            continue;   // a total loss of 1000 dB reaches nothing
        }
        const double loss_dB = vltdlx32::getField(workspace.record, field::totalLoss_dB);
        if (target.level_dB - loss_dB > 0) row[std::size_t(c)] = 1;
    }
    return row;
}

void BlockCoverCount::reset(const BestSiteGrid& grid) {
    columns = MaxVar(0, grid.columns());
    rows = MaxVar(0, grid.rows());
    count.assign(std::size_t(columns) * std::size_t(rows), 0);
}

int BestSiteColourIndex(std::int32_t count, std::int32_t targets, float minPercent, float maxPercent) {
    if (targets <= 0) return kColourBelowScale;
    const double share_pct = double(count) / double(targets) * 100.0;
    const double low = minPercent, high = maxPercent;
    // Equal limits leave no window to scale across: a threshold map.
    if (!(high > low)) return share_pct >= low ? kColourAtMaximum : kColourBelowScale;
    const double v = (share_pct - low) / (high - low) * kScaleSteps + kColourAtMinimum;
    return int(std::nearbyint(ClampVar(double(kColourBelowScale), double(kColourAtMaximum), v)));
}

std::array<float, 11> BestSiteLegendThresholds(float minPercent, float maxPercent) {
    std::array<float, 11> t{};
    for (int i = 0; i <= kScaleSteps; ++i)
        t[std::size_t(i)] = (maxPercent - minPercent) * float(i) / float(kScaleSteps) + minPercent;
    return t;
}

} // namespace coverage
