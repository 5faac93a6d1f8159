#include "views/View3D.h"

#include "terrain/MapState.h"
#include "tests/views/PinholeCamera.h"
#include "terrain/RawCellReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace views;
using viewtest::Camera;
using viewtest::Shoot;

namespace {

// Each test starts from a zeroed view, no neighbours and its own grid; the
// program-wide records are put back afterwards.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMap = terrain::state();
        savedViews = views::state();
        views::state() = ViewState{};
        views::neighbours() = ViewNeighbours{};
    }
    void TearDown() override {
        terrain::state() = savedMap;
        views::state() = savedViews;
        views::neighbours() = ViewNeighbours{};
    }
    // A grid of columns x rows posts in memory (W = columns - 1, H = rows - 1).
    static void gridInMemory(int columns, int rows) {
        ASSERT_TRUE(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()).reallocate(columns, rows));
    }
    terrain::MapState savedMap;
    ViewState savedViews;
};

// ---- Ranges and defaults ----------------------------------------------------

struct ClampCase {
    const char* name;
    ViewParameters in;
    ViewParameters out;
};

// amplx, phi, theta, disto, aper, size, ofx, ofy, width, height, hmoy
constexpr ViewParameters kInRange{2, 45, 180, 1000, 3, 50, 11.5f, -7, 640, 480, 321};

ViewParameters with(ViewParameters v, float ViewParameters::*field, float value) {
    v.*field = value;
    return v;
}

TEST_F(ViewTest, ClampBringsEachFieldIntoItsRange) {
    using V = ViewParameters;
    const ClampCase cases[] = {
        {"in range", kInRange, kInRange},
        {"theta 360", with(kInRange, &V::theta, 360), with(kInRange, &V::theta, 359)},
        {"theta -1", with(kInRange, &V::theta, -1), with(kInRange, &V::theta, 0)},
        {"phi 90", with(kInRange, &V::phi, 90), with(kInRange, &V::phi, 89)},
        {"phi -5", with(kInRange, &V::phi, -5), with(kInRange, &V::phi, 0)},
        {"amplx 0", with(kInRange, &V::amplx, 0), with(kInRange, &V::amplx, 0.001f)},
        {"amplx 11", with(kInRange, &V::amplx, 11), with(kInRange, &V::amplx, 10)},
        {"aper 0", with(kInRange, &V::aper, 0), with(kInRange, &V::aper, 1)},
        {"aper 6", with(kInRange, &V::aper, 6), with(kInRange, &V::aper, 5)},
        {"disto 100", with(kInRange, &V::disto, 100), with(kInRange, &V::disto, 200)},
        {"disto 3001", with(kInRange, &V::disto, 3001), with(kInRange, &V::disto, 3000)},
        {"size 5000", with(kInRange, &V::size, 5000), with(kInRange, &V::size, 4000)},
        {"size 0", with(kInRange, &V::size, 0), with(kInRange, &V::size, 0.1f)},
        // Offsets and the reference elevation have no range.
        {"far offsets", with(with(kInRange, &V::ofx, -1e6f), &V::ofy, 1e6f),
         with(with(kInRange, &V::ofx, -1e6f), &V::ofy, 1e6f)},
    };
    gridInMemory(11, 11);
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        views::state().View3DParameters = c.in;
        Set3DViewParameters(true);
        const ViewParameters& v = views::state().View3DParameters;
        EXPECT_EQ(v.amplx, c.out.amplx);
        EXPECT_EQ(v.phi, c.out.phi);
        EXPECT_EQ(v.theta, c.out.theta);
        EXPECT_EQ(v.disto, c.out.disto);
        EXPECT_EQ(v.aper, c.out.aper);
        EXPECT_EQ(v.size, c.out.size);
        EXPECT_EQ(v.ofx, c.out.ofx);
        EXPECT_EQ(v.ofy, c.out.ofy);
        EXPECT_EQ(v.PictureWidth, c.out.PictureWidth);
        EXPECT_EQ(v.PictureHeight, c.out.PictureHeight);
        EXPECT_EQ(v.hmoy, c.out.hmoy);
    }
}

