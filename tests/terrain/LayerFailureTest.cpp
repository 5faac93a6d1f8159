// What the GTOPO30, DTED and GLOBE layers do when a tile is missing, cannot
// be used, or the user stops them: the questions they ask, what they return,
// and that the grid keeps what it held.
#include "LayerFixture.h"

#include "core/TaskControl.h"
#include "terrain/BilLayer.h"
#include "terrain/DtedLayer.h"
#include "terrain/GlobeLayer.h"
#include "terrain/Gtopo30Layer.h"
#include "terrain/PointElevation.h"
#include "tests/terrain/LayerTiles.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFile>

using namespace terrain;
using namespace terraintest;

namespace {

constexpr std::int16_t kFill = 55;

struct TiledLayer {
    const char* name;
    TileFormat format;
    bool (*extract)(const QString& folder);
    const char* notFound;
    const char* lookedFor;   // after the folder path
};

const TiledLayer kTiledLayers[] = {
    {"gtopo30", TileFormat::Gtopo30, ExtractGtopo30, "GTOPO30 file not found.", "w020n90/w020n90.dem"},
    {"dted", TileFormat::Dted1, ExtractDted, "DTED file not found.", "dted/e007/n45.dt0/1/2"},
    {"globe", TileFormat::Globe, ExtractGlobe, "GLOBE file not found.", "G*"},
};

class MissingTiles : public LayerTest, public ::testing::WithParamInterface<TiledLayer> {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        makeTestMap(kFill);
    }
    bool run() { return GetParam().extract(layer.path()); }
    bool gridUntouched() const {
        for (const std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells())
            if (v != kFill) return false;
        return true;
    }
    bool gridHoldsThePlane() const {
        for (int y = 0; y < kTestMapRows; ++y)
            for (int x = 0; x < kTestMapColumns; ++x) {
                double lon, lat;
                cellPosition(x, y, lon, lat);
                if (std::abs(state().elevationGrid.raw(terrain::RawCellReaders::Key())(x, y) - Plane(lon, lat)) > 0.5 + 1e-6) return false;
            }
        return true;
    }
};

TEST_P(MissingTiles, AreSkippedQuietlyWhenMissingTilesAreIgnored) {
    state().elevationSources.IGNMIS = true;
    EXPECT_TRUE(run());
    expectNoMessages();
    EXPECT_TRUE(gridUntouched());
    EXPECT_FALSE(TaskGoesOn());   // the layer's task has ended
}

TEST_P(MissingTiles, AbortAnswersFalse) {
    messages->setAnswer(MsgResult::Abort);
    EXPECT_FALSE(run());
    ASSERT_EQ(messages->messages().size(), 1u);
    const auto& m = messages->messages()[0];
    // The folder as the user gave it, the name the layer looked for.
    EXPECT_EQ(m.text, QLatin1String(GetParam().notFound) + QLatin1Char('\n') + layer.path() + QLatin1Char('/') +
                          QLatin1String(GetParam().lookedFor));
    EXPECT_EQ(m.style, MsgStyle::Exclamation | MsgStyle::AbortRetryIgnore);
    EXPECT_TRUE(gridUntouched());
}

TEST_P(MissingTiles, IgnoreGoesOnAndRetryReadsTheTileCopiedMeanwhile) {
    EXPECT_TRUE(run());   // answered Ignore
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(gridUntouched());

    int asked = 0;
    messages->setAnswerFunction([&](const QString&, int) {
        if (++asked > 1) return MsgResult::Ignore;
        WriteTilesOf(GetParam().format, layer.path(), Plane);   // the user puts the tile in place
        return MsgResult::Retry;
    });
    EXPECT_TRUE(run());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(gridHoldsThePlane());
}

TEST_P(MissingTiles, StopDuringATileAnswersFalseAndKeepsWhatWasRead) {
    WriteTilesOf(GetParam().format, layer.path(), Plane);
    const QMetaObject::Connection stopOnProgress =
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, [](int percent) {
            if (percent > 0) StopTask();
        });
    EXPECT_FALSE(run());
    QObject::disconnect(stopOnProgress);
    EXPECT_FALSE(gridUntouched());      // the rows or columns before the stop are in
    EXPECT_FALSE(gridHoldsThePlane());  // the rest is not
    expectNoMessages();
}

