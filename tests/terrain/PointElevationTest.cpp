// The point elevation readers on tiles written by GDAL, checked against
// GDAL's own reading of the same tiles.
#include "SrtmFixture.h"

#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/SrtmTiles.h"
#include "tests/terrain/ElevationTiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPointF>

#include <limits>

using namespace terrain;
using namespace terraintest;

namespace {

// Uneven terrain: neighbouring posts differ, so a post read from the wrong
// place shows.
int rugged(int c, int r) { return int((c * 7919L + r * 104729L + (c * r) % 977) % 3001) - 150; }

class PointElevationTest : public SrtmTest {
protected:
    void useLayers(std::initializer_list<std::pair<int, std::pair<std::int16_t, QString>>> layers) {
        auto& src = state().elevationSources;
        src.DATASOURCE.fill(SourceType::None);
        for (const auto& [i, l] : layers) {
            src.DATASOURCE[std::size_t(i)] = l.first;
            src.DRV[std::size_t(i)] = l.second;
        }
    }

    // Bilinear values from GDAL's reading of the four posts around each
    // (x, y) (columns from the west, rows from the north), in one run.
    static std::vector<double> gdalBilinear(const QString& file, const std::vector<QPointF>& at) {
        QList<QPoint> pixels;
        for (const QPointF& p : at) {
            const int c = int(std::floor(p.x())), r = int(std::floor(p.y()));
            pixels << QPoint(c, r) << QPoint(c + 1, r) << QPoint(c, r + 1) << QPoint(c + 1, r + 1);
        }
        const std::vector<int> v = GdalPixelValues(file, pixels);
        std::vector<double> out;
        if (v.size() != 4 * at.size()) return out;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double fx = at[i].x() - std::floor(at[i].x()), fy = at[i].y() - std::floor(at[i].y());
            const int* e = &v[4 * i];
            out.push_back(((1 - fx) * e[0] + fx * e[1]) * (1 - fy) + fy * ((1 - fx) * e[2] + fx * e[3]));
        }
        return out;
    }
};

struct Point {
    double lat, lon;
};

TEST_F(PointElevationTest, SrtmAgreesWithGdal) {
    const QString file = GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, rugged);
    ASSERT_FALSE(file.isEmpty());
    const std::vector<Point> points{{45.5, -73.5}, {45.123456, -73.987654}, {45.999, -73.001},
                                    {45.0004, -73.9996}, {45.73, -73.27}};
    std::vector<QPointF> at;
    for (const Point p : points) at.emplace_back((p.lon + 74) * 1200, (46 - p.lat) * 1200);
    const std::vector<double> want = gdalBilinear(file, at);
    ASSERT_EQ(want.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        float e = 0;
        ASSERT_TRUE(GetSrtmElevation(points[i].lat, points[i].lon, e, layer.path())) << i;
        EXPECT_NEAR(e, want[i], 1e-3) << points[i].lat << " " << points[i].lon;
    }
}

TEST_F(PointElevationTest, SourceElevationIsRoundedToTwoDecimals) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int c, int) { return c; }).isEmpty());
    useLayers({{0, {SourceType::Srtm, layer.path()}}});
    float e = 0;
    // 1/3 of the way from post 123 to post 124.
    EXPECT_EQ(GetSourceElevation(45.5, -74 + (123 + 1.0 / 3) / 1200, e), 0);
    EXPECT_FLOAT_EQ(e, 123.33f);
    EXPECT_EQ(GetSourceElevation(45.5, -74 + (123 + 0.456) / 1200, e), 0);
    EXPECT_FLOAT_EQ(e, 123.46f);
}

TEST_F(PointElevationTest, PointOnANorthEdgeBelongsToTheTileAbove) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int, int) { return 100; }).isEmpty());
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 46, -74, kSrtm3Intervals, [](int, int) { return 500; }).isEmpty());
    float e = 0;
    ASSERT_TRUE(GetSrtmElevation(46.0, -73.5, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 500);
    ASSERT_TRUE(GetSrtmElevation(45.9999, -73.5, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 100);
}

TEST_F(PointElevationTest, Longitude180IsLookedUpAtMinus180) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 0, -180, kSrtm3Intervals, [](int, int) { return 42; }).isEmpty());
    useLayers({{0, {SourceType::Srtm, layer.path()}}});
    float e = 0;
    EXPECT_EQ(GetSourceElevation(0.5, 180.0, e), 0);
    EXPECT_FLOAT_EQ(e, 42);
    EXPECT_EQ(GetSourceElevation(0.5, 540.0, e), 0);
    EXPECT_FLOAT_EQ(e, 42);
}

