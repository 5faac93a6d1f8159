// The waypoint files of the best-site search, written by the tests: the
// three types, the feet line of track-point files, the user's number format
// of units text files, the 1024 limit and the files that cannot be used;
// and the colour scale of the shares.
#include "coverage/BestSiteBlocks.h"
#include "coverage/BestSiteWaypoints.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Writes small waypoint files into a temporary folder and compares what ReadWaypointFile returns,
// from status and error text to the points themselves, with values worked out by hand. Each test
// gets its own fixture object and so an empty folder, which lets a name such as units.txt come
// back. Two tests switch the default locale of the whole process and put it back before their
// first assertion. The share colours, the legend and the block grid need no files and are checked
// by direct calls.
class WaypointFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(WaypointFiles, TrackPointsFromLineSevenInMetresOrFeet) {
    const QByteArray head = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n";
    const QByteArray rest = "0,2,255,Route,0,0,2,8421376\r\n0\r\n3\r\n"
                            "46.5,7.25,1,1000.0,0,,\r\n"
                            "  46.6 ,7.3x,0\r\n"
                            "46.7,7.35,0,-777,0,0,0,0,0,0,0\r\n";   // 11 fields: not a point
    // The first element spells out std::pair so that the list's type can be deduced; the others
    // convert to it. "FEET  " shows that neither case nor trailing blanks matter to the unit.
    for (const auto& [unitLine, factor] : {std::pair{"Altitude is in Feet", 0.3048f}, {"Altitude is in metres", 1.0f},
                                           {"FEET  ", 0.3048f}}) {
        const WaypointFile f = ReadWaypointFile(write(QStringLiteral("route.PLT"), head + unitLine + "\r\n" + rest));
        ASSERT_EQ(f.status, WaypointFileStatus::Read) << qPrintable(f.error);
        EXPECT_TRUE(f.elevationInFile);
        ASSERT_EQ(f.waypoints.size(), 2u) << unitLine;
        EXPECT_FLOAT_EQ(f.waypoints[0].latitude_deg, 46.5f);
        EXPECT_FLOAT_EQ(f.waypoints[0].longitude_deg, 7.25f);
        EXPECT_FLOAT_EQ(f.waypoints[0].elevation_m, 1000.0f * factor) << unitLine;
        // Leading numbers; no altitude field gives 0.
        EXPECT_FLOAT_EQ(f.waypoints[1].latitude_deg, 46.6f);
        EXPECT_FLOAT_EQ(f.waypoints[1].longitude_deg, 7.3f);
        EXPECT_FLOAT_EQ(f.waypoints[1].elevation_m, 0.0f);
    }
}

// The row with two fields is dropped without an error, so waypoints[1] comes from the row after
// it. The comma inside the quoted name does not cost that row its place.
TEST_F(WaypointFiles, LabelsGiveNoElevation) {
    const WaypointFile f = ReadWaypointFile(write(QStringLiteral("labels.dat"),
                                                  "Velatra Labels\r\nFF0000,46.25,7.5,\"Hut, upper\",0,-1\r\n"
                                                  "00FF00,46.3\r\n0000FF,46.35,7.55,Peak,4,FFFFFF\r\n"));
    ASSERT_EQ(f.status, WaypointFileStatus::Read);
    EXPECT_FALSE(f.elevationInFile);
    ASSERT_EQ(f.waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(f.waypoints[0].latitude_deg, 46.25f);
    EXPECT_FLOAT_EQ(f.waypoints[1].longitude_deg, 7.55f);
    // The 4 in this row's fifth field must not be taken for an elevation.
    EXPECT_FLOAT_EQ(f.waypoints[1].elevation_m, 0.0f);
}

TEST_F(WaypointFiles, UnitsTextInACommaDecimalLocale) {
    // A default-constructed QLocale copies the current default, which is what has to be put back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const WaypointFile f = ReadWaypointFile(
        write(QStringLiteral("units.txt"), "Name\tEnabled\tLatitude\tLongitude\tElevation\tIcon\tFore\tStyle\tBack\n"
                                           "Hill\t1\t46,5\t7,25\t1234,5\t1\t0\t0\t16777215\tdesc\n"
                                           "Short\t1\t46,6\t7,3\n"
                                           "Dot\t1\t46.75\t7.5\t10\t1\t0\t0\n"));
    // Restored before the assertions, since a failing ASSERT leaves the function and later tests
    // would then run with German numbers.
    QLocale::setDefault(saved);
    ASSERT_EQ(f.status, WaypointFileStatus::Read) << qPrintable(f.error);
    EXPECT_TRUE(f.elevationInFile);
    // The row named Short has four fields and is skipped, while Dot, without the last column,
    // still counts; waypoints[1] is therefore Dot.
    ASSERT_EQ(f.waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(f.waypoints[0].latitude_deg, 46.5f);
    EXPECT_FLOAT_EQ(f.waypoints[0].longitude_deg, 7.25f);
    EXPECT_FLOAT_EQ(f.waypoints[0].elevation_m, 1234.5f);
    // The program's own "." is read too.
    EXPECT_FLOAT_EQ(f.waypoints[1].latitude_deg, 46.75f);
}

// A units text file the program wrote, with three decimals, read under a
// locale that groups thousands with ".": "45.123" once became 45123 and
// "-73.500" -73500.
TEST_F(WaypointFiles, ThreeDecimalUnitsTextUnderGerman) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const WaypointFile f = ReadWaypointFile(
        write(QStringLiteral("units.txt"), "Name\tEnabled\tLatitude\tLongitude\tElevation\tIcon\tFore\tStyle\tBack\n"
                                           "Mast\t1\t45.123\t-73.500\t1.250\t1\t0\t0\t16777215\n"));
    QLocale::setDefault(saved);
    ASSERT_EQ(f.status, WaypointFileStatus::Read) << qPrintable(f.error);
    ASSERT_EQ(f.waypoints.size(), 1u);
    EXPECT_FLOAT_EQ(f.waypoints[0].latitude_deg, 45.123f);
    EXPECT_FLOAT_EQ(f.waypoints[0].longitude_deg, -73.5f);
    EXPECT_FLOAT_EQ(f.waypoints[0].elevation_m, 1.25f);
}

