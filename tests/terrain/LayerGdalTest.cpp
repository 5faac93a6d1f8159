// The four layers end to end on tiles of one terrain: DTED cells and BIL
// rasters written by GDAL, GTOPO30 and GLOBE tiles in their published
// layouts. Extraction through the map driver, the point readers, and GDAL's
// own reading of the same files as the oracle.
#include "LayerFixture.h"

#include "terrain/DtedLayer.h"
#include "terrain/GlobeLayer.h"
#include "terrain/Gtopo30Layer.h"
#include "terrain/MapExtraction.h"
#include "terrain/PointElevation.h"
#include "tests/terrain/LayerTiles.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFile>

#include <cmath>

using namespace terrain;
using namespace terraintest;

namespace {

// Uneven terrain on the 1/7200-degree lattice every format's posts lie on:
// neighbouring posts differ, so a post read from the wrong place shows.
double Rugged(double lon, double lat) {
    const long ix = std::lround(lon * 7200), iy = std::lround(lat * 7200);
    return double(((ix * 7919L + iy * 104729L + (ix * iy) % 977) % 3001 + 3001) % 3001) - 150;
}

struct FormatCase {
    const char* name;
    TileFormat format;
};

const std::vector<FormatCase> kFormats{{"dted_level_0", TileFormat::Dted0}, {"dted_level_1", TileFormat::Dted1},
                                       {"dted_level_2", TileFormat::Dted2}, {"gtopo30", TileFormat::Gtopo30},
                                       {"globe", TileFormat::Globe},        {"bil", TileFormat::Bil}};

using LayerGdal = LayerTest;

// One terrain in every format: the extracted cells are the same, and those
// of the plane whose posts every format holds exactly.
TEST_F(LayerGdal, ExtractionGivesTheSameCellsInEveryFormat) {
    std::vector<std::int16_t> first;
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        WriteTilesOf(c.format, folder.path(), Plane);
        useLayers({{0, SourceTypeOf(c.format), folder.path()}});
        ASSERT_EQ(extractTestMap().status, ExtractionStatus::Completed);
        expectNoMessages();
        const ElevationGrid& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        for (int y = 0; y < kTestMapRows; ++y)
            for (int x = 0; x < kTestMapColumns; ++x) {
                double lon, lat;
                cellPosition(x, y, lon, lat);
                ASSERT_NEAR(g(x, y), Plane(lon, lat), 0.5 + 1e-6) << x << " " << y;
            }
        const std::vector<std::int16_t> cells(g.cells().begin(), g.cells().end());
        if (first.empty()) first = cells;
        EXPECT_EQ(cells, first);
    }
}

class PointReaders : public LayerGdal, public ::testing::WithParamInterface<FormatCase> {};

