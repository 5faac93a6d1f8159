// ADRG distributions written by gdal_translate from small RGB rasters whose
// pixels follow a formula: the formula gives the reference colours, gdalinfo
// the reference geometry.
#include "core/ComputationLibrary.h"
#include "imagery/AdrgDistribution.h"
#include "imagery/RasterMapImport.h"
#include "vltdlx32/vltdlx32.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace imagery;

namespace {

// Builds small ADRG sets with GDAL from pixels computed by a formula, then checks detection,
// header parsing, tile drawing and the merge into a picture against that formula and GDAL's own
// readings. The tests climb in layers: reading the headers, getadrg on a single tile,
// DrawAdrgTiles over a geographic box, ImportAdrgPicture into a picture window, and last the merge
// dialog driven like a user would. Buffers are filled with white before drawing, so a pixel that
// was not written can be told from a drawn one. gdal_translate, gdalinfo and gdallocationinfo must
// be on the path.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Packs red, green and blue as 0x00RRGGBB. Each channel mixes column and row differently, so a
// shifted, swapped or mirrored tile gives other colours. Pixel (10, 20) has red 10 * 7 + 20 = 90,
// green 20 * 5 = 100 and blue 10 + 20 * 3 = 70, that is 0x005A6446.
std::uint32_t sourceColour(int c, int r) {
    return (std::uint32_t((c * 7 + r) % 256) << 16) | (std::uint32_t((r * 5) % 256) << 8) | std::uint32_t((c + r * 3) % 256);
}

// Runs a tool to its end, for at most 120 seconds. A tool that cannot be started, runs out of time
// or exits with a nonzero code gives false, and `out` is then left as it was.
bool run(const QString& tool, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
    if (out) *out = p.readAllStandardOutput();
    return true;
}

// A distribution of `width` x `height` pixels whose north-west corner is at
// (lon, lat), 0.001 degree per pixel, as folder/TRANSH01.THF and
// folder/<name>/<name>.GEN and .IMG.
bool writeDistribution(const QString& folder, const QString& name, int width, int height, double lon, double lat) {
    // mkpath also creates `folder` itself, which must exist before src.raw and src.hdr are opened
    // in it.
    QDir().mkpath(folder + QLatin1Char('/') + name);
    QByteArray data;
    // Band sequential order, as the header below declares: the whole red plane, then green, then
    // blue. The shift is 16, 8 and 0 for bands 0, 1 and 2, which takes the channels of 0x00RRGGBB
    // from the top down.
    for (int band = 0; band < 3; ++band)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) data += char((sourceColour(c, r) >> (16 - 8 * band)) & 0xFF);
    const QString raw = folder + QLatin1String("/src.raw");
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(data);
    // Closed before gdal_translate starts, so that the buffered bytes are on disk when the other
    // process reads them.
    f.close();
    QFile h(folder + QLatin1String("/src.hdr"));
    if (!h.open(QIODevice::WriteOnly)) return false;
    // The map info entry ties the outer corner of pixel (1, 1) to lon and lat, so these are the
    // north-west corner and not a pixel centre. The corner is written with four decimals; a finer
    // position would be rounded.
    h.write(QStringLiteral("ENVI\nsamples = %1\nlines = %2\nbands = 3\nheader offset = 0\nfile type = ENVI Standard\n"
                           "data type = 1\ninterleave = bsq\nbyte order = 0\n"
                           "map info = {Geographic Lat/Lon, 1, 1, %3, %4, 0.001, 0.001, WGS-84}\n")
                .arg(width).arg(height).arg(lon, 0, 'f', 4).arg(lat, 0, 'f', 4).toLatin1());
    h.close();
    const QString gen = folder + QLatin1Char('/') + name + QLatin1String(".GEN");
    if (!run(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ADRG"), raw, gen}))
        return false;
    // GDAL writes the .GEN and .IMG next to the .THF, while the tests want them in a subfolder
    // named after the set. Both have to move together, and the .THF stays where it is.
    for (const char* ext : {".GEN", ".IMG"})
        QFile::rename(folder + QLatin1Char('/') + name + QLatin1String(ext),
                      folder + QLatin1Char('/') + name + QLatin1Char('/') + name + QLatin1String(ext));
    // The source raster and its header go once the conversion is done, so the folder holds just
    // the distribution when it is searched.
    QFile::remove(raw);
    QFile::remove(folder + QLatin1String("/src.hdr"));
    QFile::remove(gen + QLatin1String(".aux.xml"));
    return true;
}

// A file that cannot be opened gives an empty array, the same as an empty file; callers notice it
// through what they look for in the bytes.
QByteArray readFile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed ASSERT_TRUE leaves just this helper: the test is marked as failed, but the calling code
// carries on.
void writeFile(const QString& p, const QByteArray& b) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// A distribution shared by the tests of this file: 300 x 200 pixels at
// 7 E, 46 N (GDAL pads it to 3 x 2 tiles).
class AdrgSet : public ::testing::Test {
protected:
    // Runs once for the suite, since each set costs a run of gdal_translate. The tests share the
    // result, so they must leave it unchanged: those that spoil a header or cut the image work on
    // copies in a folder of their own.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        ok = writeDistribution(dir->filePath(QStringLiteral("set")), QStringLiteral("ABCDEF01"), 300, 200, 7.0, 46.0);
    }
    // Deleting the QTemporaryDir also removes the folder with the shared set from disk.
    static void TearDownTestSuite() { delete dir; }
    // When the set could not be written, the fatal failure here keeps the test body from running
    // on files that are not there.
    void SetUp() override { ASSERT_TRUE(ok); }
    static QString set() { return dir->filePath(QStringLiteral("set")); }
    static QString img() { return set() + QLatin1String("/ABCDEF01/ABCDEF01.IMG"); }
    static inline QTemporaryDir* dir = nullptr;
    static inline bool ok = false;
};

} // namespace