INSTANTIATE_TEST_SUITE_P(Layers, MissingTiles, ::testing::ValuesIn(kTiledLayers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTest, DtedCountsEveryCellItVisits) {
    // 0.8 degrees around 45 N, 74 W (about 0.57 degrees each way): two by
    // two cells, none of them present.
    placeMap(45.0, -74.0, kmForDegrees(0.8), 30, 30);
    state().elevationSources.IGNMIS = true;
    EXPECT_TRUE(ExtractDted(layer.path()));
    EXPECT_EQ(taskState().TileCount, 4);
    EXPECT_EQ(taskState().TilesDone, 4);
}

// A stop inside one layer ends the extraction: no later layer runs.
TEST_F(LayerTest, StopInALayerEndsTheExtraction) {
    QTemporaryDir upper;
    WriteTilesOf(TileFormat::Globe, layer.path(), Plane);
    WriteTilesOf(TileFormat::Gtopo30, upper.path(), [](double lon, double lat) { return Plane(lon, lat) + 1000; });
    useLayers({{0, SourceType::Globe, layer.path()}, {1, SourceType::Gtopo30, upper.path()}});
    const QMetaObject::Connection stopOnProgress =
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, [](int percent) {
            if (percent > 0 && TaskRuns(Task::ExtractGlobe)) StopTask();
        });
    EXPECT_EQ(extractTestMap().status, ExtractionStatus::Stopped);
    QObject::disconnect(stopOnProgress);
    for (int y = 0; y < kTestMapRows; ++y)
        for (int x = 0; x < kTestMapColumns; ++x) {
            double lon, lat;
            cellPosition(x, y, lon, lat);
            ASSERT_LT(state().elevationGrid.raw(terrain::RawCellReaders::Key())(x, y), Plane(lon, lat) + 500) << x << " " << y;
        }
}

// Files that exist but cannot be used are not passed over in silence: the
// question names the file and what is wrong with it, whatever IGNMIS says.
struct UnusableCase {
    const char* name;
    TileFormat format;
    bool (*extract)(const QString& folder);
    std::function<QString(const QString& folder)> damage;   // returns the damaged file
    const char* cannotRead;
    const char* reason;
};

QString resized(const QString& path, qint64 bytes) {
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.resize(bytes);
    return path;
}

// Sets a field of the DTED header (UHL) at its 1-based position.
QString patchedUhl(const QString& path, int position, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.seek(position - 1);
    f.write(text);
    return path;
}

class UnusableTiles : public LayerTest, public ::testing::WithParamInterface<UnusableCase> {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        makeTestMap(kFill);
        state().elevationSources.IGNMIS = true;
        damaged = GetParam().damage(layer.path());
    }
    QString damaged;
};