// In a folder of sub-tiles only sub-tiles are read.
TEST_F(PointElevationTest, SubTileFolderReadsTheNinthOfThePoint) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int, int) { return 100; }).isEmpty());
    ASSERT_TRUE(WriteHgt(layer.filePath("N45W074T34.hgt"), kSrtm3Intervals, [](int, int) { return 777; }));
    float e = 0;
    // Ninth-row 3 (45 + 2/9 .. 45 + 3/9), ninth-column 4 (-74 + 3/9 .. -74 + 4/9).
    ASSERT_TRUE(GetSrtmElevation(45.25, -73.6, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 777);
    EXPECT_FALSE(GetSrtmElevation(45.5, -73.5, e, layer.path()));
    EXPECT_EQ(e, kNoPointElevation_m);
}

// A 1 arc-second tile holds more pages than a reader keeps: a profile there
// and back again reads pages anew after dropping them, and posts that lie
// on two pages; every point still agrees with GDAL.
TEST_F(PointElevationTest, AProfileAcrossMorePagesThanAreKeptReadsEveryPostRight) {
    const QString file = GdalSrtmTile(layer.path(), 45, -74, kSrtm1Intervals, rugged);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_GT(QFileInfo(file).size() / kReaderPageBytes, kReaderPagesHeld);
    std::vector<Point> points;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 400; ++i) {
            const double f = pass == 0 ? i / 400.0 : 1 - i / 400.0;
            points.push_back({45.0002 + 0.9995 * f, -73.9997 + 0.9991 * (f * f)});
        }
    std::vector<QPointF> at;
    for (const Point p : points) at.emplace_back((p.lon + 74) * 3600, (46 - p.lat) * 3600);
    const std::vector<double> want = gdalBilinear(file, at);
    ASSERT_EQ(want.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        float e = 0;
        ASSERT_TRUE(GetSrtmElevation(points[i].lat, points[i].lon, e, layer.path())) << i;
        EXPECT_NEAR(e, want[i], 1e-3) << i << ": " << points[i].lat << " " << points[i].lon;
    }
}

// A tile cut short while it is open (rewritten in place by another program)
// answers for the posts it still holds and no-data beyond them, never values
// from outside the file.
TEST_F(PointElevationTest, ATileCutShortWhileOpenAnswersOnlyForThePostsItHolds) {
    const QString file = GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int, int) { return 77; });
    ASSERT_FALSE(file.isEmpty());
    float e = 0;
    ASSERT_TRUE(GetSrtmElevation(45.95, -73.5, e, layer.path()));   // opens it
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(2 * 1201 * 600));   // the northern half of the rows
    }
    EXPECT_TRUE(GetSrtmElevation(45.9, -73.5, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 77);
    EXPECT_FALSE(GetSrtmElevation(45.1, -73.5, e, layer.path()));
    EXPECT_EQ(e, kNoPointElevation_m);
}

TEST_F(PointElevationTest, VoidAndMissingTileAnswerFalse) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int c, int) {
                     return c < 600 ? int(kSrtmVoid) : 10;
                 }).isEmpty());
    float e = 0;
    EXPECT_FALSE(GetSrtmElevation(45.5, -73.9, e, layer.path()));
    EXPECT_EQ(e, kNoPointElevation_m);
    EXPECT_TRUE(GetSrtmElevation(45.5, -73.2, e, layer.path()));
    EXPECT_FALSE(GetSrtmElevation(12.5, 10.5, e, layer.path()));
    EXPECT_FALSE(GetSrtmElevation(std::nan(""), 10.5, e, layer.path()));
}