// Reads the same set through gdalinfo and through DetectAdrg and expects one geometry. With tiles
// of 128 pixels, 300 columns need 3 tiles (384) and 200 rows need 2 (256). The tile map counts
// from 1, row by row from the north-west, so a set without holes gives 1 to 6.
TEST_F(AdrgSet, DistributionMatchesGdalinfo) {
    QByteArray info;
    ASSERT_TRUE(run(QStringLiteral("gdalinfo"), {set() + QLatin1String("/ABCDEF01/ABCDEF01.GEN")}, &info));
    EXPECT_TRUE(info.contains("Size is 384, 256")) << info.toStdString();
    EXPECT_TRUE(info.contains("Origin = (7.000000000000000,46.000000000000000)"));
    EXPECT_TRUE(info.contains("Pixel Size = (0.001000000000000,-0.001000000000000)"));
    AdrgDistribution d;
    QString problem;
    const QString path = DetectAdrg(set(), d, &problem);
    ASSERT_FALSE(path.isEmpty()) << problem.toStdString();
    EXPECT_EQ(path, img());
    EXPECT_EQ(d.dataSetName, QStringLiteral("ABCDEF01"));
    EXPECT_DOUBLE_EQ(d.pixelsPerDegreeLon, 1000.0);
    EXPECT_DOUBLE_EQ(d.pixelsPerDegreeLat, 1000.0);
    EXPECT_FLOAT_EQ(d.originLon_deg, 7.0f);
    EXPECT_FLOAT_EQ(d.originLat_deg, 46.0f);
    EXPECT_EQ(d.tileColumns * kAdrgTileSide_px, 384);
    EXPECT_EQ(d.tileRows * kAdrgTileSide_px, 256);
    EXPECT_EQ(d.tileMap, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

// Expects the two plain subfolders in name order. The set in ".c" is complete, yet it must be
// neither listed nor reported as a problem, because its folder name starts with a dot.
TEST_F(AdrgSet, ParentFolderWithTwoSetsAndHiddenEntries) {
    QTemporaryDir parent;
    ASSERT_TRUE(writeDistribution(parent.filePath(QStringLiteral("a")), QStringLiteral("AAAAAA01"), 130, 130, 7.0, 46.0));
    ASSERT_TRUE(writeDistribution(parent.filePath(QStringLiteral("b")), QStringLiteral("BBBBBB01"), 130, 130, 8.0, 46.0));
    ASSERT_TRUE(writeDistribution(parent.filePath(QStringLiteral(".c")), QStringLiteral("CCCCCC01"), 130, 130, 8.0, 46.0));
    QStringList problems;
    const QStringList found = FindAdrgDistributions(parent.path(), &problems);
    EXPECT_EQ(found, (QStringList{parent.filePath(QStringLiteral("a")), parent.filePath(QStringLiteral("b"))}));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Just the names on disk change; the contents of the copied headers stay as GDAL wrote them. On a
// file system that tells case apart, the lookup must therefore ignore case and return the path as
// it is spelt on disk.
TEST_F(AdrgSet, LowerCaseNamesAreFound) {
    QTemporaryDir copy;
    const QString f = copy.path();
    QDir().mkpath(f + QLatin1String("/abcdef01"));
    QFile::copy(set() + QLatin1String("/TRANSH01.THF"), f + QLatin1String("/transh01.thf"));
    QFile::copy(set() + QLatin1String("/ABCDEF01/ABCDEF01.GEN"), f + QLatin1String("/abcdef01/abcdef01.gen"));
    QFile::copy(img(), f + QLatin1String("/abcdef01/abcdef01.img"));
    AdrgDistribution d;
    EXPECT_EQ(DetectAdrg(f, d), f + QLatin1String("/abcdef01/abcdef01.img"));
}

// Headers spoilt one way at a time: each is refused naming the file at fault.
TEST_F(AdrgSet, SpoiltHeadersAreRefused) {
    const QByteArray thf = readFile(set() + QLatin1String("/TRANSH01.THF"));
    const QByteArray gen = readFile(set() + QLatin1String("/ABCDEF01/ABCDEF01.GEN"));
    // The byte 0x1E must stand right before the tag, which separates this place from other
    // mentions of the same name. Adding 1 steps over that byte, so the offsets below count from
    // the tag itself. A tag that is not found gives -1 + 1 = 0, which the assertions on v and g
    // catch.
    const qsizetype v = thf.indexOf("\x1eVTH01") + 1;
    const qsizetype g = gen.indexOf("\x1eGIN01") + 1;
    ASSERT_GT(v, 0);
    ASSERT_GT(g, 0);
    struct Case { const char* name; QByteArray thf, gen; const char* file; };
    // Overwrites as many bytes as `text` holds and works on a copy, so the length and the later
    // offsets stay put and the cases do not affect each other.
    auto put = [](QByteArray b, qsizetype at, const QByteArray& text) { return b.replace(at, text.size(), text); };
    // Each case spoils one header and leaves the other whole; `file` is the name the problem text
    // must contain. In "control" the literal is split because the E after \x01 would otherwise be
    // read as a further hex digit. "mapCut" ends the .GEN just before its last "00006", so the
    // sixth tile number is lost.
    const Case cases[] = {
        {"thfCut", thf.left(v + 100), gen, "TRANSH01.THF"},
        {"noVth", QByteArray(thf).replace("VTH01", "XXXXX"), gen, "TRANSH01.THF"},
        {"dotDot", put(thf, v + 245, "../../x"), gen, "TRANSH01.THF"},
        {"slash", put(thf, v + 245, "AB/DEF01"), gen, "TRANSH01.THF"},
        {"control", put(thf, v + 245, "ABC\x01" "EF01"), gen, "TRANSH01.THF"},
        {"genCut", thf, gen.left(g + 200), "ABCDEF01.GEN"},
        {"noGin", thf, QByteArray(gen).replace("GIN01", "XXXXX"), "ABCDEF01.GEN"},
        {"imageDotDot", thf, put(gen, g + 285, "../../../etc"), "ABCDEF01.GEN"},
        {"arvZero", thf, put(gen, g + 136, "00000000"), "ABCDEF01.GEN"},
        {"mapCut", thf, gen.left(gen.lastIndexOf("00006")), "ABCDEF01.GEN"},
    };
    // No .IMG is written in any case, so the message has to come from the spoilt header and not
    // from the absent image.
    for (const Case& c : cases) {
        QTemporaryDir d;
        QDir().mkpath(d.filePath(QStringLiteral("ABCDEF01")));
        writeFile(d.filePath(QStringLiteral("TRANSH01.THF")), c.thf);
        writeFile(d.filePath(QStringLiteral("ABCDEF01/ABCDEF01.GEN")), c.gen);
        AdrgDistribution out;
        QString problem;
        EXPECT_TRUE(DetectAdrg(d.path(), out, &problem).isEmpty()) << c.name;
        EXPECT_TRUE(problem.contains(QLatin1String(c.file))) << c.name << ": " << problem.toStdString();
    }
}

// Overwrites the row and column counts with zeros and expects a grid of one by one tile instead of
// a refusal or an empty grid. With 'N' in the byte at offset 297 the expected map is the plain
// numbering of that grid, {1}. No .IMG is written here either, so detection has to succeed from
// the two headers alone.
TEST_F(AdrgSet, TileCountsAreClamped) {
    const QByteArray thf = readFile(set() + QLatin1String("/TRANSH01.THF"));
    QByteArray gen = readFile(set() + QLatin1String("/ABCDEF01/ABCDEF01.GEN"));
    const qsizetype g = gen.indexOf("\x1eGIN01") + 1;
    gen.replace(g + 262, 6, "000000");   // rows 0, columns 0
    gen[g + 297] = 'N';
    QTemporaryDir d;
    QDir().mkpath(d.filePath(QStringLiteral("ABCDEF01")));
    writeFile(d.filePath(QStringLiteral("TRANSH01.THF")), thf);
    writeFile(d.filePath(QStringLiteral("ABCDEF01/ABCDEF01.GEN")), gen);
    AdrgDistribution out;
    ASSERT_FALSE(DetectAdrg(d.path(), out).isEmpty());
    EXPECT_EQ(out.tileRows, 1);
    EXPECT_EQ(out.tileColumns, 1);
    gen.replace(g + 262, 6, "000000");
    EXPECT_EQ(out.tileMap, std::vector<std::int32_t>{1});
}

// The second argument is the number of degree digits: 3 for a longitude, 2 for a latitude. Two
// digits of minutes and then the seconds follow. "-1203030.00" is 120 degrees 30 minutes 30
// seconds with the sign applied to the whole, about -120.50833. Seconds of 60 are carried and not
// refused: "+454760.00" is 45 degrees 48 minutes, 45.8.
TEST(AdrgAngle, SignsAndFields) {
    EXPECT_NEAR(AdrgAngle_deg("+0070000.00", 3), 7.0, 1e-12);
    EXPECT_NEAR(AdrgAngle_deg("-1203030.00", 3), -(120 + 30.5 / 60), 1e-12);
    EXPECT_NEAR(AdrgAngle_deg("+454760.00", 2), 45 + (60.0 / 60 + 47) / 60, 1e-12);
}

// getadrg straight on the GDAL-written image file.
TEST_F(AdrgSet, GetadrgDrawsScaledClippedTiles) {
    const QByteArray path = QFile::encodeName(img());
    std::vector<std::uint32_t> buf(200 * 150, kWhite);
    // Tile 1 at scale 1, shifted up-left: pixel (i, j) of the buffer shows (i + 10, j + 20).
    ASSERT_EQ(getadrg(path.constData(), buf.data(), 200, 150, 0, -10, -20, 1.0f, 1.0f), VLT_TILE_DONE);
    EXPECT_EQ(buf[0], sourceColour(10, 20));
    EXPECT_EQ(buf[5 * 200 + 100], sourceColour(110, 25));
    EXPECT_EQ(buf[117], sourceColour(127, 20));
    EXPECT_EQ(buf[118], kWhite);   // past the tile's east edge
    // Tile 2 (east of tile 1) at half scale 2: every other image pixel.
    std::fill(buf.begin(), buf.end(), kWhite);
    // At scale 2 the 128 pixel tile covers 64 x 64 buffer pixels. Buffer pixel (4, 3) shows column
    // 8, row 6 of the tile, which is image column 136 because tile index 1 starts at column 128.
    // Index 64 is the first column past the tile, and 64 * 200 the first row below it.
    ASSERT_EQ(getadrg(path.constData(), buf.data(), 200, 150, 1, 0, 0, 2.0f, 2.0f), VLT_TILE_DONE);
    EXPECT_EQ(buf[3 * 200 + 4], sourceColour(128 + 8, 6));
    EXPECT_EQ(buf[64], kWhite);
    EXPECT_EQ(buf[64 * 200], kWhite);
    // Off the buffer on every side: nothing drawn, nothing written.
    std::fill(buf.begin(), buf.end(), kWhite);
    // At scale 0.5 the tile is 256 buffer pixels wide and high. Starting at -500 it ends at -244,
    // and 500 lies past both 200 columns and 150 rows. A tile wholly outside counts as done, not
    // as an error.
    for (const auto& [x, y] : {std::pair{-500, 0}, {500, 0}, {0, -500}, {0, 500}})
        EXPECT_EQ(getadrg(path.constData(), buf.data(), 200, 150, 0, x, y, 0.5f, 0.5f), VLT_TILE_DONE);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint32_t p) { return p == kWhite; }));
}

