// DrawCombinedCoverage: the per-unit pass over the blocks, the combined pass
// and the outputs of the plot.
#include "coverage/CombinedCoverage.h"

#include "antenna/AntennaOnPicture.h"
#include "antenna/AntennaPattern.h"
#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "coverage/BlockLink.h"
#include "coverage/CombinedGrids.h"
#include "coverage/CoverageDataFile.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageOutputFolder.h"
#include "coverage/CoverageState.h"
#include "coverage/CombinedUnitLimits.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/frmPic.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "pictures/Legend.h"
#include "pictures/MapAreaCommands.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureSaving.h"
#include "pictures/PictureState.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <cmath>
#include <exception>
#include <vector>

namespace coverage {

namespace {

// The folder name has a three-digit number field, so 999 is the last number it can hold. With all
// of them taken, chooseFramesFolder falls back to the last one.
constexpr int kMaxFramesFolders = 999;

// May be null when no picture is open, so callers test it. It is asked again after a plot instead
// of reusing the window found at the start.
frmPic* currentPicture() { return pictures::state().CurrentPicture.data(); }

// Nets and units count from 1, so index 0 is refused even if the table has an entry there. An
// index pair the table does not hold gives a null pointer and reads as "not a member".
bool isMember(int net, int unit) {
    const std::uint8_t* m = network::state().membership.at(net, unit);
    return m && (*m & network::kMemberBit) != 0 && net >= 1 && unit >= 1;
}

// The bits are stored as a floating-point number and rounded back to an integer here. Bit 1 takes
// the unit into the plot as a fixed unit; bits 1 and 2 together also get its antenna pattern drawn
// (DrawNetPatterns). A unit missing from the table reads as 0, that is, not selected.
int coverageBitsOf(int unit) {
    const network::UnitExtra* e = network::state().unitExtras.at(unit);
    return e && unit >= 1 ? int(std::nearbyint(e->coverageBits)) : 0;
}

// One block of a unit's row as a worker leaves it.
struct BlockCell {
    // The default matters: a row the worker skips, wholly or in part, needs no further marking,
    // because unitPass records and paints nothing for OutOfRange.
    BlockLinkOutcome outcome = BlockLinkOutcome::OutOfRange;   // OutOfRange also: not computed
    // Tenths of a dB, and meaningful only when the outcome is Computed.
    int netLoss = 0;
};
using BlockRow = std::vector<BlockCell>;

using RowPipeline = OrderedRows<BlockRow, BlockWorkspace>;

// The folder of the frames: base + "frames" + three digits + "/", the first
// that does not exist (created, and `created` set), else the last. "" when
// the user declined to overwrite the frames already in it. Throws when it
// cannot be created.
QString chooseFramesFolder(bool& created) {
    const QString base = CoverageOutputFolder();
    QString folder;
    for (int n = 1; n <= kMaxFramesFolders; ++n) {
        // Number 7, for example, gives "frames007/". The trailing slash belongs to the name, since
        // frameName appends file names directly.
        folder = base + QStringLiteral("frames%1/").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder))
                throw CoverageFailure(QStringLiteral("The frames folder %1 cannot be created.").arg(folder));
            // Set after mkpath has succeeded, so that DrawCombinedCoverage removes an empty folder
            // only if this run made it.
            created = true;
            return folder;
        }
    }
    // Reached only when all 999 folders exist; `folder` then names the last. The filter matches
    // the per-unit frames and their signal files (cov0001.bmp, cov0001.sig) but not the "Combined"
    // picture, which keeps its file until the new one is saved.
    const QStringList old = QDir(folder).entryList({QStringLiteral("cov*.*")}, QDir::Files);
    if (!old.isEmpty()) {
        if (ShowMessage(OverwriteFramesQuestion(), MsgStyle::YesNo + MsgStyle::Question) != MsgResult::Yes) return {};
        // Old frames go before new ones are written; otherwise a run with fewer units than the
        // last would leave higher-numbered frames of the former plot among its own.
        for (const QString& f : old) QFile::remove(QDir(folder).filePath(f));
    }
    return folder;
}

// Unit pass 3 with "bmp" gives "cov0003.bmp". The signal layer of the same pass uses the same
// number with "sig", which keeps the two files paired.
QString frameName(const QString& folder, int j, const QString& ext) {
    return folder + QStringLiteral("cov%1.").arg(j, 4, 10, QLatin1Char('0')) + ext;
}

