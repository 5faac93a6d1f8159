#include "terrain/MapExtraction.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "terrain/ElevationLayers.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapNeighbours.h"
#include "TerrainFixture.h"
#include "terrain/RawCellReaders.h"

#include <cstring>
#include <map>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

class Extraction : public TerrainTest {
protected:
    std::vector<QString> calls;   // "<type>:<folder>" in call order
    std::vector<QString> pictures;
    int landCoverLoads = 0;

    void SetUp() override {
        TerrainTest::SetUp();
        neighbours() = MapNeighbours{};
        neighbours().showMapPicture = [this](const QString& name) { pictures.push_back(name); };
        neighbours().loadLandCover = [this] { ++landCoverLoads; };
        for (std::int16_t t = SourceType::Srtm; t <= SourceType::Last; ++t) RegisterLayerReader(t, {});
        state().MapFile = QStringLiteral("New.map");
        PendingMapHeader& p = state().pendingMapHeader;
        static_cast<MapHeader&>(p) = DefaultMapHeader();
        p.lon = 7.5f;
        p.lat = -45;
        p.size = 30;
        p.con = 44;
        p.reserved = 9;
        // Statistics of the map the dialog was opened on.
        p.hmin = 10;
        p.hmax = 900;
        p.hmoy = 300;
        p.minx = 10;
        p.maxx = 900;
        p.corners.lon1 = 123;   // a preview only: never copied
        for (int i = 0; i < kLayerCount; ++i) state().elevationSources.DATASOURCE[i] = SourceType::None;
    }
    void TearDown() override {
        for (std::int16_t t = SourceType::Srtm; t <= SourceType::Last; ++t) RegisterLayerReader(t, {});
        neighbours() = MapNeighbours{};
        TerrainTest::TearDown();
    }

    // A reader that behaves as a layer must: its own task, the corners
    // first, and only the cells `covers` accepts written with `value`.
    void fakeLayer(std::int16_t type, std::int16_t value, std::function<bool(int c, int r)> covers,
                   bool stop = false) {
        RegisterLayerReader(type, [=, this](const QString& folder) {
            calls.push_back(QString::number(type) + QLatin1Char(':') + folder);
            BeginTask(Task::ExtractGtopo30);
            ComputeMapCorners(state().mapHeader);
            auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
            for (int r = 0; r < g.rows(); ++r)
                for (int c = 0; c < g.columns(); ++c)
                    if (covers(c, r)) g(c, r) = value;
            if (stop) SetTaskCodeForTests(0);   // as after Abort or Stop
            const bool goOn = TaskGoesOn();
            EndTask();
            return goOn;
        });
    }
    void useLayer(int layer, std::int16_t type, const char* folder) {
        state().elevationSources.DATASOURCE[layer] = type;
        state().elevationSources.DRV[layer] = QString::fromUtf8(folder);
    }
};

