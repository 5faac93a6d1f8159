// One reading of a picture file on every road: the open road (File > Open
// picture: the platform's loader for the plain types, the image library for
// the others) and the pixel road (merging, map images, tiles) give the same
// pixels, and those ImageMagick gives, or the same refusal.
//
// GIFs crafted byte by byte (a stray zero byte after the picture's data, a
// first picture placed inside a larger logical screen, no trailer, cut
// short) and written by ImageMagick; TIFFs whose tiles hold each sample in
// a plane of its own (band-interleaved, as GDAL and ImageMagick write them)
// at several tile sizes and sample types, beside striped and
// pixel-interleaved ones.
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

QImage imageOf(const PixelArray& pixels) {
    QImage image(pixels.width(), pixels.height(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) image.setPixel(x, y, 0xFF000000u | pixels.row(y + 1)[x]);
    return image;
}

// What both roads made of a file: its pixels, or why not.
struct BothRoads {
    QImage opened, pixels;
    QString openRefusal, pixelRefusal;
};

BothRoads throughBothRoads(const QString& path) {
    BothRoads r;
    QString error;
    if (!ReadPictureFile(path, r.opened, kGrey, &error)) r.openRefusal = error;
    PixelArray array;
    if (LoadImageToPixelsQuietly(path, array, &error)) r.pixels = imageOf(array);
    else r.pixelRefusal = error;
    return r;
}

// Small GIFs written byte by byte, 16 colours, 120 x 80 pixels coded with
// LZW as encoders code them (the table grows to 12 bits, then a clear):
//   plain.gif               the picture alone
//   stray_zero.gif          an extra zero byte after its data, before the trailer
//   no_trailer.gif          whole, without the trailer byte
//   no_trailer_animated.gif two pictures, without the trailer
//   offset_first_frame.gif  a logical screen of 300 x 200, its first picture at 50, 40
//   local_table.gif         a local table of 4 colours, interlaced
//   cut_no_trailer.gif      its coded data cut at two thirds, nothing after
//   stray_after_table.gif   a stray zero byte after its colour table, before its picture
//   huge_screen.gif         a logical screen of 65535 x 65535 around the picture
//   later_huge_frame.gif    the picture, then a second one of 65535 x 65535
//   huge_first.gif          a first picture of 65535 x 65535 on a screen of 120 x 80
//   huge_first_screen.gif   the same on a screen of its size
const char kGifWriter[] = R"PY(
import struct, sys, os
def lzw(indices, least):
    clear = 1 << least; end = clear + 1
    table = {(i,): i for i in range(clear)}
    nxt = end + 1; size = least + 1
    out = bytearray(); bits = 0; held = 0
    def emit(code):
        nonlocal bits, held
        bits |= code << held; held += size
        while held >= 8:
            out.append(bits & 0xFF); bits >>= 8; held -= 8
    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk; continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt; nxt += 1
            if nxt - 1 == (1 << size) and size < 12: size += 1
        else:
            emit(clear); table = {(i,): i for i in range(clear)}; nxt = end + 1; size = least + 1
        w = (k,)
    emit(table[w]); emit(end)
    if held: out.append(bits & 0xFF)
    return bytes(out)
def blocks(data):
    return b''.join(bytes([len(data[i:i+255])]) + data[i:i+255] for i in range(0, len(data), 255)) + b'\0'
def palette(n):
    return bytes(sum(([(i * 71 + 13) % 256, (i * 37 + 200) % 256, (255 - i * 29) % 256] for i in range(n)), []))
def picture(x, y, w, h, idx, local=None, interlaced=False):
    packed = (0x40 if interlaced else 0) | ((0x80 | 1) if local else 0)
    least = 2 if local else 4
    return (b'\x21\xf9\x04\x00\x05\x00\x00\x00' + b'\x2c' + struct.pack('<HHHHB', x, y, w, h, packed) +
            (local or b'') + bytes([least]) + blocks(lzw(idx, least)))
def gif(sw, sh, pictures, tail=b'\x3b'):
    return b'GIF89a' + struct.pack('<HHBBB', sw, sh, 0xF3, 0, 0) + palette(16) + b''.join(pictures) + tail
W, H = 120, 80
idx = [(x // 7 + y // 5 + x * y) % 16 for y in range(H) for x in range(W)]
other = [(x // 3) % 16 for y in range(H) for x in range(W)]
rows = [idx[r * W:(r + 1) * W] for r in range(H)]
order = list(range(0, H, 8)) + list(range(4, H, 8)) + list(range(2, H, 4)) + list(range(1, H, 2))
interlaced = sum((rows[r] for r in order), [])
four = [v % 4 for v in interlaced]
folder = sys.argv[1]
def write(name, b):
    open(os.path.join(folder, name), 'wb').write(b)
write('plain.gif', gif(W, H, [picture(0, 0, W, H, idx)]))
write('stray_zero.gif', gif(W, H, [picture(0, 0, W, H, idx)], b'\0\x3b'))
write('no_trailer.gif', gif(W, H, [picture(0, 0, W, H, idx)], b''))
write('no_trailer_animated.gif', gif(W, H, [picture(0, 0, W, H, idx), picture(0, 0, W, H, other)], b''))
write('offset_first_frame.gif', gif(300, 200, [picture(50, 40, W, H, idx), picture(0, 0, W, H, other)]))
write('local_table.gif', gif(W, H, [picture(0, 0, W, H, four, palette(4)[::-1], True)]))
whole = gif(W, H, [picture(0, 0, W, H, idx)], b'')
write('cut_no_trailer.gif', whole[:len(whole) * 2 // 3])
write('stray_after_table.gif', gif(W, H, [b'\0' + picture(0, 0, W, H, idx)]))
write('huge_screen.gif', gif(65535, 65535, [picture(0, 0, W, H, idx)]))
write('later_huge_frame.gif', gif(W, H, [picture(0, 0, W, H, idx), picture(0, 0, 65535, 65535, idx)]))
write('huge_first.gif', gif(W, H, [picture(0, 0, 65535, 65535, idx)]))
write('huge_first_screen.gif', gif(65535, 65535, [picture(0, 0, 65535, 65535, idx)]))
)PY";

bool writeGifs(const QString& folder) {
    QByteArray output;
    const int rc = testsupport::RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kGifWriter), folder}, &output);
    if (rc != 0) qWarning("python3 failed: %s", output.constData());
    return rc == 0;
}

bool gdalTranslate(const QStringList& args) {
    QByteArray output;
    const int rc = testsupport::RunProgram(QStringLiteral("gdal_translate"), QStringList{QStringLiteral("-q")} + args, &output);
    if (rc != 0) qWarning("gdal_translate failed: %s", output.constData());
    return rc == 0;
}

} // namespace

// GIFs the decoders read differently, and ordinary ones: each opens on
// both roads with the pixels ImageMagick gives for its first picture (at
// that picture's own size, also where the logical screen is larger),
// whatever follows the picture's data: a stray byte, another picture, no
// trailer. A GIF cut in its coded data is refused on both roads in the
// same words, with how many of its pixels the data gave.
TEST(PictureRoads, GifsReadTheSameOnBothRoads) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    ASSERT_TRUE(writeGifs(dir.path()));
    // ImageMagick's own GIFs: as it writes them, and interlaced.
    ASSERT_TRUE(convertWithImageMagick(pattern(90, 70), dir.filePath(QStringLiteral("magick.gif"))));
    ASSERT_TRUE(convertWithImageMagick(pattern(64, 48), dir.filePath(QStringLiteral("magick_interlaced.gif")),
                                       {QStringLiteral("-interlace"), QStringLiteral("GIF")}));
    const struct {
        const char* name;
        QSize size;
    } opening[] = {
        {"plain.gif", {120, 80}},
        {"stray_zero.gif", {120, 80}},
        {"no_trailer.gif", {120, 80}},
        {"no_trailer_animated.gif", {120, 80}},
        {"offset_first_frame.gif", {120, 80}},
        {"local_table.gif", {120, 80}},
        {"magick.gif", {90, 70}},
        {"magick_interlaced.gif", {64, 48}},
    };
    for (const auto& c : opening) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        const QImage magick = readWithImageMagick(path);
        ASSERT_EQ(magick.size(), c.size);
        const BothRoads r = throughBothRoads(path);
        ASSERT_EQ(r.openRefusal, QString());
        ASSERT_EQ(r.pixelRefusal, QString());
        ASSERT_EQ(r.opened.size(), c.size);
        ASSERT_EQ(r.pixels.size(), c.size);
        EXPECT_EQ(maxComponentDifference(r.opened, magick), 0);
        EXPECT_EQ(maxComponentDifference(r.pixels, magick), 0);
        // Under another name the image library's road takes it.
        const QString renamed = path + QStringLiteral(".picture");
        ASSERT_TRUE(QFile::copy(path, renamed));
        QImage library;
        QString error;
        ASSERT_TRUE(ReadPictureFile(renamed, library, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(maxComponentDifference(library, magick), 0);
    }

    const QString cut = dir.filePath(QStringLiteral("cut_no_trailer.gif"));
    const BothRoads r = throughBothRoads(cut);
    EXPECT_TRUE(r.openRefusal.startsWith(cut + QStringLiteral(": the file is cut short: the coded data of its picture of 120 x 80 ends after ")))
        << r.openRefusal.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("after \\d+ of its 9600 pixels$")).match(r.openRefusal).hasMatch())
        << r.openRefusal.toStdString();
    EXPECT_EQ(r.pixelRefusal, r.openRefusal);
}

