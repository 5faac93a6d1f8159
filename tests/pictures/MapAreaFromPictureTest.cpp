// Measuring a picture against the earth and the current map: the map area
// of a selection, the cells of the map under it with the highest and lowest
// one (against gdalinfo's statistics), and the ground area (against GeodSolve
// on the program's sphere).
#include "pictures/MapAreaFromPicture.h"

#include "pictures/PictureVariables.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace pictures;

namespace {

PictureGeoRef northUp(float w, float h, float west, float east, float north, float south) {
    PictureGeoRef g;
    g.Pictype = PicType::NorthUpMap;
    g.lon1 = west, g.lat1 = north;
    g.lon2 = east, g.lat2 = north;
    g.lon3 = east, g.lat3 = south;
    g.lon4 = west, g.lat4 = south;
    g.ScaleWidth = w;
    g.ScaleHeight = h;
    return g;
}

// A map of 21 x 11 cells over 7..8 E, 46..46.5 N: one cell a pixel of the
// matching picture.
const MapGridGeometry kMap{7, 46.5f, 8, 46, 20, 10};
const PictureGeoRef kMapPicture = northUp(21, 11, 7, 8, 46.5f, 46);

terrain::ElevationGrid gridWithTies() {
    terrain::ElevationGrid g;
    EXPECT_TRUE(g.reallocate(21, 11));
    for (int c = 0; c <= 20; ++c)
        for (int r = 0; r <= 10; ++r) g(c, r) = std::int16_t(100 + 7 * c + 3 * r);
    // Three equal peaks: the western column wins, in it the southern row.
    g(9, 7) = 900, g(9, 2) = 900, g(15, 0) = 900;
    // Three equal lows.
    g(4, 8) = -20, g(4, 5) = -20, g(6, 0) = -20;
    return g;
}

// The grid as an ESRI ASCII grid turned into a GeoTIFF, and gdalinfo's
// minimum and maximum of it.
std::pair<double, double> gdalStatistics(const terrain::ElevationGrid& g, const QString& folder) {
    QByteArray asc = QStringLiteral("ncols %1\nnrows %2\nxllcorner 0\nyllcorner 0\ncellsize 1\n")
                         .arg(g.columns())
                         .arg(g.rows())
                         .toLatin1();
    for (int r = g.lastRow(); r >= 0; --r) {   // north first
        for (int c = 0; c <= g.lastColumn(); ++c) asc += QByteArray::number(g(c, r)) + ' ';
        asc += '\n';
    }
    const QString ascPath = folder + QStringLiteral("/grid.asc"), tif = folder + QStringLiteral("/grid.tif");
    testsupport::WriteFile(ascPath, asc);
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), ascPath, tif}), 0);
    QByteArray out;
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-stats"), tif}, &out), 0);
    const auto value = [&out](const char* key) {
        const auto m = QRegularExpression(QStringLiteral("%1=([-0-9.]+)").arg(QLatin1String(key)))
                           .match(QString::fromLatin1(out));
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    return {value("STATISTICS_MINIMUM"), value("STATISTICS_MAXIMUM")};
}

TEST(FindExtremeCell, MatchesGdalStatisticsWestThenSouthOnTies) {
    REQUIRE_TOOL(QStringLiteral("gdalinfo"));
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    QTemporaryDir dir;
    const terrain::ElevationGrid g = gridWithTies();
    const auto [minimum, maximum] = gdalStatistics(g, dir.path());
    const std::optional<GridBox> box = MapCellsUnder(kMapPicture, std::nullopt, kMap);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->columnMin, 0);
    EXPECT_EQ(box->rowMin, 0);
    EXPECT_EQ(box->columnMax, 20);
    EXPECT_EQ(box->rowMax, 10);
    const GridCell peak = FindExtremeCell(g, *box, false);
    EXPECT_EQ(peak.elevation_m, maximum);
    EXPECT_EQ(peak.column, 9);
    EXPECT_EQ(peak.row, 2);
    const GridCell low = FindExtremeCell(g, *box, true);
    EXPECT_EQ(low.elevation_m, minimum);
    EXPECT_EQ(low.column, 4);
    EXPECT_EQ(low.row, 5);
}

struct BoxCase {
    const char* name;
    PictureGeoRef picture;
    std::optional<PixelRect> selection;
    std::optional<GridBox> expected;
};

