/*
 * Colours the 2D map picture from the terrain heights in four ways, each time working on a copy of
 * the pixels that reaches the picture only when the work has run to its end. Strata and contours
 * run through modifyCurrentPicture and take CurrentPicture as it stands, while flood and shadow
 * first let FindSource2DPicture look for a picture and then read CurrentPicture. The drawing
 * itself is done by workers that get the height grid, the pixels and a progress callback whose
 * false answer stops them. The keep question comes after the write and before EndTask.
 */
#include "overlays/TerrainColouring.h"

#include "core/NumberText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "coordinates/CoordinateState.h"
#include "overlays/ElevationContours.h"
#include "pictures/frmPic.h"
#include "pictures/GrayScale.h"
#include "pictures/KeepPicture.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "overlays/ReliefShadow.h"
#include "overlays/StrataFlood.h"
#include "platform/MachineInfo.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QString>

namespace overlays {

namespace RasterOp = pictures::RasterOp;

namespace {

// The "Solid" bit of the coverage settings' area options.
constexpr std::int16_t kSolidAreaBit = 2;
// The shading reports and lets Stop act at most this often.
constexpr double kShadeReportInterval_s = 1.0;

// A window that lies in no MDI area cannot be activated there and just takes the focus.
void bringToFront(frmPic* window) {
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
    window->setFocus();
}

// Copies the numbers out, so that the result stays the same when the shape on the window is
// changed later.
SelectionRect selectionOf(const frmPic* window) {
    const OverlayShape& s = window->Shape2;
    return SelectionRect{s.Visible(), s.Left(), s.Top(), s.Width(), s.Height()};
}

// Turns the answer of ProgressCallback into the bool that the workers expect: 0 means stop.
bool progressGoesOn(int count) { return ProgressCallback(count) != 0; }

// The map's own record of its cells without ground (voids, cells filled for
// want of a source): the colourings that read heights leave them alone.
bool cellHoldsGround(int column, int row) { return !IsNoDataCell(column, row); }

// repaint draws at once instead of queueing a paint, so the user sees the new picture before the
// callers ask whether to keep it.
void writeBack(PictureBox* box, const PixelArray& pixels) {
    std::int32_t copy = RasterOp::SrcCopy;
    pictures::PixelsToPicture(box, pixels, copy);
    box->repaint();
}

// The common course of the two band-like colourings (strata and contours)
// on CurrentPicture: selection read before the task clears it, one read,
// the work, one write and the keep question.
template <class Work>
void modifyCurrentPicture(const QString& keepWhat, Work work) {
    frmPic* window = pictures::state().CurrentPicture.data();
    // Leaves before BeginTask, so there is no task to end on this path.
    if (!window) return;
    bringToFront(window);
    PictureBox* box = window->Picture1;
    const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    // The selection is cut to the grid: top 90 and height 20 on a grid whose last row is 99 give
    // rows 90 to 99, because 90 + 20 - 1 = 109 is limited to 99.
    const CellSpan span = TerrainWorkSpan(grid.lastColumn(), grid.lastRow(), selectionOf(window));
    BeginTask(Task::Modify2DPicture);
    PixelArray pixels;
    // The work runs only after a successful read. When it answers false, the half-changed array is
    // dropped and the box still holds its old picture.
    if (pictures::PictureToPixels(box, pixels, false) && work(grid, pixels, span)) {
        // The answer is not looked at here: the work is complete, so a stop at this point no
        // longer discards it.
        ProgressCallback(span.lastRow + 1);
        writeBack(box, pixels);
        pictures::KeepPictureChange(box, keepWhat);
    }
    EndTask();
}

} // namespace

void DrawStrata(float minimum_m, float maximum_m, std::int32_t colour) {
    StrataBand band;
    band.minimum_m = minimum_m;
    band.maximum_m = maximum_m;
    band.colour = colour;
    // An Area of 3 has the bit set (3 & 2 = 2) and paints solid; an Area of 5 has not (5 & 2 = 0)
    // and gives a tint.
    band.solid = (network::state().coverage.Area & kSolidAreaBit) != 0;
    // The captures by reference hold because the work is called before modifyCurrentPicture
    // returns.
    modifyCurrentPicture(QStringLiteral("colors"), [&](const terrain::ElevationGrid& grid, PixelArray& pixels,
                                                       const CellSpan& span) {
        return PaintStrata(grid, pixels, span, band, progressGoesOn, cellHoldsGround);
    });
}

void DrawContours(float interval_m, std::int32_t colour, bool add) {
    // A refused interval returns before a task is begun or a window is brought to the front.
    if (!ValidContourInterval(interval_m)) return;
    const ContourStyle style{interval_m, colour, add};
    const QString what = FormatSigned(interval_m, QStringLiteral("0.00")) + QStringLiteral(" (m) contour");
    modifyCurrentPicture(what, [&](const terrain::ElevationGrid& grid, PixelArray& pixels, const CellSpan& span) {
        return PaintContours(grid, pixels, span, style, progressGoesOn, cellHoldsGround);
    });
}

QString NoGroundToFloodText() {
    return QStringLiteral("No flood was drawn: the map holds no ground data where the cursor stands. "
                          "Click on ground and draw again.");
}

void DrawFlood(std::int32_t colour, float height_m) {
    if (pictures::FindSource2DPicture()) {
        frmPic* window = pictures::state().CurrentPicture.data();
        bringToFront(window);
        PictureBox* box = window->Picture1;
        BeginTask(Task::Modify2DPicture);
        // The flood spreads from a cell and has no fixed number of rows to count, so its progress
        // runs to 100.
        taskState().ProgressTotal = 100;
        const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        const CoordinateState& cursor = coordinateState();
        PixelArray pixels;
        // The grid is tested first, so with an empty one the picture is not even read.
        if (!grid.empty() && pictures::PictureToPixels(box, pixels, false)) {
            const FloodRegion region =
                FloodFrom(grid, cursor.CursorGridX, cursor.CursorGridY, height_m, progressGoesOn, cellHoldsGround);
            // This path ends the task itself, before the message is shown, and must return so that
            // the EndTask at the bottom does not run a second time.
            if (region.seedWithoutGround) {
                EndTask(NoGroundToFloodText());   // not "Completed.": nothing was drawn
                ShowMessage(NoGroundToFloodText(), MsgStyle::Exclamation);
                return;
            }
            // FloodFrom only finds the region and does not touch the pixels, so a stopped search
            // leaves nothing to take back.
            if (!region.stopped) {
                PaintFlood(region, pixels, colour);
                ProgressCallback(100);
                LetWindowsCatchUp();
                writeBack(box, pixels);
                pictures::KeepPictureChange(box, QStringLiteral("color"));
            }
        }
    }
    EndTask();
}

// The two passes share one progress bar: the mask fills 0 to 50 percent and the darkening 50 to
// 100. Half of the mask reports 0.5 * 50 = 25; row 49 with a last row of 98 reports (0.5 + 1) * 50
// = 75.
void ShadePicture(double elevation_deg, double reduction_pct) {
    if (pictures::FindSource2DPicture()) {
        frmPic* window = pictures::state().CurrentPicture.data();
        PictureBox* box = window->Picture1;
        BeginTask(Task::Draw2DMap);
        PixelArray pixels;
        if (pictures::PictureToPixels(box, pixels, false)) {
            taskState().ProgressTotal = 100;
            const terrain::MapState& map = terrain::state();
            const terrain::ElevationGrid& grid = map.elevationGrid.raw(terrain::RawCellReaders::Key());
            ShadowLight light;
            light.azimuth_deg = window->light;
            light.elevation_deg = elevation_deg;
            light.cellSize_m = ShadowCellSize_m(map.mapHeader.size, grid.lastRow());
            // Events, the stop test and the progress bar once a second; the
            // first line always reports.
            double lastReport_s = -1e300;
            // Between two reports it answers true without testing for a stop, which keeps the call
            // cheap enough to make for every line.
            auto report = [&](double percent) {
                const double now_s = platform::MonotonicSeconds();
                if (now_s - lastReport_s <= kShadeReportInterval_s) return true;
                // Events are handled before the stop test, so that a click on Stop still waiting
                // in the queue counts at once.
                JobYield(false);
                if (StopAsked()) return false;
                SetProgress(percent);
                lastReport_s = now_s;
                return true;
            };
            const ShadowMask mask =
                ComputeShadowMask(grid, light, [&](double fraction) { return report(fraction * 50); });
            // At least 1, because a grid of a single row has last row 0 and the progress below
            // divides by this.
            const int lastRow = std::max(grid.lastRow(), 1);
            // A stopped mask skips the darkening, and a stop during the darkening skips the write,
            // so neither changes the picture.
            if (!mask.stopped &&
                DarkenShadows(mask, ShadowBrightness(reduction_pct), pixels,
                              [&](int y) { return report((double(y) / lastRow + 1) * 50); })) {
                std::int32_t copy = RasterOp::SrcCopy;
                pictures::PixelsToPicture(box, pixels, copy);
                SetProgress(100);
                box->repaint();
                pictures::KeepPictureChange(box, QStringLiteral("shadow"));
            }
        }
    }
    EndTask();
}

} // namespace overlays