// The reader keeps its tile open between calls; the poll timer closes it
// after 5 s without use. (The tile is removed from disk after the first
// call: only an open file still answers.)
TEST_F(PointElevationTest, TileStaysOpenUntilIdleForFiveSeconds) {
    double now = 1000;
    SetElevationReaderClock([&] { return now; });
    const QString file = GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int, int) { return 321; });
    float e = 0;
    ASSERT_TRUE(GetSrtmElevation(45.5, -73.5, e, layer.path()));
    ASSERT_TRUE(QFile::remove(file));
    now += 3;
    CloseIdleElevationFiles();
    EXPECT_TRUE(GetSrtmElevation(45.6, -73.4, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 321);
    now += 4.9;
    CloseIdleElevationFiles();
    EXPECT_TRUE(elevationReaderCache().slot(ReaderSlot::Srtm).isOpen());
    now += 0.2;
    CloseIdleElevationFiles();
    EXPECT_FALSE(elevationReaderCache().slot(ReaderSlot::Srtm).isOpen());
    EXPECT_FALSE(GetSrtmElevation(45.6, -73.4, e, layer.path()));
    SetElevationReaderClock({});
}

// DTED cells written by GDAL: levels by size, longitude spacing by latitude
// zone (the same on both sides of the equator), signed-magnitude values.
struct DtedCase {
    const char* name;
    int cellLat, cellLon;
    int lonIntervals;   // at level 0
};

class DtedPoints : public PointElevationTest, public ::testing::WithParamInterface<DtedCase> {};

TEST_P(DtedPoints, AgreeWithGdal) {
    const DtedCase& k = GetParam();
    const QString lonFolder = QString("%1%2").arg(k.cellLon < 0 ? 'W' : 'E').arg(std::abs(k.cellLon), 3, 10, QChar('0'));
    const QString cell = QString("%1%2").arg(k.cellLat < 0 ? 'S' : 'N').arg(std::abs(k.cellLat), 2, 10, QChar('0'));
    ASSERT_TRUE(QDir(layer.path()).mkpath(lonFolder));
    const QString file = layer.filePath(lonFolder + "/" + cell + ".dt0");
    ASSERT_TRUE(GdalDtedCell(file, k.cellLat, k.cellLon, k.lonIntervals, 120,
                             [](int c, int r) { return rugged(c, r) / 4 - 200; }));
    const std::vector<Point> fractions{{0.5, 0.5}, {0.1234, 0.8765}, {0.999, 0.001}, {0.02, 0.97}};
    std::vector<QPointF> at;
    for (const Point f : fractions) at.emplace_back(f.lon * k.lonIntervals, (1 - f.lat) * 120);
    const std::vector<double> want = gdalBilinear(file, at);
    ASSERT_EQ(want.size(), fractions.size());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        const double lat = k.cellLat + fractions[i].lat, lon = k.cellLon + fractions[i].lon;
        float e = 0;
        ASSERT_TRUE(GetDtedElevation(lat, lon, e, layer.path())) << lat << " " << lon;
        EXPECT_NEAR(e, want[i], 1e-3) << lat << " " << lon;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, DtedPoints,
                         ::testing::Values(DtedCase{"north_45", 45, -74, 120}, DtedCase{"north_55", 55, 7, 60},
                                           DtedCase{"south_55", -55, 7, 60}, DtedCase{"south_49_50", -50, 7, 120},
                                           DtedCase{"south_50_51", -51, 7, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// GTOPO30: a tile of 4800 by 6000 cells (sparse: only a patch is written),
// read by GDAL through an EHdr header as the oracle.
TEST_F(PointElevationTest, Gtopo30AgreesWithGdal) {
    QDir(layer.path()).mkpath("W020N40");
    const QString dem = layer.filePath("W020N40/W020N40.dem");
    const int columns = 4800, rows = 6000;
    {
        QFile f(dem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(columns) * rows * 2));
        // Rows 1190..1210, columns 2390..2410 around 30 N, 0 E.
        for (int r = 1190; r <= 1210; ++r) {
            QByteArray line;
            for (int c = 2390; c <= 2410; ++c) {
                const int v = (r == 1200 && c == 2405) ? -9999 : rugged(c, r);
                line.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
            }
            ASSERT_TRUE(f.seek(2 * (qint64(r) * columns + 2390)));
            ASSERT_EQ(f.write(line), line.size());
        }
    }
    testsupport::WriteFile(layer.filePath("W020N40/W020N40.hdr"),
                           "BYTEORDER M\nLAYOUT BIL\nNROWS 6000\nNCOLS 4800\nNBANDS 1\nNBITS 16\n"
                           "PIXELTYPE SIGNEDINT\nULXMAP -19.99583333333333\nULYMAP 39.99583333333333\n"
                           "XDIM 0.00833333333333333\nYDIM 0.00833333333333333\n");
    const std::vector<Point> points{{30.0, 0.0}, {30.0123, -0.0321}, {29.99, 0.06}};
    std::vector<QPointF> at;
    for (const Point p : points) at.emplace_back((p.lon + 20) * 120 - 0.5, (40 - p.lat) * 120 - 0.5);
    const std::vector<double> want = gdalBilinear(dem, at);
    ASSERT_EQ(want.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        float e = 0;
        ASSERT_TRUE(GetGtopo30Elevation(points[i].lat, points[i].lon, e, layer.path())) << i;
        EXPECT_NEAR(e, want[i], 1e-3) << points[i].lat << " " << points[i].lon;
    }
    float e = 0;
    // Next to the ocean value -9999 (row 1200, column 2405): no answer.
    EXPECT_FALSE(GetGtopo30Elevation(40 - 1200.5 / 120, -20 + 2405.2 / 120, e, layer.path()));
}

// With GTOPO30 below and SRTM on top, an SRTM void answers from GTOPO30.
TEST_F(PointElevationTest, LayersAnswerFromTheTopDown) {
    QTemporaryDir gtopo;
    QDir(gtopo.path()).mkpath("W100N90");
    {
        QFile f(gtopo.filePath("W100N90/W100N90.dem"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4800LL * 6000 * 2));   // all zeros: sea level
    }
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [](int c, int) {
                     return c < 600 ? int(kSrtmVoid) : 250;
                 }).isEmpty());
    useLayers({{0, {SourceType::Gtopo30, gtopo.path()}}, {2, {SourceType::Globe, layer.path()}},
               {4, {SourceType::Srtm, layer.path()}}});
    state().elevationSources.mapNoData = -77;
    float e = 0;
    EXPECT_EQ(GetSourceElevation(45.5, -73.2, e), 4);
    EXPECT_FLOAT_EQ(e, 250);
    EXPECT_EQ(GetSourceElevation(45.5, -73.9, e), 0);
    EXPECT_FLOAT_EQ(e, 0);
    EXPECT_EQ(GetSourceElevation(-30.5, 10.5, e), -1);
    EXPECT_FLOAT_EQ(e, -77);
}