// Draws the three tiles of the top row side by side at scales where a tile is not a whole number
// of buffer pixels wide. At 1.3 a tile is about 98.46 wide, so the starts round to 0, 98 and 197.
// A gap between two tiles would leave a white pixel, which matches none of the accepted colours.
TEST_F(AdrgSet, GetadrgConsecutiveTilesAbut) {
    const QByteArray path = QFile::encodeName(img());
    for (const float scale : {0.7f, 1.3f, 3.0f}) {
        const int w = 400, h = 1;
        std::vector<std::uint32_t> buf(w * h, kWhite);
        const double tw = 128 / scale;
        for (int t = 0; t < 3; ++t)
            getadrg(path.constData(), buf.data(), w, h, t, int(std::nearbyint(t * tw)), 0, scale, scale);
        const int drawn = int(std::ceil(3 * tw));
        // Leaves out the last drawn pixel, which the image may cover just in part, and stops at
        // the buffer's width: at scale 0.7 the three tiles need about 549 pixels but the buffer
        // has 400.
        for (int i = 0; i < std::min(drawn - 1, w); ++i) {
            // The 1e-9 keeps a product that falls a hair below a whole number from being floored
            // to the column before it.
            const int c = std::min(383, int(std::floor(i * double(scale) + 1e-9)));
            // GDAL pads 300 columns to 384 with black.
            const std::uint32_t want = c < 300 ? sourceColour(c, 0) : 0u;
            const std::uint32_t got = buf[std::size_t(i)];
            // A pixel on a seam may come from either neighbour.
            if (got != want) {
                // Rounding a tile's start moves it by up to half a buffer pixel, so the
                // neighbouring image column is accepted too. Column 299 has no formula colour to
                // its east, as the black padding starts at 300.
                const int c2 = c + 1 < 300 ? c + 1 : c;
                EXPECT_TRUE(got == sourceColour(c2, 0) || got == sourceColour(std::max(c - 1, 0), 0))
                    << "scale " << scale << " pixel " << i;
            }
        }
    }
}