// Everything one run keeps between its steps.
struct CombinedRunState {
    std::int16_t mobile = 0;
    std::int16_t net = 0;
    // In ascending unit number. A unit's place in this list, counted from 1, is its frame number,
    // not its unit number.
    std::vector<std::int16_t> fixedUnits;
    BlockLayout layout;
    // The combined levels and best units gather over all unit passes, while the unit level grid is
    // reset at the start of each pass.
    CombinedGrids grids;
    CombinedStyle style;
    // Overwritten by each unit pass. After the passes it holds the limits of the last fixed unit,
    // which the combined pass and the data file use.
    UnitLimits lastLimits;
    UnitLimitsResult lastLevels;
    QString framesFolder;
    bool framesFolderMade = false;
    QString ext = QStringLiteral("bmp");
    long long coveredBlocks = 0;
    double area_km2 = 0;
    // In picture pixels; empty means the whole picture. Kept here because the data file is written
    // after the drawing that supplied it is done.
    std::optional<PixelBounds> selection;
    // Fixed units that got no terrain profile to any block, quoted.
    QStringList unitsWithoutProfile;
    // Fixed units left out for want of ground under them, and why.
    std::vector<UnitLeftOut> unitsLeftOut;
    // Per block (row after row): it stands where the map holds no ground
    // data, so no unit's link reached it.
    std::vector<std::uint8_t> blockWithoutGround;
};

CombinedStyle styleOfPlot() {
    const CoverageState& cs = coverageState();
    CombinedStyle style;
    style.options = CoverageOptions();
    style.rainbow = pictures::state().ColorScaleKind == pictures::ScaleKind::Signal;
    style.signalUnit = cs.CombinedSignalUnit;
    style.fromS = cs.CombinedSignalRange[0][0];
    style.toS = cs.CombinedSignalRange[0][1];
    style.networkStyle = network::state().style.bytes;
    style.coverageColor = cs.CoverageColor;
    style.signalColors = pictures::colorScales().SignalColorTable;
    style.firstUnit = 1;
    style.lastUnit = network::state().units.count();
    // The colour is looked up when a block is classified, not copied here. A unit number the table
    // does not hold gives colour 0.
    style.unitColour = [](int unit) {
        const network::UnitRecord* u = network::state().units.at(unit);
        return u ? u->backColor : 0;
    };
    return style;
}

// The limits of fixed unit u after SetLinkParameters; its header values go
// to the pending signal header.
UnitLimits unitLimits(CombinedRunState& run, std::int16_t u) {
    const CoverageState& cs = coverageState();
    UnitLimitsRequest request;
    request.unit = u;
    request.mobile = run.mobile;
    request.net = run.net;
    // The clamp keeps the value a valid row index for the range table read in the next two lines.
    request.signalUnit = std::clamp(cs.CombinedSignalUnit, 0, 3);
    request.from = cs.CombinedSignalRange[std::size_t(request.signalUnit)][0];
    request.to = cs.CombinedSignalRange[std::size_t(request.signalUnit)][1];
    request.mobileTransmits = cs.CombinedLinkDirection == 1;
    request.networkStyle = (run.style.options & CoverageOption::NetworkStyle) != 0;
    request.style = run.style.networkStyle;
    request.cols = run.layout.cols;
    request.rows = run.layout.rows;
    request.blockSize = run.layout.size;
    const UnitLimitsResult r = CombinedUnitLimits(request);
    // The data file needs the transmit and receive figures of this result as well as the limits,
    // so the whole result is kept.
    run.lastLevels = r;
    pictures::SignalLayerHeader& header = pictures::state().PendingSignalHeader;
    // The header is replaced as a whole by the one computed for this unit, so its magic value is
    // saved first and put back afterwards.
    const std::int16_t magic = header.magic;
    header = r.header;
    header.magic = magic;
    return r.limits;
}

