// ComputeLinkLoss: the one place that hands a link to the Longley-Rice call
// of the computation library.
#include "core/ComputationLibrary.h"
#include "core/FixElevThreshold.h"
#include "core/ValueHelpers.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "terrain/LandCover.h"

#include <cmath>

namespace radiolink {

// The record is packed: its fields are copied in and out (vltdlx32/PropagationCall.h says why).
using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

// Variability mode / 100: which additional loss the net asks for.
constexpr int kCityLoss = 1;
constexpr int kForestLoss = 2;

void recordFailure(const QString& reason) {
    PropagationFailure& failure = state().propagationFailure;
    if (failure.count++ == 0) failure.reason = reason;
}

// Calls LRnew with the shared arrays; false with the reason when the call
// cannot be made or gives no number.
bool callLongleyRice(PropagationRecord& record, QString& reason) {
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew", &reason);
    if (!lrnew) {
        reason = QStringLiteral("%1: %2").arg(complib::LibraryPath(), reason);
        return false;
    }
    LinkState& link = state();
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    lrnew(link.pathProfile.elevations.data(), link.pathProfile.pathLosses.data(), clutter.height_m.data(),
          clutter.density.data(), link.pathProfile.landCoverClasses.data(), &record);
    if (!std::isfinite(getField(record, field::totalLoss_dB))) {
        reason = QStringLiteral("%1: LRnew gave no total loss").arg(complib::LibraryPath());
        return false;
    }
    return true;
}

} // namespace

double ComputeLinkLoss(std::int16_t, std::int16_t, std::int16_t net, std::int16_t perPointFlag) {
    LinkState& link = state();
    PropagationRecord& record = link.propagationRecord;
    const LinkSummary& summary = link.linkSummary;
    const network::NetworkState& network = network::state();

    // The interval count of the profile, never beyond its arrays.
    setField(record, field::pointCount, perPointFlag > 0 ? link.pathProfile.intervals() : 0);
    setField(record, field::city, 0.0);
    setField(record, field::forest, 0.0);
    const double additional_pct =
        network.additionalLossPercent.contains(net) ? network.additionalLossPercent[net] : 0.0;
    switch (getField(record, field::variabilityMode) / 100) {
    case kCityLoss: setField(record, field::city, additional_pct); break;
    case kForestLoss: setField(record, field::forest, additional_pct); break;
    default: break;
    }
    // The network's propagation mode travels in the record.
    setField(record, field::propagationMode, network.style.propagationMode);

    // The clutter table is loaded on first use.
    terrain::GetLandHeight(0);

    bool computed = false;
    if (link.linkParametersComplete) {
        // Antenna heights at or above the threshold are antenna tops above
        // sea level: the library learns it from the flag. The caller's
        // heights come back exactly as they were.
        const double txHeight_m = getField(record, field::txHeight_m);
        const double rxHeight_m = getField(record, field::rxHeight_m);
        const float threshold_m = FixElevThreshold();
        if (threshold_m > 0) {
            if (float(txHeight_m) >= threshold_m)
                setField(record, field::txHeight_m, txHeight_m + kAntennaAboveSeaLevelFlag_m);
            if (float(rxHeight_m) >= threshold_m)
                setField(record, field::rxHeight_m, rxHeight_m + kAntennaAboveSeaLevelFlag_m);
        }
        QString reason;
        computed = callLongleyRice(record, reason);
        setField(record, field::txHeight_m, txHeight_m);
        setField(record, field::rxHeight_m, rxHeight_m);
        if (!computed) recordFailure(reason);
    }
    // A link that could not be computed fails in every reader.
    if (!computed) setField(record, field::totalLoss_dB, kLossNotComputed_dB);
    return MinVar(summary.SystemGainForward, summary.SystemGainReverse) - getField(record, field::totalLoss_dB);
}

} // namespace radiolink