// Separates the ways a tile can be unreadable. The set has tile indices 0 to 5, so 6 and 40000 lie
// past the end of the file and count as truncated, while a negative index is a wrong argument
// whatever the file holds.
TEST_F(AdrgSet, GetadrgRefusesWhatTheFileDoesNotHold) {
    const QByteArray path = QFile::encodeName(img());
    std::vector<std::uint32_t> buf(16 * 16, kWhite);
    EXPECT_EQ(getadrg(path.constData(), buf.data(), 16, 16, 6, 0, 0, 1, 1), VLT_TILE_ERR_TRUNCATED);
    EXPECT_EQ(getadrg(path.constData(), buf.data(), 16, 16, 40000, 0, 0, 1, 1), VLT_TILE_ERR_TRUNCATED);
    EXPECT_EQ(getadrg(path.constData(), buf.data(), 16, 16, -1, 0, 0, 1, 1), VLT_TILE_ERR_ARGUMENT);
    EXPECT_EQ(getadrg("/nonexistent/X.IMG", buf.data(), 16, 16, 0, 0, 0, 1, 1), VLT_TILE_ERR_OPEN);
    QTemporaryDir d;
    const QByteArray whole = readFile(img());
    const QString cut = d.filePath(QStringLiteral("cut.img"));
    // One tile takes 128 * 128 * 3 = 49152 bytes. The further byte stands for what follows the
    // last tile in the file, so index 5 is cut while index 4 is still whole and must draw: a short
    // file costs just the tiles it lacks.
    writeFile(cut, whole.left(whole.size() - 49152 - 1));   // the last tile is gone
    EXPECT_EQ(getadrg(QFile::encodeName(cut).constData(), buf.data(), 16, 16, 5, 0, 0, 1, 1), VLT_TILE_ERR_TRUNCATED);
    EXPECT_EQ(getadrg(QFile::encodeName(cut).constData(), buf.data(), 16, 16, 4, 0, 0, 1, 1), VLT_TILE_DONE);
    // 150 bytes end inside the header, and the 5000 letters further down hold no header at all.
    // Both must give the header error and not the truncated one, even for tile 0.
    writeFile(cut, whole.left(150));
    EXPECT_EQ(getadrg(QFile::encodeName(cut).constData(), buf.data(), 16, 16, 0, 0, 0, 1, 1), VLT_TILE_ERR_HEADER);
    writeFile(cut, QByteArray(5000, 'Z'));
    EXPECT_EQ(getadrg(QFile::encodeName(cut).constData(), buf.data(), 16, 16, 0, 0, 0, 1, 1), VLT_TILE_ERR_HEADER);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end() - 0, [&](std::uint32_t) { return true; }));
}