TEST_F(Extraction, WithoutAnyLayerReaderTheMapIsTheFillElevation) {
    useLayer(0, SourceType::Srtm, "/data/SRTM");
    useLayer(2, SourceType::Bil, "/data/bil");
    state().elevationSources.mapNoData = -32768;
    state().UseLandCover = true;
    state().landCoverGrid(3, 3) = 7;   // land cover of the previous map
    const ExtractionResult r = ExtractMap(30, 20);
    ASSERT_EQ(r.status, ExtractionStatus::Completed);

    const MapState& s = state();
    EXPECT_EQ(s.elevationGrid.columns(), 30);
    EXPECT_EQ(s.elevationGrid.rows(), 20);
    for (auto v : s.elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, -32768);
    // No cell has data: the statistics say so instead of keeping the old ones.
    for (float v : {s.mapHeader.hmin, s.mapHeader.hmax, s.mapHeader.hmoy, s.mapHeader.minx, s.mapHeader.maxx})
        EXPECT_FLOAT_EQ(v, -32768);
    EXPECT_FLOAT_EQ(s.mapHeader.con, 44);
    EXPECT_EQ(s.mapHeader.reserved, 9);
    // The map lies where it was asked, from the header, not the preview.
    MapHeader h = s.mapHeader;
    const MapCorners expected = CornersForGrid(h, 30, 20, MapCorners{});
    EXPECT_FLOAT_EQ(s.mapCorners.lon1, expected.lon1);
    EXPECT_FLOAT_EQ(s.mapCorners.lat3, expected.lat3);
    EXPECT_TRUE(s.MapModified);
    EXPECT_EQ(s.landCoverGrid.rows(), 1);   // dropped; the loader refills it
    EXPECT_EQ(landCoverLoads, 1);
    EXPECT_EQ(pictures, std::vector<QString>{QStringLiteral("New.bmp")});
    ASSERT_EQ(s.mapHistory.count(), 1);
    EXPECT_EQ(s.mapHistory.entries[0].width, 30);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(Extraction, HigherLayersOverwriteOnlyWhereTheyHaveData) {
    // Bottom: a coarse layer everywhere; above it: a fine layer on the west
    // half; a None layer between them; the top layer covers one cell.
    fakeLayer(SourceType::Gtopo30, 100, [](int, int) { return true; });
    fakeLayer(SourceType::Srtm, 200, [](int c, int) { return c < 5; });
    fakeLayer(SourceType::Bil, 300, [](int c, int r) { return c == 9 && r == 0; });
    useLayer(0, SourceType::Gtopo30, "/Data/GTOPO");
    useLayer(2, SourceType::Srtm, "/Data/Srtm Tiles");
    useLayer(4, SourceType::Bil, "/Data/bil");
    ASSERT_EQ(ExtractMap(10, 4).status, ExtractionStatus::Completed);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("3:/Data/GTOPO"), QStringLiteral("1:/Data/Srtm Tiles"),
                                           QStringLiteral("5:/Data/bil")}));
    const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    EXPECT_EQ(g(0, 3), 200);
    EXPECT_EQ(g(4, 0), 200);
    EXPECT_EQ(g(5, 0), 100);
    EXPECT_EQ(g(9, 0), 300);
    EXPECT_EQ(g(9, 3), 100);
    EXPECT_FLOAT_EQ(state().mapHeader.hmin, 100);
    EXPECT_FLOAT_EQ(state().mapHeader.hmax, 300);
    EXPECT_NEAR(state().mapHeader.hmoy, (20 * 200 + 19 * 100 + 300) / 40.0, 1e-3);
    EXPECT_FLOAT_EQ(state().mapHeader.minx, 100);
    EXPECT_FLOAT_EQ(state().mapHeader.maxx, 300);
}

// The cells no layer covers hold the fill the user chose and are recorded
// as filled, whatever the fill: a fill of 0 is no data there, while a layer's
// own 0 m (the sea shore) is ground. A map every layer covers records none.
TEST_F(Extraction, CellsNoLayerCoversAreRecordedAsFilledWhateverTheFill) {
    // The west half at sea level, a hole at (2, 1) where the tile had a void.
    fakeLayer(SourceType::Srtm, 0, [](int c, int r) { return c < 5 && !(c == 2 && r == 1); });
    useLayer(0, SourceType::Srtm, "/data/SRTM");
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768), std::int16_t(250)}) {
        SCOPED_TRACE(fill);
        state().elevationSources.mapNoData = fill;
        ASSERT_EQ(ExtractMap(10, 4).status, ExtractionStatus::Completed);
        const MapState& s = state();
        ASSERT_EQ(s.filledCells.columns(), 10);
        ASSERT_EQ(s.filledCells.rows(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 10; ++c) {
                const bool covered = c < 5 && !(c == 2 && r == 1);
                EXPECT_EQ(s.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r), covered ? 0 : fill) << c << "," << r;
                EXPECT_EQ(s.filledCells(c, r), covered ? 0 : 1) << c << "," << r;
                EXPECT_EQ(IsNoDataCell(c, r), !covered) << c << "," << r;
            }
    }

    // Everywhere covered: nothing is recorded, and the previous record goes.
    fakeLayer(SourceType::Srtm, 0, [](int, int) { return true; });
    ASSERT_EQ(ExtractMap(10, 4).status, ExtractionStatus::Completed);
    EXPECT_TRUE(state().filledCells.empty());
    EXPECT_FALSE(IsNoDataCell(7, 3));
}

