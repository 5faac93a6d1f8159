#include "terrain/MapFile.h"

#include "core/UserMessages.h"
#include "core/TaskControlForTests.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapFileFormat.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapNeighbours.h"
#include "TerrainFixture.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <limits>
#include <utility>


using namespace terrain;
using terraintest::TerrainTest;
using testsupport::MessageCapture;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class MapFileTest : public TerrainTest {
protected:
    int landCoverLoads = 0;

    void SetUp() override {
        TerrainTest::SetUp();
        neighbours() = MapNeighbours{};
        neighbours().loadLandCover = [this] { ++landCoverLoads; };
    }
    void TearDown() override {
        neighbours() = MapNeighbours{};
        TerrainTest::TearDown();
    }

    // A 5 by 4 map with every header field set, and land cover in use.
    void makeSampleMap() {
        state().UseLandCover = true;
        makeGrid(5, 4, [](int c, int r) { return c * 100 - r * 7 - 20; });
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) state().landCoverGrid(c, r) = std::uint8_t((c + r) % 16);
        MapHeader& h = state().mapHeader;
        h = {-73.5f, 45.25f, 12.5f, 3, 40, 60, -10, 500, 315, 9, 5, -48, 380, 123.25f, 0xA5, '\xE9'};
        state().mapCorners = {-73.6f, -73.4f, -73.4f, -73.6f, 45.3f, 45.3f, 45.2f, 45.2f, 1};
    }

    // Everything a map file holds, for comparisons.
    static QByteArray snapshot() {
        const MapState& s = state();
        return EncodeMapFile(s.mapHeader, s.mapCorners, s.elevationGrid.raw(terrain::RawCellReaders::Key()), s.landCoverGrid, s.filledCells);
    }

    // A map file whose bytes are `bytes`.
    QString writeMap(const char* name, const QByteArray& bytes) {
        const QString p = path(name);
        WriteFile(p, bytes);
        return p;
    }
};

QByteArray I32(std::int32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray F32(float v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

TEST_F(MapFileTest, SavedFileHasThePackedLayout) {
    makeSampleMap();
    const QString p = path("Layout.map");
    ASSERT_TRUE(SaveMapFile(p));
    const QByteArray f = ReadFile(p);
    ASSERT_EQ(f.size(), 96 + 2 * 20 + 8 + 20);
    auto u = [&](int offset) { return reinterpret_cast<const unsigned char*>(f.constData()) + offset; };
    EXPECT_EQ(f.left(4), QByteArray::fromHex("00409c45"));   // 5000.0f
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(u(4)), 5);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(u(8)), 4);
    EXPECT_EQ(qFromLittleEndian<float>(u(12 + 8)), 12.5f);        // size
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(u(12 + 12)), 3);    // Mapmode, packed
    EXPECT_EQ(qFromLittleEndian<float>(u(12 + 14)), 40.0f);       // con right after it
    EXPECT_EQ(*u(12 + 34), 9);                                     // c1
    EXPECT_EQ(*u(12 + 35), 5);                                     // adjust
    EXPECT_EQ(qFromLittleEndian<float>(u(12 + 44)), 123.25f);     // hmoy
    EXPECT_EQ(*u(12 + 48), 0xA5);                                  // reserved byte
    EXPECT_EQ(*u(12 + 49), 0xE9);                                  // reserved character
    EXPECT_EQ(qFromLittleEndian<float>(u(62 + 16)), 45.3f);       // lat1
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(u(62 + 32)), 1);    // city
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(u(96)), -20);       // (0, 0): south-west first
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(u(96 + 2 * (5 * 3 + 4))), 400 - 21 - 20);   // (4, 3)
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(u(136)), 5);        // W2
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(u(140)), 4);        // H2
    EXPECT_EQ(*u(144 + 7), (2 + 1) % 16);                          // land cover (2, 1)
    EXPECT_EQ(state().MapFile, p);
    EXPECT_FALSE(state().MapModified);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Layout.map has been saved"));
}

