// Visual coverage without windows: the radials and steps of a run, the
// target modes, the distance and elevation-angle windows, the stop, and the
// painted cells and outline.
#include "views/VisualCoverage.h"

#include "LineOfSightMap.h"

#include "core/ValueHelpers.h"
#include "coverage/OrderedRows.h"
#include "views/LineOfSight.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace views;

namespace {

constexpr double kCell_m = 30;

VisualCoverageInput flatInput(int side) {
    VisualCoverageInput in;
    in.lastColumn = side - 1;
    in.lastRow = side - 1;
    in.mapSize_km = float(kCell_m * (side - 1) / 1000);
    in.x0_px = float(side / 2);
    in.y0_px = float(side / 2);
    in.eye_m = 2;
    return in;
}

struct RadialCase {
    const char* name;
    float aztMin, aztMax, aztInc;
    int radials;   // N + 1
};

class RadialCount : public ::testing::TestWithParam<RadialCase> {};

TEST_P(RadialCount, RadialsOverTheAzimuthRange) {
    const RadialCase& c = GetParam();
    VisualCoverageInput in = flatInput(101);
    in.aztMin_deg = c.aztMin;
    in.aztMax_deg = c.aztMax;
    in.aztInc_deg = c.aztInc;
    EXPECT_EQ(VisualGeometryFor(in).N + 1, c.radials);
}

INSTANTIATE_TEST_SUITE_P(Azimuths, RadialCount,
                         ::testing::Values(RadialCase{"full_circle", 0, 360, 1, 361},
                                           RadialCase{"through_north", 300, 60, 1, 121},
                                           RadialCase{"through_north_coarse", 300, 60, 10, 13},
                                           RadialCase{"single", 45, 45, 1, 1},
                                           RadialCase{"fine", 0, 10, 0.01f, 1001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisualGeometry, DMaxBeyondTheCornerStopsAtTheCorner) {
    VisualCoverageInput in = flatInput(101);   // centre 50,50: corner at 70.7 cells
    in.dMax_km = 1000;
    const VisualGeometry g = VisualGeometryFor(in);
    EXPECT_EQ(g.n, 71);
    EXPECT_NEAR(g.step_m, kCell_m, 0.01);
}

TEST(VisualGeometry, DMinAboveDMaxPaintsOnlyTheLastStep) {
    VisualCoverageInput in = flatInput(101);
    in.dMax_km = 0.9f;
    in.dMin_km = 0.9f;   // the dialog clamps a larger D min to D max
    lostest::SetLosMap(101, 101, kCell_m, [](int, int) { return 0; });
    const VisualGeometry g = VisualGeometryFor(in);
    EXPECT_EQ(g.f, g.n);
    const VisualRadial r = ComputeVisualRadial(in, g, 90);
    for (int j = 1; j < g.n; ++j) EXPECT_EQ(r.visible[std::size_t(j)], 0) << j;
    EXPECT_EQ(r.visible[std::size_t(g.n)], 1);
}

// A wall 100 m high across columns 70..72; the observer at column 50.
int wall(int c, int) { return c >= 70 && c <= 72 ? 100 : 0; }

TEST(VisualRadial, NapOfTheEarthSeesTheWallFaceButNotBehindIt) {
    lostest::SetLosMap(101, 101, kCell_m, wall);
    VisualCoverageInput in = flatInput(101);
    const VisualGeometry g = VisualGeometryFor(in);
    const VisualRadial r = ComputeVisualRadial(in, g, 90);   // due east
    ASSERT_EQ(r.count, 50);
    EXPECT_EQ(r.visible[1], 1);                                // the first cell always
    // The face (step 20) is seen; a 2 m target on the flat top just behind it
    // stays under the line over the front edge (100 / 630 < 98 / 600).
    for (int j = 1; j <= 20; ++j) EXPECT_EQ(r.visible[std::size_t(j)], 1) << j;
    for (int j = 21; j <= r.count; ++j) EXPECT_EQ(r.visible[std::size_t(j)], 0) << j;
}

TEST(VisualRadial, FixedAltitudeBelowTheTerrainTopIsHidden) {
    lostest::SetLosMap(101, 101, kCell_m, wall);
    VisualCoverageInput in = flatInput(101);
    in.eye_m = 500;   // high above the wall: nothing blocks
    in.napOfEarth = false;
    in.targetH_m = 50;   // above sea level: below the wall top, above the plain
    const VisualGeometry g = VisualGeometryFor(in);
    const VisualRadial r = ComputeVisualRadial(in, g, 90);
    EXPECT_EQ(r.visible[10], 1);
    EXPECT_EQ(r.visible[21], 0);   // column 71: inside the wall
    EXPECT_EQ(r.visible[22], 0);
}

TEST(VisualRadial, ElevationWindowZeroTo89KeepsTargetsAboveTheEye) {
    lostest::SetLosMap(101, 101, kCell_m, wall);
    VisualCoverageInput in = flatInput(101);
    in.elevMin_deg = 0;
    const VisualGeometry g = VisualGeometryFor(in);
    const VisualRadial r = ComputeVisualRadial(in, g, 90);
    // The plain lies below the eye; the wall face (100 m + 2 m target) above it.
    EXPECT_EQ(r.visible[5], 0);
    EXPECT_EQ(r.visible[20], 1);
}

TEST(VisualRadial, ObserverOnTheEdgeEndsOutwardRadialsAtOnce) {
    lostest::SetLosMap(101, 101, kCell_m, [](int, int) { return 0; });
    VisualCoverageInput in = flatInput(101);
    in.x0_px = 100;
    const VisualGeometry g = VisualGeometryFor(in);
    EXPECT_EQ(ComputeVisualRadial(in, g, 90).count, 0);
    EXPECT_GT(ComputeVisualRadial(in, g, 270).count, 0);
}

TEST(VisualRun, StopDuringRadial3EndsAfterRadial10) {
    lostest::SetLosMap(101, 101, kCell_m, [](int, int) { return 0; });
    VisualCoverageInput in = flatInput(101);
    const VisualGeometry g = VisualGeometryFor(in);
    VisualPainter painter(in, g, VisualStyle{});
    QImage image(101, 101, QImage::Format_RGB32);
    bool stopped = false;
    std::vector<int> checkpoints;
    const int drawn = RunVisualRadials(
        in, g, painter, image, [&](int i) { stopped = stopped || i == 3; },
        [&](int i) {
            checkpoints.push_back(i);
            return !stopped;
        });
    EXPECT_EQ(drawn, 11);
    EXPECT_EQ(checkpoints, (std::vector<int>{0, 10}));
}

TEST(VisualPainting, VisibleCellsAreFilledAndTheOutlineIsInTheContourColour) {
    lostest::SetLosMap(101, 101, kCell_m, wall);
    VisualCoverageInput in = flatInput(101);
    in.aztMin_deg = 80;
    in.aztMax_deg = 100;
    const VisualGeometry g = VisualGeometryFor(in);
    VisualStyle style;
    style.fillMode = QPainter::RasterOp_SourceAndDestination;   // masked: ANDed with the map
    style.fillColour = 0x00FFFF;                                 // yellow
    style.contour = true;
    style.contourColour = 0xFF0000;                              // blue
    VisualPainter painter(in, g, style);
    QImage image(101, 101, QImage::Format_RGB32);
    image.fill(qRgb(200, 200, 200));
    RunVisualRadials(in, g, painter, image, nullptr, nullptr);
    // Visible plain east of the observer: grey ANDed with yellow.
    EXPECT_EQ(image.pixel(60, 50), qRgb(200, 200, 0));
    // Behind the wall: untouched.
    EXPECT_EQ(image.pixel(85, 50), qRgb(200, 200, 200));
    // The inner arc where visibility ends (step 21, at x 70.5: pixel 70) in
    // the copy pen.
    bool outline = false;
    for (int x = 69; x <= 71; ++x) outline = outline || image.pixel(x, 50) == qRgb(0, 0, 255);
    EXPECT_TRUE(outline);
}

// ------------------------------------- the same picture, however it is made

// A radial worked out step by step from the terrain top at each cell, the
// way the run did before it shared its per-step values between radials.
VisualRadial radialStepByStep(const VisualCoverageInput& in, const VisualGeometry& g, float azimuth_deg) {
    VisualRadial r;
    r.visible.assign(std::size_t(g.n) + 1, 0);
    const double a = (azimuth_deg - 90.0) * M_PI / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const float tanMin = float(std::tan(in.elevMin_deg * M_PI / 180.0));
    const float tanMax = float(std::tan(in.elevMax_deg * M_PI / 180.0));
    double maxTan = -1e99;
    for (int j = 1; j <= g.n; ++j) {
        const int col = Near(j * dx + in.x0_px);
        const int row = in.lastRow - Near(j * dy + in.y0_px);
        if (col < 0 || col > in.lastColumn || row < 0 || row > in.lastRow) break;
        const float d_m = float(j) * g.step_m;
        const float drop_m = float(EarthDrop_m(d_m));
        // The map here holds ground everywhere.
        const CellGround cell = CellGroundAt(col, row);
        const float top_m = cell.ground_m.value_or(0) + cell.clutter_m;
        const float rel_m = top_m - drop_m - in.eye_m;
        const double t = double(rel_m) / d_m;
        if (t > maxTan) maxTan = t;
        const float rt_m = in.napOfEarth ? rel_m + in.targetH_m : in.targetH_m - drop_m - in.eye_m;
        const float tt = rt_m / d_m;
        r.visible[std::size_t(j)] = !(float(maxTan) > tt) && j >= g.f && tt >= tanMin && tt <= tanMax ? 1 : 0;
        r.count = j;
    }
    return r;
}

// Hills, a ridge and clutter: visibility changes often along and across radials.
int hills(int c, int r) { return int(40 * std::sin(c * 0.13) * std::cos(r * 0.07) + (c % 37 == 0 ? 25 : 0)) + 100; }

// The fill as it was first made: one polygon per visible cell through
// QPainter::drawPolygon, corners worked out for each cell (no outline).
void fillCellByCell(QImage& image, const VisualCoverageInput& in, const VisualStyle& style, float azimuth_deg,
                    const VisualRadial& r) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(style.fillMode);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(style.fillColour & 0xFF, (style.fillColour >> 8) & 0xFF, (style.fillColour >> 16) & 0xFF));
    for (int j = 1; j <= r.count; ++j) {
        if (!r.visible[std::size_t(j)]) continue;
        const std::array<QPoint, 4> k = VisualCellCorners(in.x0_px, in.y0_px, azimuth_deg, in.aztInc_deg / 2, j);
        p.drawPolygon(k.data(), 4);
    }
}

struct SameCase {
    const char* name;
    float aztMin, aztMax, aztInc;
    bool napOfEarth, landCover, contour;
};

class SamePicture : public ::testing::TestWithParam<SameCase> {
protected:
    void TearDown() override { coverage::SetCoverageThreadCount(0); }
};

TEST_P(SamePicture, OnEveryCoreAsOneRadialAfterTheOther) {
    const SameCase& c = GetParam();
    terrain::MapState& map = terrain::state();
    map.UseLandCover = true;   // the land-cover grid takes the map's shape
    lostest::SetLosMap(161, 141, kCell_m, hills);
    ASSERT_EQ(map.landCoverGrid.columns(), 161);
    map.UseLandCover = c.landCover;
    for (int col = 0; col < 161; ++col)
        for (int row = 0; row < 141; ++row) map.landCoverGrid(col, row) = std::uint8_t((col / 9 + row / 13) % 17);
    VisualCoverageInput in = flatInput(141);
    in.lastColumn = 160;
    in.x0_px = 70.3f;
    in.y0_px = 64.7f;
    in.eye_m = 115;
    in.napOfEarth = c.napOfEarth;
    in.targetH_m = c.napOfEarth ? 2 : 120;
    in.aztMin_deg = c.aztMin;
    in.aztMax_deg = c.aztMax;
    in.aztInc_deg = c.aztInc;
    in.dMin_km = 0.2f;
    const VisualGeometry g = VisualGeometryFor(in);
    VisualStyle style;
    style.contour = c.contour;
    style.contourColour = 0xFF0000;

    // Before: each radial from the cells' terrain tops, corners from the
    // edges' angles at every step, painted one after the other.
    QImage before(161, 141, QImage::Format_RGB32);
    before.fill(qRgb(200, 180, 160));
    VisualPainter stepByStep(in, g, style);
    float a = in.aztMin_deg;
    for (int i = 0; i <= g.N; ++i) {
        const VisualRadial r = radialStepByStep(in, g, a);
        EXPECT_EQ(ComputeVisualRadial(in, g, a).visible, r.visible) << "radial " << i;
        stepByStep.paintRadial(before, i, a, r);
        a += in.aztInc_deg;
    }
    if (!c.contour) {
        // Without the outline, the fill alone as it was first made.
        QImage first(161, 141, QImage::Format_RGB32);
        first.fill(qRgb(200, 180, 160));
        float b = in.aztMin_deg;
        for (int i = 0; i <= g.N; ++i) {
            fillCellByCell(first, in, style, b, radialStepByStep(in, g, b));
            b += in.aztInc_deg;
        }
        EXPECT_EQ(first, before) << "the fill differs from one polygon per cell";
    }
    for (const int threads : {1, 4}) {
        coverage::SetCoverageThreadCount(threads);
        QImage image(161, 141, QImage::Format_RGB32);
        image.fill(qRgb(200, 180, 160));
        VisualPainter painter(in, g, style);
        EXPECT_EQ(RunVisualRadials(in, g, painter, image, nullptr, nullptr), g.N + 1);
        EXPECT_EQ(image, before) << threads << " threads";
        EXPECT_EQ(painter.visibleCells(), stepByStep.visibleCells());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SamePicture,
    ::testing::Values(SameCase{"full_circle", 0, 360, 1, true, false, true},
                      SameCase{"full_circle_fill_only", 0, 360, 1, true, false, false},
                      SameCase{"every_cell_fill_only", 0, 360, 0.3f, true, true, false},
                      SameCase{"land_cover", 0, 360, 0.7f, true, true, false},
                      SameCase{"fixed_altitude_through_north", 300, 60, 0.25f, false, true, true},
                      SameCase{"fine_sector", 100, 130, 0.05f, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Rounding without the library call gives nearbyint's answer: ties to even,
// both signs, values next to the ties, and past the range of the shortcut.
TEST(VisualCells, RoundingAgreesWithNearbyint) {
    std::vector<double> values{0.0,   -0.0,  0.5,   1.5,    2.5,     -0.5,    -1.5,          -2.5,
                               0.49999999999999994, -0.49999999999999994, 1e9 + 0.5, -1e9 - 0.5,
                               0x1p51 - 0.5, -(0x1p51 - 0.5), 0x1p51, 1e15 + 0.5, 3.7e9};
    for (int i = -2000; i <= 2000; ++i) values.push_back(i * 0.25 + 1e-12 * (i % 3));
    for (const double x : values) {
        const double want = std::nearbyint(x);
        if (std::fabs(want) > 2147483647.0) continue;   // beyond int: both undefined
        EXPECT_EQ(Near(x), int(want)) << std::hexfloat << x;
    }
}

// The fill as it was first made, for observers anywhere on and between
// cells and steps from a twentieth of a degree to ten degrees: cells near
// the observer are folded or flat after rounding, the hardest for a fill.
TEST(VisualPainting, TheFillEqualsOnePolygonPerCellWhereverTheObserverStands) {
    lostest::SetLosMap(61, 53, kCell_m, hills);
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int run = 0; run < 24; ++run) {
        VisualCoverageInput in = flatInput(53);
        in.lastColumn = 60;
        in.x0_px = float(next() % 6000) / 100.0f;
        in.y0_px = float(next() % 5200) / 100.0f;
        in.eye_m = 110;
        in.aztInc_deg = 0.05f + float(next() % 1000) / 100.0f;
        in.dMin_km = 0.01f;
        const VisualGeometry g = VisualGeometryFor(in);
        VisualStyle style;
        style.fillMode = run % 2 ? QPainter::CompositionMode_SourceOver : QPainter::RasterOp_SourceAndDestination;
        QImage now(61, 53, QImage::Format_RGB32), first(61, 53, QImage::Format_RGB32);
        now.fill(qRgb(200, 180, 160));
        first.fill(qRgb(200, 180, 160));
        VisualPainter painter(in, g, style);
        RunVisualRadials(in, g, painter, now, nullptr, nullptr);
        float a = in.aztMin_deg;
        for (int i = 0; i <= g.N; ++i) {
            fillCellByCell(first, in, style, a, radialStepByStep(in, g, a));
            a += in.aztInc_deg;
        }
        EXPECT_EQ(now, first) << "observer " << in.x0_px << ", " << in.y0_px << ", step " << in.aztInc_deg;
    }
}

// Corners from the edges' sines and cosines worked out once equal those
// worked out for each step.
TEST(VisualCells, CornersOfARadialEqualThoseOfEachStep) {
    for (const float azimuth : {0.0f, 33.3f, 90.0f, 181.25f, 359.9f})
        for (const float half : {0.5f, 0.125f, 5.0f}) {
            const VisualRadialEdges edges(70.3f, 64.7f, azimuth, half);
            for (int j = 1; j <= 120; j += 7) {
                const double left = (azimuth - 90.0 - half) * M_PI / 180.0;
                const double right = (azimuth - 90.0 + half) * M_PI / 180.0;
                const auto at = [](double r, double angle) {
                    return QPoint(Near(70.3f + r * std::cos(angle)), Near(64.7f + r * std::sin(angle)));
                };
                const std::array<QPoint, 4> want{at(j - 0.5, left), at(j + 0.5, left), at(j + 0.5, right),
                                                 at(j - 0.5, right)};
                EXPECT_EQ(edges.corners(j), want) << azimuth << " " << half << " " << j;
            }
        }
}

} // namespace
