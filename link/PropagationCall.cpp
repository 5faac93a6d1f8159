// ComputeLinkLoss: the one place that hands a link to the Longley-Rice call
// of the computation library.
#include "core/ComputationLibrary.h"
#include "core/FixElevThreshold.h"
#include "core/ValueHelpers.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "terrain/LandCover.h"
#include "vltdlx32/VectorState.h"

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

// Calls LRnew with the given arrays; false with the reason when the call
// gives no number.
bool callLongleyRice(const LongleyRiceCall& call, PathProfile& profile, PropagationRecord& record,
                     QString& reason) {
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    call.lrnew(profile.elevations.data(), profile.pathLosses.data(), clutter.height_m.data(), clutter.density.data(),
               profile.landCoverClasses.data(), &record);
    if (!std::isfinite(getField(record, field::totalLoss_dB))) {
        reason = QStringLiteral("%1: LRnew gave no total loss").arg(complib::LibraryPath());
        return false;
    }
    return true;
}

} // namespace

void RecordPropagationFailure(const QString& reason) {
    PropagationFailure& failure = state().propagationFailure;
    if (failure.count++ == 0) failure.reason = reason;
}

bool PrepareLongleyRiceCall(std::int16_t net, std::int16_t perPointFlag, LongleyRiceCall& call, QString& reason) {
    LinkState& link = state();
    PropagationRecord& record = call.record;
    const network::NetworkState& network = network::state();
    record = link.propagationRecord;
    call.lrnew = nullptr;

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

    // The clutter table is loaded on first use, here on the calling thread
    // rather than in a worker.
    terrain::GetLandHeight(0);

    // The inputs as they stand, for the caller to read back.
    link.propagationRecord = record;
    if (!link.linkParametersComplete) {
        reason.clear();
        return false;
    }
    // Antenna heights at or above the threshold are antenna tops above sea
    // level: the library learns it from the flag. The caller's record keeps
    // the heights as they were.
    const double txHeight_m = getField(record, field::txHeight_m);
    const double rxHeight_m = getField(record, field::rxHeight_m);
    const float threshold_m = FixElevThreshold();
    if (threshold_m > 0) {
        if (float(txHeight_m) >= threshold_m)
            setField(record, field::txHeight_m, txHeight_m + kAntennaAboveSeaLevelFlag_m);
        if (float(rxHeight_m) >= threshold_m)
            setField(record, field::rxHeight_m, rxHeight_m + kAntennaAboveSeaLevelFlag_m);
    }
    call.lrnew = complib::Function<decltype(::LRnew)>("LRnew", &reason);
    if (!call.lrnew) {
        reason = QStringLiteral("%1: %2").arg(complib::LibraryPath(), reason);
        return false;
    }
    return true;
}

bool CallLongleyRice(const LongleyRiceCall& call, PathProfile& profile, PropagationRecord& record, QString& reason) {
    record = call.record;
    if (!call.lrnew) {
        reason = QStringLiteral("%1: LRnew not found").arg(complib::LibraryPath());
        setField(record, field::totalLoss_dB, kLossNotComputed_dB);
        return false;
    }
    const bool computed = callLongleyRice(call, profile, record, reason);
    if (!computed) setField(record, field::totalLoss_dB, kLossNotComputed_dB);
    return computed;
}

double ComputeLinkLoss(std::int16_t, std::int16_t, std::int16_t net, std::int16_t perPointFlag) {
    vltdlx32::ClearUpperVectors();
    LinkState& link = state();
    PropagationRecord& record = link.propagationRecord;
    const LinkSummary& summary = link.linkSummary;

    LongleyRiceCall call;
    QString reason;
    bool computed = false;
    if (PrepareLongleyRiceCall(net, perPointFlag, call, reason)) {
        PropagationRecord out;
        computed = CallLongleyRice(call, link.pathProfile, out, reason);
        // The outputs of the call; the caller's heights come back exactly as they were.
        const double txHeight_m = getField(record, field::txHeight_m);
        const double rxHeight_m = getField(record, field::rxHeight_m);
        record = out;
        setField(record, field::txHeight_m, txHeight_m);
        setField(record, field::rxHeight_m, rxHeight_m);
        if (!computed) RecordPropagationFailure(reason);
    } else if (link.linkParametersComplete) {
        RecordPropagationFailure(reason);
    }
    // A link that could not be computed fails in every reader.
    if (!computed) setField(record, field::totalLoss_dB, kLossNotComputed_dB);
    return MinVar(summary.SystemGainForward, summary.SystemGainReverse) - getField(record, field::totalLoss_dB);
}

} // namespace radiolink
