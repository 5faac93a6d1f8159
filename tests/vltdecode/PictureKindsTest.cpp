// Kinds of picture files beyond the types themselves: tiled TIFFs (as GDAL
// writes cloud-optimised and tiled GeoTIFFs, as ImageMagick tiles them, as
// BigTIFF) open at their own width and height on every road to a picture's
// pixels, whatever their tile's size; signed and floating-point samples
// show by one rule, pixel for pixel as ImageMagick shows them, never
// stretched to the file's own range; a JPEG of 12-bit samples, which no
// decoder here reads, is named for what it is.
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"
#include "vltdecode/PictureHeader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

// The pixel array as an image, row 1 at the top.
QImage imageOf(const PixelArray& pixels) {
    QImage image(pixels.width(), pixels.height(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) image.setPixel(x, y, 0xFF000000u | pixels.row(y + 1)[x]);
    return image;
}

bool gdalTranslate(const QStringList& args) {
    QByteArray output;
    const int rc = testsupport::RunProgram(QStringLiteral("gdal_translate"), QStringList{QStringLiteral("-q")} + args, &output);
    if (rc != 0) qWarning("gdal_translate failed: %s", output.constData());
    return rc == 0;
}

// An ASCII grid of one row of values, which GDAL turns into a TIFF of any
// sample type.
QByteArray asciiGrid(const QList<double>& values) {
    QByteArray text = "ncols " + QByteArray::number(values.size()) + "\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (const double v : values) text += QByteArray::number(v, 'g', 10) + ' ';
    return text + '\n';
}

// A little-endian TIFF directory of one grey picture of 8 bits, tiled, with
// one tile of `tileWidth` x `tileHeight` stored.
QByteArray tiledTiff(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight) {
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    const std::vector<Entry> entries{{256, 4, width}, {257, 4, height}, {258, 3, 8},         {259, 3, 1},
                                     {262, 3, 1},     {277, 3, 1},      {322, 4, tileWidth}, {323, 4, tileHeight},
                                     {324, 4, 0},     {325, 4, 64}};
    QByteArray b("II*\0", 4);
    auto put16 = [&b](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&put16](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    put32(8);
    put16(quint16(entries.size()));
    const quint32 data = quint32(8 + 2 + 12 * entries.size() + 4);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.tag == 324 ? data : e.value);
        }
    }
    put32(0);
    return b + QByteArray(64, char(0x40));
}

} // namespace