TEST_F(MapFileTest, RoundTripRestoresEverythingAndRecordsTheMap) {
    makeSampleMap();
    const QString p = path("Round Trip.map");   // a blank and capitals in the name
    ASSERT_TRUE(SaveMapFile(p));
    const QByteArray saved = snapshot();

    makeGrid(3, 3, [](int, int) { return 0; });
    state().mapHeader = DefaultMapHeader();
    state().MapModified = true;
    MessageCapture messages;
    ASSERT_TRUE(OpenMapFile(p));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(snapshot(), saved);
    EXPECT_EQ(state().MapFile, p);
    EXPECT_FALSE(state().MapModified);
    EXPECT_EQ(landCoverLoads, 0);   // the file held the land cover
    ASSERT_EQ(state().mapHistory.count(), 1);
    EXPECT_EQ(state().mapHistory.entries[0].fileName, QStringLiteral("Round Trip.map"));
    EXPECT_EQ(state().mapHistory.entries[0].width, 5);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Completed."));

    // Saving the opened map again gives the same bytes.
    const QString again = path("again.map");
    ASSERT_TRUE(SaveMapFile(again));
    EXPECT_EQ(ReadFile(again), ReadFile(p));
}

TEST_F(MapFileTest, OneByOneLandCoverIsWrittenAndNotReadIntoALargerMap) {
    state().UseLandCover = false;
    makeGrid(6, 2, [](int c, int) { return c; });
    ASSERT_EQ(state().landCoverGrid.columns(), 1);
    const QString p = path("nolc.map");
    ASSERT_TRUE(SaveMapFile(p));
    EXPECT_EQ(ReadFile(p).size(), 96 + 24 + 8 + 1);

    state().UseLandCover = true;
    ASSERT_TRUE(OpenMapFile(p));
    EXPECT_EQ(state().elevationGrid.raw(terrain::RawCellReaders::Key())(5, 1), 5);
    EXPECT_EQ(landCoverLoads, 1);   // land cover comes from the land-cover files
    EXPECT_EQ(state().landCoverGrid.rows(), 1);
}

TEST_F(MapFileTest, FileEndingAfterTheGridOpens) {
    makeSampleMap();
    const QByteArray full = snapshot();
    const QString p = writeMap("short.map", full.left(96 + 40));
    state().UseLandCover = true;
    ASSERT_TRUE(OpenMapFile(p));
    EXPECT_EQ(state().elevationGrid.raw(terrain::RawCellReaders::Key())(4, 3), 400 - 21 - 20);
    EXPECT_EQ(landCoverLoads, 1);

    state().UseLandCover = false;
    ASSERT_TRUE(OpenMapFile(p));
    EXPECT_EQ(landCoverLoads, 1);
}

TEST_F(MapFileTest, LandCoverOfAnotherShapeIsSkipped) {
    makeSampleMap();
    QByteArray bytes = snapshot();
    bytes.replace(136, 4, I32(4));   // W2 = 4 while W = 5
    const QString p = writeMap("lc4.map", bytes);
    ASSERT_TRUE(OpenMapFile(p));
    EXPECT_EQ(landCoverLoads, 1);
    EXPECT_EQ(state().landCoverGrid.columns(), 1);
}

// The part after the land cover that says which cells of a 5 by 4 map hold
// the fill for want of data: `bits` as given, after the marker and a shape.
QByteArray FilledPart(std::int32_t columns, std::int32_t rows, const QByteArray& bits) {
    return I32(std::int32_t(kFilledCellsMagic)) + I32(columns) + I32(rows) + bits;
}