// A stop in any layer (Stop, or Abort at a missing tile), the first or a
// later one: the extraction ends there and the map that was there before is
// back whole, with its statistics, land cover and unmodified state; no
// picture, land cover or history entry follows and the status line says the
// map was kept.
struct StopCase {
    const char* name;
    int stoppingLayer;   // 0 or 1: which of the two layers is stopped
};

class StoppedExtraction : public Extraction, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedExtraction, PutsBackTheMapThatWasThere) {
    const bool stopFirst = GetParam().stoppingLayer == 0;
    fakeLayer(SourceType::Dted, 50, [](int c, int) { return c < 2; }, /*stop*/ stopFirst);
    fakeLayer(SourceType::Srtm, 60, [](int, int) { return true; }, /*stop*/ !stopFirst);
    useLayer(0, SourceType::Dted, "d");
    useLayer(1, SourceType::Srtm, "s");
    state().elevationSources.mapNoData = -9;
    // The map the user had: 8 x 5 cells with statistics, corners, land cover.
    makeGrid(8, 5, [](int c, int r) { return 10 * c + r; });
    state().UseLandCover = true;
    state().landCoverGrid.reallocate(8, 5);
    state().landCoverGrid(3, 2) = 7;
    state().mapHeader.hmin = 0;
    state().mapHeader.hmax = 74;
    state().MapModified = false;
    state().holdsGround = true;
    ASSERT_TRUE(state().filledCells.reallocate(8, 5));
    state().filledCells(6, 4) = 1;   // the one cell of that map no source covered
    const MapHeader headerBefore = state().mapHeader;
    const MapCorners cornersBefore = state().mapCorners;
    const std::vector<std::int16_t> cellsBefore(state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells().begin(),
                                                state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells().end());

    const ExtractionResult r = ExtractMap(6, 6);
    EXPECT_EQ(r.status, ExtractionStatus::Stopped);
    EXPECT_EQ(calls.size(), stopFirst ? 1u : 2u);
    const MapState& s = state();
    EXPECT_EQ(std::vector<std::int16_t>(s.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().begin(), s.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().end()), cellsBefore);
    EXPECT_EQ(s.elevationGrid.columns(), 8);
    EXPECT_EQ(s.landCoverGrid.columns(), 8);
    EXPECT_EQ(s.landCoverGrid(3, 2), 7);
    ASSERT_EQ(s.filledCells.columns(), 8);
    EXPECT_EQ(s.filledCells(6, 4), 1);
    EXPECT_EQ(s.filledCells(5, 4), 0);
    EXPECT_EQ(std::memcmp(&s.mapHeader, &headerBefore, sizeof(MapHeader)), 0);
    EXPECT_FLOAT_EQ(s.mapCorners.lon1, cornersBefore.lon1);
    EXPECT_FLOAT_EQ(s.mapCorners.lat3, cornersBefore.lat3);
    EXPECT_TRUE(s.holdsGround);
    EXPECT_FALSE(s.MapModified);
    EXPECT_EQ(s.mapHistory.count(), 0);
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(landCoverLoads, 0);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(taskState().StatusText, MapKeptText());
    EXPECT_TRUE(taskState().StatusText.startsWith(QStringLiteral("Stopped by user.")));
}