TEST_F(ViewTest, DefaultsCentreTheViewOnTheMapAreaAndKeepTheReferenceElevation) {
    gridInMemory(21, 11);
    views::neighbours().mapAreaPixels = [] { return QSize(801, 500); };
    views::state().View3DParameters = kInRange;
    Set3DViewParameters(false);
    const ViewParameters& v = views::state().View3DParameters;
    EXPECT_EQ(v.amplx, 1);
    EXPECT_EQ(v.phi, 40);
    EXPECT_EQ(v.theta, 10);
    EXPECT_EQ(v.disto, 850);
    EXPECT_EQ(v.aper, 1);
    EXPECT_EQ(v.size, 10);
    EXPECT_EQ(v.PictureWidth, 801);
    EXPECT_EQ(v.PictureHeight, 500);
    EXPECT_EQ(v.ofx, 400.5f);   // the exact half, not a pixel
    EXPECT_EQ(v.ofy, 250);
    EXPECT_EQ(v.hmoy, 321);

    // Without a main window the least map area serves.
    views::neighbours() = ViewNeighbours{};
    Set3DViewParameters(false);
    EXPECT_EQ(views::state().View3DParameters.PictureWidth, 400);
    EXPECT_EQ(views::state().View3DParameters.ofy, 100);
}

TEST_F(ViewTest, GridCentreIsTheNearestPostWithHalvesToEven) {
    struct Case {
        int columns, rows;
        float cc, cr;
    };
    // W / 2 and H / 2: 256.5 -> 256, 257.5 -> 258, 3.5 -> 4, 0 -> 0.
    const Case cases[] = {{514, 516, 256, 258}, {8, 10, 4, 4}, {1, 1, 0, 0}, {513, 513, 256, 256}};
    for (const Case& c : cases) {
        gridInMemory(c.columns, c.rows);
        views::state().View3DParameters = kInRange;
        Set3DViewParameters(true);
        EXPECT_EQ(views::state().terms.cc, c.cc) << c.columns;
        EXPECT_EQ(views::state().terms.cr, c.cr) << c.rows;
    }
}

// ---- Projection against the pinhole camera ----------------------------------

struct ViewCase {
    const char* name;
    ViewParameters view;
};

// Height in grid cells of z metres above hmoy: H rows span `size` km, so with
// amplx 1 a metre of height is as long as a metre of map.
double heightCells(const ViewParameters& v, int H, double z_m) {
    const double cellsPerMetre = double(H) / (double(v.size) * 1000.0);
    return (z_m - v.hmoy) * cellsPerMetre * v.amplx;
}

