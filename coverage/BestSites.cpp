// FindBestSites: the targets, the per-target pass over the blocks with its
// optional frame, and the painting of the shares.
#include "coverage/BestSites.h"

#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/BestSiteWaypoints.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureSaving.h"
#include "pictures/PictureState.h"
#include "overlays/UnitMarkers.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapGridLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace coverage {

namespace {

constexpr int kMaxFramesFolders = 999;
constexpr double kProgressFull = 100;
const QString kWhat = QStringLiteral("coverage");

// Link directions (CovDir).
constexpr int kCentreTransmits = 0;
constexpr int kCentreReceives = 1;

network::UnitRecord* unitAt(int u) { return u >= 1 ? network::state().units.at(u) : nullptr; }

bool isTarget(int net, int unit, int centre) {
    const network::NetworkState& nw = network::state();
    const std::uint8_t* m = nw.membership.at(net, unit);
    const network::UnitRecord* u = nw.units.at(unit);
    return unit != centre && m && (*m & network::kMemberBit) != 0 && u && (u->flags & network::kUnitEnabled) != 0;
}

// A failure before the task: the status and one message say so.
void reportEarlyFailure(const QString& failure) {
    SetStatusText(PlotFailedStatusText(kWhat, failure));
    ShowMessage(PlotFailedMessageText(kWhat, failure), MsgStyle::Critical);
}

enum class FramesChoice { Chosen, Declined, Failed };

// The folder of the frames: base + "frames" + three digits + "/", the first
// that does not exist (created), else the last, whose old frames go after a
// Yes to the overwrite question.
FramesChoice chooseFramesFolder(QString& folder, QString& failure) {
    const QString settings = network::state().CovFile;
    QString base = DirectoryOf(settings);
    if (base.isEmpty()) base = platform::ProgramFolder();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    for (int n = 1; n <= kMaxFramesFolders; ++n) {
        folder = base + QStringLiteral("frames%1/").arg(n, 3, 10, QLatin1Char('0'));
        if (QFileInfo::exists(folder)) continue;
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("%1: the frames folder cannot be created").arg(QDir::toNativeSeparators(folder));
            return FramesChoice::Failed;
        }
        return FramesChoice::Chosen;
    }
    const QStringList old = QDir(folder).entryList({QStringLiteral("cov*.bmp")}, QDir::Files);
    if (old.isEmpty()) return FramesChoice::Chosen;
    if (ShowMessage(OverwriteFramesQuestion(), MsgStyle::YesNo + MsgStyle::Question) != MsgResult::Yes)
        return FramesChoice::Declined;
    for (const QString& f : old) QFile::remove(QDir(folder).filePath(f));
    return FramesChoice::Chosen;
}

// Positions and the link pair's mobile put back however the search ends.
class UnitsPutBack {
public:
    UnitsPutBack(std::int16_t centre, std::int16_t mobile) : m_mobileEntry(radiolink::state().linkPair.MobileUnit) {
        save(centre);
        save(mobile);
    }
    ~UnitsPutBack() {
        for (const Saved& s : m_saved)
            if (network::UnitRecord* u = unitAt(s.unit)) {
                u->longitude_deg = s.longitude_deg;
                u->latitude_deg = s.latitude_deg;
            }
        radiolink::state().linkPair.MobileUnit = m_mobileEntry;
    }
    UnitsPutBack(const UnitsPutBack&) = delete;
    UnitsPutBack& operator=(const UnitsPutBack&) = delete;

private:
    struct Saved {
        int unit;
        float longitude_deg, latitude_deg;
    };
    void save(int unit) {
        if (const network::UnitRecord* u = unitAt(unit)) m_saved.push_back({unit, u->longitude_deg, u->latitude_deg});
    }
    std::vector<Saved> m_saved;
    std::int16_t m_mobileEntry;
};

// Everything one search keeps between its steps.
struct SearchState {
    bool networkMode = true;
    std::int16_t centre = 0;
    std::int16_t mobile = 0;
    std::int16_t net = 0;
    float minPercent = 0;
    float maxPercent = 100;
    bool useFileElevation = false;
    std::vector<Waypoint> waypoints;
    QString framesFolder;
    BestSiteGrid grid;
    BlockCoverCount counts;
    // 1 for a block whose centre stands where the map holds no ground data.
    BlockCoverCount blocksWithoutGround;
    // The targets no site can reach for want of ground under them, named on
    // the note: they still count among the targets, reached by none.
    std::vector<UnitLeftOut> targetsWithoutGround;
    int processed = 0;   // k
};