// One fixed unit's pass. False when the user stopped the plot.
bool unitPass(CombinedRunState& run, CoverageDrawing& drawing, std::int16_t u, int j, const QString& baseStatus,
              std::vector<BlockWorkspace>& workspaces) {
    network::NetworkState& network = network::state();
    PictureBox* box = drawing.box();
    // Each pass starts on a cleared picture, so the frame saved at its end shows this unit's
    // blocks alone.
    box->Cls();
    SetStatusText(baseStatus + QStringLiteral(" with ") + network.units[u].name.trimmed());
    // Clears this unit's own levels; the combined grid must survive from pass to pass.
    run.grids.resetUnitLevels();
    const network::UnitExtra& extra = network.unitExtras[u];
    const AntennaSlot slot = LoadAntennaPattern(extra.coverageAntennaFile);

    // The link budget toward the mobile where it is stored: the profile
    // first, as every link computation, for the azimuths of the summary.
    radiolink::ExtractGridProfile(u, run.mobile);
    // The steps from here to TakeUnitLinkSetup depend on their order: this call fills the shared
    // link records for unit u, and TakeUnitLinkSetup copies them out. Another link computation in
    // between would give the workers the set-up of a different link.
    radiolink::SetLinkParameters(u, run.mobile, run.net);
    const UnitLimits limits = unitLimits(run, u);
    run.lastLimits = limits;
    const bool maxRange = (run.style.options & CoverageOption::MaximumRange) != 0;
    const UnitLinkSetup setup = TakeUnitLinkSetup(u, run.net, slot, extra.coverageAntennaAzimuth_deg,
                                                  extra.coverageAntennaTilt_deg,
                                                  maxRange ? double(network.coverage.DMax) : -1.0);

    // Taken once on the main thread and captured by value, so the workers convert positions
    // without touching the window.
    const PictureGeoRef geo = GeoRefOf(*drawing.window());
    const BlockLayout layout = run.layout;
    const std::optional<PixelBounds> selection = run.selection;
    // Runs on the worker threads. It reads the shared set-up and writes only to its own row and
    // the workspace it was handed; grids and painting are left to the loop below. `setup` is
    // captured by reference, so the pipeline must have stopped before this function returns.
    auto computeRow = [&setup, geo, layout, selection](int r, BlockWorkspace& workspace) {
        BlockRow row(std::size_t(layout.cols));
        const float y = layout.pointY(r);
        // The row returned here is full size with every cell at its default, so the reader needs
        // no special case for it.
        if (selection && !(y >= float(selection->top) && y < float(selection->bottom))) return row;
        for (int c = 0; c < layout.cols; ++c) {
            const float x = layout.pointX(c);
            if (selection && !(x >= float(selection->left) && x < float(selection->right))) continue;
            float lon = 0, lat = 0;
            // A position that cannot be converted leaves the cell at OutOfRange: it counts neither
            // as a link with a profile nor as one without.
            if (!PictureToGeo(geo, x, y, lon, lat)) continue;
            const BlockLinkResult link = ComputeBlockLink(setup, lon, lat, workspace);
            BlockCell& cell = row[std::size_t(c)];
            cell.outcome = link.outcome;
            if (link.outcome == BlockLinkOutcome::Computed) {
                // From dB to tenths: a net loss of 123.46 dB becomes 1235. A failed call, with its
                // total loss of 1000 dB and no antenna gain, becomes 10000.
                const double netLoss = std::nearbyint(link.netLoss() * 10.0);
                // Limited before the cast because converting a double beyond the range of int is
                // undefined in C++.
                cell.netLoss = int(std::clamp(netLoss, -1.0e6, 1.0e6));
            }
        }
        return row;
    };

    // Tenths of a dB, the scale of the level codes it is used with in RecordUnitLevel.
    const float si10 = coverageState().MinimumSI * 10.0f;
    const bool amplitudeSum = (run.style.options & CoverageOption::AmplitudeSum) != 0;
    const int b = layout.size;
    // At least 1, so that a picture of one row does not divide by zero in the progress figure.
    const double progressDivisor = MaxVar(1, layout.rows - 1);
    const double unitsDone = double(j - 1);
    bool stopped = false;
    long long withProfile = 0, withoutProfile = 0;
    {
        // Workers compute the rows, and this thread takes them in row order, records them in the
        // grids and paints. The grids therefore need no lock. The enclosing block ends the
        // pipeline's life before the workspaces are merged.
        RowPipeline pipeline(layout.rows, workspaces, computeRow);
        for (int r = 0; r < layout.rows; ++r) {
            const float y = layout.pointY(r);
            // The same test computeRow makes. The two must stay alike: if they differed, computed
            // rows would be passed over here or empty ones taken.
            const bool taken = !selection || (y >= float(selection->top) && y < float(selection->bottom));
            if (!taken) continue;
            const BlockRow row = pipeline.take(r);
            // The row's colours are gathered first and painted in one paint call, instead of
            // opening one for each block.
            std::vector<std::pair<int, pictures::ScaleColor>> paint;
            for (int c = 0; c < layout.cols; ++c) {
                const BlockCell& cell = row[std::size_t(c)];
                if (cell.outcome == BlockLinkOutcome::NoProfile) {
                    // Counted apart from computed links: a unit is reported as reaching no block
                    // only if this count is above 0 and the other is 0. Blocks out of range or
                    // without ground count toward neither.
                    ++withoutProfile;
                    RecordNoProfile(run.grids, c, r);
                } else if (cell.outcome == BlockLinkOutcome::NoGround) {
                    // Left as the radio link window leaves a link it refuses.
                    run.blockWithoutGround[std::size_t(r) * std::size_t(layout.cols) + std::size_t(c)] = 1;
                } else if (cell.outcome == BlockLinkOutcome::Computed) {
                    ++withProfile;
                    // The code is the loss relative to this unit's FromLoss, both in tenths of a
                    // dB. A net loss of 1235 against a FromLoss of 1200 passes 35, a signal 3.5 dB
                    // weaker than that limit.
                    const std::int16_t v = LevelCode(double(cell.netLoss) - double(limits.FromLoss));
                    RecordUnitLevel(run.grids, c, r, v, u, si10, amplitudeSum);
                    // An empty result means the block gets no colour; its level has been recorded
                    // all the same.
                    if (const auto colour = UnitBlockColour(cell.netLoss, v, limits, run.style))
                        paint.emplace_back(c, *colour);
                }
            }
            if (!paint.empty()) {
                drawing.paint([&](QPainter& p) {
                    for (const auto& [c, colour] : paint)
                        p.fillRect(QRect(c * b, r * b, b, b),
                                   QColor(pictures::RedOf(colour), pictures::GreenOf(colour), pictures::BlueOf(colour)));
                });
            }
            // Progress counts in units, with the rows as the fraction. In the second pass, row 50
            // of 101 gives 1 + 50/100 = 1.5. The floor of one fiftieth of the total keeps the bar
            // visible at the start.
            const double progress = MaxVar(double(taskState().ProgressTotal) / 50.0, unitsDone + r / progressDivisor);
            if (!drawing.rowDone(progress)) {
                stopped = true;
                break;
            }
        }
        // The workers must have stopped before their workspaces are merged, also when the user
        // broke off in the middle of the rows.
        pipeline.stop();
    }
    // Done before the test for a stop, so failures of a broken-off pass are still reported.
    // Merging also clears the counts, and the workspaces can serve the next unit.
    MergeBlockLinkFailures(workspaces);
    if (stopped) return false;
    // A unit that reached no block is named at the plot's end, not passed
    // over in silence.
    if (withProfile == 0 && withoutProfile > 0)
        run.unitsWithoutProfile << QStringLiteral("\"%1\"").arg(network.units[u].name.trimmed());

    // The folder is empty when frames were not asked for. A stopped pass has already returned, so
    // a half-painted unit leaves no frame.
    if (!run.framesFolder.isEmpty()) {
        JobYield(false);
        pictures::SavePictureFile(drawing.window(), frameName(run.framesFolder, j, run.ext), true);
        if (run.style.options & CoverageOption::SignalLayer)
            pictures::SaveSigFile(frameName(run.framesFolder, j, QStringLiteral("sig")),
                                  pictures::state().PendingSignalHeader, run.grids.unitLevel);
    }
    SetProgress(double(j));
    return true;
}