TEST_F(ViewTest, ProjectionMatchesAPinholeCameraLookingAtTheGridCentre) {
    // amplx, phi, theta, disto, aper, size, ofx, ofy, width, height, hmoy
    const ViewCase views[] = {
        {"plan", {1, 0, 0, 1000, 1, 20, 300, 200, 600, 400, 0}},
        {"defaults", {1, 40, 10, 850, 1, 10, 400.5f, 250, 801, 500, 450}},
        {"east, steep relief", {3, 60, 90, 500, 2, 15, 320, 240, 640, 480, 1200}},
        {"south-east, flat, far", {1, 89, 135, 3000, 5, 30, 500, 300, 1000, 600, -20}},
        {"south-south-west, near", {10, 20, 200, 200, 3, 8, 0, 0, 640, 480, 100}},
        {"west-north-west, low", {0.5f, 75, 300, 300, 1, 40, 700, -50, 800, 600, 2500}},
        {"almost north, almost plan", {2, 5, 359, 1200, 4, 12, 250, 250, 500, 500, 800}},
        {"level from the south", {1, 89, 0, 200, 1, 10, 400, 300, 800, 600, 0}},
    };
    constexpr int kColumns = 201, kRows = 151;   // W = 200, H = 150: centre post (100, 75)
    constexpr int W = kColumns - 1, H = kRows - 1;
    struct GridPoint {
        float x, y;
    };
    const GridPoint points[] = {{0, 0},     {W, 0},   {W, H},     {0, H},      {100, 75},   {37.5f, 120.25f},
                                {180, 10}, {5, 140}, {100, -175}, {100, 325}, {-150, 75}, {350, 75}};
    const float heights_m[] = {-400, 0, 300, 1500, 4000};

    gridInMemory(kColumns, kRows);
    int projected = 0, rejected = 0;
    for (const ViewCase& vc : views) {
        views::state().View3DParameters = vc.view;
        Set3DViewParameters(true);
        const Camera cam = viewtest::CameraOf(vc.view);
        for (const GridPoint& p : points)
            for (float z : heights_m) {
                SCOPED_TRACE(testing::Message() << vc.name << " at (" << p.x << ", " << p.y << ", " << z << ")");
                const std::optional<QPointF> expected =
                    Shoot(cam, p.x - W / 2, p.y - H / 2, heightCells(vc.view, H, z));
                const QPoint untouched(-12345, 54321);
                QPoint got = untouched;
                const bool ok = Project3DPoint(p.x, p.y, z, got);
                ASSERT_EQ(ok, expected.has_value());
                if (!ok) {
                    EXPECT_EQ(got, untouched);
                    ++rejected;
                    continue;
                }
                // The camera's pixel before rounding to the nearest; single
                // precision in both leaves a few thousandths.
                EXPECT_LE(std::abs(got.x() - expected->x()), 0.505) << expected->x();
                EXPECT_LE(std::abs(got.y() - expected->y()), 0.505) << expected->y();
                ++projected;
            }
    }
    // Both kinds of outcome were met: points in front of and behind the eye.
    EXPECT_GT(projected, 0);
    EXPECT_GT(rejected, 0);
}

TEST_F(ViewTest, PlanViewMapsOneCellToOnePixelNorthUp) {
    gridInMemory(101, 101);   // centre post (50, 50)
    views::state().View3DParameters = {1, 0, 0, 1000, 1, 10, 200, 150, 400, 300, 75};
    Set3DViewParameters(true);
    struct Case {
        float x, y;
        QPoint pixel;
    };
    const Case cases[] = {
        {50, 50, {200, 150}},   // the centre on (ofx, ofy)
        {60, 50, {210, 150}},   // east to the right
        {50, 70, {200, 130}},   // north up
        {40, 30, {190, 170}},
        {0, 0, {150, 200}},
    };
    for (const Case& c : cases) {
        QPoint got;
        ASSERT_TRUE(Project3DPoint(c.x, c.y, 75, got)) << c.x << "," << c.y;
        EXPECT_EQ(got, c.pixel) << c.x << "," << c.y;
    }
    // Higher ground is nearer the eye and so spreads further out.
    QPoint high;
    ASSERT_TRUE(Project3DPoint(60, 50, 75 + 5000, high));
    EXPECT_GT(high.x(), 210);
}

TEST_F(ViewTest, DepthOfExactlyOneCellIsRejected) {
    // Looking straight down from E = 1000 cells with one cell per metre of
    // height (H = 1000 rows over 1 km): a point 999 m above the reference
    // lies exactly 1 cell in front of the eye.
    gridInMemory(3, 1001);
    views::state().View3DParameters = {1, 0, 0, 1000, 1, 1, 50, 60, 100, 120, 10};
    Set3DViewParameters(true);
    ASSERT_EQ(views::state().terms.q3, 1.0f);
    const QPoint untouched(-1, -2);
    QPoint got = untouched;
    EXPECT_FALSE(Project3DPoint(1, 500, 10 + 999, got));
    EXPECT_EQ(got, untouched);
    EXPECT_FALSE(Project3DPoint(1, 500, 10 + 1500, got));   // beyond the eye
    EXPECT_TRUE(Project3DPoint(1, 500, 10 + 998.75f, got));   // 1.25 cells in front
    EXPECT_EQ(got, QPoint(50, 60));
}

