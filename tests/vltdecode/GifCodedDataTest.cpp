// A GIF whose coded data does not fill its picture is refused, naming the
// file and how far the data went, by the decoder program, which walks the
// LZW codes before any decoder allocates the picture: cut in its coded
// data and closed again with its terminator and trailer (it opened with
// black rows), ended early, or holding a code its table cannot hold. A
// small GIF announcing a large picture is refused before a decoder is
// started, by the most its LZW data can give. Whole GIFs, however well
// they compress, open as ImageMagick reads them.
#include "vltdecode/GifCodedData.h"

#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"
#include "vltdecode/LzwCoding.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

QByteArray le16(int v) {
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}

// Data bytes in sub-blocks of at most 255, and the terminator.
QByteArray subBlocks(const QByteArray& data) {
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray part = data.mid(at, 255);
        out += char(part.size());
        out += part;
    }
    return out + char(0);
}

// Codes packed from the lowest bit, as GIF packs them.
struct CodeWriter {
    QByteArray bytes;
    quint32 bits = 0;
    int held = 0;
    void put(int code, int size) {
        bits |= quint32(code) << held;
        held += size;
        while (held >= 8) {
            bytes += char(bits & 0xFF);
            bits >>= 8;
            held -= 8;
        }
    }
    QByteArray finish() {
        if (held > 0) bytes += char(bits & 0xFF);
        return bytes;
    }
};

// LZW codes for `indices` (8-bit colour indices), one code each: the
// simplest valid coding. A clear code comes every `clearEvery` codes (0:
// never, the table filling up and staying full at 12 bits); `afterCodes`
// may add codes of its own after the k-th.
struct LiteralCoding {
    int clearEvery = 250;
    bool endCode = true;
    std::function<void(CodeWriter&, int k, int size, int next)> afterCodes;
};

QByteArray literalLzw(const std::vector<int>& indices, const LiteralCoding& how = {}) {
    constexpr int least = 8, clear = 1 << least;
    CodeWriter w;
    int size = least + 1, next = clear + 2, sinceClear = 0;
    w.put(clear, size);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (how.clearEvery > 0 && sinceClear == how.clearEvery) {
            w.put(clear, size);
            size = least + 1;
            next = clear + 2;
            sinceClear = 0;
        }
        w.put(indices[k], size);
        if (sinceClear > 0 && next < 4096) {
            ++next;
            if (next == (1 << size) && size < 12) ++size;
        }
        ++sinceClear;
        if (how.afterCodes) how.afterCodes(w, int(k), size, next);
    }
    if (how.endCode) w.put(clear + 1, size);
    return w.finish();
}

// A GIF with a grey palette of 256 and one picture of the given LZW data.
QByteArray gif(int width, int height, const QByteArray& lzw, int leastCodeSize = 8) {
    QByteArray b = QByteArray("GIF89a") + le16(width) + le16(height);
    b += char(0xF7);   // a global table of 256 colours
    b += char(0);
    b += char(0);
    for (int i = 0; i < 256; ++i) b += QByteArray(3, char(i));
    b += char(0x2C);
    b += le16(0) + le16(0) + le16(width) + le16(height);
    b += char(0);
    b += char(leastCodeSize);
    return b + subBlocks(lzw) + char(0x3B);
}

std::vector<int> ramp(int width, int height) {
    std::vector<int> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back((x * 7 + y * 13) % 256);
    return indices;
}

// The GIF as written up to its first picture's data, and that data.
struct GifParts {
    QByteArray head;   // up to and with the LZW minimum code size
    QByteArray data;   // the picture's coded data, without its sub-block sizes
};

GifParts splitGif(const QByteArray& b) {
    qsizetype at = 13 + ((quint8(b[10]) & 0x80) ? 3 * (2 << (quint8(b[10]) & 7)) : 0);
    while (at < b.size() && quint8(b[at]) == 0x21) {
        at += 2;
        while (quint8(b[at]) != 0) at += 1 + quint8(b[at]);
        ++at;
    }
    if (at >= b.size() || quint8(b[at]) != 0x2C) return {};
    const quint8 packed = quint8(b[at + 9]);
    at += 10 + ((packed & 0x80) ? 3 * (2 << (packed & 7)) : 0);
    GifParts parts;
    parts.head = b.left(at + 1);
    for (at += 1; at < b.size() && quint8(b[at]) != 0; at += 1 + quint8(b[at])) parts.data += b.mid(at + 1, quint8(b[at]));
    return parts;
}

