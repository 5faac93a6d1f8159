// DrawInterferenceCoverage: two links per block, the wanted transmitter's
// and the interferer's, judged by JudgeInterferenceBlock.
#include "coverage/InterferenceCoverage.h"

#include "antenna/AntennaOnPicture.h"
#include "antenna/AntennaPattern.h"
#include "coordinates/CoordinateState.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/BlockLink.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/InterferenceBlocks.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/InterferenceMinimumSignal.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "pictures/frmPic.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace coverage {

namespace {

// One transmitter of the plot: its coverage antenna, and what its blocks read.
struct Transmitter {
    // Stays 0 until the unit is set in DrawInterferenceCoverage, which then checks it against the
    // unit table before reading anything else about the unit.
    std::int16_t unit = 0;
    QString patternFile;
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    // Decides just whether drawPatterns draws this antenna on the picture; the block computation
    // uses the pattern either way.
    bool drawPattern = false;
    AntennaSlot slot = 0;
};

// Reads the shared colours at each call. The 0 returned for Unpainted would paint black, so the
// paint loop must skip such blocks before asking for a colour.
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

// Checks the units, refuses with a message if a transmitter has no ground, then gathers the
// antenna values and hands RunCoveragePlot a set of callbacks. Those callbacks capture locals of
// this function by reference, so they must not outlive the call.
PlotResult DrawInterferenceCoverage() {
    network::NetworkState& nw = network::state();
    const CoverageState& cs = coverageState();
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const std::int16_t mobile = pair.MobileUnit;
    const std::int16_t net = pair.Net;

    std::array<Transmitter, 2> tx;
    // Index 0 is the wanted transmitter and index 1 the interferer. roles, takeOff_s,
    // blocks.transmitters and linksWithProfile follow the same order, so changing it here alone
    // would swap names, take-off times or verdicts.
    tx[0].unit = pair.CentreUnit;
    tx[1].unit = std::int16_t(cs.InterfererUnit);

    // F1: every unit in its table.
    if (!nw.units.contains(mobile) || !nw.nets.contains(net)) return {};
    for (const Transmitter& t : tx)
        if (!nw.units.contains(t.unit)) return {};
    // Both transmitters where the map holds ground: the radio link window
    // refuses the links of one off the map or on ground without data, and a
    // plot without them would end over nothing. Said, never silent.
    {
        // Both transmitters are tested before refusing, so that a single message can name the two
        // of them with their reasons.
        std::vector<UnitLeftOut> without;
        const QString roles[2] = {QStringLiteral("wanted unit"), QStringLiteral("interferer")};
        for (std::size_t i = 0; i < tx.size(); ++i)
            if (const QString reason = UnitWithoutGroundReason(tx[i].unit); !reason.isEmpty())
                without.push_back({QStringLiteral("%1 \"%2\"").arg(roles[i], nw.units[tx[i].unit].name.trimmed()),
                                   reason});
        if (!without.empty()) {
            PlotResult refused;
            refused.end = PlotEnd::Failed;
            refused.failure = NoTransmitterToPlotText(without);
            const QString what = QStringLiteral("interference coverage");
            SetStatusText(PlotFailedStatusText(what, refused.failure));
            ShowMessage(PlotFailedMessageText(what, refused.failure), MsgStyle::Critical);
            return refused;
        }
    }

    // Antenna values are copied and the patterns loaded once, before the plot starts, so that
    // compute and drawPatterns work from the same file and azimuth.
    for (Transmitter& t : tx) {
        const network::UnitExtra& extra = nw.unitExtras[t.unit];
        t.patternFile = extra.coverageAntennaFile;
        t.antennaAzimuth_deg = extra.coverageAntennaAzimuth_deg;
        t.antennaTilt_deg = extra.coverageAntennaTilt_deg;
        t.drawPattern = (int(extra.coverageBits) & 2) != 0;
        t.slot = LoadAntennaPattern(t.patternFile);
    }

    // Zero, a negative value or NaN becomes 0, which makes JudgeInterferenceBlock use the plain
    // S/I test.
    const double delay_s = cs.AcceptableDelay > 0 ? cs.AcceptableDelay : 0;
    const GridParameters& grid = coordinateState().grid;
    // One radius, taken at the latitude in the map header, serves the whole plot: for the
    // transmitters' distances from the earth's centre here and for the blocks' geometry.
    const double earthRadius_m =
        LocalEarthRadius_m(terrain::state().mapHeader.lat, grid.SemiMajorAxis, grid.SemiMinorAxis);

    // Filled by compute and read through the reference in plot.note, so the note gives the right
    // count only once compute has run.
    std::int64_t blocksWithoutGround = 0;
    CoveragePlot plot;
    plot.what = QStringLiteral("interference coverage");
    plot.note = [&blocksWithoutGround] {
        return PlacesWithoutGroundNote(blocksWithoutGround, QStringLiteral("blocks"));
    };
    plot.askGray = true;
    plot.readSelection = cs.PlotInSelection;
    plot.solid = HasCoverageOption(CoverageOption::SolidBlocks);
    // The blocks pass their position to the link computation: the mobile
    // unit itself never moves.
    plot.compute = [&](CoverageDrawing& drawing) {
        const PictureBox* box = drawing.box();
        const int b = CoverageBlockSize_px();
        // nc and nr are the indices of the last column and row, not counts, hence the inclusive
        // loops below and the nr + 1 passed to OrderedRows. A block count of 0 gives -1, and no
        // row is computed.
        const int nc = CartesianBlockCount(box->ScaleWidth(), b) - 1;
        const int nr = CartesianBlockCount(box->ScaleHeight(), b) - 1;

        InterferenceBlocks blocks;
        radiolink::LinkState& link = radiolink::state();
        const float takeOff_s[2] = {cs.WantedTakeOffTime, cs.InterfererTakeOffTime};
        for (std::size_t i = 0; i < tx.size(); ++i) {
            const Transmitter& t = tx[i];
            InterferenceTransmitter& at = blocks.transmitters[i];
            // Rewrites the shared link state that `link` refers to, so the gain and antenna height
            // of this transmitter have to be read before the next pass replaces them.
            radiolink::SetLinkParameters(t.unit, mobile, net);
            at.nominalGain_dB = float(link.linkSummary.NominalGainForward);
            const float ground_m = nw.units[t.unit].elevation_m;
            at.radius_m = earthRadius_m + AntennaAboveSeaLevel_m(link.propagationRecord.txHeight_m, ground_m);
            at.takeOffTime_s = takeOff_s[i];
            at.link = TakeUnitLinkSetup(t.unit, net, t.slot, t.antennaAzimuth_deg, t.antennaTilt_deg, -1.0);
        }
        // Has to follow the loop, because the margin is worked out at the frequency that the last
        // SetLinkParameters call left behind.
        blocks.test.lowMargin_dB = InterferenceLowMargin_dB(tx[0].unit, mobile, net, nw.coverage.ThresholdMode,
                                                            cs.CoverageLowThreshold, cs.CoverageHighThreshold);
        blocks.test.minimumSI_dB = cs.MinimumSI;
        blocks.test.acceptableDelay_s = delay_s;
        blocks.earthRadius_m = earthRadius_m;
        blocks.picture = GeoRefOf(*drawing.window());
        blocks.blockSize_px = b;
        blocks.lastColumn = nc;
        blocks.selection = drawing.selection();
        // All workers share `blocks` by reference, so it is filled completely before they start;
        // what they count goes into their own workspaces.
        auto computeRow = [&blocks](int r, BlockWorkspace& w) { return ComputeInterferenceRow(blocks, r, w); };

        QString reason;
        PrepareBlockLinks(&reason);
        // At least one workspace is needed: without worker threads OrderedRows computes every row
        // in the first one.
        std::vector<BlockWorkspace> workspaces(std::size_t(std::max(1, CoverageWorkerCount())));
        drawing.setProgressTotal(nr);
        bool stopped = false;
        {
            // The inner scope ends the workers before the workspaces are read. If painting or
            // take() throws, the destructor joins the threads too, while `blocks` and `workspaces`
            // still exist.
            OrderedRows<VerdictRow, BlockWorkspace> rows(nr + 1, workspaces, computeRow);
            for (int r = 0; r <= nr && !stopped; ++r) {
                // Waits until row r is ready, and rethrows here an exception that a worker met.
                const VerdictRow row = rows.take(r);
                drawing.paint([&](QPainter& p) {
                    for (int c = 0; c <= nc; ++c) {
                        const BlockVerdict v = row[std::size_t(c)];
                        // Leaves whatever the picture already shows at this place.
                        if (v == BlockVerdict::Unpainted) continue;
                        const pictures::ScaleColor colour = verdictColour(v);
                        // With 16-pixel blocks, column 3 of row 2 fills the square from (48, 32),
                        // 16 pixels each way.
                        p.fillRect(QRect(c * b, r * b, b, b),
                                   QColor(pictures::RedOf(colour), pictures::GreenOf(colour), pictures::BlueOf(colour)));
                    }
                });
                // Asked after painting, so a stop still keeps row r on the picture.
                stopped = !drawing.rowDone(r);
            }
            rows.stop();
        }
        // Each worker saw just some of the rows, so the totals exist only as sums over the
        // workspaces. They are gathered before the return for a stop, so that the note covers a
        // stopped plot as well.
        for (const BlockWorkspace& w : workspaces) blocksWithoutGround += w.blocksWithoutGround;
        MergeBlockLinkFailures(workspaces);
        // A stopped plot skips the check below: rows never computed could have held the missing
        // profiles.
        if (stopped) return;
        SetProgress(nr);
        // A transmitter without a profile to any block leaves every block
        // unpainted: said, never passed off as a finished plot.
        QStringList without;
        // A single block with a profile is enough to pass; a transmitter is named only when its
        // sum over all workers is 0.
        for (std::size_t i = 0; i < tx.size(); ++i) {
            std::int64_t links = 0;
            for (const BlockWorkspace& w : workspaces) links += w.linksWithProfile[i];
            if (links == 0) without << QStringLiteral("\"%1\"").arg(nw.units[tx[i].unit].name.trimmed());
        }
        if (!without.isEmpty())
            throw CoverageFailure(NoTerrainProfileText(without));
    };
    plot.drawPatterns = [&](CoverageDrawing& drawing) {
        for (const Transmitter& t : tx)
            if (t.drawPattern)
                DrawAntennaPattern(drawing.box(), t.unit, t.patternFile, t.antennaAzimuth_deg, DrawPatternBackground(),
                                   DrawPatternsBig());
    };
    // Runs the callbacks while the locals they refer to are still alive.
    return RunCoveragePlot(plot);
}

} // namespace coverage