INSTANTIATE_TEST_SUITE_P(AtEachLayer, StoppedExtraction,
                         ::testing::Values(StopCase{"first_layer", 0}, StopCase{"later_layer", 1}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Units are moved onto the ground only by a map that was finished: a
// stopped extraction leaves them where they were.
TEST_F(Extraction, AStoppedExtractionMovesNoUnit) {
    int moved = 0;
    neighbours().units = [] { return std::vector<UnitPlace>{UnitPlace{1, 7.5f, -45.0f, 0.0f, false, QStringLiteral("on the map")}}; };
    neighbours().mapElevationAt = [](float, float, float& ground_m) {
        ground_m = 50;
        return true;
    };
    neighbours().setUnitElevation = [&](int, float) { ++moved; };
    fakeLayer(SourceType::Srtm, 50, [](int, int) { return true; }, /*stop*/ true);
    useLayer(0, SourceType::Srtm, "s");
    state().pendingMapHeader.adjust = AdjustBits::AdjustUnitElevations;
    EXPECT_EQ(ExtractMap(6, 6).status, ExtractionStatus::Stopped);
    EXPECT_EQ(moved, 0);
}

TEST_F(Extraction, AGridThatCannotBeMadeChangesNothing) {
    makeGrid(8, 8, [](int c, int r) { return c * r; });
    const MapHeader before = state().mapHeader;
    const ExtractionResult r = ExtractMap(8, ElevationGrid::kMaxSide + 1);
    EXPECT_EQ(r.status, ExtractionStatus::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(state().elevationGrid.rows(), 8);
    EXPECT_EQ(state().elevationGrid.raw(terrain::RawCellReaders::Key())(7, 7), 49);
    EXPECT_FLOAT_EQ(state().mapHeader.lon, before.lon);
    EXPECT_FALSE(state().MapModified);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(Extraction, OptionBitsCallTheirSteps) {
    int merges = 0, greys = 0, redraws = 0;
    neighbours().mergePictures = [&] { ++merges; };
    neighbours().forceGrayScale = [&] { ++greys; };
    neighbours().redrawNetwork = [&] { ++redraws; };
    bool autoRedraw = false;
    neighbours().autoRedrawOn = [&] { return autoRedraw; };
    useLayer(0, SourceType::Srtm, "x");

    state().pendingMapHeader.adjust = AdjustBits::MergePictures;
    ASSERT_EQ(ExtractMap(10, 10).status, ExtractionStatus::Completed);
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(greys, 0);
    EXPECT_EQ(redraws, 0);

    state().pendingMapHeader.adjust = AdjustBits::ForceGrayScale;
    autoRedraw = true;
    ASSERT_EQ(ExtractMap(10, 10).status, ExtractionStatus::Completed);
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(greys, 1);
    EXPECT_EQ(redraws, 1);

    // More than 50 units: no automatic redraw.
    neighbours().units = [] { return std::vector<UnitPlace>(51); };
    ASSERT_EQ(ExtractMap(10, 10).status, ExtractionStatus::Completed);
    EXPECT_EQ(redraws, 1);
}

struct AdjustCase {
    const char* name;
    float unit, ground, expected;
};
void PrintTo(const AdjustCase& c, std::ostream* os) { *os << c.name; }
class Adjust : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(Adjust, UnitElevation) {
    EXPECT_FLOAT_EQ(AdjustedUnitElevation(GetParam().unit, GetParam().ground), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Adjust,
                         ::testing::Values(AdjustCase{"above_ground_kept", 100, 50, 100},
                                           AdjustCase{"zero_below_sea_takes_ground", 0, -12, -12},
                                           AdjustCase{"zero_on_land_raised", 0, 30, 30},
                                           AdjustCase{"nonzero_below_sea_kept", 5, -12, 5},
                                           AdjustCase{"negative_unit_over_deeper_ground", -3, -12, -3},
                                           AdjustCase{"below_ground_raised", 80, 95.5f, 95.5f}));

TEST_F(Extraction, AdjustsUnlockedUnitsOnTheMapOnly) {
    std::map<int, float> written;
    neighbours().units = [] {
        return std::vector<UnitPlace>{{1, 0, 0, 0, false, "on the map, at 0 m"},
                                      {2, 0, 0, 500, false, "above the ground already"},
                                      {3, 0, 0, 0, true, "locked"},
                                      {4, 99, 9, 0, false, "off the map"}};
    };
    neighbours().setUnitElevation = [&](int unit, float e) { written[unit] = e; };
    neighbours().mapElevationAt = [](float lon, float, float& e) {
        if (lon > 50) return false;
        e = 123;
        return true;
    };
    useLayer(0, SourceType::Srtm, "x");
    state().pendingMapHeader.adjust = AdjustBits::AdjustUnitElevations;
    ASSERT_EQ(ExtractMap(10, 10).status, ExtractionStatus::Completed);
    EXPECT_EQ(written, (std::map<int, float>{{1, 123.0f}}));
}

TEST(MapPictureName, ReplacesTheLastThreeCharacters) {
    EXPECT_EQ(MapPictureName(QStringLiteral("New.map"), QStringLiteral("bmp")), QStringLiteral("New.bmp"));
    EXPECT_EQ(MapPictureName(QStringLiteral("/maps/Alps West.MAP"), QStringLiteral("png")),
              QStringLiteral("/maps/Alps West.png"));
}

} // namespace