// What counts against the size limits is the first picture, the one every
// road decodes: a logical screen far larger than it, or a larger picture
// after it, is never allocated. ImageMagick's own GIF of 600 x 400 on a
// screen of 11000 x 10000 opens at 600 x 400, as ImageMagick reads it; the
// crafted ones open with the pixels of the same picture alone, and so does
// one with a stray zero byte after its colour table. A GIF whose first
// picture is too large is refused on both roads in the words it was refused
// in before.
TEST(PictureRoads, AGifCountsItsFirstPictureOnly) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    ASSERT_TRUE(writeGifs(dir.path()));
    const QString big = dir.filePath(QStringLiteral("large_screen.gif"));
    ASSERT_TRUE(convertWithImageMagick(pattern(600, 400), big, {QStringLiteral("-repage"), QStringLiteral("11000x10000+0+0")}));
    const QImage magick = readWithImageMagick(big);
    ASSERT_EQ(magick.size(), QSize(600, 400));
    const BothRoads large = throughBothRoads(big);
    ASSERT_EQ(large.openRefusal, QString());
    ASSERT_EQ(large.pixelRefusal, QString());
    ASSERT_EQ(large.opened.size(), QSize(600, 400));
    ASSERT_EQ(large.pixels.size(), QSize(600, 400));
    EXPECT_EQ(maxComponentDifference(large.opened, magick), 0);
    EXPECT_EQ(maxComponentDifference(large.pixels, magick), 0);

    const BothRoads plain = throughBothRoads(dir.filePath(QStringLiteral("plain.gif")));
    ASSERT_EQ(plain.opened.size(), QSize(120, 80));
    for (const char* name : {"stray_after_table.gif", "huge_screen.gif", "later_huge_frame.gif"}) {
        SCOPED_TRACE(name);
        const BothRoads r = throughBothRoads(dir.filePath(QLatin1String(name)));
        ASSERT_EQ(r.openRefusal, QString());
        ASSERT_EQ(r.pixelRefusal, QString());
        ASSERT_EQ(r.opened.size(), QSize(120, 80));
        ASSERT_EQ(r.pixels.size(), QSize(120, 80));
        EXPECT_EQ(maxComponentDifference(r.opened, plain.opened), 0);
        EXPECT_EQ(maxComponentDifference(r.pixels, plain.pixels), 0);
    }
    // ImageMagick reads the stray byte's GIF as the plain one.
    EXPECT_EQ(maxComponentDifference(readWithImageMagick(dir.filePath(QStringLiteral("stray_after_table.gif"))), plain.opened), 0);

    for (const char* name : {"huge_first.gif", "huge_first_screen.gif"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        const BothRoads r = throughBothRoads(path);
        const QString refusal = path + QStringLiteral(": its GIF header asks for 65535 x 65535 pixels of 8 bits, 17180 MB at the 32 "
                                                      "bits a pixel decoders hold; pictures of at most 100 million pixels and "
                                                      "800 MB are opened");
        EXPECT_EQ(r.openRefusal, refusal);
        EXPECT_EQ(r.pixelRefusal, refusal);
    }
}