// The cells no source covered are kept with the map, whether its land cover
// is written whole or 1 by 1, so that a fill of 0 there is still no data
// while the map's real 0 m cells stay ground; an old file without the part
// opens as before, with no cell marked.
TEST_F(MapFileTest, CellsWithoutDataAreKeptWithTheMap) {
    for (const bool landCover : {true, false}) {
        SCOPED_TRACE(landCover ? "land cover" : "no land cover");
        makeSampleMap();
        state().UseLandCover = landCover;
        if (!landCover) {
            ASSERT_TRUE(state().landCoverGrid.reallocate(1, 1));
        }
        state().elevationSources.mapNoData = 0;
        // Cells (0, 0), (4, 0) and (2, 3) were filled with 0; (1, 1) is real
        // ground at 0 m.
        for (const auto& [c, r] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{2, 3}}) state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = 0;
        state().elevationGrid.raw(terrain::RawCellReaders::Key())(1, 1) = 0;
        ASSERT_TRUE(state().filledCells.reallocate(5, 4));
        for (const auto& [c, r] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{2, 3}}) state().filledCells(c, r) = 1;
        const QString p = path(landCover ? "filled lc.map" : "filled.map");
        ASSERT_TRUE(SaveMapFile(p));
        const QByteArray saved = ReadFile(p);
        const qsizetype landCoverEnd = 96 + 40 + 8 + (landCover ? 20 : 1);
        ASSERT_EQ(saved.size(), landCoverEnd + 12 + 3);
        // Bits 0, 4 and 17 (cell index row * 5 + column).
        EXPECT_EQ(saved.mid(landCoverEnd), FilledPart(5, 4, QByteArray("\x11\x00\x02", 3)));

        makeGrid(3, 3, [](int, int) { return 0; });
        EXPECT_TRUE(state().filledCells.empty());
        MessageCapture messages;
        ASSERT_TRUE(OpenMapFile(p));
        EXPECT_TRUE(messages.messages().empty());
        ASSERT_EQ(state().filledCells.columns(), 5);
        ASSERT_EQ(state().filledCells.rows(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                const bool filled = (c == 0 && r == 0) || (c == 4 && r == 0) || (c == 2 && r == 3);
                EXPECT_EQ(state().filledCells(c, r), filled ? 1 : 0) << c << "," << r;
                EXPECT_EQ(IsNoDataCell(c, r), filled) << c << "," << r;
            }
        const QString again = path("again.map");
        ASSERT_TRUE(SaveMapFile(again));
        EXPECT_EQ(ReadFile(again), saved);

        // The same map from a program that kept no such part: nothing is
        // marked, and its fill of 0 reads as ground.
        const QString old = writeMap("old.map", saved.left(landCoverEnd));
        ASSERT_TRUE(OpenMapFile(old));
        EXPECT_TRUE(state().filledCells.empty());
        EXPECT_FALSE(IsNoDataCell(0, 0));
        // Bytes after the land cover that are not this part are not ours:
        // passed over as before.
        const QString foreign = writeMap("foreign.map", saved.left(landCoverEnd) + QByteArray("notes of another tool"));
        ASSERT_TRUE(OpenMapFile(foreign));
        EXPECT_TRUE(state().filledCells.empty());
    }
}

TEST_F(MapFileTest, QuotedPathsAndExtensionTest) {
    makeSampleMap();
    const QString p = path("q.map");
    ASSERT_TRUE(SaveMapFile(p));
    EXPECT_TRUE(OpenMapFile(QLatin1Char('"') + p + QLatin1Char('"')));
    EXPECT_TRUE(OpenMapFile(QStringLiteral("  ") + p + QStringLiteral("  ")));

    // The closing quote is looked for before trimming: a blank after it
    // leaves it in place, and the name then fails the extension test.
    const int historyBefore = state().mapHistory.count();
    state().MapModified = true;
    SetTaskCodeForTests(5);   // refused at once: not even the running task is ended
    EXPECT_FALSE(OpenMapFile(QLatin1Char('"') + p + QStringLiteral("\" ")));
    EXPECT_TRUE(TaskRuns(5));
    EXPECT_FALSE(OpenMapFile(path("q.txt")));
    EXPECT_TRUE(state().MapModified);
    EXPECT_EQ(state().mapHistory.count(), historyBefore);
    SetTaskCodeForTests(0);

    // The extension is compared without regard to letter case; the name's
    // own case is kept.
    const QString upper = path("UPPER.MAP");
    ASSERT_TRUE(QFile::copy(p, upper));
    ASSERT_TRUE(OpenMapFile(upper));
    EXPECT_EQ(state().MapFile, upper);
}