// The level the blocks' losses are measured against, from the nominal
// system gains SetLinkParameters(centre, target) left.
double targetLevel_dB() {
    const radiolink::LinkSummary& s = radiolink::state().linkSummary;
    switch (coverageState().CoverageDirection) {
    case kCentreTransmits: return s.NominalGainForward;
    case kCentreReceives: return s.NominalGainReverse;
    default: return MinVar(s.NominalGainForward, s.NominalGainReverse);
    }
}

// Target t's set-up on the main thread; false when t is no target.
bool prepareTarget(SearchState& run, int t, BestSiteTarget& target) {
    network::NetworkState& nw = network::state();
    radiolink::LinkPair& pair = radiolink::state().linkPair;
    std::int16_t unit = run.mobile;
    if (run.networkMode) {
        if (!isTarget(run.net, t, run.centre)) {
            pair.MobileUnit = 0;
            return false;
        }
        unit = std::int16_t(t);
        pair.MobileUnit = unit;
        radiolink::SetLinkParameters(run.centre, unit, run.net);
        const network::UnitRecord& u = nw.units[unit];
        target.longitude_deg = u.longitude_deg;
        target.latitude_deg = u.latitude_deg;
        target.endElevation_m = u.elevation_m;
    } else {
        const Waypoint& w = run.waypoints[std::size_t(t - 1)];
        network::UnitRecord& u = nw.units[unit];
        u.latitude_deg = w.latitude_deg;
        u.longitude_deg = w.longitude_deg;
        target.longitude_deg = w.longitude_deg;
        target.latitude_deg = w.latitude_deg;
        target.endElevation_m.reset();
        target.endElevationFromFile = run.useFileElevation;
        if (run.useFileElevation) target.endElevation_m = w.elevation_m;
    }
    target.level_dB = targetLevel_dB();
    QString reason;
    target.call = radiolink::LongleyRiceCall{};
    if (!radiolink::PrepareLongleyRiceCall(run.net, 1, target.call, reason) && reason.isEmpty()) {
        // The pair's parameters are incomplete: as ComputeLinkLoss, every
        // block fails without a library failure to report.
        target.call.lrnew = nullptr;
        target.linkComplete = false;
    } else {
        target.linkComplete = true;
    }
    return true;
}

// The targets standing where the map holds no ground, as the radio link
// window refuses a link to them: a unit off the map or on ground without
// data, a waypoint off the map, or one on ground without data whose file
// gives no elevation for it. Returns the number of targets of the search.
int findTargetsWithoutGround(SearchState& run) {
    const network::NetworkState& nw = network::state();
    run.targetsWithoutGround.clear();
    if (run.networkMode) {
        int targets = 0;
        for (int t = 1; t <= nw.units.count(); ++t) {
            if (!isTarget(run.net, t, run.centre)) continue;
            ++targets;
            if (const QString reason = UnitWithoutGroundReason(std::int16_t(t)); !reason.isEmpty())
                run.targetsWithoutGround.push_back({QStringLiteral("\"%1\"").arg(nw.units[t].name.trimmed()), reason});
        }
        return targets;
    }
    for (std::size_t i = 0; i < run.waypoints.size(); ++i) {
        const Waypoint& w = run.waypoints[i];
        const GroundAnswer ground = MapGroundWithReason(w.longitude_deg, w.latitude_deg);
        if (ground.elevation_m) continue;
        const bool onMap = MapGridSpotOf(w.longitude_deg, w.latitude_deg).has_value();
        if (onMap && run.useFileElevation) continue;
        run.targetsWithoutGround.push_back({QStringLiteral("waypoint %1").arg(i + 1), ground.noGroundReason});
    }
    return int(run.waypoints.size());
}

void mergeFailures(std::vector<BestSiteWorkspace>& workspaces) {
    radiolink::PropagationFailure& failure = radiolink::state().propagationFailure;
    for (BestSiteWorkspace& w : workspaces) {
        if (w.failures == 0) continue;
        if (failure.count == 0) failure.reason = w.failureReason;
        failure.count += w.failures;
        w.failures = 0;
        w.failureReason.clear();
    }
}

QColor colourOf(pictures::ScaleColor c) { return QColor(pictures::RedOf(c), pictures::GreenOf(c), pictures::BlueOf(c)); }

