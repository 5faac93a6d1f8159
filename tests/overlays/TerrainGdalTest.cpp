// Contours and relief shadows against GDAL's own tools on the same grids,
// written by gdal_translate as GeoTIFFs in a metric projection with square
// cells: gdal_contour lines burnt back by gdal_rasterize on the same cells,
// and the cells gdaldem hillshade leaves unlit.
#include "overlays/ElevationContours.h"
#include "overlays/ReliefShadow.h"
#include "tests/overlays/TerrainGrids.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace overlays;

namespace {

// Cells of the test maps, metres: a map of `size` km over R rows has cells of
// size x 1000 / R metres.
constexpr double kCell_m = 30;
// Lower left corner of the grids in UTM zone 32 north.
constexpr double kEast_m = 500000, kNorth_m = 5000000;

// The name goes into the file names and failure messages, and the shadow test also uses it to
// exempt one grid from its count check.
struct NamedGrid {
    const char* name;
    terrain::ElevationGrid grid;
};

// The ridge (71 x 61) and the rolling grid (90 x 70) are not square, so mixing up columns and rows
// would show. The cone falls to 0 about 40.5 cells from its middle (1500 / 37), so only its
// corners are flat.
std::vector<NamedGrid> TestGrids() {
    return {{"cone", terraintest::Cone(81, 1500, 37)},
            {"ridge", terraintest::Ridge(71, 61, 1200, 45)},
            {"rolling", terraintest::Rolling(90, 70)}};
}

class GdalTerrain : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The grid as a GeoTIFF: north row first, cell corners on whole metres.
    QString writeTiff(const terrain::ElevationGrid& g, const QString& name) {
        // Coordinates are written with 'f' and one decimal because the default format would turn
        // 5000000 into 5e+06.
        QByteArray asc = QStringLiteral("ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\n")
                             .arg(g.columns()).arg(g.rows()).arg(kEast_m, 0, 'f', 1).arg(kNorth_m, 0, 'f', 1)
                             .arg(kCell_m, 0, 'f', 1).toLatin1();
        // Row 0 of the grid is the southern one, while the text format lists rows from the north,
        // so rows are written from last to first.
        for (int r = g.lastRow(); r >= 0; --r) {
            for (int c = 0; c < g.columns(); ++c) asc += QByteArray::number(g(c, r)) + ' ';
            asc += '\n';
        }
        const QString ascPath = dir.filePath(name + QStringLiteral(".asc"));
        testsupport::WriteFile(ascPath, asc);
        const QString tif = dir.filePath(name + QStringLiteral(".tif"));
        // The text grid carries no projection, so UTM zone 32 north is assigned here. Int16
        // matches the type of the grid's cells.
        run(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-ot"), QStringLiteral("Int16"),
                                               QStringLiteral("-a_srs"), QStringLiteral("EPSG:32632"), ascPath, tif});
        return tif;
    }

    // One byte per cell of an ENVI raster written by a GDAL tool, north row first.
    std::vector<std::uint8_t> readEnvi(const QString& path, int columns, int rows) {
        const QByteArray bytes = testsupport::ReadFile(path);
        // Byte data in ENVI form is raw, with its header in a separate file, so the size must be
        // exactly one byte per cell. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(bytes.size(), columns * rows) << qPrintable(path);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // Returns void because ASSERT leaves the function it stands in. That ends only this call, not
    // the test that made it.
    void run(const QString& program, const QStringList& args) {
        QByteArray output;
        ASSERT_EQ(testsupport::RunProgram(program, args, &output), 0) << output.constData();
    }

    // Removes itself and its files when the fixture is destroyed after each test.
    QTemporaryDir dir;
};

// True when some cell within one pixel (the 8 neighbours) of (x, y) is set.
bool NearSet(const std::vector<std::uint8_t>& cells, int columns, int rows, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // The bounds are tested before the index is used, so cells on the border simply have
            // fewer neighbours.
            if (nx >= 0 && ny >= 0 && nx < columns && ny < rows && cells[std::size_t(ny * columns + nx)]) return true;
        }
    return false;
}