// Refusals name their real cause: a TIFF of signed 16-bit RGB samples is a
// sample type the image library does not read (the library itself says
// "Memory allocation failed"), and a tiled TIFF whose empty tiles were
// never written (GDAL's sparse files, band-interleaved and not) has tiles
// missing: it is no file cut short; one cut short as well is named with
// both faults. The same picture written whole opens.
TEST(PictureRoads, TiffRefusalsNameTheirCause) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    // A picture black but for its upper left 128 x 128 pixels: of its 16
    // tiles of 64 x 64 a plane, 12 hold only zeros.
    QImage source(256, 256, QImage::Format_RGB32);
    source.fill(Qt::black);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) source.setPixel(x, y, patternPixel(x, y) | 0x010101u);
    const QString png = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));

    const QString signedRgb = dir.filePath(QStringLiteral("signed_rgb.tif"));
    ASSERT_TRUE(gdalTranslate({QStringLiteral("-ot"), QStringLiteral("Int16"), QStringLiteral("-co"), QStringLiteral("PHOTOMETRIC=RGB"), png, signedRgb}));
    const BothRoads s = throughBothRoads(signedRgb);
    const QString notRead = signedRgb + QStringLiteral(": its samples are signed 16-bit integers in 3 channels, a sample type the image "
                                                       "library does not read");
    EXPECT_EQ(s.openRefusal, notRead);
    EXPECT_EQ(s.pixelRefusal, notRead);

    const QStringList tiles{QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"), QStringLiteral("BLOCKXSIZE=64"),
                            QStringLiteral("-co"), QStringLiteral("BLOCKYSIZE=64")};
    const QStringList sparse{QStringLiteral("-co"), QStringLiteral("SPARSE_OK=TRUE")};
    const QStringList band{QStringLiteral("-co"), QStringLiteral("INTERLEAVE=BAND")};
    const struct {
        const char* name;
        QStringList options;
        QString missing;   // "" when it opens
        qint64 cutBy = 0;  // bytes taken off its end
    } cases[] = {
        {"sparse_band.tif", tiles + band + sparse, QStringLiteral("36 of its 48 tiles are missing: the file holds no data for them")},
        {"sparse_pixel.tif", tiles + sparse, QStringLiteral("12 of its 16 tiles are missing: the file holds no data for them")},
        {"whole_band.tif", tiles + band, QString()},
        // Sparse and cut short as well: both faults named.
        {"sparse_cut.tif", tiles + sparse,
         QStringLiteral("12 of its 16 tiles are missing: the file holds no data for them, and the file is cut short: "
                        "the pixel blocks end after 48152 of 49152 bytes"),
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(gdalTranslate(c.options + QStringList{png, path}));
        if (c.cutBy > 0) {
            QFile file(path);
            ASSERT_TRUE(file.resize(file.size() - c.cutBy));
        }
        const BothRoads r = throughBothRoads(path);
        if (c.missing.isEmpty()) {
            ASSERT_EQ(r.openRefusal, QString());
            ASSERT_EQ(r.pixelRefusal, QString());
            EXPECT_EQ(maxComponentDifference(r.opened, source), 0);
            EXPECT_EQ(maxComponentDifference(r.pixels, source), 0);
        } else {
            EXPECT_EQ(r.openRefusal, path + QStringLiteral(": ") + c.missing);
            EXPECT_EQ(r.pixelRefusal, path + QStringLiteral(": ") + c.missing);
        }
    }
}

