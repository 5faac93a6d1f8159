/*
 * Draws rings, grids, corner labels and a distance scale into the image of a window's Picture1 and
 * then offers to keep the result. Each command checks the window, clears earlier unkept drawings,
 * and hands the image and the window's geo reference to the geometry helpers. Rings and grids run
 * between BeginTask and EndTask with a callback that repaints and lets the user stop; a stopped
 * drawing skips the keep question. Corner labels and the scale are drawn in one go under a
 * StoppableLoop instead.
 */
#include "overlays/AnnotationDrawing.h"

#include "coordinates/CoordinateState.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "overlays/CoordinateGrid.h"
#include "overlays/CornerAnnotations.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "overlays/ObjectFileDrawing.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "overlays/RangeRings.h"
#include "overlays/UtmGrid.h"
#include "pictures/frmPic.h"

#include <QFont>

#include <cmath>

namespace overlays {

namespace {

constexpr double kLabelFontSize_pt = 7;

// A null window answers false, so callers need no check of their own before using the window.
bool isGeoPicture(const frmPic* window) {
    return window && (window->Pictype == PicType::NorthUpMap || window->Pictype == PicType::Calibrated);
}

// After each line, ring or label: the picture shows what is drawn, the user
// may stop.
std::function<bool()> yieldAfterEachStep(PictureBox* box) {
    // The task is asked about after the yield, so a stop made during it counts at once. The box is
    // held by pointer and must outlive the callback.
    return [box] {
        box->update();
        JobYield(false);
        return TaskGoesOn();
    };
}

// Entry u - 1 is unit u. Units without an extra record are listed too, as leaving one out would
// shift all the units after it.
std::vector<RingUnit> ringUnits() {
    const network::NetworkState& net = network::state();
    std::vector<RingUnit> out;
    for (int u = 1; u <= net.units.count(); ++u) {
        const network::UnitRecord& unit = net.units[u];
        const network::UnitExtra* extra = net.unitExtras.at(u);
        // The bits are stored as a floating-point number: 3 has bit 0 set, 2 has not. A missing
        // record or a value that is not finite counts as 0, since such a value must not reach the
        // integer cast.
        const double bits = extra && std::isfinite(extra->coverageBits) ? std::nearbyint(extra->coverageBits) : 0;
        out.push_back({unit.longitude_deg, unit.latitude_deg, unit.foreColor, unit.backColor,
                       (static_cast<long long>(bits) & 1) != 0});
    }
    return out;
}

} // namespace

QFont AnnotationFont() { return LabelFont(QStringLiteral("Small Fonts"), kLabelFontSize_pt, false, false); }

void DrawRings(frmPic* window, int unitIndex, float step, int options, std::int32_t colour, float maximum) {
    if (!isGeoPicture(window)) return;
    const CoordinateState& cursor = coordinateState();
    // CurrentUnit chooses the centres; unitIndex plays no part here and only travels on in the
    // request.
    const std::vector<RingCentre> centres =
        RingCentres(network::state().CurrentUnit, ringUnits(), cursor.CursorLon, cursor.CursorLat, colour,
                    (options & RingOption::Transparent) != 0);
    pictures::ClearMapOverlays();
    BeginTask(Task::Draw2DMap);
    PictureBox* box = window->Picture1;
    const PictureGeoRef geo = GeoRefOf(*window);
    const RingRequest request{unitIndex, step, maximum, options};
    const QFont font = AnnotationFont();
    const auto keepGoing = yieldAfterEachStep(box);
    bool finished = true;
    for (const RingCentre& centre : centres) {
        const RingOutcome outcome = DrawRingsAround(box->image(), geo, centre, request, font, keepGoing);
        // These two outcomes end the whole command, not just this centre; after any other outcome
        // the next centre is drawn.
        if (outcome == RingOutcome::Stopped || outcome == RingOutcome::CounterRanOut) {
            finished = false;
            break;
        }
    }
    box->update();
    if (finished) pictures::KeepPictureChange(box, QStringLiteral("rings"));
    EndTask();
}

void DrawCoordinateGrid(frmPic* window, int choice, std::int32_t colour, int options) {
    if (!isGeoPicture(window)) return;
    pictures::ClearMapOverlays();
    PictureBox* box = window->Picture1;
    BeginTask(Task::Draw2DMap);
    // The helper works on a copy, so Picture3 changes only once the drawing has returned, stopped
    // or not.
    QImage scratch = window->Picture3->image();
    const bool finished = DrawCoordinateGridOn(box->image(), scratch, GeoRefOf(*window), choice, colour, options,
                                               AnnotationFont(), yieldAfterEachStep(box));
    // The scratch surface keeps its grown size and last label.
    if (scratch.size() != window->Picture3->image().size())
        window->Picture3->setPictureSize(scratch.width(), scratch.height());
    window->Picture3->image() = scratch;
    box->update();
    if (finished) pictures::KeepPictureChange(box, QStringLiteral("grid"));
    EndTask();
}

void DrawUtmGrid(frmPic* window, int option, std::int32_t colour, float other_m) {
    // This compares by order, so types before Calibrated pass as well; a picture without a usable
    // reference is turned away by the plan's status.
    if (!window || window->Pictype > PicType::Calibrated) return;
    PictureBox* box = window->Picture1;
    box->Cls();
    const UtmGridPlan plan = PlanUtmGrid(GeoRefOf(*window), option, other_m, coordinateState().grid);
    // The refusals return before BeginTask, so they owe no EndTask.
    switch (plan.status) {
    case UtmPlanStatus::NoGeoReference: return;
    case UtmPlanStatus::AreaTooLarge: ShowMessage(UtmAreaTooLargeText(), MsgStyle::Exclamation); return;
    case UtmPlanStatus::LinesTooDense: ShowMessage(UtmLinesTooDenseText(), MsgStyle::Exclamation); return;
    case UtmPlanStatus::Ready: break;
    }
    // A warning only: the grid is still drawn afterwards.
    if (plan.adjacentZone) ShowMessage(UtmAdjacentZoneText(), MsgStyle::Exclamation);
    BeginTask(Task::Draw2DMap);
    if (DrawUtmGridOn(box->image(), plan, colour, yieldAfterEachStep(box))) {
        box->update();
        ShowMessage(UtmAzimuthMessage(plan.northAzimuth_deg, coordinateState().GridSystem), MsgStyle::OkCancel);
        pictures::KeepPictureChange(box, QStringLiteral("UTM grid"));
    }
    // Reached after a stop too, so the picture shows the lines drawn up to then.
    box->update();
    EndTask();
}

void DrawCornerCoordinates(frmPic* window) {
    // Set even when the window turns out to be unsuitable and nothing is drawn.
    pictures::state().CurrentPicture = window;
    if (isGeoPicture(window)) {
        pictures::ClearMapOverlays();
        // The keep question comes as after a task's drawing.
        const StoppableLoop drawing;
        PictureBox* box = window->Picture1;
        DrawCornerLabels(box->image(), GeoRefOf(*window), AnnotationFont());
        box->update();
        pictures::KeepPictureChange(box, QStringLiteral("corners coordinates"));
    }
}

void DrawDistanceScale(frmPic* window, int corner) {
    if (RefusedWhileBusy()) return;
    // The keep question comes as after a task's drawing.
    const StoppableLoop drawing;
    if (isGeoPicture(window)) {
        PictureBox* box = window->Picture1;
        // One font serves both planning and drawing, so the bar's labels take the room that was
        // measured for them.
        const QFont font = AnnotationFont();
        // The unkept drawings go only when a scale replaces them: a picture
        // too narrow to measure keeps them.
        if (const std::optional<ScaleBar> bar = PlanDistanceScale(GeoRefOf(*window), corner, font)) {
            // Clearing must come before DrawScaleBar, or it would take the new scale away with the
            // old drawings.
            box->Cls();
            DrawScaleBar(box->image(), *bar, font);
            box->update();
            pictures::KeepPictureChange(box, QStringLiteral("legend"));
        }
    }
}

} // namespace overlays