// The pixels a refusal says the coded data gave.
qint64 pixelsSaid(const QString& refusal) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("after (\\d+) of its (\\d+) pixels")).match(refusal);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Every road to a GIF file's pixels: the open road (the platform's
// loader), the image library's, the pixel array's; and its bytes from the
// clipboard, where only the decoder program looks at them. Each refusal is
// collected, "" for a road that opened the file.
struct Roads {
    QString opened, library, pixels, clipboard;
    QImage openedImage;
};

Roads throughEveryRoad(const QString& path) {
    Roads r;
    QImage image;
    QString error;
    if (ReadPictureFile(path, r.openedImage, kGrey, &error)) r.opened.clear();
    else r.opened = error;
    if (ReadImageWithLibrary(path, image, &error)) r.library.clear();
    else r.library = error;
    PixelArray array;
    if (LoadImageToPixelsQuietly(path, array, &error)) r.pixels.clear();
    else r.pixels = error;
    const QByteArray bytes = testsupport::ReadFile(path);
    const PictureHeader header = ReadPictureHeader(bytes);
    decoding::Request request;
    request.road = decoding::Road::LoaderBytes;
    request.name = QStringLiteral("the clipboard's image/gif");
    request.payload = bytes;
    if (DecodePicture(request, &header, image, &error)) r.clipboard.clear();
    else r.clipboard = error;
    return r;
}

} // namespace

// GIFs ImageMagick wrote, their coded data cut at 10 % and 50 % and closed
// with the terminator and the trailer, as a copy that broke off and was
// mended by a tool would be: refused on every road, naming the file and
// how many of the picture's pixels the data gave, which follows where it
// was cut. The whole files open as ImageMagick reads them.
TEST(GifCodedData, AGifCutInItsCodedDataIsRefusedOnEveryRoad) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const struct {
        const char* name;
        QSize size;
        QStringList options;
    } pictures[] = {
        {"pattern.gif", {800, 600}, {}},
        {"interlaced.gif", {300, 200}, {"-interlace", "GIF"}},
        {"few_colours.gif", {640, 480}, {"-colors", "4"}},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const QString whole = dir.filePath(QLatin1String(p.name));
        ASSERT_TRUE(convertWithImageMagick(pattern(p.size.width(), p.size.height()), whole, p.options));
        const QByteArray bytes = testsupport::ReadFile(whole);
        EXPECT_EQ(GifCodedDataShortfall(PictureBytes(bytes)), QString());
        const Roads wholeRoads = throughEveryRoad(whole);
        EXPECT_EQ(wholeRoads.opened + wholeRoads.library + wholeRoads.pixels + wholeRoads.clipboard, QString());
        EXPECT_EQ(maxComponentDifference(wholeRoads.openedImage, readWithImageMagick(whole)), 0);
        const GifParts parts = splitGif(bytes);
        ASSERT_FALSE(parts.data.isEmpty());
        const qint64 all = qint64(p.size.width()) * p.size.height();
        for (const int percent : {10, 50}) {
            SCOPED_TRACE(percent);
            const QString cut = dir.filePath(QStringLiteral("cut%1_").arg(percent) + QLatin1String(p.name));
            testsupport::WriteFile(cut, parts.head + subBlocks(parts.data.left(parts.data.size() * percent / 100)) + char(0x3B));
            // The file's structure is whole: only its coded data says.
            EXPECT_EQ(PictureFileCutShort(cut), QString());
            const Roads r = throughEveryRoad(cut);
            for (const QString& refusal : {r.opened, r.library, r.pixels}) {
                EXPECT_TRUE(refusal.startsWith(cut + QStringLiteral(": the file is cut short: the coded data of its picture of %1 x %2 ends after ")
                                                         .arg(p.size.width())
                                                         .arg(p.size.height())))
                    << refusal.toStdString();
                EXPECT_EQ(refusal, r.opened);
            }
            EXPECT_EQ(r.clipboard, QStringLiteral("the clipboard's image/gif") + r.opened.mid(cut.size()));
            // The pixels the data gave follow the cut.
            const double share = double(pixelsSaid(r.opened)) / double(all);
            EXPECT_GT(share, percent / 100.0 * 0.5) << r.opened.toStdString();
            EXPECT_LT(share, percent / 100.0 * 1.5) << r.opened.toStdString();
        }
    }
}