// Tiled TIFFs open at the picture's own size, with the pixels written,
// through the image library, the open road, the pixel array (merging, map
// images) and the tile converter. A COG of 600 x 400 (GDAL's tiles are 512
// x 512) was refused: "it gave 600 x 400 pixels where the TIFF header gives
// 512 x 512"; so were 2000 x 100, TILED=YES at 120 x 80, ImageMagick's tiles
// and tiled BigTIFF.
TEST(PictureKinds, TiledTiffsOpenAtTheirOwnSizeOnEveryRoad) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    const struct {
        const char* name;
        QSize size;
        QStringList gdal;      // gdal_translate's options, or
        QStringList magick;    // ImageMagick's
    } cases[] = {
        {"cog_600x400.tif", {600, 400}, {"-of", "COG"}, {}},
        {"cog_2000x100.tif", {2000, 100}, {"-of", "COG"}, {}},
        {"cog_300x400.tif", {300, 400}, {"-of", "COG", "-co", "COMPRESS=DEFLATE"}, {}},
        {"tiled_120x80.tif", {120, 80}, {"-co", "TILED=YES"}, {}},
        {"bigtiff_120x80.tif", {120, 80}, {"-co", "TILED=YES", "-co", "BIGTIFF=YES"}, {}},
        {"bigtiff_lzw_700x300.tif", {700, 300}, {"-co", "TILED=YES", "-co", "BIGTIFF=YES", "-co", "COMPRESS=LZW"}, {}},
        {"magick_256_120x80.tif", {120, 80}, {}, {"-define", "tiff:tile-geometry=256x256"}},
        {"magick_512_400x300.tif", {400, 300}, {}, {"-define", "tiff:tile-geometry=512x512", "-compress", "LZW"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = pattern(c.size.width(), c.size.height());
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.gdal.isEmpty()) {
            ASSERT_TRUE(convertWithImageMagick(source, path, c.magick));
        } else {
            const QString png = path + QStringLiteral(".png");
            ASSERT_TRUE(source.save(png));
            ASSERT_TRUE(gdalTranslate(c.gdal + QStringList{png, path}));
        }
        PictureHeader header;
        EXPECT_EQ(PictureFileRefusal(path, &header), QString());
        EXPECT_EQ(QSize(int(header.width), int(header.height)), c.size);
        const QImage magick = readWithImageMagick(path);
        ASSERT_EQ(magick.size(), c.size);
        EXPECT_EQ(maxComponentDifference(magick, source), 0);
        QImage read;
        QString error;
        ASSERT_TRUE(ReadImageWithLibrary(path, read, &error)) << error.toStdString();
        ASSERT_EQ(read.size(), c.size);
        EXPECT_EQ(maxComponentDifference(read, source), 0);
        QImage opened;
        ASSERT_TRUE(ReadPictureFile(path, opened, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(opened.size(), c.size);
        PixelArray pixels;
        ASSERT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
        ASSERT_EQ(QSize(pixels.width(), pixels.height()), c.size);
        EXPECT_EQ(maxComponentDifference(imageOf(pixels), source), 0);
        const QString jpeg = path + QStringLiteral(".jpg");
        ASSERT_TRUE(ConvertTiffToJpeg(path, jpeg, &error)) << error.toStdString();
        EXPECT_EQ(QImage(jpeg).size(), c.size);
        // Cut short, it is refused naming the file: its tiles (or, where
        // the directory comes last, its directory) lie past its end.
        const QByteArray bytes = testsupport::ReadFile(path);
        const QString cut = path + QStringLiteral(".cut.tif");
        testsupport::WriteFile(cut, bytes.left(bytes.size() * 9 / 10));
        EXPECT_FALSE(ReadImageWithLibrary(cut, read, &error));
        EXPECT_TRUE(error.startsWith(cut + QStringLiteral(": "))) << error.toStdString();
        EXPECT_FALSE(LoadImageToPixelsQuietly(cut, pixels, &error));
    }
}

// The tile still bounds the decoder's memory: a small picture whose tile
// asks for more than the limits is refused naming the tile; one whose tile
// is within them opens at the picture's size.
TEST(PictureKinds, ATileBeyondTheLimitsIsRefusedNamingTheTile) {
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge_tile.tif"));
    testsupport::WriteFile(huge, tiledTiff(100, 100, 16384, 16384));
    QImage image;
    QString error;
    EXPECT_FALSE(ReadImageWithLibrary(huge, image, &error));
    EXPECT_EQ(error, huge + QStringLiteral(": its TIFF header asks for tiles of 16384 x 16384 pixels of 8 bits, 1074 MB at the 32 "
                                           "bits a pixel decoders hold; pictures of at most 100 million pixels and 800 MB are opened"));
    const PictureHeader h = ReadPictureHeader(tiledTiff(100, 100, 16384, 16384));
    EXPECT_EQ(QSize(int(h.width), int(h.height)), QSize(100, 100));
    EXPECT_FALSE(h.largestOfSeveral);
    // Tiles smaller than the picture bound nothing beyond it.
    const PictureHeader small = ReadPictureHeader(tiledTiff(1000, 1000, 16, 16));
    EXPECT_EQ(small.bufferWidth, 0);
    EXPECT_EQ(PictureHeaderRefusal(small).contains(QLatin1String("tiles")), false);
}

// Signed 16-bit and floating-point samples, as an elevation GeoTIFF holds
// them with a nodata of -32768 or -9999, show by one rule, pixel for pixel
// as ImageMagick shows them: a signed sample shifted by half its range and
// then by value (-32768 black, 0 mid-grey 127, 32767 white), a floating-point
// one 0 black to 1 white, clamped. They were stretched to the file's own
// range: nearly white (tones 246 to 255) above a nodata of -32768.
TEST(PictureKinds, SignedAndFloatingPointSamplesShowByOneRuleAsImageMagickShowsThem) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    const QList<double> elevations{-32768, -9999, -1, 0, 1, 128, 256, 257, 1000, 2500, 32767};
    const QList<double> light{-9999, -1, 0, 0.001, 0.25, 0.5, 0.999, 1, 2, 1000};
    const struct {
        const char* name;
        const char* sampleType;
        QList<double> values;
        // The largest difference from ImageMagick's reading; -1: not
        // compared. ImageMagick takes a 32-bit sample through a rounding of
        // its own (16843009, 1/255 of the range, shows 0 there) and reads a
        // signed one as unsigned (-1 white), which no rule here copies.
        int fromImageMagick;
        std::vector<int> shown;
    } cases[] = {
        {"int16.tif", "Int16", elevations, 0, {0, 88, 127, 127, 127, 128, 128, 128, 131, 137, 255}},
        {"float32.tif", "Float32", light, 0, {0, 0, 0, 0, 63, 127, 254, 255, 255, 255}},
        {"float64.tif", "Float64", light, 0, {0, 0, 0, 0, 63, 127, 254, 255, 255, 255}},
        {"elevation_float32.tif", "Float32", {-9999, 0, 120.5, 2500}, 0, {0, 0, 255, 255}},
        {"uint32.tif", "UInt32", {0, 16843009, 100000000, 2147483648.0, 4294967295.0}, 1, {0, 1, 5, 127, 255}},
        {"int32.tif", "Int32", {-2147483648.0, -1, 0, 16843009, 2147483647}, -1, {0, 127, 127, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString grid = dir.filePath(QLatin1String(c.name) + QStringLiteral(".asc"));
        testsupport::WriteFile(grid, asciiGrid(c.values));
        const QString path = dir.filePath(QLatin1String(c.name));
        // Read as 64-bit floating point: every value arrives whole.
        ASSERT_TRUE(gdalTranslate({QStringLiteral("-oo"), QStringLiteral("DATATYPE=Float64"), QStringLiteral("-ot"),
                                   QLatin1String(c.sampleType), grid, path}));
        QImage read;
        QString error;
        ASSERT_TRUE(ReadImageWithLibrary(path, read, &error)) << error.toStdString();
        ASSERT_EQ(read.size(), QSize(int(c.values.size()), 1));
        for (int x = 0; x < read.width(); ++x) {
            SCOPED_TRACE(c.values[x]);
            EXPECT_EQ(read.pixel(x, 0), qRgb(c.shown[std::size_t(x)], c.shown[std::size_t(x)], c.shown[std::size_t(x)]));
        }
        if (c.fromImageMagick >= 0) EXPECT_LE(maxComponentDifference(read, readWithImageMagick(path)), c.fromImageMagick);
        PixelArray pixels;
        ASSERT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
        EXPECT_EQ(maxComponentDifference(imageOf(pixels), read), 0);
    }
    // Floating-point colour goes by the same rule, channel by channel.
    const QString grid = dir.filePath(QStringLiteral("rgb.asc"));
    testsupport::WriteFile(grid, asciiGrid(light));
    const QString rgb = dir.filePath(QStringLiteral("rgb_float32.tif"));
    ASSERT_TRUE(gdalTranslate({QStringLiteral("-ot"), QStringLiteral("Float32"), QStringLiteral("-b"), QStringLiteral("1"),
                               QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("1"), grid, rgb}));
    QImage read;
    QString error;
    ASSERT_TRUE(ReadImageWithLibrary(rgb, read, &error)) << error.toStdString();
    EXPECT_EQ(maxComponentDifference(read, readWithImageMagick(rgb)), 0);
}

// A JPEG of 12-bit samples (GDAL writes one from 16-bit samples) is refused
// naming its kind on every road, where the decoder said only "Unable to read
// image data"; ImageMagick cannot read it either ("Unsupported JPEG data
// precision 12"). Lossless and hierarchical JPEGs, which no tool here
// writes, are named from their frame headers.
TEST(PictureKinds, AJpegOfTwelveBitSamplesIsNamedForWhatItIs) {
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    const QString grid = dir.filePath(QStringLiteral("ramp.asc"));
    QList<double> ramp;
    for (int v = 0; v < 64; ++v) ramp << v * 64;
    testsupport::WriteFile(grid, asciiGrid(ramp));
    const QString path = dir.filePath(QStringLiteral("twelve.jpg"));
    ASSERT_TRUE(gdalTranslate({QStringLiteral("-ot"), QStringLiteral("UInt16"), QStringLiteral("-of"), QStringLiteral("JPEG"), grid, path}));
    const QString named = path + QStringLiteral(": a JPEG of 12-bit samples; the picture decoders read JPEG samples of 8 bits only");
    QImage image;
    QString error;
    EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &error));
    EXPECT_EQ(error, named);
    EXPECT_FALSE(ReadImageWithLibrary(path, image, &error));
    EXPECT_EQ(error, named);
    PixelArray pixels;
    EXPECT_FALSE(LoadImageToPixelsQuietly(path, pixels, &error));
    EXPECT_EQ(error, named);

    // The same picture's frame header under other frame markers.
    QByteArray bytes = testsupport::ReadFile(path);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC1", 2));
    ASSERT_GT(frame, 0);
    const struct {
        char marker, precision;
        QString said;
    } kinds[] = {
        {char(0xC0), 8, QString()},
        {char(0xC2), 8, QString()},
        {char(0xC2), 12, QStringLiteral("a JPEG of 12-bit samples; the picture decoders read JPEG samples of 8 bits only")},
        {char(0xC3), 16, QStringLiteral("a lossless JPEG of 16-bit samples, which the picture decoders cannot read")},
        {char(0xC5), 8, QStringLiteral("a hierarchical JPEG, which the picture decoders cannot read")},
        {char(0xCB), 8, QStringLiteral("a lossless JPEG of 8-bit samples, which the picture decoders cannot read")},
        {char(0xCF), 8, QStringLiteral("a hierarchical JPEG, which the picture decoders cannot read")},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(int(quint8(k.marker)));
        QByteArray changed = bytes;
        changed[frame + 1] = k.marker;
        changed[frame + 4] = k.precision;
        EXPECT_EQ(ReadPictureHeader(changed).inside, k.said);
    }
}