// Nearness is checked both ways: a line we draw that GDAL lacks fails the first check, and one of
// GDAL's that we miss fails the second.
TEST_F(GdalTerrain, ContoursLieWithinOnePixelOfGdalContourLines) {
    REQUIRE_TOOL(QStringLiteral("gdal_contour"));
    REQUIRE_TOOL(QStringLiteral("gdal_rasterize"));
    int compared = 0;
    for (const NamedGrid& t : TestGrids()) {
        const terrain::ElevationGrid& g = t.grid;
        const QString tif = writeTiff(g, QLatin1String(t.name));
        for (float interval : {100.0f, 37.5f}) {
            // The interval times ten keeps a decimal point out of the file name: 37.5 gives
            // "cone_375".
            const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(t.name)).arg(int(interval * 10));
            const QString lines = dir.filePath(tag + QStringLiteral(".shp"));
            const QString burnt = dir.filePath(tag + QStringLiteral(".envi"));
            run(QStringLiteral("gdal_contour"), {QStringLiteral("-q"), QStringLiteral("-i"),
                                                 QString::number(double(interval)), tif, lines});
            // The extent is a whole number of cells, so the burnt raster has the grid's own
            // columns and rows. For the cone, 81 x 30 = 2430 m puts the east edge at 502430.
            const double east = kEast_m + g.columns() * kCell_m, north = kNorth_m + g.rows() * kCell_m;
            run(QStringLiteral("gdal_rasterize"),
                {QStringLiteral("-q"), QStringLiteral("-burn"), QStringLiteral("1"), QStringLiteral("-init"),
                 QStringLiteral("0"), QStringLiteral("-ot"), QStringLiteral("Byte"), QStringLiteral("-of"),
                 QStringLiteral("ENVI"), QStringLiteral("-te"), QString::number(kEast_m, 'f', 1),
                 QString::number(kNorth_m, 'f', 1), QString::number(east, 'f', 1), QString::number(north, 'f', 1),
                 QStringLiteral("-tr"), QString::number(kCell_m), QString::number(kCell_m), lines, burnt});
            const std::vector<std::uint8_t> gdal = readEnvi(burnt, g.columns(), g.rows());

            PixelArray pixels;
            pixels.redim(g.columns(), g.rows());
            // PixelArray counts from 1. Starting all white lets any other colour afterwards count
            // as contour.
            for (int y = 1; y <= g.rows(); ++y)
                for (int x = 1; x <= g.columns(); ++x) pixels(x, y) = 0xFFFFFF;
            ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(g.lastColumn(), g.lastRow(), {}),
                                      {interval, 0, false}, nullptr));
            std::vector<std::uint8_t> ours(gdal.size());
            // Only the low 24 bits are compared, so the top byte cannot mark a pixel. Pixel (1, 1)
            // becomes index 0, the north-west cell, as in GDAL's raster.
            for (int y = 0; y < g.rows(); ++y)
                for (int x = 0; x < g.columns(); ++x)
                    ours[std::size_t(y * g.columns() + x)] = (pixels(x + 1, y + 1) & 0xFFFFFF) != 0xFFFFFF;
            int oursMarked = 0, gdalMarked = 0;
            for (int y = 0; y < g.rows(); ++y)
                for (int x = 0; x < g.columns(); ++x) {
                    const std::size_t i = std::size_t(y * g.columns() + x);
                    // Both rasters hold 0 or 1, so adding the values counts the marked cells.
                    oursMarked += ours[i];
                    gdalMarked += gdal[i];
                    if (ours[i]) {
                        EXPECT_TRUE(NearSet(gdal, g.columns(), g.rows(), x, y)) << qPrintable(tag) << " ours at " << x << "," << y;
                    }
                    if (gdal[i]) {
                        EXPECT_TRUE(NearSet(ours, g.columns(), g.rows(), x, y)) << qPrintable(tag) << " GDAL's at " << x << "," << y;
                    }
                }
            // Without marks the loops above would check nothing and pass, so both sides must have
            // drawn something.
            EXPECT_GT(oursMarked, 0) << qPrintable(tag);
            EXPECT_GT(gdalMarked, 0) << qPrintable(tag);
            ++compared;
        }
    }
    // Three grids times two intervals.
    EXPECT_EQ(compared, 6);
}

// Checked one way only: hillshade judges a cell by its local slope and knows nothing of shadows
// cast by other ground, so the mask may rightly hold more cells.
TEST_F(GdalTerrain, CellsGdaldemLeavesUnlitAreInShadow) {
    REQUIRE_TOOL(QStringLiteral("gdaldem"));
    struct Light { double az, alt; };
    // Compass azimuth and height above the horizon, in degrees. The cone falls 37 m per 30 m cell
    // (about 51 degrees) and the ridge 45 m (about 56), both steeper than the highest light here.
    const Light lights[] = {{315, 20}, {90, 35}, {200, 10}, {0, 45}};
    for (const NamedGrid& t : TestGrids()) {
        const terrain::ElevationGrid& g = t.grid;
        const QString tif = writeTiff(g, QLatin1String(t.name));
        // Summed over all lights, since a single one may leave nothing unlit: light from azimuth 0
        // runs along the north-south ridge.
        int unlit = 0;
        for (const Light& l : lights) {
            const QString tag = QStringLiteral("%1_%2_%3").arg(QLatin1String(t.name)).arg(l.az).arg(l.alt);
            const QString shade = dir.filePath(tag + QStringLiteral(".envi"));
            run(QStringLiteral("gdaldem"), {QStringLiteral("hillshade"), QStringLiteral("-q"), QStringLiteral("-of"),
                                            QStringLiteral("ENVI"), QStringLiteral("-az"), QString::number(l.az),
                                            QStringLiteral("-alt"), QString::number(l.alt), tif, shade});
            const std::vector<std::uint8_t> gdal = readEnvi(shade, g.columns(), g.rows());
            const ShadowMask mask = ComputeShadowMask(g, {l.az, l.alt, kCell_m}, nullptr);
            // Unlit cells (value 1) whose eight neighbours are unlit too: away
            // from the edges and from the breaks of slope.
            for (int y = 1; y < g.lastRow(); ++y)
                for (int x = 1; x < g.lastColumn(); ++x) {
                    bool allUnlit = true;
                    // Hillshade writes 0, its no-data value, along the outer edge, so a cell next
                    // to the edge never passes.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            allUnlit = allUnlit && gdal[std::size_t((y + dy) * g.columns() + x + dx)] == 1;
                    if (!allUnlit) continue;
                    ++unlit;
                    EXPECT_TRUE(mask.at(x, y)) << qPrintable(tag) << " at " << x << "," << y;
                }
        }
        // The rolling hills change by at most about 21 m from column to column, so they are not
        // required to have unlit patches.
        if (QLatin1String(t.name) != QLatin1String("rolling")) { EXPECT_GT(unlit, 0) << t.name; }
    }
}

} // namespace