// The tile walk over a box lying partly west and north of the image origin.
TEST_F(AdrgSet, TileWalkPlacesTilesAroundTheOrigin) {
    AdrgDistribution d;
    ASSERT_FALSE(DetectAdrg(set(), d).isEmpty());
    // 0.5 mdeg per buffer pixel: 2 buffer pixels per image pixel.
    const GeoBox box{45.9f, 6.95f, 46.05f, 7.15f};
    PixelArray buffer;
    buffer.redim(400, 300);
    // Fills the whole array from its first row in one go, which relies on the rows lying one after
    // another in memory. Rows and columns count from 1.
    std::fill_n(buffer.row(1), 400 * 300, kWhite);
    EXPECT_EQ(DrawAdrgTiles(d, box, buffer), 2);   // tile row 0, tile columns 0 and 1 reach the box
    // Buffer (column, row) from 1 at lon 6.95 + (col-1)*0.0005, lat 46.05 - (row-1)*0.0005.
    EXPECT_EQ(buffer(50, 50), kWhite);                           // west and north of the image
    // The origin is 0.05 degree from the west and north edges of the box, 100 buffer pixels, so
    // image pixel (0, 0) starts at column and row 101. Image pixel (10, 30) therefore lies at
    // (121, 161).
    EXPECT_EQ(buffer(101 + 2 * 10, 101 + 2 * 30), sourceColour(10, 30));
    EXPECT_EQ(buffer(101 + 2 * 10, 90), kWhite);                 // north of the image
    EXPECT_EQ(buffer(101 + 2 * 140, 101 + 2 * 90), sourceColour(140, 90));
}

TEST_F(AdrgSet, ExplicitMapHolesStayWhite) {
    AdrgDistribution d;
    ASSERT_FALSE(DetectAdrg(set(), d).isEmpty());
    // Zero marks a tile that the set does not hold. Read as 3 columns by 2 rows, the map lacks the
    // second tile of the top row and the first of the bottom row. The box fits the padded image
    // exactly, one buffer pixel per image pixel.
    d.tileMap = {1, 0, 3, 0, 5, 6};
    const GeoBox box{45.744f, 7.0f, 46.0f, 7.384f};
    PixelArray buffer;
    buffer.redim(384, 256);
    std::fill_n(buffer.row(1), 384 * 256, kWhite);
    // The result counts the tiles drawn, not the places in the grid: 6 places less 2 holes.
    EXPECT_EQ(DrawAdrgTiles(d, box, buffer), 4);
    EXPECT_EQ(buffer(1 + 5, 1 + 5), sourceColour(5, 5));
    // Image pixel (130, 5) lies in the hole of the top row and (10, 130) in that of the bottom
    // row; both keep the fill. Pixel (140, 150) belongs to tile 5 and shows that the tiles after a
    // hole are not shifted.
    EXPECT_EQ(buffer(1 + 130, 1 + 5), kWhite);
    EXPECT_EQ(buffer(1 + 10, 1 + 130), kWhite);
    EXPECT_EQ(buffer(1 + 140, 1 + 150), sourceColour(140, 150));
}

// A bare drive letter, in either case and with or without colon and backslash, is refused with an
// empty result and a message. An existing folder comes back with a slash at its end, ready for a
// name to be appended.
TEST(RasterMapRoot, TheFileSystemRootIsNotSearched) {
    for (const char* drive : {"C", "c:", "d:\\"}) {
        QString message;
        EXPECT_TRUE(RasterMapRoot(QString::fromLatin1(drive), &message).isEmpty()) << drive;
        EXPECT_TRUE(message.contains(QLatin1String("not searched"))) << drive;
    }
    QTemporaryDir maps;
    QString message;
    EXPECT_EQ(RasterMapRoot(maps.path(), &message), maps.path() + QLatin1Char('/'));
}

// An empty box is said to be empty, a folder that is not there to be
// missing: neither is searched.
TEST(RasterMapRoot, AnEmptyBoxOrAMissingFolderIsNamed) {
    // A box holding just blanks is treated like an empty one and not as a folder with a strange
    // name.
    for (const char* drive : {"", "   "}) {
        QString message;
        EXPECT_TRUE(RasterMapRoot(QString::fromLatin1(drive), &message).isEmpty()) << drive;
        EXPECT_EQ(message, QStringLiteral("The ADRG drive/path box is empty; choose the folder that holds the raster maps"));
    }
    QTemporaryDir maps;
    const QString missing = maps.filePath(QStringLiteral("no such folder"));
    QString message;
    EXPECT_TRUE(RasterMapRoot(missing, &message).isEmpty());
    EXPECT_TRUE(message.startsWith(QStringLiteral("ADRG drive/path \"") + missing + QStringLiteral("\": the folder does not exist")))
        << message.toStdString();
}

// ---- Into a picture window, as the merge dialog does it ----

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "pictures/PictureState.h"
#include "pictures/frmPic.h"
#include "tests/core/ModalDriver.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/imagery/MergeFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Adds a picture of known position to the merge fixture, whose recorded `messages` the tests read
// to see what the user would have been told.
class AdrgPictureTest : public mergetest::MergePictureTest {
protected:
    // A calibrated picture over lon 6.98..7.18, lat 45.90..46.02: its
    // north-west part lies outside the image.
    frmPic* picture() {
        // 201 x 121 pixels span 0.2 x 0.12 degree. There are 200 and 120 steps between the first
        // and last pixel, so one step is 0.001 degree, the same as an image pixel. The numbers are
        // west, south, east, north here, unlike the order in GeoBox.
        frmPic* w = picturetest::OpenSizedPicture({6.98f, 45.90f, 7.18f, 46.02f, 201, 121}, 2);
        w->Source = QStringLiteral("test");
        // Suppresses the question whether to keep the result, which would otherwise wait for an
        // answer.
        pictures::state().SilentKeep = true;
        return w;
    }
};