TEST_F(WaypointFiles, AtMost1024Waypoints) {
    const auto rows = [](int n) {
        QByteArray b = "Velatra Labels\r\n";
        // Steps of 0.0001 degree keep the latitudes distinct with four decimals: 1024 rows run
        // from 46.0000 to 46.1023.
        for (int i = 0; i < n; ++i) b += "FF," + QByteArray::number(46 + i * 1e-4, 'f', 4) + ",7.5,P,0,-1\r\n";
        return b;
    };
    const WaypointFile full = ReadWaypointFile(write(QStringLiteral("full.dat"), rows(kMaxWaypoints)));
    ASSERT_EQ(full.status, WaypointFileStatus::Read);
    EXPECT_EQ(full.waypoints.size(), std::size_t(kMaxWaypoints));
    const QString over = write(QStringLiteral("over.dat"), rows(kMaxWaypoints + 1));
    const WaypointFile tooMany = ReadWaypointFile(over);
    EXPECT_EQ(tooMany.status, WaypointFileStatus::TooMany);
    EXPECT_TRUE(tooMany.error.contains(QStringLiteral("Too many waypoints (max=1024)")));
    EXPECT_TRUE(tooMany.error.contains(QStringLiteral("over.dat")));
}

// One file that cannot be used and the outcome expected for it. A null contents leaves the file
// unwritten, while "" writes an empty one, so the missing and the empty case stay apart. The name
// becomes part of the test's name and has to be unique.
struct BadCase {
    const char* name;
    const char* file;         // written unless null
    const char* contents;
    WaypointFileStatus status;
    const char* says;         // part of the message
};