TEST_F(MapFileTest, BareNameIsFoundBesideTheNetworkThenInTheProgramFolder) {
    makeSampleMap();
    QDir(dir.path()).mkpath(QStringLiteral("net"));
    QDir(dir.path()).mkpath(QStringLiteral("prog"));
    ASSERT_TRUE(SaveMapFile(path("net/Valley.map")));
    ASSERT_TRUE(SaveMapFile(path("prog/Hills.map")));
    neighbours().projectFile = [this] { return path("net/Demo.net"); };
    const QString programFolder = platform::ProgramFolder();
    platform::SetProgramFolder(path("prog"));

    EXPECT_TRUE(OpenMapFile(QStringLiteral("Valley.map")));
    EXPECT_EQ(state().MapFile, path("net/Valley.map"));
    // A folder that no longer exists: its file name is looked for instead.
    EXPECT_TRUE(OpenMapFile(QStringLiteral("/gone/away/Hills.map")));
    EXPECT_EQ(state().MapFile, path("prog/Hills.map"));
    // A name written in another letter case (a network file from another
    // system) finds the file and keeps the file's own name.
    EXPECT_TRUE(OpenMapFile(QStringLiteral("C:\\Maps\\VALLEY.MAP")));
    EXPECT_EQ(state().MapFile, path("net/Valley.map"));

    MessageCapture messages;
    const QByteArray before = snapshot();
    state().MapModified = false;
    EXPECT_FALSE(OpenMapFile(QStringLiteral("Nowhere.map")));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(state().MapModified);
    platform::SetProgramFolder(programFolder);
}

// ---- damaged and foreign files ----