// The combined plot from the grids. False when the user stopped it.
bool combinedPass(CombinedRunState& run, CoverageDrawing& drawing, const QString& baseStatus) {
    // Removes the last unit's blocks; what follows is painted from the grids alone, without
    // computing any link.
    drawing.box()->Cls();
    SetStatusText(baseStatus + QStringLiteral(" combined"));
    // The scale of the progress bar changes here from units to rows.
    drawing.setProgressTotal(MaxVar(1, run.layout.rows - 1));
    JobYield(false);
    const int b = run.layout.size;
    const std::optional<PixelBounds>& sel = run.selection;
    run.coveredBlocks = 0;
    for (int r = 0; r < run.layout.rows; ++r) {
        const int y = r * b;
        if (sel && !(y >= sel->top && y < sel->bottom)) continue;
        drawing.paint([&](QPainter& p) {
            for (int c = 0; c < run.layout.cols; ++c) {
                const int x = c * b;
                if (sel && !(x >= sel->left && x < sel->right)) continue;
                const CombinedBlock block =
                    ClassifyCombinedBlock(run.grids.combined.at(c, r), run.grids.bestUnit.at(c, r), run.lastLimits, run.style);
                // A block without a profile is neither filled nor counted as covered.
                if (block.noProfile) {
                    // A diagonal, not a box: no unit could reach the block.
                    p.setPen(QPen(QColor(255, 0, 0), 1));
                    p.drawLine(x, y, x + b, y + b);
                    p.setPen(Qt::NoPen);
                    continue;
                }
                // Counted before and apart from the colour, so the covered area does not depend on
                // whether the style paints the block.
                if (block.covered) ++run.coveredBlocks;
                if (block.colour)
                    p.fillRect(QRect(x, y, b, b), QColor(pictures::RedOf(*block.colour), pictures::GreenOf(*block.colour),
                                                       pictures::BlueOf(*block.colour)));
            }
        });
        // Stopping here leaves area_km2 at 0, because the area is computed after the last row.
        if (!drawing.rowDone(double(r))) return false;
    }
    const double blocks = double(run.layout.rows) * double(run.layout.cols);
    // The covered share of the whole picture times the picture's area: 2500 of 10000 blocks on a
    // 400 km² picture give 100 km². With a selection the divisor is still all blocks, since the
    // area multiplied is that of the whole picture too.
    run.area_km2 = blocks > 0 ? double(run.coveredBlocks) / blocks * pictures::GetPictureArea(*drawing.window()) : 0.0;
    SetProgress(double(run.layout.rows - 1));
    return true;
}

void drawLegendAndPatterns(const CombinedRunState& run, CoverageDrawing& drawing) {
    pictures::PictureState& ps = pictures::state();
    // Network style takes precedence over the signal rainbow. Best-unit colours without network
    // style get no legend. The antenna patterns below are drawn in every case.
    if (pictures::colorScales().LegendPlace > 0) {
        if (run.style.options & CoverageOption::NetworkStyle) {
            // DrawLegend reads the scale kind from the shared state, so it is switched for this
            // one call and put back.
            const std::int16_t former = ps.ColorScaleKind;
            ps.ColorScaleKind = pictures::ScaleKind::NetworkStyle;
            pictures::DrawLegend(drawing.window());
            ps.ColorScaleKind = former;
        } else if (!(run.style.options & CoverageOption::BestUnit) && run.style.rainbow) {
            network::state().coverage.ThresholdMode = std::int16_t(coverageState().CombinedSignalUnit);
            ps.ColorScaleKind = pictures::ScaleKind::Signal;
            pictures::DrawLegend(drawing.window());
        }
    }
    DrawNetPatterns();
    JobYield(false);
}