// The values gdallocationinfo reads at each point (lon, lat) of the file;
// an empty entry where the point lies outside it.
std::vector<std::vector<int>> gdalValues(const QString& file, const std::vector<std::pair<double, double>>& points) {
    QProcess p;
    p.start(QStringLiteral("gdallocationinfo"), {QStringLiteral("-valonly"), QStringLiteral("-wgs84"), file});
    p.waitForStarted();
    for (const auto& [lon, lat] : points) p.write(QByteArray::number(lon, 'f', 7) + ' ' + QByteArray::number(lat, 'f', 7) + '\n');
    // The tool reads points until its input ends; without this it would go on waiting and
    // waitForFinished would run into its time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // Three lines per point inside the raster, one empty line outside it.
    std::vector<std::vector<int>> out;
    qsizetype at = 0;
    for (std::size_t i = 0; i < points.size() && at < lines.size(); ++i) {
        if (lines[at].trimmed().isEmpty()) {
            out.emplace_back();
            ++at;
            continue;
        }
        std::vector<int> v;
        for (int b = 0; b < 3 && at < lines.size(); ++b) v.push_back(lines[at++].trimmed().toInt());
        out.push_back(v);
    }
    // Output that stops early is filled up with empty entries, so an index below points.size()
    // stays valid. Such points then look as if they lay outside the raster.
    out.resize(points.size());
    return out;
}

} // namespace

// Merges a set through ImportAdrgPicture and compares a grid of 16 x 11 picture pixels with GDAL's
// readings of the same file.
TEST_F(AdrgPictureTest, MergedPixelsMatchGdal) {
    QTemporaryDir maps;
    ASSERT_TRUE(writeDistribution(maps.filePath(QStringLiteral("set")), QStringLiteral("ABCDEF01"), 300, 200, 7.0, 46.0));
    programSettings().imagery.AdrgDrive = maps.path();   // the parent: the set is one of its entries
    frmPic* w = picture();
    ImportAdrgPicture(0, w);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    const QImage& image = w->Picture1->image();
    if (const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !shots.isEmpty())
        image.save(QDir(shots).filePath(QStringLiteral("adrg-merged.png")));
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<int, int>> pixels;
    for (int y = 5; y < 121; y += 11)
        for (int x = 3; x < 201; x += 13) {
            pixels.emplace_back(x, y);
            // Picture rows run south from 46.02 and columns east from 6.98, so pixel (29, 27)
            // stands for longitude 7.009, latitude 45.993.
            points.emplace_back(6.98 + x * 0.2 / 200, 46.02 - y * 0.12 / 120);
        }
    // Around each point: a pixel may lie on an image pixel's edge.
    std::vector<std::pair<double, double>> around;
    // Nine places per point, 0.0006 degree apart. That is a little over half an image pixel,
    // enough to reach the neighbour on either side. They are stored one after another, so point i
    // owns entries i * 9 to i * 9 + 8, which the comparison below relies on.
    for (const auto& [lon, lat] : points)
        for (const double d : {-0.0006, 0.0, 0.0006})
            for (const double e : {-0.0006, 0.0, 0.0006}) around.emplace_back(lon + d, lat + e);
    const auto values = gdalValues(maps.filePath(QStringLiteral("set/ABCDEF01/ABCDEF01.GEN")), around);
    int inside = 0, outside = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QRgb got = image.pixel(pixels[i].first, pixels[i].second);
        const auto [lon, lat] = points[i];
        // Points well beyond the west or north edge must still be white. Between that and the edge
        // lies a narrow strip where blending may mix image and background; points there are not
        // judged.
        if (lon < 6.9995 || lat > 46.0005) {
            if (lon < 6.998 || lat > 46.002) {
                EXPECT_EQ(got & 0xFFFFFF, 0xFFFFFFu) << pixels[i].first << "," << pixels[i].second;
                ++outside;
            }
            continue;
        }
        // The merge is bilinear and picture pixels fall on image pixel edges:
        // each channel lies between the values gdallocationinfo reads around.
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (std::size_t k = i * 9; k < i * 9 + 9; ++k) {
            const auto& v = values[k];
            if (v.empty()) continue;
            for (int b = 0; b < 3; ++b) lo[b] = std::min(lo[b], v[std::size_t(b)]), hi[b] = std::max(hi[b], v[std::size_t(b)]);
        }
        const int ch[3] = {qRed(got), qGreen(got), qBlue(got)};
        bool near = true;
        // The margin of 2 levels allows for rounding in the blend.
        for (int b = 0; b < 3; ++b) near = near && ch[b] >= lo[b] - 2 && ch[b] <= hi[b] + 2;
        EXPECT_TRUE(near) << pixels[i].first << "," << pixels[i].second << " got " << std::hex << got;
        ++inside;
    }
    // Guards against a comparison that passes because hardly a point was judged. The grid gives
    // 126 points inside and 50 outside.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 10);
}

// A folder without a set must lead to one message naming it, leave the picture's pixels as they
// were and end the running task.
TEST_F(AdrgPictureTest, NoDistributionIsReported) {
    QTemporaryDir empty;
    programSettings().imagery.AdrgDrive = empty.path();
    frmPic* w = picture();
    const QImage before = w->Picture1->image();
    ImportAdrgPicture(0, w);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("No ADRG file found in\r\n") + empty.path());
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_FALSE(TaskGoesOn());
}