TEST_F(ViewTest, HalfPixelsGoToTheEvenNeighbour) {
    // A plan at the reference height with disto 1000 is one pixel per cell,
    // so half cells give half pixels.
    gridInMemory(101, 101);
    views::state().View3DParameters = {1, 0, 0, 1000, 1, 10, 10, 20, 400, 300, 0};
    Set3DViewParameters(true);
    struct Case {
        float x, y;
        QPoint pixel;
    };
    const Case cases[] = {
        {50.5f, 50, {10, 20}},    // X 10.5 -> 10
        {51.5f, 50, {12, 20}},    // X 11.5 -> 12
        {50, 49.5f, {10, 20}},    // Y 20.5 -> 20
        {50, 48.5f, {10, 22}},    // Y 21.5 -> 22
        {39.5f, 50, {0, 20}},     // X -0.5 -> 0
        {38.5f, 50, {-2, 20}},    // X -1.5 -> -2
    };
    for (const Case& c : cases) {
        QPoint got;
        ASSERT_TRUE(Project3DPoint(c.x, c.y, 0, got));
        EXPECT_EQ(got, c.pixel) << c.x << "," << c.y;
    }
}

TEST_F(ViewTest, PixelsBeyondThirtyTwoBitsAreNotProjected) {
    gridInMemory(101, 101);
    views::state().View3DParameters = {1, 0, 0, 1000, 1, 10, 10, 20, 400, 300, 0};
    Set3DViewParameters(true);
    const QPoint untouched(3, 4);
    QPoint got = untouched;
    EXPECT_FALSE(Project3DPoint(4e9f, 50, 0, got));
    EXPECT_FALSE(Project3DPoint(std::numeric_limits<float>::quiet_NaN(), 50, 0, got));
    EXPECT_EQ(got, untouched);
}

// ---- Geographic points on a 3D picture --------------------------------------

// A 3D picture drawn from a map of (w3 + 1) x (h3 + 1) posts over 7..8 E,
// 45..45.5 N.
PictureVariables viewPicture(ViewParameters v, float w3, float h3, float q3) {
    PictureVariables p;
    p.Pictype = PicType::View3D;
    p.Source = QStringLiteral("3D picture");
    p.lon1 = 7, p.lat1 = 45.5f, p.lon2 = 8, p.lat2 = 45.5f;
    p.lon3 = 8, p.lat3 = 45, p.lon4 = 7, p.lat4 = 45;
    p.amplx = v.amplx, p.phi = v.phi, p.theta = v.theta, p.disto = v.disto, p.aper = v.aper;
    p.size = v.size, p.ofx = v.ofx, p.ofy = v.ofy, p.hmoy = v.hmoy;
    p.w3 = w3, p.h3 = h3, p.q3 = q3;
    return p;
}

// Where the pinhole camera puts a geographic point on picture `p`: the point
// lies at the same fraction of the picture's stored grid as of its corners.
std::optional<QPointF> expectedOn(const PictureVariables& p, float lon, float lat, float height_m) {
    const Camera cam = viewtest::CameraOf(p);
    const double column = double(p.w3) * (lon - p.lon1) / (p.lon2 - p.lon1);
    const double row = double(p.h3) * (lat - p.lat4) / (p.lat1 - p.lat4);
    const double centreColumn = std::nearbyint(p.w3 / 2.0), centreRow = std::nearbyint(p.h3 / 2.0);
    return Shoot(cam, column - centreColumn, row - centreRow, (height_m - p.hmoy) * p.q3);
}