// Hand-coded pictures: each code a pixel, so that the pixels the data gives
// are known. The decoder program's walk finds what each lacks, also for
// bytes that no check in the program looked at (the clipboard's); whole
// ones, also one whose table fills and stays full without a clear code,
// open with their pixels.
TEST(GifCodedData, TheDecoderCountsThePixelsTheCodesGive) {
    QTemporaryDir dir;
    const std::vector<int> pixels = ramp(100, 60);
    const std::vector<int> few(pixels.begin(), pixels.begin() + 1000);
    const struct {
        const char* name;
        QByteArray bytes;
        QString refusal;   // "" when it opens
    } cases[] = {
        {"whole.gif", gif(100, 60, literalLzw(pixels)), QString()},
        {"full_table.gif", gif(100, 60, literalLzw(pixels, {0, true, {}})), QString()},
        {"no_end_code.gif", gif(100, 60, literalLzw(pixels, {250, false, {}})), QString()},
        {"ends_early.gif", gif(100, 60, literalLzw(few)),
         QStringLiteral("the picture is damaged: the coded data of its picture of 100 x 60 ends after 1000 of its 6000 pixels")},
        {"runs_out.gif", gif(100, 60, literalLzw(few, {250, false, {}})),
         QStringLiteral("the file is cut short: the coded data of its picture of 100 x 60 ends after 1000 of its 6000 pixels")},
        {"bad_code.gif",
         gif(100, 60, literalLzw(pixels, {250, true, [](CodeWriter& w, int k, int size, int next) {
                                              if (k == 499) w.put(next + 1, size);
                                          }})),
         QStringLiteral("the picture is damaged: the coded data of its picture of 100 x 60 holds a code its table does not hold, after 500 of its 6000 pixels")},
        {"code_size_0.gif", gif(100, 60, literalLzw(pixels), 0),
         QStringLiteral("the picture is damaged: its coded data starts with a code size of 0 bits, which no GIF has")},
        {"code_size_12.gif", gif(100, 60, literalLzw(pixels), 12),
         QStringLiteral("the picture is damaged: its coded data starts with a code size of 12 bits, which no GIF has")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GifCodedDataShortfall(PictureBytes(c.bytes)), c.refusal);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        const Roads r = throughEveryRoad(path);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(r.opened + r.library + r.pixels + r.clipboard, QString());
            ASSERT_EQ(r.openedImage.size(), QSize(100, 60));
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x) {
                    const int v = pixels[std::size_t(y * 100 + x)];
                    ASSERT_EQ(r.openedImage.pixel(x, y), qRgb(v, v, v)) << x << ", " << y;
                }
            continue;
        }
        const QString named = path + QStringLiteral(": ") + c.refusal;
        EXPECT_EQ(r.opened, named);
        EXPECT_EQ(r.library, named);
        EXPECT_EQ(r.pixels, named);
        EXPECT_EQ(r.clipboard, QStringLiteral("the clipboard's image/gif: ") + c.refusal);
    }
}