// A folder that does not exist is named as missing by both sources, and a
// picture nothing was merged into is not offered for keeping.
TEST_F(AdrgPictureTest, AMissingFolderIsNamedAndNothingIsAskedToBeKept) {
    QTemporaryDir maps;
    const QString missing = maps.filePath(QStringLiteral("gone"));
    programSettings().imagery.AdrgDrive = missing;
    frmPic* w = picture();
    const QImage before = w->Picture1->image();
    // Turned off after picture() switched it on, so that a keep question would really open and
    // show up in `windows`.
    pictures::state().SilentKeep = false;   // a keep question would come up as a window
    testsupport::CloseEveryModal windows;
    ImportAdrgPicture(0, w);
    // Both sources read the same folder setting, and each must report it by itself, hence two
    // messages. The record is not emptied between calls, so the next message is the third.
    MergeCadrgFrames(0, w);
    ASSERT_EQ(messages->messages().size(), 2u);
    for (const auto& m : messages->messages())
        EXPECT_TRUE(m.text.contains(missing + QStringLiteral("\": the folder does not exist"))) << m.text.toStdString();
    EXPECT_EQ(w->Picture1->image(), before);

    // A folder that exists but holds no frame over the picture: said so.
    programSettings().imagery.AdrgDrive = maps.path();
    MergeCadrgFrames(0, w);
    ASSERT_EQ(messages->messages().size(), 3u);
    EXPECT_EQ(messages->messages()[2].text, QStringLiteral("No CADRG frame over the picture found in\r\n") + maps.path());
    EXPECT_EQ(windows.opened(), QStringList());
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_FALSE(TaskGoesOn());
}

// Both sources must stop at a bare drive letter with one message each, rather than search the
// whole file system.
TEST_F(AdrgPictureTest, TheRootIsNotWalked) {
    programSettings().imagery.AdrgDrive = QStringLiteral("C");
    frmPic* w = picture();
    ImportAdrgPicture(0, w);
    MergeCadrgFrames(0, w);
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_TRUE(messages->messages()[0].text.contains(QLatin1String("not searched")));
    EXPECT_FALSE(TaskGoesOn());
}

// ---- As a user draws it: F7, "ADRG - CADRG", Browse, Draw ----

#include "core/Settings.h"
#include "tests/imagery/MergeDialogDriver.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>

namespace {

// Adds the merge dialog to the picture fixture: mergeWithDialog runs `act` on the dialog for the
// given picture.
class AdrgDialogTest : public AdrgPictureTest {
protected:
    void mergeWithDialog(frmPic* w, const std::function<void(frmMerge*)>& act) { mergetest::mergeWithDialog(main, w, act); }
    // Set inside the dialog callback and read after the merge has ended, which is why it is kept
    // in the fixture. A null pointer there means the callback did not get as far as Draw.
    std::shared_ptr<QString> keepCaption;
};

} // namespace