TEST_F(ViewTest, GeographicPointsProjectWithThePicturesOwnGridWhateverMapIsInMemory) {
    // Two pictures from two different maps: 200 x 150 cells over 10 km at
    // 300 m, and 512 x 401 cells over 40 km at 1200 m with exaggeration 3.
    const PictureVariables a = viewPicture({1, 40, 10, 850, 1, 10, 320, 240, 640, 480, 300}, 200, 150, 0.015f);
    const PictureVariables b =
        viewPicture({3, 65, 250, 600, 2, 40, 400, 300, 800, 600, 1200}, 512, 401, 3 * 401 / 40000.0f);
    const float places[][3] = {{7.5f, 45.25f, 300}, {7.1f, 45.4f, 1800}, {8, 45.2f, 0}, {7, 45, 950}};

    std::vector<QPointF> first;
    for (const int columns : {40, 1000}) {   // the map in memory changes between the rounds
        gridInMemory(columns, columns - 7);
        std::vector<QPointF> round;
        for (const PictureVariables* p : {&a, &b})
            for (const auto& place : places) {
                SCOPED_TRACE(testing::Message() << (p == &a ? "a" : "b") << " " << place[0] << " " << place[1]);
                const std::optional<QPointF> expected = expectedOn(*p, place[0], place[1], place[2]);
                ASSERT_TRUE(expected.has_value());
                float x = -1, y = -1;
                ASSERT_TRUE(ProjectGeoTo3DPicture(*p, place[0], place[1], place[2], x, y));
                EXPECT_LE(std::abs(x - expected->x()), 0.505);
                EXPECT_LE(std::abs(y - expected->y()), 0.505);
                round.emplace_back(x, y);
            }
        if (first.empty()) first = round;
        else EXPECT_EQ(round, first);
    }
}

TEST_F(ViewTest, ProjectingOntoAPictureLoadsItsViewButNotItsSize) {
    gridInMemory(41, 31);
    views::state().View3DParameters = {1, 40, 10, 850, 1, 10, 400.5f, 250, 801, 500, 0};
    const PictureVariables p = viewPicture({2, 30, 120, 700, 3, 25, 111, 99, 222, 198, 640}, 300, 200, 0.02f);
    float x = 0, y = 0;
    ASSERT_TRUE(ProjectGeoTo3DPicture(p, 7.5f, 45.25f, 640, x, y));
    // The grid centre at the reference height lands on the offsets.
    EXPECT_EQ(x, 111);
    EXPECT_EQ(y, 99);
    const ViewParameters& v = views::state().View3DParameters;
    EXPECT_EQ(v.amplx, 2);
    EXPECT_EQ(v.phi, 30);
    EXPECT_EQ(v.theta, 120);
    EXPECT_EQ(v.disto, 700);
    EXPECT_EQ(v.aper, 3);
    EXPECT_EQ(v.size, 25);
    EXPECT_EQ(v.ofx, 111);
    EXPECT_EQ(v.ofy, 99);
    EXPECT_EQ(v.hmoy, 640);
    EXPECT_EQ(v.PictureWidth, 801);
    EXPECT_EQ(v.PictureHeight, 500);
    EXPECT_EQ(views::state().terms.cc, 150);
    EXPECT_EQ(views::state().terms.cr, 100);
    EXPECT_EQ(views::state().terms.q3, 0.02f);
}