// A GIF of 1 kB announcing 10000 x 10000 pixels (it opened all black,
// after 800 MB in the decoder and 811 MB in the program) is refused before
// a decoder starts: its LZW data cannot give that many. Bytes no check
// looked at reach the decoder program, which refuses them after walking
// their codes, before it allocates the picture. The bound holds for the
// best-compressed pictures there are: one colour, and ImageMagick's GIF and
// LZW TIFF of it open.
TEST(GifCodedData, ASmallGifAnnouncingALargePictureIsRefusedBeforeItIsDecoded) {
    QTemporaryDir dir;
    const std::vector<int> pixels = ramp(30, 30);
    const QByteArray bomb = gif(10000, 10000, literalLzw(pixels));
    ASSERT_LT(bomb.size(), 2000);
    const QString path = dir.filePath(QStringLiteral("bomb.gif"));
    testsupport::WriteFile(path, bomb);
    const QString bound = QStringLiteral("%1: the file is cut short: its %2 bytes of LZW data cannot fill its picture of 10000 x 10000 pixels")
                              .arg(path)
                              .arg(splitGif(bomb).data.size());
    EXPECT_EQ(PictureFileCutShort(path), bound);
    const Roads r = throughEveryRoad(path);
    EXPECT_EQ(r.opened, bound);
    EXPECT_EQ(r.library, bound);
    EXPECT_EQ(r.pixels, bound);
    EXPECT_EQ(r.clipboard, QStringLiteral("the clipboard's image/gif: the picture is damaged: the coded data of its picture of 10000 x "
                                          "10000 ends after 900 of its 100000000 pixels"));

    // LZW's most: n codes give at most 1 + 2 + ... + n symbols, 4096 a code
    // once the table is full.
    EXPECT_EQ(LzwMostSymbolsOfCodes(0), 0);
    EXPECT_EQ(LzwMostSymbolsOfCodes(3), 6);
    EXPECT_EQ(LzwMostSymbolsOfCodes(4096), 4096LL * 4097 / 2);
    EXPECT_EQ(LzwMostSymbolsOfCodes(4097), 4096LL * 4097 / 2 + 4096);

    REQUIRE_TOOL("convert");
    for (const QString& name : {QStringLiteral("3000x3000.gif"), QStringLiteral("4000x100.gif"), QStringLiteral("3000x3000.tif")}) {
        const QString plain = dir.filePath(QStringLiteral("plain_") + name);
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("convert"), {QStringLiteral("-size"), name.section(QLatin1Char('.'), 0, 0),
                                                                      QStringLiteral("xc:#336699"), QStringLiteral("-compress"),
                                                                      QStringLiteral("LZW"), plain}),
                  0);
        EXPECT_EQ(PictureFileCutShort(plain), QString());
        QImage image;
        QString error;
        EXPECT_TRUE(ReadPictureFile(plain, image, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(image.pixel(0, 0), qRgb(0x33, 0x66, 0x99));
    }
}

namespace {

quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray length(4, '\0'), crc(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    qToBigEndian(pngCrc(type + data), crc.data());
    return length + type + data + crc;
}

// The PNG with the first half of its IDAT data in one IDAT chunk, closed
// with IEND: every chunk whole, its CRC right.
QByteArray pngCutAndClosed(const QByteArray& png) {
    QByteArray head = png.left(8), data;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT") data += png.mid(at + 8, length);
        else if (data.isEmpty() && type != "IEND") head += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return head + pngChunk("IDAT", data.left(data.size() / 2)) + pngChunk("IEND", {});
}

// The little-endian TIFF of one strip with its byte count halved: the
// strip's data ends half way, the file around it whole.
QByteArray tiffStripHalved(QByteArray tiff) {
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int k = 0; k < entries; ++k) {
        char* e = tiff.data() + directory + 2 + 12 * k;
        if (qFromLittleEndian<quint16>(e) != 279 || qFromLittleEndian<quint32>(e + 4) != 1) continue;
        if (qFromLittleEndian<quint16>(e + 2) == 3) qToLittleEndian<quint16>(qFromLittleEndian<quint16>(e + 8) / 2, e + 8);
        else qToLittleEndian<quint32>(qFromLittleEndian<quint32>(e + 8) / 2, e + 8);
        return tiff;
    }
    return {};
}

} // namespace

// Coded data that ends half way through its picture, in a file whose
// structure was closed again, is refused for PNG, JPEG and LZW TIFF as for
// GIF: by the decoder that found its data end, naming the file.
TEST(GifCodedData, CodedDataEndingHalfWayIsRefusedForEveryType) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QImage source = pattern(400, 300);
    const struct {
        const char* name;
        QStringList options;
        std::function<QByteArray(const QByteArray&)> cut;
    } cases[] = {
        {"half.png", {}, pngCutAndClosed},
        {"half.jpg", {}, [](const QByteArray& b) { return b.left(b.size() / 2) + QByteArray("\xFF\xD9", 2); }},
        {"half_lzw.tif", {"-compress", "LZW", "-define", "tiff:rows-per-strip=300"}, tiffStripHalved},
        {"half.gif", {}, [](const QByteArray& b) {
             const GifParts parts = splitGif(b);
             return parts.head + subBlocks(parts.data.left(parts.data.size() / 2)) + char(0x3B);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = dir.filePath(QStringLiteral("whole_") + QLatin1String(c.name));
        ASSERT_TRUE(convertWithImageMagick(source, whole, c.options));
        const QByteArray cutBytes = c.cut(testsupport::ReadFile(whole));
        ASSERT_FALSE(cutBytes.isEmpty());
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, cutBytes);
        QImage image;
        QString error;
        EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &error));
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
        PixelArray pixels;
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, pixels, &error));
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
    }
}