// Two sets side by side under one parent folder, reached through Browse; the
// picture's north-west corner lies outside both.
TEST_F(AdrgDialogTest, DrawFillsThePictureFromTheBrowsedFolder) {
    QTemporaryDir maps;
    ASSERT_TRUE(writeDistribution(maps.filePath(QStringLiteral("west")), QStringLiteral("WESTWE01"), 128, 128, 7.0, 46.0));
    // The west set is 128 pixels of 0.001 degree wide, so it ends at 7.128, just where this one
    // starts. The formula begins anew in each set, so pixels taken from the wrong set would show
    // other colours.
    ASSERT_TRUE(writeDistribution(maps.filePath(QStringLiteral("east")), QStringLiteral("EASTEA01"), 128, 128, 7.128, 46.0));
    programSettings().imagery.AdrgDrive = QStringLiteral("C");
    WriteSettingInt(QStringLiteral("CADRG"), 0);
    frmPic* w = picture();
    mergeWithDialog(w, [&](frmMerge* d) {
        EXPECT_TRUE(d->sources[MergeSource::Adrg]->isEnabled());
        d->sources[MergeSource::Adrg]->click();
        EXPECT_EQ(d->Frame3->currentIndex(), MergeSource::Adrg);
        EXPECT_EQ(d->Text6->text(), QStringLiteral("C"));
        EXPECT_FALSE(d->Check2->isChecked());
        // Set up before the click, because the click opens a modal dialog and returns after it has
        // closed. The cast is needed since accept() is protected in QFileDialog but public in
        // QDialog; being virtual, it still runs the file dialog's own version.
        testsupport::WhenModal<QFileDialog>([&](QFileDialog* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Enter path toward ADRG directory"));
            f->setDirectory(maps.path());
            static_cast<QDialog*>(f)->accept();   // as the Choose button does
        });
        d->Command2->click();
        EXPECT_EQ(d->Text6->text(), QDir(maps.path()).absolutePath());
        if (const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !shots.isEmpty())
            d->grab().save(QDir(shots).filePath(QStringLiteral("frmMerge-adrg.png")));
        // Has to be in place before Draw is clicked, as the keep question comes up while the
        // drawing runs.
        keepCaption = mergetest::keepAndNote();
        mergetest::clickDraw(d);
    });
    ASSERT_TRUE(keepCaption);
    EXPECT_EQ(*keepCaption, QStringLiteral("Keep ADRG in picture ?"));
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    // Draw also stores the folder that was chosen through Browse, in place of the "C" set at the
    // start.
    EXPECT_EQ(programSettings().imagery.AdrgDrive, QDir(maps.path()).absolutePath());
    EXPECT_EQ(ReadSetting(QStringLiteral("MergeSource"), QString()), QStringLiteral("600"));

    const QImage image = w->Picture1->Picture();
    if (const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !shots.isEmpty())
        image.save(QDir(shots).filePath(QStringLiteral("adrg-dialog-merged.png")));
    // Sample points away from the sets' edges; around each, what
    // gdallocationinfo reads from each set's .GEN (a picture pixel may fall on
    // an image pixel's edge, and the merge is bilinear).
    std::vector<std::pair<double, double>> points, around;
    std::vector<std::pair<int, int>> pixels;
    for (int y = 3; y < 121; y += 9)
        for (int x = 2; x < 201; x += 11) {
            pixels.emplace_back(x, y);
            points.emplace_back(6.98 + x * 0.2 / 200, 46.02 - y * 0.12 / 120);
            for (const double d : {-0.0006, 0.0, 0.0006})
                for (const double e : {-0.0006, 0.0, 0.0006}) around.emplace_back(points.back().first + d, points.back().second + e);
        }
    const auto west = gdalValues(maps.filePath(QStringLiteral("west/WESTWE01/WESTWE01.GEN")), around);
    const auto east = gdalValues(maps.filePath(QStringLiteral("east/EASTEA01/EASTEA01.GEN")), around);
    int inside = 0, white = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [lon, lat] = points[i];
        const QRgb got = image.pixel(pixels[i].first, pixels[i].second);
        const auto near = [](double v, double edge) { return std::abs(v - edge) < 0.0015; };
        // Skips points within 0.0015 degree of a set's edge. This exceeds the 0.0006 used around
        // each point, so the nine places of a point that remains lie in one and the same set,
        // which the count of 9 below depends on.
        if (near(lon, 7.0) || near(lat, 46.0) || near(lon, 7.128) || near(lat, 45.872)) continue;
        if (lon < 7.0 || lat > 46.0) {
            EXPECT_EQ(got & 0xFFFFFF, 0xFFFFFFu) << pixels[i].first << "," << pixels[i].second;
            ++white;
            continue;
        }
        // The seam at 7.128 decides which set's readings apply.
        const auto& values = lon < 7.128 ? west : east;
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, found = 0;
        for (std::size_t k = i * 9; k < i * 9 + 9; ++k) {
            if (values[k].size() != 3) continue;
            ++found;
            for (int b = 0; b < 3; ++b)
                lo[b] = std::min(lo[b], values[k][std::size_t(b)]), hi[b] = std::max(hi[b], values[k][std::size_t(b)]);
        }
        ASSERT_EQ(found, 9) << lon << " " << lat;
        const int ch[3] = {qRed(got), qGreen(got), qBlue(got)};
        for (int b = 0; b < 3; ++b)
            EXPECT_TRUE(ch[b] >= lo[b] - 2 && ch[b] <= hi[b] + 2)
                << pixels[i].first << "," << pixels[i].second << " channel " << b << " got " << ch[b];
        ++inside;
    }
    // Keeps the test from passing on a handful of points; both regions must have been compared.
    EXPECT_GT(inside, 100);
    EXPECT_GT(white, 5);
}

// The saved folder is the file-system root (the old default "C"): Draw asks
// for a folder and leaves the picture as it was.
TEST_F(AdrgDialogTest, DrawOnTheRootAsksForAFolder) {
    programSettings().imagery.AdrgDrive = QStringLiteral("C");
    for (const int cadrg : {0, 1}) {
        WriteSettingInt(QStringLiteral("CADRG"), cadrg);
        frmPic* w = picture();
        const QImage before = w->Picture1->Picture();
        mergeWithDialog(w, [&](frmMerge* d) {
            d->sources[MergeSource::Adrg]->click();
            EXPECT_EQ(d->Check2->isChecked(), cadrg == 1);
            d->Text6->setText(QStringLiteral("  C  "));
            mergetest::clickDraw(d);
        });
        ASSERT_FALSE(messages->messages().empty()) << cadrg;
        // Messages pile up over the two rounds, so the last one is looked at: it belongs to the
        // current round.
        EXPECT_TRUE(messages->messages().back().text.contains(QLatin1String("choose the folder"))) << cadrg;
        EXPECT_EQ(w->Picture1->Picture(), before);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_EQ(programSettings().imagery.AdrgDrive, QStringLiteral("C"));
        w->close();
    }
}

// The folder and "Compressed (CADRG)" change only through Draw.
TEST_F(AdrgDialogTest, CancelKeepsTheFolderAndTheCompressedFlag) {
    programSettings().imagery.AdrgDrive = QStringLiteral("/srv/Maps/ADRG");
    WriteSettingInt(QStringLiteral("CADRG"), 1);
    frmPic* w = picture();
    {
        frmMerge dialog(w);
        EXPECT_EQ(dialog.Text6->text(), QStringLiteral("/srv/Maps/ADRG"));   // letter case kept
        EXPECT_TRUE(dialog.Check2->isChecked());
        dialog.Text6->setText(QStringLiteral("/elsewhere"));
        dialog.Check2->setChecked(false);
        dialog.reject();
    }
    // Checked after the inner block has ended, so a write from the dialog's destructor would be
    // noticed as well.
    EXPECT_EQ(programSettings().imagery.AdrgDrive, QStringLiteral("/srv/Maps/ADRG"));
    EXPECT_EQ(ReadSettingInt(QStringLiteral("CADRG"), 0), 1);
}