// Pause and slow mode are honoured after every block; the window system
// gets its turn after every row (rowDone).
void afterBlock() {
    const TaskState& st = taskState();
    if (st.JobPaused || st.JobSlow) JobYield(false);
}

// One target's pass. False when the user stopped the search.
bool targetPass(SearchState& run, CoverageDrawing& drawing, int t, int n, std::vector<BestSiteWorkspace>& workspaces) {
    SetProgress(MaxVar(1.0, double(t) / double(n) * kProgressFull));
    BestSiteTarget target;
    if (!prepareTarget(run, t, target)) return true;
    const std::int16_t targetUnit = run.networkMode ? std::int16_t(t) : run.mobile;

    pictures::ClearMapOverlays();
    const bool frames = !run.framesFolder.isEmpty();
    if (!frames) overlays::DrawUnits(targetUnit, 0);
    const QColor area = colourOf(network::state().coverage.ColorArea);
    const BestSiteGrid& grid = run.grid;
    const int b = grid.blockSize_px;
    const double progress = MaxVar(1.0, double(t) / double(n) * kProgressFull);
    bool stopped = false;
    {
        OrderedRows<CoveredRow, BestSiteWorkspace> rows(
            grid.rows(), workspaces,
            [&grid, &target](int r, BestSiteWorkspace& w) { return ComputeBestSiteRow(grid, target, r, w); });
        for (int r = 0; r <= grid.lastRow && !stopped; ++r) {
            if (!grid.rowTaken(r)) continue;
            const CoveredRow row = rows.take(r);
            std::vector<int> covered;
            for (int c = 0; c <= grid.lastColumn; ++c) {
                if (row[std::size_t(c)] == kBlockWithoutGround) {
                    run.blocksWithoutGround.at(c, r) = 1;
                } else if (row[std::size_t(c)]) {
                    ++run.counts.at(c, r);
                    covered.push_back(c);
                }
                afterBlock();
            }
            if (frames && !covered.empty())
                drawing.paint([&](QPainter& p) {
                    for (const int c : covered) p.fillRect(QRect(c * b, r * b, b, b), area);
                });
            stopped = !drawing.rowDone(progress);
        }
        rows.stop();
    }
    mergeFailures(workspaces);
    if (stopped) return false;

    ++run.processed;
    if (frames) {
        overlays::DrawUnits(targetUnit, 0);
        JobYield(false);
        const QString path = run.framesFolder + QStringLiteral("cov%1.bmp").arg(run.processed, 4, 10, QLatin1Char('0'));
        if (pictures::SavePictureFileWithStatus(drawing.window(), path, true) == pictures::SaveStatus::Failed)
            throw CoverageFailure(QStringLiteral("%1: the frame could not be saved").arg(QDir::toNativeSeparators(path)),
                                  true);
    }
    return true;
}

// The shares painted block by block. False when the user stopped it.
bool paintShares(const SearchState& run, CoverageDrawing& drawing) {
    pictures::ClearMapOverlays();
    if (StopAsked() || run.processed < 1) return !drawing.stopped();
    const BestSiteGrid& grid = run.grid;
    const int b = grid.blockSize_px;
    const pictures::ColorTable& colours = pictures::colorScales().SignalColorTable;
    for (int r = 0; r <= grid.lastRow; ++r) {
        if (!grid.rowTaken(r)) continue;
        drawing.paint([&](QPainter& p) {
            for (int c = 0; c <= grid.lastColumn; ++c) {
                if (!grid.blockTaken(c, r)) continue;
                // No site where the map holds no ground data: left as it is.
                if (run.blocksWithoutGround.at(c, r)) continue;
                const int j = BestSiteColourIndex(run.counts.at(c, r), run.processed, run.minPercent, run.maxPercent);
                p.fillRect(QRect(c * b, r * b, b, b), colourOf(colours[std::size_t(j)]));
                afterBlock();
            }
        });
        // The painting has a progress of its own, row by row.
        if (!drawing.rowDone(MaxVar(1.0, double(r + 1) / double(grid.rows()) * kProgressFull))) return false;
    }
    return true;
}