class MapCells : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MapCells, UnderTheSelectionOrPicture) {
    const BoxCase& c = GetParam();
    const std::optional<GridBox> box = MapCellsUnder(c.picture, c.selection, kMap);
    ASSERT_EQ(box.has_value(), c.expected.has_value());
    if (!box) return;
    EXPECT_EQ(box->columnMin, c.expected->columnMin);
    EXPECT_EQ(box->rowMin, c.expected->rowMin);
    EXPECT_EQ(box->columnMax, c.expected->columnMax);
    EXPECT_EQ(box->rowMax, c.expected->rowMax);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MapCells,
    ::testing::Values(
        // A selection of 5 x 3 pixels from (4, 2) on the map picture: columns
        // 4..9 (its right edge pixel included), rows 10-2-3 .. 10-2.
        BoxCase{"selection", kMapPicture, PixelRect{4, 2, 5, 3}, GridBox{4, 5, 9, 8}},
        // A picture twice the map's size around it: no corner lies on the
        // map, and the whole map lies under it.
        BoxCase{"larger_picture", northUp(41, 21, 6.5f, 8.5f, 46.75f, 45.75f), std::nullopt, GridBox{0, 0, 20, 10}},
        // Only the lower-left corner of the selection lies on the map: the
        // part of the map under the selection is searched.
        // (Picture pixel x shows column x - 10, pixel y row 15 - y.)
        BoxCase{"one_corner", northUp(41, 21, 6.5f, 8.5f, 46.75f, 45.75f), PixelRect{28, 2, 7, 5},
                GridBox{18, 8, 20, 10}},
        BoxCase{"beside_the_map", northUp(21, 11, 9, 10, 46.5f, 46), std::nullopt, std::nullopt},
        BoxCase{"north_of_the_map", northUp(21, 11, 7, 8, 48, 47.5f), std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapCells, PicturesThatCannotBePlacedFindNothing) {
    PictureGeoRef view = kMapPicture;
    view.Pictype = PicType::View3D;
    EXPECT_FALSE(MapCellsUnder(view, std::nullopt, kMap));
}

TEST(GridCellPosition, OuterCellsOnTheCorners) {
    float lon = 0, lat = 0;
    GridCellPosition(kMap, 0, 0, lon, lat);
    EXPECT_FLOAT_EQ(lon, 7);
    EXPECT_FLOAT_EQ(lat, 46);
    GridCellPosition(kMap, 20, 10, lon, lat);
    EXPECT_FLOAT_EQ(lon, 8);
    EXPECT_FLOAT_EQ(lat, 46.5f);
    GridCellPosition(kMap, 10, 5, lon, lat);
    EXPECT_FLOAT_EQ(lon, 7.5f);
    EXPECT_FLOAT_EQ(lat, 46.25f);
}

TEST(MapAreaFromPicture, SelectionOf300By200) {
    // 1/100 degree a pixel: the selection's corner pixels lie 299 and 199
    // pixels apart.
    const PictureGeoRef p = northUp(1001, 801, 10, 20, 50, 42);
    const auto a = MapAreaFromPicture(p, PixelRect{100, 50, 300, 200});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width_px, 300);
    EXPECT_EQ(a->height_px, 200);
    EXPECT_NEAR(a->centreLon_deg, 10 + (100 + 149.5) / 100, 1e-4);
    EXPECT_NEAR(a->centreLat_deg, 50 - (50 + 99.5) / 100, 1e-4);
    EXPECT_NEAR(a->northSouth_km, 1.99 * std::numbers::pi / 180 * 6367, 1e-3);
}

TEST(MapAreaFromPicture, WholePictureAndNoExtent) {
    const auto whole = MapAreaFromPicture(kMapPicture, std::nullopt);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width_px, 21);
    EXPECT_EQ(whole->height_px, 11);
    EXPECT_FLOAT_EQ(whole->centreLon_deg, 7.5f);
    EXPECT_FLOAT_EQ(whole->centreLat_deg, 46.25f);
    EXPECT_FALSE(MapAreaFromPicture(kMapPicture, PixelRect{3, 3, 10, 1}));   // one pixel high
    EXPECT_FALSE(MapAreaFromPicture(northUp(21, 11, 7, 8, 46, 46), std::nullopt));
}

// Great-circle length on the 6367 km sphere, km, by GeodSolve.
double geodSolve_km(double latA, double lonA, double latB, double lonB) {
    QByteArray out;
    const QString script = QStringLiteral("echo %1 %2 %3 %4 | GeodSolve -i -e 6367000 0 -p 6")
                               .arg(latA, 0, 'f', 9)
                               .arg(lonA, 0, 'f', 9)
                               .arg(latB, 0, 'f', 9)
                               .arg(lonB, 0, 'f', 9);
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), script}, &out), 0);
    const QStringList f =
        QString::fromLatin1(out).trimmed().split(QLatin1Char('\n')).last().simplified().split(QLatin1Char(' '));
    return f.size() == 3 ? f[2].toDouble() / 1000 : std::nan("");
}

TEST(PictureArea, OneDegreeSquareAtTheEquator) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    const PictureGeoRef p = northUp(101, 101, 0, 1, 0.5f, -0.5f);
    const double row_km = geodSolve_km(0, 0, 0, 1);
    const double column_km = geodSolve_km(0.5, 0.5, -0.5, 0.5);
    EXPECT_NEAR(row_km, 111.13, 0.01);
    EXPECT_NEAR(column_km, 111.13, 0.01);
    EXPECT_NEAR(PictureArea_km2(p), row_km * column_km, 0.5);
    EXPECT_NEAR(PictureArea_km2(p), 12349, 1);
}

TEST(PictureArea, AtSixtyDegreesTheRowShrinks) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    // Along a parallel the cosine rule and the great circle agree to a
    // few metres over one degree.
    const PictureGeoRef p = northUp(101, 101, 10, 11, 60.5f, 59.5f);
    const double expected = geodSolve_km(60, 10, 60, 11) * geodSolve_km(60.5, 10.5, 59.5, 10.5);
    EXPECT_NEAR(PictureArea_km2(p), expected, expected * 1e-4);
}

// A whole-earth picture measures 2 pi R along its equator row and pi R
// down its middle column, instead of 0.
TEST(PictureArea, AWholeEarthPictureKeepsItsWidth) {
    const PictureGeoRef world = northUp(721, 361, -180, 180, 90, -90);
    const double R = 6367;
    EXPECT_NEAR(PictureArea_km2(world), 2 * std::numbers::pi * R * std::numbers::pi * R, 1e3);
    // Across the 180th meridian, corners kept continuous (170 .. 190).
    const PictureGeoRef across = northUp(101, 101, 179.5f, 180.5f, 0.5f, -0.5f);
    EXPECT_NEAR(PictureArea_km2(across), 12349, 1);
    PictureGeoRef bare = world;
    bare.Pictype = PicType::Uncalibrated;
    EXPECT_EQ(PictureArea_km2(bare), 0);
}

} // namespace