TEST_F(ViewTest, OnlyPointsInsideTheCornersOfA3DPictureProject) {
    gridInMemory(41, 31);
    const PictureVariables view = viewPicture({1, 0, 0, 1000, 1, 10, 100, 80, 200, 160, 0}, 100, 50, 0.005f);
    PictureVariables map = view;
    map.Pictype = PicType::NorthUpMap;
    struct Case {
        const char* name;
        const PictureVariables* picture;
        float lon, lat;
        bool inside;
    };
    const Case cases[] = {
        {"a map picture", &map, 7.5f, 45.25f, false},
        {"east edge", &view, 8, 45.25f, true},
        {"west edge", &view, 7, 45.25f, true},
        {"north-east corner", &view, 8, 45.5f, true},
        {"south edge", &view, 7.5f, 45, true},
        {"east of the map", &view, 8.001f, 45.25f, false},
        {"west of the map", &view, 6.999f, 45.25f, false},
        {"north of the map", &view, 7.5f, 45.501f, false},
        {"south of the map", &view, 7.5f, 44.999f, false},
    };
    for (const Case& c : cases) {
        float x = -7, y = -8;
        EXPECT_EQ(ProjectGeoTo3DPicture(*c.picture, c.lon, c.lat, 0, x, y), c.inside) << c.name;
        if (!c.inside) {
            EXPECT_EQ(x, -7) << c.name;
            EXPECT_EQ(y, -8) << c.name;
        }
    }
    // The east edge is the last column: 100 cells east of the west edge, 50
    // from the centre at one pixel per cell.
    float x = 0, y = 0;
    ASSERT_TRUE(ProjectGeoTo3DPicture(view, 8, 45.25f, 0, x, y));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 80);
}

TEST_F(ViewTest, UnusableStoredViewsProjectNothing) {
    gridInMemory(41, 31);
    const PictureVariables good = viewPicture({1, 40, 10, 850, 1, 10, 320, 240, 640, 480, 300}, 200, 150, 0.015f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float PictureVariables::*field;
        float value;
    };
    const Case cases[] = {
        {"w3 0", &PictureVariables::w3, 0},          {"h3 0", &PictureVariables::h3, 0},
        {"disto 0", &PictureVariables::disto, 0},    {"w3 negative", &PictureVariables::w3, -200},
        {"w3 not a number", &PictureVariables::w3, nan}, {"h3 infinite", &PictureVariables::h3, inf},
        {"disto not a number", &PictureVariables::disto, nan}, {"q3 infinite", &PictureVariables::q3, inf},
        {"hmoy not a number", &PictureVariables::hmoy, nan}, {"ofx infinite", &PictureVariables::ofx, -inf},
        {"theta not a number", &PictureVariables::theta, nan}, {"size not a number", &PictureVariables::size, nan},
        {"no width: lon2 = lon1", &PictureVariables::lon2, 7}, {"no height: lat1 = lat4", &PictureVariables::lat1, 45},
        {"lon1 not a number", &PictureVariables::lon1, nan},
    };
    float x = 0, y = 0;
    ASSERT_TRUE(ProjectGeoTo3DPicture(good, 7.5f, 45.25f, 300, x, y));
    for (const Case& c : cases) {
        PictureVariables bad = good;
        bad.*c.field = c.value;
        views::state().View3DParameters = kInRange;
        x = -3, y = -4;
        EXPECT_FALSE(ProjectGeoTo3DPicture(bad, 7.5f, 45.25f, 300, x, y)) << c.name;
        EXPECT_EQ(x, -3) << c.name;
        EXPECT_EQ(y, -4) << c.name;
        EXPECT_EQ(views::state().View3DParameters.theta, kInRange.theta) << c.name << ": the view was loaded";
    }
    // A side file without the view lines leaves every value 0.
    PictureVariables blank;
    blank.Pictype = PicType::View3D;
    CopyCorners(good, blank);
    EXPECT_FALSE(ProjectGeoTo3DPicture(blank, 7.5f, 45.25f, 300, x, y));
}

TEST_F(ViewTest, PointsBehindTheEyeOfAPictureProjectNothing) {
    gridInMemory(41, 31);
    // Level view from the south, the eye 200 cells before the centre of a
    // 100 x 50 grid: far above the eye's height nothing lies in front.
    const PictureVariables p = viewPicture({1, 89, 0, 200, 1, 10, 100, 80, 200, 160, 0}, 100, 50, 1.0f);
    float x = -9, y = -9;
    EXPECT_FALSE(ProjectGeoTo3DPicture(p, 7.5f, 45.25f, 100000, x, y));
    EXPECT_EQ(x, -9);
    EXPECT_TRUE(ProjectGeoTo3DPicture(p, 7.5f, 45.25f, 0, x, y));
}

} // namespace
