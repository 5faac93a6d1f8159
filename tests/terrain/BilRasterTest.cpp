// BIL headers, world files and rasters: what is accepted, what is refused
// and why, and how the BIL layer places rasters on the grid.
#include "LayerFixture.h"

#include "core/TaskControl.h"
#include "terrain/BilLayer.h"
#include "terrain/BilRaster.h"
#include "terrain/PointElevation.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>

using namespace terrain;
using namespace terraintest;

namespace {

struct HeaderCase {
    const char* name;
    const char* text;
    bool usable;
    const char* why;   // part of the reason when refused
};

class BilHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BilHeaders, AreAcceptedOrRefusedWithAReason) {
    const HeaderCase& c = GetParam();
    QString why;
    const std::optional<BilHeader> h = ParseBilHeader(QByteArray(c.text), &why);
    EXPECT_EQ(h.has_value(), c.usable) << why.toStdString();
    if (!c.usable) {
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BilHeaders,
    ::testing::Values(
        HeaderCase{"blanks", "BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\n", true, ""},
        HeaderCase{"gdal_padding", "BYTEORDER      I\nNROWS          3\nNCOLS          4\nNBITS          16\n", true,
                   ""},
        // Tabs between keyword and value are common; they separate as blanks do.
        HeaderCase{"tabs", "BYTEORDER\tI\nLAYOUT\tBIL\nNROWS\t3\nNCOLS\t4\nNBANDS\t1\nNBITS\t16\n", true, ""},
        HeaderCase{"crlf_and_lower_case", "byteorder i\r\nnrows 3\r\nncols 4\r\nnbits 8\r\n", true, ""},
        HeaderCase{"last_line_without_line_feed", "NROWS 3\nNCOLS 4\nNBITS 16", true, ""},
        HeaderCase{"motorola_order", "BYTEORDER M\nNROWS 3\nNCOLS 4\nNBITS 16\n", false, "byte order M"},
        HeaderCase{"pixel_interleaved", "LAYOUT BIP\nNROWS 3\nNCOLS 4\nNBITS 16\n", false, "layout BIP"},
        HeaderCase{"three_bands", "NBANDS 3\nNROWS 3\nNCOLS 4\nNBITS 16\n", false, "3 bands"},
        HeaderCase{"no_rows", "NCOLS 4\nNBITS 16\n", false, "NROWS"},
        HeaderCase{"one_column", "NROWS 3\nNCOLS 1\nNBITS 16\n", false, "NCOLS"},
        HeaderCase{"twelve_bits", "NROWS 3\nNCOLS 4\nNBITS 12\n", false, "NBITS"},
        HeaderCase{"absurd_side", "NROWS 3\nNCOLS 99999999999\nNBITS 16\n", false, "NCOLS"},
        // Tested before it becomes an int, which could not hold it.
        HeaderCase{"absurd_bits", "NROWS 3\nNCOLS 4\nNBITS 1E30\n", false, "NBITS is 1E30"},
        HeaderCase{"negative_bits", "NROWS 3\nNCOLS 4\nNBITS -16\n", false, "NBITS is -16"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BilHeaderTypes, PixelTypeChoosesTheSampleKind) {
    QString why;
    EXPECT_EQ(ParseBilHeader("NROWS 2\nNCOLS 2\nNBITS 32\n", &why)->type, BilSampleType::F32);
    EXPECT_EQ(ParseBilHeader("NROWS 2\nNCOLS 2\nNBITS 32\nPIXELTYPE SIGNEDINT\n", &why)->type, BilSampleType::I32);
    EXPECT_EQ(ParseBilHeader("NROWS 2\nNCOLS 2\nNBITS 16\n", &why)->type, BilSampleType::I16);
    EXPECT_EQ(ParseBilHeader("NROWS 2\nNCOLS 2\nNBITS 16\nPIXELTYPE UNSIGNEDINT\n", &why)->type, BilSampleType::U16);
    EXPECT_EQ(ParseBilHeader("NROWS 2.6\nNCOLS 2\nNBITS 8\n", &why)->rows, 3);
}

TEST(BilWorldFiles, SixLinesWithNonZeroSizes) {
    QString why;
    const std::optional<BilWorld> w = ParseBilWorld(" 0.25\r\n0\n0\n-0.5 \n 7.125\n45.75", &why);
    ASSERT_TRUE(w) << why.toStdString();
    EXPECT_DOUBLE_EQ(w->xSize, 0.25);
    EXPECT_DOUBLE_EQ(w->ySize, -0.5);
    EXPECT_DOUBLE_EQ(w->x0, 7.125);
    EXPECT_DOUBLE_EQ(w->y0, 45.75);
    EXPECT_FALSE(ParseBilWorld("0.25\n0\n0\n-0.5\n7\n", &why));
    EXPECT_TRUE(why.contains("5 lines"));
    EXPECT_FALSE(ParseBilWorld("0\n0\n0\n-0.5\n7\n45\n", &why));
    EXPECT_TRUE(why.contains("size of 0"));
}

// A raster written directly: little-endian samples of `bits` from f(column,
// row), the first sample centred at (lon0, lat0), rows from the north.
void writeRaster(const QString& base, int columns, int rows, int bits, double lon0, double lat0, double step,
                 const std::function<double(int, int)>& f, const QString& hdrExtra = QString()) {
    QByteArray data;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double v = f(c, r);
            if (bits == 8) {
                data.append(char(std::uint8_t(v)));
            } else if (bits == 16) {
                const auto u = std::uint16_t(std::int16_t(v));
                data.append(char(u & 0xFF)).append(char(u >> 8));
            } else {
                const float x = float(v);
                char b[4];
                std::memcpy(b, &x, 4);
                data.append(b, 4);
            }
        }
    testsupport::WriteFile(base + ".bil", data);
    testsupport::WriteFile(base + ".hdr", QStringLiteral("BYTEORDER I\nLAYOUT BIL\nNROWS %1\nNCOLS %2\nNBANDS 1\n"
                                                         "NBITS %3\n%4")
                                              .arg(rows).arg(columns).arg(bits).arg(hdrExtra).toLatin1());
    testsupport::WriteFile(base + ".blw", QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                                              .arg(step, 0, 'g', 17).arg(-step, 0, 'g', 17)
                                              .arg(lon0, 0, 'g', 17).arg(lat0, 0, 'g', 17).toLatin1());
}

class BilLayerTest : public LayerTest {
protected:
    // A map of 11 by 11 grid points around 45.05 N, 7.05 E, 0.1 degree
    // high (about 0.14 wide), filled with -1.
    void SetUp() override {
        LayerTest::SetUp();
        placeMap(45.05, 7.05, kmForDegrees(0.1), 11, 11);
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
    }
    bool extract() { return ExtractBil(layer.path()); }
    std::int16_t cell(int x, int y) const { return state().elevationGrid.raw(terrain::RawCellReaders::Key())(x, y); }
    // Where the grid point lies.
    void at(int x, int y, double& lon, double& lat) const { cellPosition(x, y, lon, lat); }
};

// Grid points from the first sample centres up to and including the last
// ones change; others keep their values.
TEST_F(BilLayerTest, PartialRasterChangesOnlyThePointsItCovers) {
    // 0.0123 degrees a sample: samples reach from 7.02 E to 7.02 + 4 * 0.0123.
    double lon0, lat0;
    at(2, 8, lon0, lat0);
    writeRaster(layer.filePath("n45"), 5, 4, 16, lon0, lat0, 0.0123, [](int c, int r) { return 100 + 10 * c + r; });
    ASSERT_TRUE(extract());
    EXPECT_TRUE(messages->messages().empty());
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            double lon, lat;
            at(x, y, lon, lat);
            const double fx = (lon - lon0) / 0.0123, fy = (lat0 - lat) / 0.0123;
            const bool inside = fx > -1e-9 && fx < 4 + 1e-9 && fy > -1e-9 && fy < 3 + 1e-9;
            if (!inside) {
                EXPECT_EQ(cell(x, y), -1) << x << " " << y;
                continue;
            }
            EXPECT_NEAR(cell(x, y), 100 + 10 * fx + fy, 0.5 + 1e-9) << x << " " << y;
        }
    // The corner sample itself lies on grid point (2, 8).
    EXPECT_EQ(cell(2, 8), 100);
}

TEST_F(BilLayerTest, RasterEndingOnTheMapEdgeFillsTheLastRowAndColumn) {
    double lon0, lat0, lonEnd, latEnd;
    at(0, 10, lon0, lat0);
    at(10, 0, lonEnd, latEnd);
    writeRaster(layer.filePath("all"), 11, 11, 16, lon0, lat0, (lonEnd - lon0) / 10, [](int c, int r) { return c + 20 * r; });
    // Rows step by the same size as columns here; fix the world file's y size.
    testsupport::WriteFile(layer.filePath("all.blw"),
                           QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                               .arg((lonEnd - lon0) / 10, 0, 'g', 17).arg(-(lat0 - latEnd) / 10, 0, 'g', 17)
                               .arg(lon0, 0, 'g', 17).arg(lat0, 0, 'g', 17).toLatin1());
    ASSERT_TRUE(extract());
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(cell(x, y), x + 20 * (10 - y)) << x << " " << y;
}

TEST_F(BilLayerTest, FloatSamplesVoidsAndOutOfRangeValues) {
    double lon0, lat0;
    at(0, 10, lon0, lat0);
    double lonEnd, latEnd;
    at(10, 0, lonEnd, latEnd);
    // 3 by 3 float samples over the whole map; the north-east one is void.
    const double sx = (lonEnd - lon0) / 2, sy = (lat0 - latEnd) / 2;
    writeRaster(layer.filePath("f"), 3, 3, 32, lon0, lat0, sx, [](int c, int r) {
        if (c == 2 && r == 0) return -9999.0;
        if (c == 0 && r == 2) return 70000.0;   // beyond any 16-bit elevation
        return 12.6;
    });
    testsupport::WriteFile(layer.filePath("f.blw"), QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                                                        .arg(sx, 0, 'g', 17).arg(-sy, 0, 'g', 17)
                                                        .arg(lon0, 0, 'g', 17).arg(lat0, 0, 'g', 17).toLatin1());
    ASSERT_TRUE(extract());
    EXPECT_EQ(cell(2, 8), 13);      // 12.6 throughout the north-west quarter
    EXPECT_EQ(cell(4, 6), 13);
    EXPECT_EQ(cell(8, 8), -1);      // next to the void sample
    EXPECT_EQ(cell(1, 1), -1);      // next to 70000: no 16-bit value
    EXPECT_EQ(cell(8, 2), 13);      // the south-east quarter
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("outside -32768..32767")) << messages->messages()[0].text.toStdString();
}

