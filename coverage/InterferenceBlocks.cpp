// ComputeInterferenceRow: the two links of every block of a row on one
// worker's records.
#include "coverage/InterferenceBlocks.h"

#include "link/LinkParameters.h"
#include "link/PathProfile.h"

namespace coverage {

namespace {

// The level (dB over the mobile's receiver threshold) and delay distance of
// transmitter t at a mobile on the block at (lon, lat); nothing without a
// profile.
std::optional<TransmitterAtBlock> linkToBlock(const InterferenceTransmitter& t, float lon, float lat,
                                              const InterferenceBlocks& in, BlockWorkspace& workspace,
                                              bool& withoutGround) {
    const BlockLinkResult link = ComputeBlockLink(t.link, lon, lat, workspace);
    withoutGround = withoutGround || link.outcome == BlockLinkOutcome::NoGround;
    if (link.outcome != BlockLinkOutcome::Computed) return std::nullopt;
    TransmitterAtBlock at;
    at.level_dB = float(t.nominalGain_dB - link.netLoss());
    if (in.test.acceptableDelay_s > 0) {
        const radiolink::PathProfile& profile = workspace.profile;
        const int n = profile.intervals();
        const double rxHeight_m = vltdlx32::getField(t.link.record, vltdlx32::field::rxHeight_m);
        const double mobileRadius_m = in.earthRadius_m + AntennaAboveSeaLevel_m(rxHeight_m, profile.elevation_m(n));
        at.delayDistance_m = DelayDistance_m(t.radius_m, mobileRadius_m, n * profile.spacing_m(), in.earthRadius_m,
                                             t.takeOffTime_s);
    }
    return at;
}

} // namespace

double AntennaAboveSeaLevel_m(double recordHeight_m, double ground_m) {
    if (recordHeight_m >= radiolink::kAntennaAboveSeaLevelFlag_m)
        return recordHeight_m - radiolink::kAntennaAboveSeaLevelFlag_m;
    return ground_m + recordHeight_m;
}

VerdictRow ComputeInterferenceRow(const InterferenceBlocks& in, int r, BlockWorkspace& workspace) {
    VerdictRow row(std::size_t(in.lastColumn + 1), BlockVerdict::Unpainted);
    const int b = in.blockSize_px;
    const double y = r * b + b / 2.0;
    for (int c = 0; c <= in.lastColumn; ++c) {
        const double x = c * b + b / 2.0;
        if (in.selection && !in.selection->contains(x, y)) continue;
        float lon = 0, lat = 0;
        if (!PictureToGeo(in.picture, float(x), float(y), lon, lat)) continue;
        bool withoutGround = false;
        const auto wanted = linkToBlock(in.transmitters[0], lon, lat, in, workspace, withoutGround);
        const auto interferer = linkToBlock(in.transmitters[1], lon, lat, in, workspace, withoutGround);
        if (wanted) ++workspace.linksWithProfile[0];
        if (interferer) ++workspace.linksWithProfile[1];
        // A block where the map holds no ground data: the radio link window
        // refuses both links to it, so it is judged by neither.
        if (withoutGround) {
            ++workspace.blocksWithoutGround;
            continue;
        }
        row[std::size_t(c)] = JudgeInterferenceBlock(in.test, wanted, interferer);
    }
    return row;
}

} // namespace coverage
