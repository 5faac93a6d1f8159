// DrawInterferenceCoverage: two links per block, the wanted transmitter's
// and the interferer's, judged by JudgeInterferenceBlock.
#include "coverage/InterferenceCoverage.h"

#include "antenna/AntennaOnPicture.h"
#include "antenna/AntennaPattern.h"
#include "coordinates/CoordinateState.h"
#include "core/TaskControl.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/InterferenceMinimumSignal.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "pictures/frmPic.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <array>
#include <cmath>

namespace coverage {

namespace {

// One transmitter of the plot and what stays the same from block to block.
struct Transmitter {
    std::int16_t unit = 0;
    QString patternFile;
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    bool drawPattern = false;
    AntennaSlot slot = 0;
    float nominalGain_dB = 0;        // the system gains toward the mobile, patterns aside
    double radius_m = 0;             // antenna from the earth's centre
    float takeOffTime_s = 0;
};

bool unitOnMap(std::int16_t unit) {
    const network::UnitRecord& u = network::state().units[unit];
    float column = 0, row = 0, elevation = 0;
    return GeoToGrid(u.longitude_deg, u.latitude_deg, column, row, elevation, 0);
}

// An antenna height as the record holds it: values flagged as tops above sea
// level carry kAntennaAboveSeaLevelFlag_m.
double antennaAboveSeaLevel_m(double recordHeight_m, double ground_m) {
    if (recordHeight_m >= radiolink::kAntennaAboveSeaLevelFlag_m)
        return recordHeight_m - radiolink::kAntennaAboveSeaLevelFlag_m;
    return ground_m + recordHeight_m;
}

// The level (dB over the mobile's receiver threshold) and delay distance of
// transmitter t at the mobile's present position; nothing without a profile.
std::optional<TransmitterAtBlock> linkToMobile(const Transmitter& t, std::int16_t mobile, std::int16_t net,
                                               double earthRadius_m, bool withDelay) {
    const std::int16_t n = radiolink::ExtractGridProfile(t.unit, mobile);
    if (n <= 0) return std::nullopt;
    radiolink::LinkState& link = radiolink::state();
    const float ground_m = network::state().units[t.unit].elevation_m;
    link.pathProfile.elevation_m(0) = ground_m;
    link.propagationRecord.txHeight_m = network::UnitAntennaHeight(net, t.unit);
    const double elevationAngle = radiolink::GetProfileElevationAngle(n, false);
    radiolink::ComputeLinkLoss(t.unit, mobile, net, 1);
    const double gain = GetAntennaGain(float(link.linkSummary.ForwardAzimuth), float(elevationAngle),
                                       t.antennaAzimuth_deg, t.antennaTilt_deg, t.slot);
    TransmitterAtBlock at;
    at.level_dB = float(t.nominalGain_dB - link.propagationRecord.totalLoss_dB + gain);
    if (withDelay) {
        const double last_m = link.pathProfile.elevation_m(n);
        const double mobileRadius_m =
            earthRadius_m + antennaAboveSeaLevel_m(link.propagationRecord.rxHeight_m, last_m);
        at.delayDistance_m = DelayDistance_m(t.radius_m, mobileRadius_m, n * link.pathProfile.spacing_m(),
                                             earthRadius_m, t.takeOffTime_s);
    }
    return at;
}

pictures::ScaleColor verdictColour(BlockVerdict v) {
    switch (v) {
    case BlockVerdict::SIMet: return network::state().coverage.ColorArea;
    case BlockVerdict::SINotMet: return coverageState().InterferenceColor;
    case BlockVerdict::AcceptableDelay: return coverageState().DelayColor;
    case BlockVerdict::Unpainted: break;
    }
    return 0;
}

} // namespace

PlotResult DrawInterferenceCoverage() {
    network::NetworkState& nw = network::state();
    const CoverageState& cs = coverageState();
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const std::int16_t mobile = pair.MobileUnit;
    const std::int16_t net = pair.Net;

    std::array<Transmitter, 2> tx;
    tx[0].unit = pair.CentreUnit;
    tx[1].unit = std::int16_t(cs.InterfererUnit);
    tx[0].takeOffTime_s = cs.WantedTakeOffTime;
    tx[1].takeOffTime_s = cs.InterfererTakeOffTime;

    // F1: every unit in its table and both transmitters on the map.
    if (!nw.units.contains(mobile) || !nw.nets.contains(net)) return {};
    for (const Transmitter& t : tx)
        if (!nw.units.contains(t.unit) || !unitOnMap(t.unit)) return {};

    for (Transmitter& t : tx) {
        const network::UnitExtra& extra = nw.unitExtras[t.unit];
        t.patternFile = extra.coverageAntennaFile;
        t.antennaAzimuth_deg = extra.coverageAntennaAzimuth_deg;
        t.antennaTilt_deg = extra.coverageAntennaTilt_deg;
        t.drawPattern = (int(extra.coverageBits) & 2) != 0;
        t.slot = LoadAntennaPattern(t.patternFile);
    }

    const double delay_s = cs.AcceptableDelay > 0 ? cs.AcceptableDelay : 0;
    const GridParameters& grid = coordinateState().grid;
    const double earthRadius_m =
        LocalEarthRadius_m(terrain::state().mapHeader.lat, grid.SemiMajorAxis, grid.SemiMinorAxis);

    CoveragePlot plot;
    plot.what = QStringLiteral("interference coverage");
    plot.askGray = true;
    plot.readSelection = cs.PlotInSelection;
    plot.solid = HasCoverageOption(CoverageOption::SolidBlocks);
    plot.movedUnit = mobile;
    plot.compute = [&](CoverageDrawing& drawing) {
        const PictureBox* box = drawing.box();
        const int b = CoverageBlockSize_px();
        const int nc = CartesianBlockCount(box->ScaleWidth(), b) - 1;
        const int nr = CartesianBlockCount(box->ScaleHeight(), b) - 1;

        radiolink::LinkState& link = radiolink::state();
        for (Transmitter& t : tx) {
            radiolink::SetLinkParameters(t.unit, mobile, net);
            t.nominalGain_dB = float(link.linkSummary.NominalGainForward);
            const float ground_m = nw.units[t.unit].elevation_m;
            t.radius_m = earthRadius_m + antennaAboveSeaLevel_m(link.propagationRecord.txHeight_m, ground_m);
        }
        InterferenceTest test;
        test.lowMargin_dB = InterferenceLowMargin_dB(tx[0].unit, mobile, net, nw.coverage.ThresholdMode,
                                                     cs.CoverageLowThreshold, cs.CoverageHighThreshold);
        test.minimumSI_dB = cs.MinimumSI;
        test.acceptableDelay_s = delay_s;

        drawing.setProgressTotal(nr);
        network::UnitRecord& mobileUnit = nw.units[mobile];
        for (int r = 0; r <= nr; ++r) {
            for (int c = 0; c <= nc; ++c) {
                const double x = c * b + b / 2.0;
                const double y = r * b + b / 2.0;
                if (!drawing.inSelection(x, y)) continue;
                float lon = 0, lat = 0;
                if (!PictureToGeo(*drawing.window(), float(x), float(y), lon, lat)) continue;
                mobileUnit.longitude_deg = lon;
                mobileUnit.latitude_deg = lat;
                const auto wanted = linkToMobile(tx[0], mobile, net, earthRadius_m, delay_s > 0);
                const auto interferer = linkToMobile(tx[1], mobile, net, earthRadius_m, delay_s > 0);
                const BlockVerdict verdict = JudgeInterferenceBlock(test, wanted, interferer);
                if (verdict != BlockVerdict::Unpainted) drawing.fillBlock(c * b, r * b, b, verdictColour(verdict));
                drawing.blockDone();
            }
            if (!drawing.rowDone(r)) return;
        }
        SetProgress(nr);
    };
    plot.drawPatterns = [&](CoverageDrawing& drawing) {
        for (const Transmitter& t : tx)
            if (t.drawPattern)
                DrawAntennaPattern(drawing.box(), t.unit, t.patternFile, t.antennaAzimuth_deg, DrawPatternBackground(),
                                   DrawPatternsBig());
    };
    return RunCoveragePlot(plot);
}

} // namespace coverage