TEST_F(BilLayerTest, ListingOrderDecidesAndOnlyLowerCaseBilIsTaken) {
    double lon0, lat0;
    at(0, 10, lon0, lat0);
    const auto whole = [&](const QString& base, int value) {
        writeRaster(base, 12, 12, 16, lon0, lat0, 0.01, [value](int, int) { return value; });
    };
    QDir(layer.path()).mkpath("sub/deeper");
    QDir(layer.path()).mkpath("data.v2");
    QDir(layer.path()).mkpath("zz.old");
    whole(layer.filePath("b"), 2);               // the folder's own files come first
    whole(layer.filePath("sub/a"), 3);           // then the subfolders', depth first
    whole(layer.filePath("sub/deeper/c"), 4);
    whole(layer.filePath("data.v2/n45.w074"), 5);   // dots in the folder and the name
    whole(layer.filePath("zz.old/d"), 7);        // a folder named like a file is not searched
    whole(layer.filePath("z"), 6);
    ASSERT_TRUE(QFile::rename(layer.filePath("z.bil"), layer.filePath("z.BIL")));
    ASSERT_TRUE(extract());
    // Listing: b.bil, z.BIL (not taken), zz.old (a name, not a raster),
    // data.v2/n45.w074.bil, sub/a.bil, sub/deeper/c.bil.
    EXPECT_EQ(cell(5, 5), 4);
    EXPECT_TRUE(messages->messages().empty());
    // The point reader answers from the raster extraction lets win, and
    // lists the folder again once it was not used for five seconds.
    double now = 100;
    SetElevationReaderClock([&] { return now; });
    double lon, lat;
    at(5, 5, lon, lat);
    float e = 0;
    ASSERT_TRUE(GetBilElevation(lat, lon, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 4);
    // The last raster without its world file is passed over, and named.
    ASSERT_TRUE(QFile::remove(layer.filePath("sub/deeper/c.blw")));
    now += 3;   // the point reader still works from the listing made before
    ASSERT_TRUE(GetBilElevation(lat, lon, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 4);
    now += 5.5;
    ASSERT_TRUE(GetBilElevation(lat, lon, e, layer.path()));
    EXPECT_FLOAT_EQ(e, 3);
    SetElevationReaderClock({});
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
    ASSERT_TRUE(extract());
    EXPECT_EQ(cell(5, 5), 3);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("sub/deeper/c.bil: no world file"))
        << messages->messages()[0].text.toStdString();
    ASSERT_TRUE(QFile::remove(layer.filePath("sub/a.bil")));
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
    ASSERT_TRUE(extract());
    EXPECT_EQ(cell(5, 5), 5);
}

struct BrokenCase {
    const char* name;
    std::function<void(const QString& base)> damage;
    const char* reason;
};

class BrokenRasters : public BilLayerTest, public ::testing::WithParamInterface<BrokenCase> {};

// A raster that cannot be used leaves the grid as it was and is named with
// its reason in one warning; nothing is read beyond the file.
TEST_P(BrokenRasters, AreReportedAndLeaveTheGrid) {
    double lon0, lat0;
    at(0, 10, lon0, lat0);
    const QString base = layer.filePath("n45");
    writeRaster(base, 12, 12, 16, lon0, lat0, 0.01, [](int, int) { return 500; });
    GetParam().damage(base);
    ASSERT_TRUE(extract());
    for (const std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, -1);
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains("n45")) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(GetParam().reason))) << text.toStdString();
    float e = 0;
    EXPECT_FALSE(GetBilElevation(lat0 - 0.05, lon0 + 0.05, e, layer.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRasters,
    ::testing::Values(
        BrokenCase{"header_claims_more_rows",
                   [](const QString& b) {
                       testsupport::WriteFile(b + ".hdr", "BYTEORDER I\nNROWS 5000\nNCOLS 12\nNBITS 16\n");
                   },
                   "the header gives 5000 rows"},
        BrokenCase{"truncated_samples",
                   [](const QString& b) {
                       QFile f(b + ".bil");
                       f.open(QIODevice::ReadWrite);
                       f.resize(100);
                   },
                   "but the file has 100 bytes"},
        BrokenCase{"no_world_file", [](const QString& b) { QFile::remove(b + ".blw"); }, "no world file"},
        BrokenCase{"no_header", [](const QString& b) { QFile::remove(b + ".hdr"); }, "no header file"},
        BrokenCase{"big_endian", [](const QString& b) { testsupport::WriteFile(b + ".hdr", "BYTEORDER M\nNROWS 12\nNCOLS 12\nNBITS 16\n"); },
                   "byte order M"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BilLayerTest, CompanionFilesAreFoundInAnyLetterCase) {
    double lon0, lat0;
    at(0, 10, lon0, lat0);
    writeRaster(layer.filePath("n45"), 12, 12, 16, lon0, lat0, 0.01, [](int, int) { return 321; });
    ASSERT_TRUE(QFile::rename(layer.filePath("n45.hdr"), layer.filePath("N45.HDR")));
    ASSERT_TRUE(QFile::rename(layer.filePath("n45.blw"), layer.filePath("n45.Blw")));
    ASSERT_TRUE(extract());
    EXPECT_EQ(cell(3, 3), 321);
}

TEST_F(BilLayerTest, FolderThatIsMissingOrUnsetIsAskedAbout) {
    // Missing, with missing tiles to be ignored: quietly nothing.
    state().elevationSources.IGNMIS = true;
    EXPECT_TRUE(ExtractBil(layer.filePath("nowhere")));
    EXPECT_TRUE(messages->messages().empty());
    // Missing: the question; Abort stops.
    state().elevationSources.IGNMIS = false;
    messages->setAnswer(MsgResult::Abort);
    EXPECT_FALSE(ExtractBil(layer.filePath("nowhere")));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.startsWith("BIL folder not found.\n"));
    // A drive letter left from another system names no folder to search.
    messages->setAnswer(MsgResult::Ignore);
    EXPECT_TRUE(ExtractBil(QStringLiteral("C")));
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_TRUE(messages->messages()[1].text.contains("file-system root"));
    // An empty folder: nothing to read, nothing to say.
    EXPECT_TRUE(extract());
    EXPECT_EQ(messages->messages().size(), 2u);
}

} // namespace