struct BadFile {
    const char* name;
    // Makes the file's bytes from a good 5 by 4 map file.
    QByteArray (*make)(const QByteArray& good);
    bool reported;          // a message box names the path
    const char* inMessage;  // part of the reason shown
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class MapFileRefuses : public MapFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MapFileRefuses, AndKeepsTheCurrentMap) {
    const BadFile& c = GetParam();
    makeSampleMap();
    const QByteArray good = snapshot();
    const QString p = writeMap("bad.map", c.make(good));

    makeGrid(7, 3, [](int col, int row) { return col + 10 * row; });
    state().MapFile = QStringLiteral("/maps/Current.map");
    state().MapModified = false;
    const QByteArray before = snapshot();
    MessageCapture messages;
    EXPECT_FALSE(OpenMapFile(p));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(state().MapFile, QStringLiteral("/maps/Current.map"));
    EXPECT_FALSE(state().MapModified);
    EXPECT_EQ(state().mapHistory.count(), 0);
    if (c.reported) {
        ASSERT_EQ(messages.messages().size(), 1u);
        const auto& m = messages.messages()[0];
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.inMessage))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QLatin1Char('\n') + p)) << m.text.toStdString();
        EXPECT_EQ(m.style, MsgStyle::Critical);
    } else {
        EXPECT_TRUE(messages.messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MapFileRefuses,
    ::testing::Values(
        BadFile{"wrong_magic", [](const QByteArray& g) { return QByteArray("GIF8") + g.mid(4); }, false, ""},
        BadFile{"empty", [](const QByteArray&) { return QByteArray(); }, false, ""},
        BadFile{"cut_in_header", [](const QByteArray& g) { return g.left(50); }, true, "header"},
        BadFile{"cut_in_grid", [](const QByteArray& g) { return g.left(96 + 39); }, true,
                "ends inside the elevation grid"},
        BadFile{"cut_in_land_cover", [](const QByteArray& g) { return g.left(g.size() - 1); }, true,
                "ends inside the land-cover grid"},
        // The part naming the cells without data, damaged.
        BadFile{"cut_in_filled_cells_header",
                [](const QByteArray& g) { return g + FilledPart(5, 4, {}).left(8); }, true,
                "ends inside the header of the cells without data"},
        BadFile{"cut_in_filled_cells",
                [](const QByteArray& g) { return g + FilledPart(5, 4, QByteArray("\x01\x00", 2)); }, true,
                "ends inside the cells without data: 3 bytes announced, 2 present"},
        BadFile{"filled_cells_of_another_map",
                [](const QByteArray& g) { return g + FilledPart(4, 5, QByteArray("\x01\x00\x00", 3)); }, true,
                "recorded for a grid of 4 by 5, the map's grid is 5 by 4"},
        BadFile{"zero_columns", [](const QByteArray& g) { return QByteArray(g).replace(4, 4, I32(0)); }, true,
                "grid size 0 by 4"},
        BadFile{"negative_rows", [](const QByteArray& g) { return QByteArray(g).replace(8, 4, I32(-4)); }, true,
                "grid size 5 by -4"},
        // A size that would ask for gigabytes is refused before allocating.
        BadFile{"huge_grid", [](const QByteArray& g) { return QByteArray(g).replace(4, 8, I32(60000) + I32(60000)); },
                true, "grid size 60000 by 60000"},
        BadFile{"grid_larger_than_file",
                [](const QByteArray& g) { return QByteArray(g).replace(4, 8, I32(10000) + I32(10000)); }, true,
                "needs 200000096 bytes"},
        // A place no map can have is refused where it is read, naming the
        // field's byte and the value, before it reaches any tile arithmetic.
        BadFile{"centre_latitude_1e30", [](const QByteArray& g) { return QByteArray(g).replace(16, 4, F32(1e30f)); },
                true, "byte 16: expected a centre latitude within -90..90 degrees, found 1e+30"},
        BadFile{"centre_latitude_nan",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(16, 4, F32(std::numeric_limits<float>::quiet_NaN()));
                },
                true, "byte 16: expected a centre latitude within -90..90 degrees, found nan"},
        BadFile{"centre_latitude_91", [](const QByteArray& g) { return QByteArray(g).replace(16, 4, F32(91)); }, true,
                "found 91"},
        BadFile{"centre_longitude_infinite",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(12, 4, F32(std::numeric_limits<float>::infinity()));
                },
                true, "byte 12: expected a centre longitude within -180..180 degrees, found inf"},
        BadFile{"centre_longitude_minus_181", [](const QByteArray& g) { return QByteArray(g).replace(12, 4, F32(-181)); },
                true, "byte 12: expected a centre longitude within -180..180 degrees, found -181"},
        BadFile{"size_1e30", [](const QByteArray& g) { return QByteArray(g).replace(20, 4, F32(1e30f)); }, true,
                "byte 20: expected a map size of at most 20002 km, found 1e+30"},
        BadFile{"corner_longitude_minus_1e30",
                [](const QByteArray& g) { return QByteArray(g).replace(62 + 8, 4, F32(-1e30f)); }, true,
                "byte 70: expected a corner longitude within -1e+08..1e+08 degrees, found -1e+30"},
        BadFile{"corner_latitude_minus_infinite",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(62 + 28, 4, F32(-std::numeric_limits<float>::infinity()));
                },
                true, "byte 90: expected a corner latitude within -180..180 degrees, found -inf"},
        // Drawing values outside what the picture properties allow, NaN
        // above all, are refused naming the field before any legend or
        // renderer turns them into colours.
        BadFile{"brightness_nan",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(30, 4, F32(std::numeric_limits<float>::quiet_NaN()));
                },
                true, "byte 30: expected a brightness (bri) within 0..100 percent, found nan"},
        BadFile{"brightness_101", [](const QByteArray& g) { return QByteArray(g).replace(30, 4, F32(101)); }, true,
                "brightness (bri) within 0..100 percent, found 101"},
        BadFile{"contrast_minus_1", [](const QByteArray& g) { return QByteArray(g).replace(26, 4, F32(-1)); }, true,
                "byte 26: expected a contrast (con) within 0..100 percent, found -1"},
        BadFile{"light_infinite",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(42, 4, F32(std::numeric_limits<float>::infinity()));
                },
                true, "byte 42: expected a light azimuth (light) within 0..360 degrees, found inf"},
        BadFile{"bottom_elevation_1e30", [](const QByteArray& g) { return QByteArray(g).replace(34, 4, F32(1e30f)); },
                true, "byte 34: expected a bottom drawing elevation (minx) within -100000..100000 m, found 1e+30"},
        BadFile{"top_elevation_nan",
                [](const QByteArray& g) {
                    return QByteArray(g).replace(38, 4, F32(std::numeric_limits<float>::quiet_NaN()));
                },
                true, "byte 38: expected a top drawing elevation (maxx)"},
        BadFile{"average_elevation_minus_1e30",
                [](const QByteArray& g) { return QByteArray(g).replace(56, 4, F32(-1e30f)); }, true,
                "byte 56: expected an average elevation (hmoy)"},
        BadFile{"mode_6", [](const QByteArray& g) { return QByteArray(g).replace(24, 2, QByteArray("\x06\x00", 2)); },
                true, "byte 24: expected a drawing mode (Mapmode) within 0..5, found 6"},
        BadFile{"contour_bits_16", [](const QByteArray& g) { return QByteArray(g).replace(46, 1, QByteArray("\x10", 1)); },
                true, "byte 46: expected contour interval bits (c1) within 0..15, found 16"}));