// Positions off the earth answer "no data" in every format reader, whatever
// the folder holds: turning them into tile or post numbers is undefined.
struct OffEarth {
    const char* name;
    double lat, lon;
};
void PrintTo(const OffEarth& c, std::ostream* os) { *os << c.name; }

class OffEarthPoints : public PointElevationTest, public ::testing::WithParamInterface<OffEarth> {};

TEST_P(OffEarthPoints, AnswerNoDataInEveryReader) {
    const OffEarth& c = GetParam();
    // A tile the SRTM reader does answer from, so that the refusal comes
    // from the position.
    ASSERT_TRUE(WriteHgt(layer.filePath("N45W074.hgt"), kSrtm3Intervals, [](int, int) { return 250; }));
    float e = 0;
    ASSERT_TRUE(GetSrtmElevation(45.5, -73.5, e, layer.path()));

    using Reader = bool (*)(double, double, float&, const QString&);
    const std::pair<const char*, Reader> readers[] = {{"SRTM", GetSrtmElevation},
                                                      {"DTED", GetDtedElevation},
                                                      {"GTOPO30", GetGtopo30Elevation},
                                                      {"GLOBE", GetGlobeElevation},
                                                      {"BIL", GetBilElevation}};
    for (const auto& [name, read] : readers) {
        e = 123;
        EXPECT_FALSE(read(c.lat, c.lon, e, layer.path())) << name;
        EXPECT_EQ(e, kNoPointElevation_m) << name;
    }
    useLayers({{0, {SourceType::Srtm, layer.path()}}, {1, {SourceType::Globe, layer.path()}}});
    state().elevationSources.mapNoData = -77;
    EXPECT_EQ(GetSourceElevation(c.lat, c.lon, e), -1);
    EXPECT_FLOAT_EQ(e, -77);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Positions, OffEarthPoints,
    ::testing::Values(OffEarth{"nan_latitude", kNaN, -73.5}, OffEarth{"nan_longitude", 45.5, kNaN},
                      OffEarth{"infinite_latitude", kInf, -73.5}, OffEarth{"minus_infinite_longitude", 45.5, -kInf},
                      OffEarth{"latitude_1e30", 1e30, -73.5}, OffEarth{"longitude_minus_1e30", 45.5, -1e30},
                      OffEarth{"latitude_91", 91, -73.5}, OffEarth{"latitude_past_the_south_pole", -90.0001, -73.5},
                      OffEarth{"both_1e30", 1e30, 1e30}),
    [](const auto& info) { return std::string(info.param.name); });