void drawLegend(const SearchState& run, CoverageDrawing& drawing) {
    pictures::ColorScales& scales = pictures::colorScales();
    if (scales.LegendPlace <= 0) return;
    pictures::state().ColorScaleKind = pictures::ScaleKind::CoveragePercent;
    const std::array<float, 11> t = BestSiteLegendThresholds(run.minPercent, run.maxPercent);
    for (std::size_t i = 0; i < t.size(); ++i) scales.SignalThresholds[i] = t[i];
    pictures::DrawLegend(drawing.window());
}

} // namespace

bool IsNetworkSource(const QString& source) { return source.trimmed().right(3).toLower() == QLatin1String("net"); }

BestSitesRun FindBestSites(const QString& source, float minPercent, float maxPercent, bool saveFrames,
                           bool useFileElevation) {
    BestSitesRun report;
    network::NetworkState& nw = network::state();
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    auto run = std::make_shared<SearchState>();
    run->centre = pair.CentreUnit;
    run->mobile = pair.MobileUnit;
    run->net = pair.Net;
    run->minPercent = minPercent;
    run->maxPercent = MaxVar(minPercent, maxPercent);
    run->networkMode = IsNetworkSource(source);
    if (run->net < 1 || !nw.nets.contains(run->net) || !unitAt(run->centre)) return report;
    frmPic* window = pictures::state().CurrentPicture.data();
    if (!window) return report;

    if (!run->networkMode) {
        if (run->centre == run->mobile || !unitAt(run->mobile)) return report;
        WaypointFile file = ReadWaypointFile(source.trimmed());
        if (file.status != WaypointFileStatus::Read) {
            report.failure = file.error;
            reportEarlyFailure(file.error);
            return report;
        }
        run->waypoints = std::move(file.waypoints);
        run->useFileElevation = useFileElevation && file.elevationInFile;
    }

    if (saveFrames) {
        QString failure;
        switch (chooseFramesFolder(run->framesFolder, failure)) {
        case FramesChoice::Chosen: break;
        case FramesChoice::Declined: return report;
        case FramesChoice::Failed:
            report.failure = failure;
            reportEarlyFailure(failure);
            return report;
        }
        report.framesFolder = run->framesFolder;
    }

    CoveragePlot plot;
    plot.what = kWhat;
    plot.readSelection = coverageState().PlotInSelection;
    plot.solid = false;   // the blocks are ANDed with the picture: the map shows through
    plot.playSound = true;
    plot.compute = [run](CoverageDrawing& drawing) {
        const UnitsPutBack putBack(run->centre, run->networkMode ? 0 : run->mobile);
        drawing.setProgressTotal(kProgressFull);
        SetProgress(1);
        if (!run->networkMode) radiolink::SetLinkParameters(run->centre, run->mobile, run->net);
        run->grid = BestSiteGridFor(GeoRefOf(*drawing.window()), CoverageBlockSize_px(), drawing.selection());
        run->counts.reset(run->grid);
        run->blocksWithoutGround.reset(run->grid);
        // No target any site could reach: a picture of shares of nothing
        // would pass off as a finished search.
        const int targets = findTargetsWithoutGround(*run);
        if (targets > 0 && int(run->targetsWithoutGround.size()) == targets)
            throw CoverageFailure(NoUnitToPlotText(QStringLiteral("target"), run->targetsWithoutGround));
        std::vector<BestSiteWorkspace> workspaces(std::size_t(MaxVar(1, CoverageWorkerCount())));
        const int n = run->networkMode ? network::state().units.count() : int(run->waypoints.size());
        for (int t = 1; t <= n; ++t)
            if (!targetPass(*run, drawing, t, n, workspaces)) return;
        paintShares(*run, drawing);
    };
    plot.drawPatterns = [run](CoverageDrawing& drawing) { drawLegend(*run, drawing); };
    plot.note = [run] {
        std::int64_t blocks = 0;
        for (const std::int32_t b : run->blocksWithoutGround.count) blocks += b;
        const QString unreached =
            run->targetsWithoutGround.empty()
                ? QString()
                : QStringLiteral("Reached by no site, for want of ground under them: %1.")
                      .arg(UnitsLeftOutList(run->targetsWithoutGround));
        return JoinedNotes({unreached,
                            PlacesWithoutGroundNote(blocks, QStringLiteral("blocks"))});
    };
    // The search draws no signal: the picture keeps its signal layer.
    plot.takeSignalLayer = [](frmPic*) {};

    report.plot = RunCoveragePlot(plot);
    report.targets = run->processed;
    return report;
}

} // namespace coverage