class BadWaypointFiles : public WaypointFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadWaypointFiles, SayWhatIsWrongNamingTheFile) {
    const BadCase& c = GetParam();
    const QString path = dir.filePath(QLatin1String(c.file));
    if (c.contents) write(QLatin1String(c.file), c.contents);
    const WaypointFile f = ReadWaypointFile(path);
    EXPECT_EQ(f.status, c.status);
    EXPECT_TRUE(f.error.contains(QLatin1String(c.file))) << qPrintable(f.error);
    EXPECT_TRUE(f.error.contains(QLatin1String(c.says))) << qPrintable(f.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadWaypointFiles,
    ::testing::Values(
        BadCase{"unknown_type", "route.gpx", "<gpx/>", WaypointFileStatus::UnknownType, "unknown waypoint file type"},
        BadCase{"missing", "absent.plt", nullptr, WaypointFileStatus::Missing, "does not exist"},
        BadCase{"abc_latitude", "units.txt", "head\nA\t1\tabc\t7.5\t100\t1\t0\t0\n", WaypointFileStatus::BadNumber,
                "line 2: the latitude \"abc\" is not a number"},
        BadCase{"units_text_with_a_unit", "units.txt", "head\nA\t1\t45.5\t7.5 E\t100\t1\t0\t0\n",
                WaypointFileStatus::BadNumber, "line 2: the longitude \"7.5 E\" is not a number"},
        BadCase{"labels_text_in_a_number", "labels.dat", "Velatra Labels\r\nFF,46.25,7.5,P,0,-1\r\nFF,46.3,7.5x,Q,0,-1\r\n",
                WaypointFileStatus::BadNumber, "line 3: the longitude \"7.5x\" is not a number"},
        BadCase{"empty", "empty.plt", "", WaypointFileStatus::Empty, "no waypoints"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaypointFiles, AFolderIsUnreadable) {
    // A folder with a known extension passes the type check and does exist, which leaves the
    // failed read as the reason reported.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.plt")));
    const WaypointFile f = ReadWaypointFile(dir.filePath(QStringLiteral("folder.plt")));
    EXPECT_EQ(f.status, WaypointFileStatus::Unreadable);
    EXPECT_TRUE(f.error.contains(QStringLiteral("folder.plt")));
}

// Targets reached out of all targets, the scale's limits in percent and the colour expected.
// Colours 1 to 11 run from minimum to maximum; 0 lies off the scale.
struct ColourCase {
    int count, targets;
    float minPercent, maxPercent;
    int colour;
};

class ShareColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ShareColours, OnTheScaleFromMinimumToMaximum) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(BestSiteColourIndex(c.count, c.targets, c.minPercent, c.maxPercent), c.colour)
        << c.count << "/" << c.targets << " in " << c.minPercent << ".." << c.maxPercent;
}

// With unequal limits the colours follow v = 1 + 10 * (percent - minimum) / (maximum - minimum),
// rounded: 1 of 2 in 0..100 gives 6, and 80 % in 90..100 gives -9, which ends as 0. Equal limits
// leave nothing to divide by, so a share at or above the limit gets 11 and a lower one 0. Having
// no targets gives 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ShareColours,
    ::testing::Values(ColourCase{0, 3, 0, 100, 1},        // minimum 0: nothing reached is colour 1
                      ColourCase{3, 3, 0, 100, 11}, ColourCase{1, 2, 0, 100, 6},
                      ColourCase{9, 10, 90, 100, 1}, ColourCase{10, 10, 90, 100, 11},
                      ColourCase{8, 10, 90, 100, 0},      // 80 %: a whole window below
                      ColourCase{1, 8, 0, 50, 4},         // 12.5 %: v = 3.5, halves to even
                      ColourCase{3, 8, 0, 50, 8},         // 37.5 %: v = 8.5
                      ColourCase{1, 4, 0, 50, 6},          // 25 % of 0..50: v = 6
                      // Equal limits: a threshold map.
                      ColourCase{2, 3, 66, 66, 11}, ColourCase{1, 2, 50, 50, 11}, ColourCase{0, 2, 50, 50, 0},
                      ColourCase{0, 2, 0, 0, 11}, ColourCase{0, 0, 0, 100, 0}));

// Neighbouring thresholds lie a tenth of the range apart: index 5 of 90..100 is 90 + 5 * 1 = 95.
// Equal limits repeat the one value.
TEST(ShareLegend, ThresholdsFromMinimumToMaximum) {
    const auto t = BestSiteLegendThresholds(90, 100);
    EXPECT_FLOAT_EQ(t[0], 90);
    EXPECT_FLOAT_EQ(t[5], 95);
    EXPECT_FLOAT_EQ(t[10], 100);
    for (float x : BestSiteLegendThresholds(40, 40)) EXPECT_FLOAT_EQ(x, 40);
}

TEST(BestSiteGrid, BlocksAcrossThePictureAndTheSelection) {
    PictureGeoRef picture;
    picture.ScaleWidth = 102;   // 20.4 blocks: 20
    picture.ScaleHeight = 67;   // 13.4 blocks: 13
    // Blocks of 5 pixels, with a selection from 10 to 30 across and 0 to 20 down. Part blocks at
    // the picture's edge are dropped, and a block belongs to the selection by its centre.
    const BestSiteGrid grid = BestSiteGridFor(picture, 5, PixelBounds{10, 30, 0, 20});
    EXPECT_EQ(grid.lastColumn, 19);
    EXPECT_EQ(grid.lastRow, 12);
    EXPECT_FLOAT_EQ(grid.centreX(3), 17.5f);
    EXPECT_TRUE(grid.blockTaken(2, 0));    // centre 12.5
    EXPECT_FALSE(grid.blockTaken(1, 0));   // 7.5 left of the selection
    EXPECT_FALSE(grid.blockTaken(6, 0));   // 32.5 right of it
    EXPECT_FALSE(grid.rowTaken(4));        // 22.5 below it
    // Columns far beyond 32767 pixels keep their place.
    picture.ScaleWidth = 70000;
    // Without a selection the grid still spans the picture: 70000 / 50 = 1400 columns, the last
    // centred at 1399 * 50 + 25 = 69975, which a 16-bit integer could not hold.
    const BestSiteGrid wide = BestSiteGridFor(picture, 50, std::nullopt);
    EXPECT_EQ(wide.lastColumn, 1399);
    EXPECT_FLOAT_EQ(wide.centreX(1399), 69975.0f);
}

} // namespace