// The data file at the end of a plot that covered something.
QString writeDataFile(const CombinedRunState& run, frmPic* window) {
    network::NetworkState& network = network::state();
    // The default name is stored in the network itself, so the next plot proposes the same name.
    if (network.CovDataFile.isEmpty()) network.CovDataFile = QString::fromLatin1(kDefaultCoverageDataName);
    const CombinedCoverageHooks& hooks = combinedCoverageHooks();
    // Proposed beside the network, or in the program folder for a network
    // that has no folder yet; a bare name the dialog hands back goes there too.
    const QString proposed = CoverageOutputPath(network.CovDataFile);
    // When a hook is set it supplies the path in place of the dialog. An empty path ends the
    // function without a file.
    const QString path = CoverageOutputPath(
        hooks.chooseDataFile ? hooks.chooseDataFile(proposed)
                             : ShowSaveFileDialog(nullptr, proposed, QStringLiteral("Text file (TXT)"),
                                                  QStringLiteral("*.txt"), QStringLiteral("Save coverage data"),
                                                  QStringLiteral("txt")));
    LetWindowsCatchUp();
    if (path.isEmpty() || !window) return {};

    CoverageDataContent content;
    // The limits are in tenths of a dB: 1200 and 1500 give a range of 30 dB. The absolute value
    // makes the order of the two limits irrelevant.
    content.rangeWidth_dB = std::fabs(run.lastLimits.ToLoss - run.lastLimits.FromLoss) / 10.0f;
    const UnitLimitsResult& lv = run.lastLevels;
    // The received level at the FromLoss limit, that is, at level code 0. With 60 dBm EIRP, 2 dBi
    // receiver gain, 1 dB receiver loss and a FromLoss of 1200 it is 60 + 2 - 1 - 120 = -59 dBm.
    content.reference_dBm = lv.txEirp_dBm + lv.rxGain_dBi - lv.rxLoss_dB - run.lastLimits.FromLoss / 10.0f;
    const bool listAll = (run.style.options & CoverageOption::ListUnselectedUnits) != 0;
    for (int u = 1; u <= network.units.count(); ++u) {
        if (!isMember(run.net, u)) continue;
        CoverageDataUnit unit;
        // The mobile is tested first, so a mobile that is also ticked as a fixed unit is listed
        // once, as the mobile.
        if (u == run.mobile) unit.kind = QStringLiteral("Mobile unit");
        else if (coverageBitsOf(u) & 1) unit.kind = QStringLiteral("Fixed unit");
        else if (listAll) unit.kind = QStringLiteral("Not selected");
        else continue;
        const network::UnitRecord& r = network.units[u];
        unit.index = u;
        unit.name = r.name.trimmed();
        unit.latitude_deg = r.latitude_deg;
        unit.longitude_deg = r.longitude_deg;
        unit.ground_m = r.elevation_m;
        content.units.push_back(unit);
    }
    // A pointer, not a copy: the run's grids must stay alive and unchanged until the last row has
    // been turned into text.
    content.grids = &run.grids;
    content.layout = run.layout;
    content.picture = GeoRefOf(*window);
    if (run.selection)
        content.selection = DataSelection{run.selection->left, run.selection->right, run.selection->top, run.selection->bottom};

    BeginTask(Task::ComputeCoverage);
    taskState().ProgressTotal = float(MaxVar(1, run.layout.rows - 1));
    SetStatusText(taskState().StatusText + QStringLiteral(" combined (Saving data to file)"));
    // The whole file is built in memory and handed over in one write at the end, so a stop or a
    // failed write does not have to deal with a partly written file here.
    QByteArray bytes = CoverageDataHead(content);
    for (int r = 0; r < run.layout.rows; ++r) {
        if (!CoverageDataRowTaken(content, r)) continue;
        bytes += CoverageDataRow(content, r);
        SetProgress(double(r));
        JobYield(false);
        if (StopAsked()) break;   // the lines so far are written
    }
    QString error;
    const bool written = platform::WriteFileSafely(path, bytes, &error);
    // The task ends before the error message is shown, on success and failure alike. An empty
    // return value tells the caller that no file was written.
    EndTask();
    if (!written) {
        ShowMessage(QStringLiteral("The coverage data file could not be written:\r\n") + error, MsgStyle::Exclamation);
        return {};
    }
    return path;
}

} // namespace

// One object for the whole program, created on the first call. A hook set through the reference
// stays in force until it is changed.
CombinedCoverageHooks& combinedCoverageHooks() {
    static CombinedCoverageHooks hooks;
    return hooks;
}


QString OverwriteFramesQuestion() { return QStringLiteral("Overwrite cov BMP files ?"); }