// On uneven terrain: the point reader agrees with GDAL's reading of the same
// file, answers for the layer through GetSourceElevation, and the extracted
// cells are the point reader's values rounded.
TEST_P(PointReaders, AgreeWithGdalAndWithExtraction) {
    const WrittenTiles w = WriteTilesOf(GetParam().format, layer.path(), Rugged);
    useLayers({{2, SourceTypeOf(GetParam().format), layer.path()}});
    const std::vector<std::pair<double, double>> points{
        {7.3, 45.2}, {7.123456, 45.187654}, {7.4991, 45.0013}, {7.25 + 1.0 / 1200, 45.3 - 1.0 / 240}};
    for (const auto& [lon, lat] : points) {
        double x, y;
        w.pixelOf(lon, lat, x, y);
        const double want = GdalBilinearAt(w.raster, x, y);
        ASSERT_FALSE(std::isnan(want));
        float e = 0;
        ASSERT_EQ(GetSourceElevation(lat, lon, e), 2) << lon << " " << lat;
        EXPECT_NEAR(e, want, 0.006) << lon << " " << lat;   // rounded to two decimals
    }

    ASSERT_EQ(extractTestMap().status, ExtractionStatus::Completed);
    expectNoMessages();
    const ElevationGrid& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    for (int y = 0; y < kTestMapRows; y += 5)
        for (int x = 0; x < kTestMapColumns; x += 7) {
            double lon, lat;
            cellPosition(x, y, lon, lat);
            float e = 0;
            ASSERT_EQ(GetSourceElevation(lat, lon, e), 2);
            EXPECT_NEAR(g(x, y), e, 0.5 + 0.006) << x << " " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, PointReaders, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The layer type's name in the warning about a layer without a folder.
QString formatName(TileFormat f) {
    switch (f) {
    case TileFormat::Gtopo30: return QStringLiteral("GTOPO30");
    case TileFormat::Globe: return QStringLiteral("GLOBE");
    case TileFormat::Bil: return QStringLiteral("BIL");
    default: return QStringLiteral("DTED");
    }
}

class LayerWithoutFolder : public PointReaders {
protected:
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        PointReaders::TearDown();
    }
    QString oldCurrent = QDir::currentPath();
};

// A layer whose folder was never set is not used: the tiles lie in the
// working folder (where a relative look-up would find them) and still add
// nothing, to the extracted map or to the point readers; the extraction
// says once why. The same tiles with the folder set answer.
TEST_P(LayerWithoutFolder, IsNotUsedAndSaysSo) {
    WriteTilesOf(GetParam().format, layer.path(), Rugged);
    ASSERT_TRUE(QDir::setCurrent(layer.path()));
    state().elevationSources.mapNoData = -500;
    useLayers({{1, SourceTypeOf(GetParam().format), QString()}});

    ASSERT_EQ(extractTestMap().status, ExtractionStatus::Completed);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text,
              formatName(GetParam().format) +
                  QStringLiteral(" layer not used: no folder is set for it.\n"
                                 "Choose the folder that holds its files in the map properties."));
    for (const std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, -500);
    float e = 0;
    EXPECT_EQ(GetSourceElevation(45.2, 7.3, e), -1);
    EXPECT_FLOAT_EQ(e, -500);

    state().elevationSources.DRV[1] = layer.path();
    EXPECT_EQ(GetSourceElevation(45.2, 7.3, e), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, LayerWithoutFolder, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Two layers over one area: the higher one wins; where it has a hole, the
// lower one shows through, in the map and in the point readers alike.
struct PriorityCase {
    const char* name;
    TileFormat lower, upper;
    int upperVoid;   // void value of the upper format
};

class LayerPriority : public LayerGdal, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(LayerPriority, HigherLayerWinsAndItsHolesShowTheLower) {
    const PriorityCase& c = GetParam();
    // The hole: 7.25..7.32 E, 45.15..45.22 N.
    const auto inHole = [](double lon, double lat, double margin) {
        return lon > 7.25 + margin && lon < 7.32 - margin && lat > 45.15 + margin && lat < 45.22 - margin;
    };
    QTemporaryDir lowerFolder;
    WriteTilesOf(c.lower, lowerFolder.path(), Plane);
    WriteTilesOf(c.upper, layer.path(), [&](double lon, double lat) {
        return inHole(lon, lat, 0) ? c.upperVoid : Plane(lon, lat) + 1000;
    });
    useLayers({{0, SourceTypeOf(c.lower), lowerFolder.path()}, {3, SourceTypeOf(c.upper), layer.path()}});
    ASSERT_EQ(extractTestMap().status, ExtractionStatus::Completed);
    expectNoMessages();

    const ElevationGrid& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    const double postMargin = 2.0 / 120;   // two posts of the coarsest format
    int lowerSeen = 0, upperSeen = 0;
    for (int y = 0; y < kTestMapRows; ++y)
        for (int x = 0; x < kTestMapColumns; ++x) {
            double lon, lat;
            cellPosition(x, y, lon, lat);
            const double plane = Plane(lon, lat);
            if (inHole(lon, lat, postMargin)) {
                ASSERT_NEAR(g(x, y), plane, 0.5 + 1e-6) << x << " " << y;
                ++lowerSeen;
            } else if (!inHole(lon, lat, -postMargin)) {
                ASSERT_NEAR(g(x, y), plane + 1000, 0.5 + 1e-6) << x << " " << y;
                ++upperSeen;
            }
        }
    EXPECT_GT(lowerSeen, 0);
    EXPECT_GT(upperSeen, 0);

    float e = 0;
    EXPECT_EQ(GetSourceElevation(45.185, 7.285, e), 0);
    EXPECT_NEAR(e, Plane(7.285, 45.185), 0.01);
    EXPECT_EQ(GetSourceElevation(45.28, 7.45, e), 3);
    EXPECT_NEAR(e, Plane(7.45, 45.28) + 1000, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LayerPriority,
                         ::testing::Values(PriorityCase{"dted_over_gtopo30", TileFormat::Gtopo30, TileFormat::Dted1, -32767},
                                           PriorityCase{"bil_over_globe", TileFormat::Globe, TileFormat::Bil, -9999},
                                           PriorityCase{"gtopo30_over_dted", TileFormat::Dted0, TileFormat::Gtopo30, -9999}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
