/*
 * Turns the stored coverage settings and the current observer into one visual coverage plot on the
 * current picture. DrawVisualCoverage first checks picture, ground and position, then copies the
 * settings into plain structs and hands RunCoveragePlot two callbacks: one that computes and
 * paints, one that words the note. Both work on a single shared report, which is returned once the
 * plot has run.
 */
#include "views/VisualCoveragePlot.h"

#include "coordinates/CoordinateState.h"
#include "core/UserMessages.h"
#include "coverage/CoverageFrame.h"
#include "network/NetworkModel.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/frmPic.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "views/VisualCoverage.h"
#include "views/VisualSettings.h"

#include <memory>

namespace views {

namespace {

struct Observer {
    float lon_deg = 0, lat_deg = 0, ground_m = 0;
    QString name;
};

// A CurrentUnit outside the unit list selects the cursor position; the name "Cursor" then stands
// in for the unit's name in the refusal messages.
Observer currentObserver() {
    const network::NetworkState& net = network::state();
    if (net.units.contains(net.CurrentUnit)) {
        const network::UnitRecord& u = net.units[net.CurrentUnit];
        return {u.longitude_deg, u.latitude_deg, u.elevation_m, u.name.trimmed()};
    }
    const CoordinateState& c = coordinateState();
    return {c.CursorLon, c.CursorLat, c.CursorElevation, QStringLiteral("Cursor")};
}

void compute(coverage::CoverageDrawing& drawing, const VisualCoverageInput& in, const VisualStyle& style,
             VisualPlotReport& report) {
    const VisualGeometry g = VisualGeometryFor(in);
    // Radials run from 0 to N inclusive: 0 to 360 degrees in steps of 1 gives N = 360 and 361
    // radials. The progress total is N because rowDone receives the zero-based index.
    report.radials = g.N + 1;
    report.steps = g.n;
    report.firstPaintedStep = g.f;
    drawing.setProgressTotal(g.N);
    VisualPainter painter(in, g, style);
    report.radialsDrawn = RunVisualRadials(
        in, g, painter, drawing.box()->image(),
        [&](int i) {
            // Runs before the checkpoint of the same radial, so a stop there still counts it:
            // stopping at i = 20 leaves 21 radials drawn.
            report.radialsDrawn = i + 1;
            report.visibleCells = painter.visibleCells();
            report.cellsWithoutGround = painter.cellsWithoutGround();
        },
        [&](int i) {
            drawing.box()->update();
            return drawing.rowDone(i);
        });
    drawing.box()->update();
}

} // namespace

VisualPlotReport DrawVisualCoverage() {
    VisualPlotReport report;
    frmPic* window = pictures::state().CurrentPicture.data();
    // Without a picture the report goes back with started false and an empty refusal, and no
    // message is shown.
    if (!window) return report;
    const Observer o = currentObserver();
    // The eye stands on the map's ground: without ground under it (off the
    // map included) there is nothing to look from, and the user is told so
    // rather than left with the previous plot's note.
    const GroundAnswer under = MapGroundWithReason(o.lon_deg, o.lat_deg);
    if (!under.elevation_m) {
        report.refusal = ObserverWithoutGroundText(o.name, under.noGroundReason);
        ShowMessage(report.refusal, MsgStyle::Exclamation);
        return report;
    }
    float x0 = 0, y0 = 0;
    if (!GeoToPicture(*window, o.lon_deg, o.lat_deg, x0, y0)) {
        report.refusal = ObserverOffPictureText(o.name);
        ShowMessage(report.refusal, MsgStyle::Exclamation);
        return report;
    }

    const network::CoverageSettings& cov = network::state().coverage;
    const VisualSettings& vs = visualSettings();
    const terrain::MapState& map = terrain::state();
    VisualCoverageInput in;
    in.x0_px = x0;
    in.y0_px = y0;
    in.lastColumn = map.elevationGrid.lastColumn();
    in.lastRow = map.elevationGrid.lastRow();
    in.mapSize_km = map.mapHeader.size;
    in.eye_m = o.ground_m + cov.SensorH;
    in.observerGround_m = *under.elevation_m;
    in.targetH_m = cov.TargetH;
    in.napOfEarth = vs.TargetNapOfEarth;
    in.aztMin_deg = cov.AztMin;
    in.aztMax_deg = cov.AztMax;
    in.aztInc_deg = cov.AztInc;
    in.dMin_km = cov.DMin;
    in.dMax_km = cov.DMax;
    in.elevMin_deg = vs.VisualElevMin;
    in.elevMax_deg = vs.VisualElevMax;

    VisualStyle style;
    style.fillArea = (cov.Area & 1) != 0;
    style.fillColour = cov.VisualColor;
    style.contour = cov.Contour != 0;
    style.contourColour = cov.ColorContour;

    // Both callbacks hold this pointer, so the note reads the count that compute left behind.
    auto shared = std::make_shared<VisualPlotReport>();
    shared->started = true;
    coverage::CoveragePlot plot;
    plot.what = QStringLiteral("coverage");
    plot.askGray = true;
    // Bit 1 is independent of the fill bit: Area 3 sets both, Area 2 sets solid but leaves
    // fillArea false.
    plot.solid = (cov.Area & 2) != 0;
    plot.compute = [in, style, shared](coverage::CoverageDrawing& drawing) {
        // The fill mode comes from the drawing, which exists only once the plot runs, so it is put
        // into a local copy of the captured style.
        VisualStyle s = style;
        s.fillMode = drawing.fillMode();
        compute(drawing, in, s, *shared);
    };
    plot.note = [shared] { return CellsWithoutGroundNote(shared->cellsWithoutGround); };
    coverage::RunCoveragePlot(plot);
    return *shared;
}

} // namespace views