// Checks the request, sorts the fixed units, describes the plot as a set of callbacks and hands
// them to RunCoveragePlot, which carries out the drawing. Cleaning up the frames folder and
// writing the data file follow. The early returns give back a default report; only an unplaced
// unit is also named in it.
CombinedCoverageRun DrawCombinedCoverage() {
    CombinedCoverageRun report;
    const CoverageState& cs = coverageState();
    network::NetworkState& network = network::state();
    // Shared, because the callbacks below each hold it and this function still reads it after the
    // plot.
    auto run = std::make_shared<CombinedRunState>();
    run->mobile = std::int16_t(cs.CombinedMobile);
    run->net = std::int16_t(cs.CombinedNet);
    if (!network.units.contains(run->mobile) || !network.nets.contains(run->net) || !isMember(run->net, run->mobile))
        return report;
    frmPic* start = currentPicture();
    if (!start) return report;

    // A unit with no place yet would be plotted from the middle of the sea.
    std::vector<int> plotted{run->mobile};
    // The list starts with the mobile, so its place is checked along with those of the fixed
    // units. One unplaced unit refuses the whole plot.
    for (int u = 1; u <= network.unitExtras.count(); ++u)
        if ((coverageBitsOf(u) & 1) && u != run->mobile && isMember(run->net, u) && network.units.contains(u))
            plotted.push_back(u);
    for (const int u : plotted)
        if (network::IsUnplaced(network.units[u])) {
            report.unplacedUnit = u;
            ShowMessage(QStringLiteral("The unit ") + network.units[u].name.trimmed() +
                            QStringLiteral(" has no place yet. Place it on the map (Units properties) before the plot."),
                        MsgStyle::Exclamation);
            return report;
        }

    // A fixed unit off the map or where it holds no ground data has no link
    // to any block (the radio link window refuses its links): left out, and
    // named on the plot's note.
    for (int u = 1; u <= network.unitExtras.count(); ++u) {
        // The same choice as above. The mobile is passed over even when its own fixed-unit bit is
        // set, since it cannot be linked to itself.
        if (!(coverageBitsOf(u) & 1) || u == run->mobile || !isMember(run->net, u) || !network.units.contains(u)) continue;
        if (const QString reason = UnitWithoutGroundReason(std::int16_t(u)); !reason.isEmpty()) {
            run->unitsLeftOut.push_back({QStringLiteral("\"%1\"").arg(network.units[u].name.trimmed()), reason});
            continue;
        }
        run->fixedUnits.push_back(std::int16_t(u));
    }
    report.fixedUnits = int(run->fixedUnits.size());
    report.unitsLeftOut = int(run->unitsLeftOut.size());
    run->style = styleOfPlot();
    const std::uint16_t options = run->style.options;
    const bool frames = (options & CoverageOption::SaveFrames) != 0;
    // PNG needs both options. The format is settled before the plot starts, because every frame
    // and the combined picture take their extension from it.
    if (frames && (options & CoverageOption::PngFrames)) {
        pictures::PrepareWebPng(start);
        run->ext = QStringLiteral("png");
    }

    CoveragePlot plot;
    plot.what = QStringLiteral("combined coverage");
    plot.readSelection = cs.PlotInSelection;
    plot.solid = (options & CoverageOption::SolidBlocks) != 0;
    plot.playSound = true;
    plot.movedUnit = run->mobile;
    bool declined = false;
    plot.compute = [run, frames, &declined](CoverageDrawing& drawing) {
        // Nothing to plot is a failure, never "Completed." over the map.
        if (run->fixedUnits.empty() && !run->unitsLeftOut.empty())
            throw CoverageFailure(NoUnitToPlotText(QStringLiteral("fixed unit"), run->unitsLeftOut));
        // Taken before the first pass changes the status line; each pass appends its unit's name
        // to this text, so names do not pile up.
        const QString baseStatus = taskState().StatusText;
        drawing.setProgressTotal(double(run->fixedUnits.size()));
        run->selection = drawing.selection();
        if (frames) {
            // The folder comes before any computing, so a question about old frames is answered
            // before the long part begins. An empty answer stops the task and leaves the compute
            // step at once.
            run->framesFolder = chooseFramesFolder(run->framesFolderMade);
            if (run->framesFolder.isEmpty()) {
                declined = true;
                StopTask();
                return;
            }
        }
        PictureBox* box = drawing.box();
        // The layout fixes the size of the grids, of blockWithoutGround and of every worker's row;
        // all of them are indexed by its columns and rows.
        run->layout = LayoutBlocks(box->ScaleWidth(), box->ScaleHeight(), CoverageBlockSize_px());
        if (run->layout.cols < 1 || run->layout.rows < 1)
            throw CoverageFailure(QStringLiteral("The picture is smaller than one block."));
        run->grids.reset(run->layout);
        run->blockWithoutGround.assign(std::size_t(run->layout.cols) * std::size_t(run->layout.rows), 0);
        if (!drawing.rowDone(0)) return;

        QString reason;
        PrepareBlockLinks(&reason);
        // One workspace for each worker, at least one, and reused from unit to unit.
        std::vector<BlockWorkspace> workspaces(std::size_t(MaxVar(1, CoverageWorkerCount())));
        int j = 0;
        for (const std::int16_t u : run->fixedUnits) {
            ++j;
            // A stop in any pass skips the remaining units and the combined pass too.
            if (!unitPass(*run, drawing, u, j, baseStatus, workspaces)) return;
        }
        // Not one unit reached a block: there is no plot to keep.
        if (!run->fixedUnits.empty() && run->unitsWithoutProfile.size() == qsizetype(run->fixedUnits.size()))
            throw CoverageFailure(NoTerrainProfileText(run->unitsWithoutProfile));
        // The result is not needed here: the next test asks the drawing itself whether the user
        // stopped.
        combinedPass(*run, drawing, baseStatus);
        // Not one block had ground under it: no plot to keep.
        if (!drawing.stopped() && !run->blockWithoutGround.empty() &&
            std::all_of(run->blockWithoutGround.cbegin(), run->blockWithoutGround.cend(),
                        [](std::uint8_t b) { return b != 0; }))
            throw CoverageFailure(NoGroundToPlotText(QStringLiteral("block")));
    };
    plot.note = [run] {
        std::int64_t blocksWithoutGround = 0;
        // The entries are 0 or 1, so the sum is a number of blocks. A block flagged in several
        // unit passes still counts once.
        for (const std::uint8_t b : run->blockWithoutGround) blocksWithoutGround += b;
        const QString withoutProfile =
            run->unitsWithoutProfile.isEmpty() ? QString() : NoTerrainProfileText(run->unitsWithoutProfile);
        return JoinedNotes({UnitsLeftOutNote(run->unitsLeftOut), withoutProfile,
                            PlacesWithoutGroundNote(blocksWithoutGround, QStringLiteral("blocks"))});
    };
    plot.drawPatterns = [run](CoverageDrawing& drawing) { drawLegendAndPatterns(*run, drawing); };
    // The layer handed on is the combined grid, not the last unit's levels.
    plot.takeSignalLayer = [run](frmPic* receiving) {
        receiving->DimSig(0, 0, 0);
        if (run->style.options & CoverageOption::SignalLayer) receiving->CopySig(run->grids.combined);
    };
    // The window is looked up anew and tested. This file is named without the "cov" prefix, so
    // clearing old frames does not touch it.
    plot.afterKeep = [run](bool) {
        if (!run->framesFolder.isEmpty())
            if (frmPic* w = currentPicture())
                pictures::SavePictureFile(w, run->framesFolder + QStringLiteral("Combined.") + run->ext, true);
    };
    plot.coveredArea_km2 = [run] { return run->area_km2; };
    plot.logTitle = QStringLiteral("Combined cartesian coverage");

    report.plot = RunCoveragePlot(plot);
    // The rainbow was this plot's scale only: the next map drawn carries its
    // elevation legend (the dialog keeps the rainbow choice for the next
    // plot in CombinedRainbow).
    pictures::state().ColorScaleKind = pictures::ScaleKind::Elevation;
    // A folder made for frames the plot never wrote is not left behind.
    if (run->framesFolderMade && QDir(run->framesFolder).isEmpty() && QDir().rmdir(run->framesFolder))
        run->framesFolder.clear();
    report.framesFolder = run->framesFolder;
    // The data file is written only for a completed plot with a covered area above 0. A stopped
    // plot leaves the path in the report empty.
    if (report.plot.end == PlotEnd::Completed) {
        if (frmPic* w = currentPicture()) w->PicIsNew = true;
        if (report.plot.area_km2 > 0 && (options & CoverageOption::SaveRasterData))
            report.dataFile = writeDataFile(*run, currentPicture());
    }
    (void)declined;
    return report;
}