// TIFFs whose tiles hold each sample in a plane of its own open on both
// roads and through the tile converter, pixel for pixel as ImageMagick
// reads them and as the same picture striped opens: GDAL's at tiles of 16
// to 512, stored, deflated and LZW with a predictor, of 8 and 16 bits,
// floating point, grey and with alpha; ImageMagick's own. Striped and
// pixel-interleaved files of both writers open as before.
TEST(PictureRoads, BandInterleavedTiledTiffsReadOnEveryRoad) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    const QSize size(150, 100);
    const QImage source = pattern(size.width(), size.height());
    const QString png = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));
    const QStringList band{QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"), QStringLiteral("INTERLEAVE=BAND")};
    auto tile = [](int side) {
        return QStringList{QStringLiteral("-co"), QStringLiteral("BLOCKXSIZE=%1").arg(side), QStringLiteral("-co"),
                           QStringLiteral("BLOCKYSIZE=%1").arg(side)};
    };
    const QStringList uint16{QStringLiteral("-ot"), QStringLiteral("UInt16"), QStringLiteral("-scale"), QStringLiteral("0"),
                             QStringLiteral("255"), QStringLiteral("0"), QStringLiteral("65535")};
    const QStringList float32{QStringLiteral("-ot"), QStringLiteral("Float32"), QStringLiteral("-scale"), QStringLiteral("0"),
                              QStringLiteral("255"), QStringLiteral("0"), QStringLiteral("1")};
    const QStringList grey{QStringLiteral("-b"), QStringLiteral("2")};
    const QStringList alpha{QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("2"), QStringLiteral("-b"),
                            QStringLiteral("3"), QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-co"), QStringLiteral("ALPHA=YES")};
    const QStringList deflate{QStringLiteral("-co"), QStringLiteral("COMPRESS=DEFLATE")};
    const QStringList lzwPredictor{QStringLiteral("-co"), QStringLiteral("COMPRESS=LZW"), QStringLiteral("-co"), QStringLiteral("PREDICTOR=2")};
    const struct {
        const char* name;
        QStringList gdal;     // gdal_translate's options, or
        QStringList magick;   // ImageMagick's
    } cases[] = {
        {"band_tiles_16.tif", band + tile(16), {}},
        {"band_tiles_64_deflate.tif", band + tile(64) + deflate, {}},
        {"band_tiles_512_lzw.tif", band + tile(512) + lzwPredictor, {}},
        {"band_tiles_32_16bit.tif", band + tile(32) + uint16, {}},
        {"band_tiles_128_16bit_deflate.tif", band + tile(128) + uint16 + deflate, {}},
        {"band_tiles_48_float.tif", band + tile(48) + float32, {}},
        {"band_tiles_16_grey.tif", band + tile(16) + grey, {}},
        {"band_tiles_64_alpha.tif", band + tile(64) + alpha, {}},
        {"band_strips.tif", {QStringLiteral("-co"), QStringLiteral("INTERLEAVE=BAND")}, {}},
        {"band_strips_16bit.tif", QStringList{QStringLiteral("-co"), QStringLiteral("INTERLEAVE=BAND")} + uint16, {}},
        {"pixel_tiles_64.tif", QStringList{QStringLiteral("-co"), QStringLiteral("TILED=YES")} + tile(64), {}},
        {"magick_plane_tiles.tif", {}, {QStringLiteral("-interlace"), QStringLiteral("Plane"), QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=32x32")}},
        {"magick_plane_strips.tif", {}, {QStringLiteral("-interlace"), QStringLiteral("Plane")}},
        {"magick_tiles.tif", {}, {QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=64x64")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.gdal.isEmpty()) ASSERT_TRUE(convertWithImageMagick(source, path, c.magick));
        else ASSERT_TRUE(gdalTranslate(c.gdal + QStringList{png, path}));
        const QImage magick = readWithImageMagick(path);
        ASSERT_EQ(magick.size(), size);
        const BothRoads r = throughBothRoads(path);
        ASSERT_EQ(r.openRefusal, QString());
        ASSERT_EQ(r.pixelRefusal, QString());
        EXPECT_EQ(maxComponentDifference(r.opened, magick), 0);
        EXPECT_EQ(maxComponentDifference(r.pixels, magick), 0);
        EXPECT_EQ(maxComponentDifference(r.opened, r.pixels), 0);
        QString error;
        const QString jpeg = path + QStringLiteral(".jpg");
        ASSERT_TRUE(ConvertTiffToJpeg(path, jpeg, &error)) << error.toStdString();
        EXPECT_EQ(QImage(jpeg).size(), size);
    }
}

// A band-interleaved tiled TIFF cut short is still refused on both roads,
// naming the file, in the same words.
TEST(PictureRoads, ACutBandInterleavedTiledTiffIsRefusedOnBothRoads) {
    REQUIRE_TOOL("gdal_translate");
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(pattern(150, 100).save(png));
    const QString whole = dir.filePath(QStringLiteral("band tiles é.tif"));
    ASSERT_TRUE(gdalTranslate({QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"), QStringLiteral("INTERLEAVE=BAND"),
                               QStringLiteral("-co"), QStringLiteral("BLOCKXSIZE=32"), QStringLiteral("-co"), QStringLiteral("BLOCKYSIZE=32"),
                               png, whole}));
    const QByteArray bytes = testsupport::ReadFile(whole);
    const QString cut = dir.filePath(QStringLiteral("cut band tiles é.tif"));
    testsupport::WriteFile(cut, bytes.left(bytes.size() * 8 / 10));
    const BothRoads r = throughBothRoads(cut);
    EXPECT_TRUE(r.openRefusal.startsWith(cut + QStringLiteral(": "))) << r.openRefusal.toStdString();
    EXPECT_EQ(r.pixelRefusal, r.openRefusal);
}

namespace {

// Sun rasters written byte by byte, each beside the picture it holds as a
// PPM, which the writer makes from the pixel values and colours it wrote,
// and, for a run-coded raster, the same rows stored (ImageMagick reads run-
// coded rasters of 24 and 32 bits with red and blue swapped, and odd-width
// 8-bit ones short: their stored twins are its reference). Depths 1, 8, 24
// and 32; widths odd and even; no colour map or maps of 1, 2, 255 and 256
// entries; stored, run-coded, with red first (type 3) and of the old type 0.
// cases.txt names each raster and what ImageMagick is compared with: the
// raster, its twin, or nothing (its reading of a mapped 1-bit raster takes
// the map's entries the other way round; it does not read type 0).
const char kSunWriter[] = R"PY(
import struct, sys, os
out = sys.argv[1]
def be32(*v): return b''.join(struct.pack('>I', x) for x in v)
def runs(data):
    coded = bytearray(); i = 0
    while i < len(data):
        b = data[i]; n = 1
        while i + n < len(data) and data[i + n] == b and n < 256: n += 1
        if b == 0x80 and n == 1: coded += b'\x80\x00'
        elif n >= 3 or b == 0x80: coded += bytes([0x80, n - 1, b])
        else: coded.append(b); n = 1
        i += n
    return bytes(coded)
def colour_map(n):
    return ([(i * 37 + 3) % 256 for i in range(n)], [(i * 91 + 5) % 256 for i in range(n)],
            [(250 - i * 13) % 256 for i in range(n)])
def value(x, y, depth, n):
    if depth == 1: return (x * 3 + y * 5 + x * y) % 2
    if depth == 8: return (x * 7 + y * 13 + x * y) % (n if n else 256)
    return ((x * 41 + y) % 256, (y * 53 + x * 3) % 256, (x * y * 7 + 128) % 256)
cases = open(os.path.join(out, 'cases.txt'), 'w')
def raster(name, w, h, depth, n, kind, magick):
    rowbytes = (w * depth + 15) // 16 * 2
    rows = bytearray(); pixels = bytearray()
    reds, greens, blues = colour_map(n)
    for y in range(h):
        row = bytearray(rowbytes)
        for x in range(w):
            v = value(x, y, depth, n)
            if depth == 1:
                if v: row[x // 8] |= 0x80 >> (x % 8)
                # A value the map does not define is black.
                if n: rgb = (reds[v], greens[v], blues[v]) if v < n else (0, 0, 0)
                else: rgb = (0, 0, 0) if v else (255, 255, 255)
            elif depth == 8:
                row[x] = v
                rgb = (reds[v], greens[v], blues[v]) if n else (v, v, v)
            else:
                r, g, b = v; size = depth // 8
                stored = [r, g, b] if kind == 3 else [b, g, r]
                if depth == 32: stored = [0x5A] + stored   # the first byte is not colour
                row[x * size:(x + 1) * size] = bytes(stored)
                rgb = v
            pixels += bytes(rgb)
        rows += row
    cmap = bytes(reds + greens + blues) if n else b''
    def write(file, kind, data):
        with open(os.path.join(out, file), 'wb') as f:
            f.write(be32(0x59A66A95, w, h, depth, len(data), kind, 1 if n else 0, len(cmap)) + cmap + data)
    if kind == 2:
        write(name, 2, runs(bytes(rows)))
        write(name + '.stored.ras', 1, bytes(rows))
    else:
        write(name, kind, bytes(rows))
    with open(os.path.join(out, name + '.ppm'), 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h) + bytes(pixels))
    cases.write('%s %s\n' % (name, magick))
for depth, maps in ((1, (0, 1, 2)), (8, (0, 2, 255, 256)), (24, (0,)), (32, (0,))):
    for n in maps:
        for w in (7, 10):
            for kind in (1, 2):
                magick = 'none' if depth == 1 and n else ('twin' if kind == 2 else 'file')
                raster('d%d_map%d_w%d_%s.ras' % (depth, n, w, 'runs' if kind == 2 else 'stored'), w, 5, depth, n, kind, magick)
for depth in (24, 32):
    for w in (7, 10):
        raster('d%d_w%d_rgb.ras' % (depth, w), w, 5, depth, 0, 3, 'file')
        raster('d%d_w%d_old.ras' % (depth, w), w, 5, depth, 0, 0, 'none')
# A run of 0x80 bytes, a lone 0x80 and runs across rows.
with open(os.path.join(out, 'runs_of_0x80.ras'), 'wb') as f:
    rows = bytes([0x80] * 9 + [1, 0x80, 2] + [7] * 20)[:32]
    data = runs(rows)
    f.write(be32(0x59A66A95, 8, 4, 8, len(data), 2, 0, 0) + data)
with open(os.path.join(out, 'runs_of_0x80.ras.ppm'), 'wb') as f:
    f.write(b'P6\n8 4\n255\n' + bytes(v for b in rows for v in (b, b, b)))
cases.write('runs_of_0x80.ras none\n')
)PY";

// BMPs with info headers of 108 bytes, made from ImageMagick's of 124 by
// cutting off the colour profile's place (the pixels move up with it).
const char kBmpHeaderCutter[] = R"PY(
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
size = int(sys.argv[3])
info = struct.unpack('<I', data[14:18])[0]
at = struct.unpack('<I', data[10:14])[0]
out = data[:14] + struct.pack('<I', size) + data[18:14 + size] + data[14 + info:]
out[10:14] = struct.pack('<I', at - (info - size))
out[2:6] = struct.pack('<I', len(out))
open(sys.argv[2], 'wb').write(out)
)PY";

QImage readPpm(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

} // namespace

// Sun rasters of every depth, both widths' parity, with and without colour
// maps (a full one of 256 or 2 entries among them), stored and run-coded,
// and the rasters ImageMagick writes: both roads give the pixels the writer
// put there, and those ImageMagick reads. A 1-bit raster without a map was
// shown as its negative, a 32-bit one of odd width with its rows shifted by
// a byte, and a full map was refused "Invalid palette".
TEST(PictureRoads, SunRastersReadAsWrittenOnBothRoads) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    QByteArray output;
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kSunWriter), dir.path()},
                                      &output),
              0)
        << output.toStdString();
    QStringList cases = QString::fromLatin1(testsupport::ReadFile(dir.filePath(QStringLiteral("cases.txt"))))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(cases.size(), 40);
    // ImageMagick's own rasters: a palette of 256 colours (a full map),
    // 24 bits, and 32 bits of odd width (its alpha in the first byte).
    const struct {
        const char* name;
        QStringList options;
        QSize size;
    } magickCases[] = {
        {"magick_palette.ras", {"-type", "palette"}, {16, 16}},
        {"magick_true.ras", {}, {37, 23}},
        {"magick_alpha_odd.ras", {"-alpha", "on"}, {37, 23}},
        {"magick_alpha_even.ras", {"-alpha", "on"}, {36, 22}},
    };
    for (const auto& m : magickCases) {
        // The palette's picture has 256 colours, one a pixel: its map is full.
        QImage source = pattern(m.size.width(), m.size.height());
        if (QLatin1String(m.name) == QLatin1String("magick_palette.ras"))
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) source.setPixel(x, y, qRgb(x * 16 + 3, y * 16 + 5, (x * 7 + y * 11) % 256));
        ASSERT_TRUE(convertWithImageMagick(source, dir.filePath(QLatin1String(m.name)), m.options));
        cases << QLatin1String(m.name) + QStringLiteral(" magick");
    }
    const QByteArray palette = testsupport::ReadFile(dir.filePath(QStringLiteral("magick_palette.ras")));
    ASSERT_GE(palette.size(), 32);
    EXPECT_EQ(qFromBigEndian<quint32>(palette.constData() + 28), 768u) << "not a full map of 256 colours";

    for (const QString& line : cases) {
        const QStringList f = line.split(QLatin1Char(' '));
        const QString path = dir.filePath(f[0]);
        SCOPED_TRACE(f[0].toStdString());
        const BothRoads r = throughBothRoads(path);
        ASSERT_EQ(r.openRefusal, QString());
        ASSERT_EQ(r.pixelRefusal, QString());
        QImage expected;
        if (f[1] != QLatin1String("magick")) {
            expected = readPpm(path + QStringLiteral(".ppm"));
            ASSERT_FALSE(expected.isNull());
            if (f[1] != QLatin1String("none")) {
                const QImage magick =
                    readWithImageMagick(f[1] == QLatin1String("twin") ? path + QStringLiteral(".stored.ras") : path);
                // The writer and ImageMagick agree on what the raster holds.
                ASSERT_EQ(magick.size(), expected.size());
                ASSERT_EQ(maxComponentDifference(magick, expected), 0);
            }
        } else {
            expected = readWithImageMagick(path);
        }
        ASSERT_EQ(r.opened.size(), expected.size());
        ASSERT_EQ(r.pixels.size(), expected.size());
        EXPECT_EQ(maxComponentDifference(r.opened, expected), 0);
        EXPECT_EQ(maxComponentDifference(r.pixels, expected), 0);
    }
}

