// RunCoveragePlot: the steps every coverage engine shares around its
// computation.
#include "coverage/CoverageFrame.h"

#include "antenna/AntennaPattern.h"
#include "core/FormTranslation.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/AskGrayMode.h"
#include "coverage/CompleteSound.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageLog.h"
#include "link/LinkParameters.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <QMdiArea>

#include <cmath>
#include <exception>
#include <new>

namespace coverage {

namespace {

// Looked up afresh at each use, because a redraw or keeping the plot can change the current
// picture. Null when there is none, which callers must check.
frmPic* currentPicture() { return pictures::state().CurrentPicture.data(); }

void bringToFront(frmPic* window) {
    // A window outside an MDI area is only raised.
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
    window->raise();
}

// The selection shape's left, left + width, top, top + height as whole pixels.
PixelBounds selectionOf(const frmPic* window) {
    const OverlayShape& s = window->Shape2;
    PixelBounds b;
    // Left and width are rounded separately, so the size does not depend on the position: left
    // 10.4 and width 20.4 give 10 and 30, not the 31 of the rounded sum.
    b.left = int(std::nearbyint(s.Left()));
    b.top = int(std::nearbyint(s.Top()));
    b.right = b.left + int(std::nearbyint(s.Width()));
    b.bottom = b.top + int(std::nearbyint(s.Height()));
    return b;
}

// The position of the unit the engine moves, to put back in F10.
struct SavedPosition {
    std::int16_t unit = 0;
    float longitude_deg = 0;
    float latitude_deg = 0;