void DrawNetPatterns() {
    frmPic* window = currentPicture();
    if (!window) return;
    const CoverageState& cs = coverageState();
    const network::NetworkState& network = network::state();
    for (int u = 1; u <= network.unitExtras.count(); ++u) {
        // Both bits must be set: the unit takes part in the plot and its pattern is wanted. Mobile
        // and net come from the shared coverage state, so this can be called without a run.
        if ((coverageBitsOf(u) & 3) != 3 || u == cs.CombinedMobile || !isMember(cs.CombinedNet, u)) continue;
        const network::UnitExtra& e = network.unitExtras[u];
        DrawAntennaPattern(window->Picture1, std::int16_t(u), e.coverageAntennaFile, e.coverageAntennaAzimuth_deg,
                           DrawPatternBackground(), DrawPatternsBig());
    }
}

void LoadCoverageData(const QString& path) {
    frmPic* window = currentPicture();
    if (!window) return;
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
    pictures::ClearMapOverlays();
    const bool solid = HasCoverageOption(CoverageOption::SolidBlocks);
    CoverageDrawing drawing(window, solid, std::nullopt);
    BeginTask(Task::ComputeCoverage);
    SetStatusText(taskState().StatusText + QStringLiteral(" (Loading data from file)"));
    // Progress below is the read position divided by the file size, hence a total of 1.
    taskState().ProgressTotal = 1;

    QString problem;
    int badLines = 0;
    QString firstBad;
    double width = 0;
    QFile file;
    // An empty answer from OpenForReading means the file is open. Otherwise file.exists() decides
    // between "cannot be read" and "does not exist".
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        problem = file.exists() ? QStringLiteral("it cannot be read (%1)").arg(refused)
                                : QStringLiteral("it does not exist");
    } else {
        // At least 1, so that an empty file does not divide by zero.
        const qint64 size = MaxVar<qint64>(1, file.size());
        QTextStream in(&file);
        // The first line must give the range, since the limits for every block depend on it. If it
        // has a problem, the rest is not read and nothing is painted.
        const RangeLine range = ReadRangeLine(in.readLine());
        width = range.width_dB;
        problem = range.problem;
        if (problem.isEmpty()) {
            CombinedStyle style = styleOfPlot();
            style.signalUnit = kDbm;   // the file holds dB, whatever unit the plot showed
            // In a file the network-style classes come first.
            if (style.options & CoverageOption::NetworkStyle) style.options &= ~CoverageOption::BestUnit;
            const UnitLimits limits = ReplayLimits(width);
            const int b = CoverageBlockSize_px();
            // Positions in the file are taken as block centres. Half a block is subtracted to get
            // the upper left corner: with blocks of 6 pixels, a centre at x = 103 paints from 100.
            const int h = b / 2;
            const PictureGeoRef geo = GeoRefOf(*window);
            const int units = network::state().units.count();
            int lineNumber = 1, counter = 0;
            while (!in.atEnd()) {
                const QString line = in.readLine();
                ++lineNumber;
                const DataLine data = ReadDataLine(line);
                if (data.kind == DataLineKind::Bad) {
                    if (badLines++ == 0) firstBad = QStringLiteral("line %1: %2")
                        .arg(ArgText(lineNumber), ArgText(data.problem));
                } else if (data.kind == DataLineKind::Block) {
                    float x = 0, y = 0;
                    // A position that cannot be placed on the picture is passed over without
                    // counting as a bad line.
                    if (GeoToPicture(geo, float(data.block.longitude_deg), float(data.block.latitude_deg), x, y)) {
                        const int cx = int(std::nearbyint(x - h)), cy = int(std::nearbyint(y - h));
                        // The file may name units the open network does not have. Such a number
                        // becomes 0 before it is narrowed to 16 bits and used for a colour.
                        const std::int16_t unit =
                            data.block.bestUnit >= 1 && data.block.bestUnit <= units ? std::int16_t(data.block.bestUnit) : 0;
                        const CombinedBlock block = ClassifyCombinedBlock(LevelCodeOf(data.block.level_dB), unit, limits, style);
                        if (block.colour) drawing.fillBlock(cx, cy, b, *block.colour);
                    }
                }
                // The counter passes 20 on every 21st line; the screen, the progress bar and the
                // stop request are served then, not on each line.
                if (++counter > 20) {
                    counter = 0;
                    JobYield(false);
                    SetProgress(double(file.pos()) / double(size));
                    if (StopAsked()) break;
                }
            }
            // After a stop the blocks painted so far stay, but no legend is drawn.
            if (TaskGoesOn() && pictures::colorScales().LegendPlace > 0) {
                pictures::PictureState& ps = pictures::state();
                if (!(style.options & CoverageOption::BestUnit) && ps.ColorScaleKind == pictures::ScaleKind::Signal) {
                    // Eleven thresholds spread evenly over the range: a width of 30 dB gives 0, 3,
                    // 6 and so on up to 30. They replace those in the shared colour scales.
                    for (int i = 0; i <= 10; ++i)
                        pictures::colorScales().SignalThresholds[std::size_t(i)] = float(width * i / 10.0);
                    std::int16_t& mode = network::state().coverage.ThresholdMode;
                    // The threshold mode belongs to the network's coverage settings, so it is
                    // borrowed for the legend and put back.
                    const std::int16_t former = mode;
                    mode = 4;
                    pictures::DrawLegend(window);
                    mode = former;
                }
                if (style.options & CoverageOption::NetworkStyle) {
                    const std::int16_t former = ps.ColorScaleKind;
                    ps.ColorScaleKind = pictures::ScaleKind::NetworkStyle;
                    pictures::DrawLegend(window);
                    ps.ColorScaleKind = former;
                }
            }
        }
    }
    file.close();
    // As after a plot: the next map carries its elevation legend.
    pictures::state().ColorScaleKind = pictures::ScaleKind::Elevation;
    pictures::KeepPictureChange(window->Picture1, QStringLiteral("signal plot"));
    // A bad range line and bad data lines lead to different texts: with the first nothing was
    // painted, with the second the good lines were.
    if (!problem.isEmpty() || badLines > 0) {
        QString text = QStringLiteral("Coverage data file %1:\r\n").arg(QDir::toNativeSeparators(path));
        if (!problem.isEmpty()) text += problem + QStringLiteral("; nothing was painted.");
        else text += QStringLiteral("%1 line(s) could not be read and were skipped, the first at %2.")
            .arg(ArgText(badLines), ArgText(firstBad));
        ShowMessage(text, MsgStyle::Exclamation);
    }
    // Reached on every path after BeginTask, with or without a problem in the file, so the task
    // does not stay open.
    EndTask();
}

} // namespace coverage