// BMPs with info headers of 40, 108 and 124 bytes (ImageMagick's BMP3 and
// BMP, and the 108-byte form), of 24 bits, a palette and 32 bits given by
// colour masks: the pixel road (merging, map images, tiles) reads each as
// Open picture does, both as ImageMagick reads it. The image library
// refused the longer headers, so only Open picture showed them.
TEST(PictureRoads, BmpsOfEveryHeaderReadOnBothRoads) {
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* writer;
        QStringList options;
    } written[] = {
        {"h40.bmp", "BMP3", {}},
        {"h124.bmp", "BMP", {}},
        {"h124_palette.bmp", "BMP", {"-type", "palette"}},
        {"h124_masks.bmp", "BMP", {"-alpha", "on"}},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(convertWithImageMagick(pattern(37, 23), dir.filePath(QLatin1String(w.name)), w.options,
                                           QLatin1String(w.writer)));
    }
    QStringList names{"h40.bmp", "h124.bmp", "h124_palette.bmp", "h124_masks.bmp"};
    for (const char* from : {"h124.bmp", "h124_palette.bmp", "h124_masks.bmp"}) {
        const QString cut = QString::fromLatin1(from).replace(QStringLiteral("124"), QStringLiteral("108"));
        QByteArray output;
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("python3"),
                                          {QStringLiteral("-c"), QLatin1String(kBmpHeaderCutter),
                                           dir.filePath(QLatin1String(from)), dir.filePath(cut), QStringLiteral("108")},
                                          &output),
                  0)
            << output.toStdString();
        names << cut;
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const QByteArray bytes = testsupport::ReadFile(path);
        ASSERT_GE(bytes.size(), 18);
        const quint32 infoBytes = qFromLittleEndian<quint32>(bytes.constData() + 14);
        EXPECT_EQ(infoBytes, name.contains(QLatin1String("40")) ? 40u : name.contains(QLatin1String("108")) ? 108u : 124u);
        const QImage magick = readWithImageMagick(path);
        ASSERT_EQ(magick.size(), QSize(37, 23));
        const BothRoads r = throughBothRoads(path);
        ASSERT_EQ(r.openRefusal, QString());
        ASSERT_EQ(r.pixelRefusal, QString());
        EXPECT_EQ(maxComponentDifference(r.opened, magick), 0);
        EXPECT_EQ(maxComponentDifference(r.pixels, magick), 0);
    }
}