TEST_P(UnusableTiles, AreNamedWithTheirProblemAndLeaveTheGrid) {
    const UnusableCase& c = GetParam();
    EXPECT_TRUE(c.extract(layer.path()));   // answered Ignore
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.startsWith(QLatin1String(c.cannotRead) + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(text.contains(damaged + QLatin1String(": ") + QLatin1String(c.reason))) << text.toStdString();
    for (const std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, kFill);
    // The point readers pass over such a file without a word.
    useLayers({{0, SourceTypeOf(c.format), layer.path()}});
    float e = 0;
    EXPECT_EQ(GetSourceElevation(45.2, 7.3, e), -1);
}

TEST_P(UnusableTiles, AbortAnswersFalse) {
    messages->setAnswer(MsgResult::Abort);
    EXPECT_FALSE(GetParam().extract(layer.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableTiles,
    ::testing::Values(
        UnusableCase{"dted_truncated", TileFormat::Dted1, ExtractDted,
                     [](const QString& folder) {
                         return resized(WriteTilesOf(TileFormat::Dted1, folder, Plane).raster, 1'000'000);
                     },
                     "DTED file cannot be read.", "the file is shorter than its header says"},
        UnusableCase{"dted_header_claims_more_lines", TileFormat::Dted0, ExtractDted,
                     [](const QString& folder) {
                         return patchedUhl(WriteTilesOf(TileFormat::Dted0, folder, Plane).raster, 48, "0500");
                     },
                     "DTED file cannot be read.", "the file is shorter than its header says"},
        UnusableCase{"dted_not_a_dted_file", TileFormat::Dted1, ExtractDted,
                     [](const QString& folder) {
                         QDir(folder).mkpath("dted/E007");
                         const QString path = folder + "/dted/E007/N45.dt1";
                         testsupport::WriteFile(path, QByteArray(700'000, 'x'));
                         return path;
                     },
                     "DTED file cannot be read.", "the file has no valid tile header"},
        UnusableCase{"gtopo30_short", TileFormat::Gtopo30, ExtractGtopo30,
                     [](const QString& folder) {
                         return resized(WriteTilesOf(TileFormat::Gtopo30, folder, Plane).raster, 51'000'000);
                     },
                     "GTOPO30 file cannot be read.", "the file size is not that of such a tile"},
        UnusableCase{"globe_below_a_tile", TileFormat::Globe, ExtractGlobe,
                     [](const QString& folder) {
                         return resized(WriteTilesOf(TileFormat::Globe, folder, Plane).raster, 50'000'000);
                     },
                     "GLOBE file cannot be read.", "the file has 50000000 bytes; a GLOBE tile of 6000 rows has 129600000"},
        UnusableCase{"globe_of_the_wrong_row", TileFormat::Globe, ExtractGlobe,
                     [](const QString& folder) {
                         // 4800 rows: the size of a polar tile, not of tile G.
                         return resized(WriteTilesOf(TileFormat::Globe, folder, Plane).raster, 103'680'000);
                     },
                     "GLOBE file cannot be read.",
                     "the file has 103680000 bytes; a GLOBE tile of 6000 rows has 129600000"}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged level-2 cell beside a good level-1 one: the cell comes from
// level 1 and the damaged file is named once the layer is done.
TEST_F(LayerTest, DtedFallsBackToTheNextLevelAndSaysWhy) {
    makeTestMap(kFill);
    WriteTilesOf(TileFormat::Dted1, layer.path(), Plane);
    const QString broken = layer.filePath("dted/E007/N45.DT2");
    testsupport::WriteFile(broken, QByteArray(8'000'000, '\0'));
    EXPECT_TRUE(ExtractDted(layer.path()));
    double lon, lat;
    cellPosition(20, 20, lon, lat);
    EXPECT_NEAR(state().elevationGrid.raw(terrain::RawCellReaders::Key())(20, 20), Plane(lon, lat), 0.5 + 1e-6);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains(broken + ": the file has no valid tile header"))
        << messages->messages()[0].text.toStdString();
    // The point reader takes level 1 as well.
    float e = 0;
    ASSERT_TRUE(GetDtedElevation(lat, lon, e, layer.path()));
    EXPECT_NEAR(e, Plane(lon, lat), 1e-3);
}

// The zero-padded level-1 layout is read too, and a layer folder may name
// the dted folder itself.
TEST_F(LayerTest, DtedZeroPaddedLayoutAndDtedFolder) {
    makeTestMap(kFill);
    QDir(layer.path()).mkpath("DTED/E0070000");
    ASSERT_TRUE(WriteDtedCell(layer.filePath("DTED/E0070000/N450000.DT1"), 45, 7, 1200, 1200, Plane));
    EXPECT_TRUE(ExtractDted(layer.filePath("DTED")));
    expectNoMessages();
    double lon, lat;
    cellPosition(3, 4, lon, lat);
    EXPECT_NEAR(state().elevationGrid.raw(terrain::RawCellReaders::Key())(3, 4), Plane(lon, lat), 0.5 + 1e-6);
    float e = 0;
    ASSERT_TRUE(GetDtedElevation(lat, lon, e, layer.filePath("DTED")));
    EXPECT_NEAR(e, Plane(lon, lat), 1e-3);
}

} // namespace