    // Unit 0, or a unit not in the table, gives a record with unit 0, which restore takes as
    // nothing to put back.
    static SavedPosition of(std::int16_t unit) {
        SavedPosition p;
        if (const network::UnitRecord* u = network::state().units.at(unit); u && unit != 0) {
            p.unit = unit;
            p.longitude_deg = u->longitude_deg;
            p.latitude_deg = u->latitude_deg;
        }
        return p;
    }
    // Not called by a destructor: RunCoveragePlot must reach this call on each way out of the
    // computation.
    void restore() const {
        if (unit == 0) return;
        // The tables cannot change size during a task; checked all the same.
        if (network::UnitRecord* u = network::state().units.at(unit)) {
            u->longitude_deg = longitude_deg;
            u->latitude_deg = latitude_deg;
        }
    }
};

// F9: the end of a plot that ran to its end. True when it was kept in the
// plotted picture.
bool finishPlot(const CoveragePlot& plot, CoverageDrawing& drawing) {
    JobYield(false);
    // The patterns are drawn before KeepPictureChange, so they are kept or dropped together with
    // the plot.
    if (plot.drawPatterns) plot.drawPatterns(drawing);
    if (plot.playSound) PlayCompleteSound();
    const bool kept = pictures::KeepPictureChange(drawing.box(), plot.what);
    frmPic* receiving = nullptr;
    if (kept) {
        receiving = currentPicture();
    } else {
        terrain::MapState& map = terrain::state();
        // Puts back the map mode that RunCoveragePlot saved in the pending header before the plot
        // began.
        map.mapHeader.Mapmode = map.pendingMapHeader.Mapmode;
        // "Keep in a new picture" made the new window CurrentPicture.
        frmPic* current = currentPicture();
        // If the current window still shows the box that was drawn on, the plot was not kept
        // anywhere; receiving then stays null and no window's signal layer is touched here.
        if (current && current->Picture1 != drawing.box()) receiving = current;
    }
    if (receiving) {
        if (plot.takeSignalLayer) plot.takeSignalLayer(receiving);
        else receiving->DimSig(0, 0, 0);
    }
    // Runs last and in both cases, so the engine finds the map mode and the signal layer already
    // settled.
    if (plot.afterKeep) plot.afterKeep(kept);
    return kept;
}

void reportArea(const CoveragePlot& plot, PlotResult& result) {
    result.area_km2 = plot.coveredArea_km2();
    // Written this way round so that a NaN area is turned away along with zero and negative ones;
    // the result still carries the value.
    if (!(result.area_km2 > 0)) return;
    const QString text = AreaCoveredText(result.area_km2);
    // The picture is looked up after the keep step, so the log names the window that is current
    // now, which may be a new one.
    const frmPic* picture = currentPicture();
    const QString caption = picture ? GetControlCaption(picture) : QString();
    WriteCoverageLog(plot.logTitle + QStringLiteral("\r\n") + text + QStringLiteral(" on ") + caption);
    emit TaskNotifier::instance().progressLabelChanged(text);
}

QString capitalised(const QString& text) { return text.left(1).toUpper() + text.mid(1); }

} // namespace

// ------------------------------------------------------------ the drawing

CoverageDrawing::CoverageDrawing(frmPic* window, bool solid, std::optional<PixelBounds> selection)
    : m_window(window), m_box(window->Picture1), m_solid(solid), m_selection(selection) {}

// Solid fills replace the pixels. Otherwise the colour is combined bit by bit with the map: a
// white pixel (255) takes the colour unchanged, a black one (0) stays black, so dark map lines
// show through.
QPainter::CompositionMode CoverageDrawing::fillMode() const {
    return m_solid ? QPainter::CompositionMode_Source : QPainter::RasterOp_SourceAndDestination;
}

// Mode and pen are set again for each call, since the painter lasts only as long as one draw;
// without NoPen, shapes drawn by the callback could get an outline.
void CoverageDrawing::paint(const std::function<void(QPainter&)>& draw) {
    m_box->draw([&](QPainter& p) {
        p.setCompositionMode(fillMode());
        p.setPen(Qt::NoPen);
        draw(p);
    });
}

void CoverageDrawing::fillBlock(int x, int y, int size, pictures::ScaleColor colour) {
    // The scale colour is a packed value, so it is split into its channels before Qt gets it. Each
    // block opens a paint call of its own.
    const QColor c(pictures::RedOf(colour), pictures::GreenOf(colour), pictures::BlueOf(colour));
    paint([&](QPainter& p) { p.fillRect(QRect(x, y, size, size), c); });
}

void CoverageDrawing::setProgressTotal(double total) { taskState().ProgressTotal = float(total); }

// Yields without moving the progress, which advances by rows only.
void CoverageDrawing::blockDone() { JobYield(false); }

bool CoverageDrawing::rowDone(double progress) {
    SetProgress(progress);
    JobYield(false);
    // Asked after the yield, so that a stop requested during it already ends the plot at this row.
    // An engine must leave its loop on false.
    return !stopped();
}

bool CoverageDrawing::stopped() const { return StopAsked(); }

// -------------------------------------------------------------- the frame

QString JoinedNames(const QStringList& quotedNames) {
    QString names = quotedNames.join(QStringLiteral(", "));
    if (quotedNames.size() > 1) {
        // Only the last separator changes: three names become "A, B and C", two become "A and B",
        // and a single name skips this step.
        const qsizetype lastComma = names.lastIndexOf(QStringLiteral(", "));
        names.replace(lastComma, 2, QStringLiteral(" and "));
    }
    return names;
}

// An empty text means the unit has ground under it; anything else is the reason to leave it out,
// ready for a UnitLeftOut entry.
QString UnitWithoutGroundReason(std::int16_t unit) {
    const network::NetworkState& network = network::state();
    if (!network.units.contains(unit)) return QStringLiteral("not in the units table");
    const network::UnitRecord& u = network.units[unit];
    // The plots read the map in memory, whatever the settings say of the
    // tiles: the map's answer, as the radio link window gives it from a map.
    const GroundAnswer answer = MapGroundWithReason(u.longitude_deg, u.latitude_deg);
    return answer.elevation_m ? QString() : answer.noGroundReason;
}

QString UnitsLeftOutList(const std::vector<UnitLeftOut>& units) {
    QStringList named;
    for (const UnitLeftOut& u : units) named << QStringLiteral("%1 (%2)").arg(u.quotedName, u.reason);
    return JoinedNames(named);
}

QString UnitsLeftOutNote(const std::vector<UnitLeftOut>& units) {
    // No units give an empty note, which JoinedNotes then drops without leaving a stray blank.
    if (units.empty()) return {};
    return QStringLiteral("Left out of the plot, for want of ground under them: %1.").arg(UnitsLeftOutList(units));
}

QString NoUnitToPlotText(const QString& role, const std::vector<UnitLeftOut>& units) {
    // One unit reads "The fixed unit lies", several "Every fixed unit lies", so the verb stays
    // singular in both cases.
    const QString who = units.size() == 1 ? QStringLiteral("The ") + role : QStringLiteral("Every ") + role;
    return QStringLiteral("%1 lies where the map holds no ground for it: %2. Nothing was plotted.")
        .arg(who, UnitsLeftOutList(units));
}

QString NoTransmitterToPlotText(const std::vector<UnitLeftOut>& units) {
    return QStringLiteral("An interference plot needs the wanted unit and the interferer where the map holds ground: "
                          "%1. Nothing was plotted.")
        .arg(UnitsLeftOutList(units));
}

QString PlacesWithoutGroundNote(std::int64_t count, const QString& kind) {
    if (count <= 0) return {};
    return QStringLiteral("%1 %2 stand where the map holds no ground data and were left unpainted, as the radio "
                          "link window refuses a link there.")
        .arg(QString::number(count), kind);
}

QString NoGroundToPlotText(const QString& kind) {
    return QStringLiteral("Every %1 of the plot stands where the map holds no ground data. Nothing was plotted.")
        .arg(kind);
}

QString JoinedNotes(const QStringList& notes) {
    QStringList kept;
    for (const QString& n : notes)
        if (!n.isEmpty()) kept << n;
    return kept.join(QLatin1Char(' '));
}

QString NoTerrainProfileText(const QStringList& quotedNames) {
    const QString names = JoinedNames(quotedNames);
    return QStringLiteral("No block of the picture got a terrain profile from %1: the picture's blocks or the "
                          "unit lie off the map's elevation grid.")
        .arg(names);
}

QString AreaCoveredText(double area_km2) {
    // Rounded to whole square kilometres, so a small covered area such as 0.3 is still reported,
    // as 0. The 'f' format keeps large areas out of exponent notation.
    return QStringLiteral("Area covered is ") + QString::number(std::nearbyint(area_km2), 'f', 0) +
           QStringLiteral(" square km");
}

QString PlotFailedStatusText(const QString& what, const QString& failure) {
    QString line = failure;
    // The status text must fit on one line. The CR LF pair is replaced first, so that it becomes
    // one blank and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return capitalised(what) + QStringLiteral(" not completed: ") + line;
}

QString PlotFailedMessageText(const QString& what, const QString& failure) {
    return QStringLiteral("The ") + what + QStringLiteral(" could not be completed:\r\n") + failure;
}

// Runs one plot from start to clean-up: prepares the window, lets the engine compute, finishes and
// keeps the picture, then restores the moved unit and reports. Without an engine or a current
// picture it returns a default result before anything is changed.
PlotResult RunCoveragePlot(const CoveragePlot& plot) {
    PlotResult result;
    if (!plot.compute || !currentPicture()) return result;

    // F2
    terrain::MapState& map = terrain::state();
    // Saved before the engine can change the mode; finishPlot takes it back from here when the
    // plot is not kept.
    map.pendingMapHeader.Mapmode = map.mapHeader.Mapmode;
    bringToFront(currentPicture());
    std::optional<PixelBounds> selection;
    // Read before the overlays are cleared, so the bounds do not depend on what clearing does to
    // the shape.
    if (plot.readSelection) selection = selectionOf(currentPicture());

    // F3
    pictures::ClearMapOverlays();
    if (plot.askGray) AskGrayMode();

    // F4: the gray redraw may have made another window current.
    frmPic* window = currentPicture();
    if (!window) return result;
    // Begun only after the last early return, so that each BeginTask is matched by the EndTask
    // below. A return added in between would leave the task open.
    BeginTask(Task::ComputeCoverage);
    const SavedPosition moved = SavedPosition::of(plot.movedUnit);

    // F5 to F9. Whatever goes wrong on the way, the clean-up below runs.
    CoverageDrawing drawing(window, plot.solid, selection);
    // Starts as true and is cleared by the last statement of the try block, so whatever is thrown,
    // from the engine or from finishPlot, counts as a failure.
    bool failed = true;
    bool failureShown = false;
    try {
        plot.compute(drawing);
        if (!drawing.stopped()) result.kept = finishPlot(plot, drawing);
        // Asked a second time because finishPlot yields too: a stop that arrives there ends as
        // Stopped, even though kept may already be true.
        result.end = drawing.stopped() ? PlotEnd::Stopped : PlotEnd::Completed;
        failed = false;
    } catch (const CoverageFailure& e) {
        // CoverageFailure must be caught before std::exception, its base, or the reported flag
        // would be lost and the user told twice.
        result.failure = e.text();
        failureShown = e.reported();
    } catch (const std::bad_alloc&) {
        result.failure = QStringLiteral("Not enough memory for the plot.");
    } catch (const std::exception& e) {
        result.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result.failure = QStringLiteral("An unexpected error stopped the computation.");
    }
    if (failed) {
        result.end = PlotEnd::Failed;
        // An exception may carry an empty text; the status line and the message still need words.
        if (result.failure.isEmpty()) result.failure = QStringLiteral("The computation failed.");
    }

    // F10. The painter state lives in each paint call: nothing to set back
    // on the picture box.
    moved.restore();
    // By now the unit is back at its own position, so neither the end of the task nor the message
    // box below sees the place the engine last moved it to.
    EndTask();
    if (result.end == PlotEnd::Failed) {
        SetStatusText(PlotFailedStatusText(plot.what, result.failure));
        // A failure already shown to the user goes to the status line only.
        if (!failureShown) ShowMessage(PlotFailedMessageText(plot.what, result.failure), MsgStyle::Critical);
    } else if (plot.coveredArea_km2 && (result.end == PlotEnd::Completed || plot.areaAfterStop)) {
        // A stopped plot reports its area only if the engine asks for that with areaAfterStop; a
        // failed one does not get here.
        reportArea(plot, result);
    }
    if (result.end == PlotEnd::Completed && plot.note) {
        // Asked only of a completed plot, and after the area, so that the note is the later of the
        // two texts.
        result.note = plot.note();
        if (!result.note.isEmpty()) {
            SetStatusText(result.note);
            // The log keeps what the plot lacked beside its area.
            WriteCoverageLog((plot.logTitle.isEmpty() ? capitalised(plot.what) : plot.logTitle) +
                             QStringLiteral("\r\n") + result.note);
        }
    }

    // These two run after a completed, stopped or failed plot alike, and follow its own messages.
    radiolink::ReportPropagationFailure();
    ReportAntennaPatternProblems();
    return result;
}

} // namespace coverage