// The format readers take longitudes within -180..180 only; bringing one
// back from further out is GetSourceElevation's work
// (Longitude180IsLookedUpAtMinus180).
TEST_F(PointElevationTest, FormatReadersDoNotWrapLongitudes) {
    ASSERT_TRUE(WriteHgt(layer.filePath("N45W074.hgt"), kSrtm3Intervals, [](int, int) { return 250; }));
    float e = 0;
    ASSERT_TRUE(GetSrtmElevation(45.5, -73.5, e, layer.path()));
    for (const double lon : {-73.5 + 360, -73.5 - 360, 181.0, -181.0}) {
        EXPECT_FALSE(GetSrtmElevation(45.5, lon, e, layer.path())) << lon;
        EXPECT_EQ(e, kNoPointElevation_m) << lon;
    }
    useLayers({{0, {SourceType::Srtm, layer.path()}}});
    EXPECT_EQ(GetSourceElevation(45.5, -73.5 + 360, e), 0);
    EXPECT_FLOAT_EQ(e, 250);
}

TEST(LayerFolders, DriveLettersNameTheRoot) {
    EXPECT_EQ(LayerFolderPath("C"), QStringLiteral("/"));
    EXPECT_EQ(LayerFolderPath(" d "), QStringLiteral("/"));
    EXPECT_EQ(LayerFolderPath("c:"), QStringLiteral("/"));
    EXPECT_EQ(LayerFolderPath("c:\\srtm\\"), QStringLiteral("/srtm/"));
    EXPECT_EQ(LayerFolderPath("/data/Tiles"), QStringLiteral("/data/Tiles/"));
    EXPECT_EQ(LayerFolderPath("tiles\\n45"), QStringLiteral("tiles/n45/"));
}

TEST(LayerFolders, AnEmptySettingNamesNoFolder) {
    for (const char* unset : {"", "  "}) {
        EXPECT_EQ(LayerFolderPath(unset), QString()) << unset;
        EXPECT_FALSE(LayerFolderSet(unset)) << unset;
    }
    EXPECT_TRUE(LayerFolderSet("C"));
    EXPECT_TRUE(LayerFolderSet("/data/Tiles"));
    // A layer nobody edited.
    for (const QString& folder : ElevationSources{}.DRV) EXPECT_FALSE(LayerFolderSet(folder));
}

// Tiles in the working folder are not those of a layer without a folder:
// the look-ups never fall back to relative paths.
TEST_F(PointElevationTest, NoFolderNeverMeansTheWorkingFolder) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, rugged).isEmpty());
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(layer.path()));
    float e = 0;
    EXPECT_FALSE(GetSrtmElevation(45.5, -73.5, e, QString()));
    EXPECT_EQ(FindTileFile(QString(), QStringLiteral("N45W074.hgt")), QString());
    EXPECT_TRUE(TileFilesMatching(QString(), QStringLiteral("*.hgt")).isEmpty());
    EXPECT_EQ(FindTileFile(QStringLiteral("."), QStringLiteral("N45W074.hgt")), QStringLiteral("./N45W074.hgt"));
    EXPECT_TRUE(GetSrtmElevation(45.5, -73.5, e, QStringLiteral(".")));
    QDir::setCurrent(oldCurrent);
}

} // namespace