// Everything a map reaching past the date line or near a pole may hold
// still opens: the limits turn away only what no map can have.
TEST_F(MapFileTest, MapsAtTheEdgesOfThePlacementLimitsOpen) {
    const struct {
        float lon, lat, size_km;
        MapCorners corners;
    } cases[] = {
        {-180.0f, 89.0f, 19900.0f, {-5.7e6f, 5.7e6f, 5.7e6f, -5.7e6f, 178.5f, 178.5f, -0.5f, -0.5f, 0}},
        {179.9f, -90.0f, 0.0f, {179.0f, 181.0f, 181.0f, 179.0f, -89.9f, -89.9f, -90.1f, -90.1f, 0}},
        {180.0f, 0.0f, -3.0f, {-1e8f, 1e8f, 1e8f, -1e8f, 180.0f, 180.0f, -180.0f, -180.0f, 0}},
    };
    for (const auto& c : cases) {
        makeGrid(3, 2, [](int col, int row) { return col + row; });
        state().mapHeader = DefaultMapHeader();
        state().mapHeader.lon = c.lon;
        state().mapHeader.lat = c.lat;
        state().mapHeader.size = c.size_km;
        state().mapCorners = c.corners;
        const QByteArray saved = snapshot();
        const QString p = path("edge.map");
        ASSERT_TRUE(SaveMapFile(p));
        makeGrid(4, 4, [](int, int) { return 0; });
        MessageCapture messages;
        ASSERT_TRUE(OpenMapFile(p)) << c.lat << " " << c.lon;
        EXPECT_TRUE(messages.messages().empty());
        EXPECT_EQ(snapshot(), saved);
    }
}

// ---- saving ----

TEST_F(MapFileTest, FailedSaveKeepsThePreviousFileAndState) {
    makeSampleMap();
    const QString p = path("Keep.map");
    ASSERT_TRUE(SaveMapFile(p));
    const QByteArray previous = ReadFile(p);

    makeGrid(100, 100, [](int c, int r) { return c + r; });   // 20 kB: over the limit below
    state().MapFile = QStringLiteral("/maps/Other.map");
    state().MapModified = true;
    MessageCapture messages;
    testsupport::WithFileSizeLimit(4096, [&] { EXPECT_FALSE(SaveMapFile(p)); });
    EXPECT_EQ(ReadFile(p), previous);
    EXPECT_EQ(state().MapFile, QStringLiteral("/maps/Other.map"));
    EXPECT_TRUE(state().MapModified);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(p));
    EXPECT_EQ(messages.messages()[0].style, MsgStyle::Critical);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Keep.map")});
}

TEST_F(MapFileTest, SaveIntoAMissingFolderIsReported) {
    makeSampleMap();
    MessageCapture messages;
    EXPECT_FALSE(SaveMapFile(path("no/such/folder/x.map")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(state().MapFile, path("no/such/folder/x.map"));
}

} // namespace
