// One reading of a BMP on every road: Open picture (also of a BMP under
// another type's name, which goes the image library's way), the pixel road
// (merging, map images, tiles) and the clipboard's bytes give the same
// pixels, those the file's writer put there, and those ImageMagick reads
// where it reads the format right. Before, two readers read BMPs, one for
// each road, and disagreed on colour masks, 16-bit colours, OS/2 bitmaps
// and 52- or 56-byte headers.
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"
#include "vltdecode/BmpReader.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

// BMPs from a table of layouts, each with the pixels its writer meant as a
// PPM beside it: every header size (12: OS/2 1.x; 16 and 64: OS/2 2.x; 40,
// 52, 56, 108, 124), every depth, colour masks of many layouts after the
// 40-byte header and inside the longer ones (alpha among them, channels of
// 3 to 16 bits), top-down rows, a colour table shorter than the depth
// gives, RLE8 and RLE4. A mask channel is widened to 8 bits by bit
// replication. cases.txt names each file and what it is compared with
// besides its writer: ImageMagick ("magick"), or nothing ("own") where
// ImageMagick reads the format otherwise (said below, beside the rule).
const char kBmpWriter[] = R"PY(
import struct, sys, os
out = sys.argv[1]
def ctz(m):
    n = 0
    while m and not (m >> n) & 1: n += 1
    return n
def width(mask):
    return bin(mask).count('1')
def scale(v, mask):
    # The channel's bits repeated from the top until 8 bits are filled.
    if not mask: return 0
    n = width(mask); c = (v & mask) >> ctz(mask)
    if n >= 8: return c >> (n - 8)
    out = 0; shift = 8 - n
    while shift > -n:
        out |= (c << shift) if shift >= 0 else (c >> -shift)
        shift -= n
    return out & 255
cases = open(os.path.join(out, 'cases.txt'), 'w')
# name, header size, bits, coding, masks (r, g, b, a) or None, colours used, top-down
def rle_rows(rows_idx, four):
    # Each row bottom-up as runs of one value, an end-of-row mark after it and
    # the end-of-bitmap mark last.
    out = bytearray()
    for row in rows_idx[::-1]:
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and row[x + n] == row[x] and n < 255: n += 1
            out += bytes([n, (row[x] << 4 | row[x]) if four else row[x]])
            x += n
        out += b'\0\0'
    return bytes(out[:-2]) + b'\0\1'
def bmp(name, hsize, bits, coding=0, masks=None, used=0, topdown=False, w=13, h=7, magick=True):
    core = hsize == 12
    os2 = 16 <= hsize <= 64 and hsize not in (40, 52, 56)
    pixels = bytearray()
    table = b''
    if bits <= 8:
        n = used if used else 1 << bits
        cols = [((i * 67 + 11) % 256, (i * 29 + 100) % 256, (255 - i * 53) % 256) for i in range(n)]
        table = b''.join(bytes([b, g, r]) + (b'' if core else b'\0') for r, g, b in cols)
    rowbytes = (w * bits + 31) // 32 * 4
    data = bytearray()
    rows = []; indices = []
    for y in range(h):          # y: row from the top
        indices.append([])
        row = bytearray(rowbytes)
        for x in range(w):
            if bits <= 8:
                v = (x * 5 + y * 3 + x * y) % (1 << bits)
                if coding in (1, 2): v = (x // 3 + y) % (1 << bits)
                indices[-1].append(v)
                for k in range(bits):
                    if (v >> (bits - 1 - k)) & 1:
                        bit = x * bits + k
                        row[bit // 8] |= 0x80 >> (bit % 8)
                rgb = cols[v] if v < len(cols) else (0, 0, 0)
            elif bits == 24:
                rgb = ((x * 41 + y) % 256, (y * 53 + x * 3) % 256, (x * y * 7 + 128) % 256)
                row[3 * x:3 * x + 3] = bytes([rgb[2], rgb[1], rgb[0]])
            else:
                m = masks
                full = (1 << bits) - 1
                # Every value of each channel turns up, its largest among them.
                v = ((x * 2654435761 + y * 40503 + x * y * 97) * 2246822519) & full
                if x == 0: v = full
                if x == 1: v = 0
                size = bits // 8
                row[size * x:size * x + size] = v.to_bytes(size, 'little')
                rgb = (scale(v, m[0]), scale(v, m[1]), scale(v, m[2]))
            pixels += bytes(rgb)
        rows.append(bytes(row))
    stored = rows if topdown else rows[::-1]
    data = b''.join(stored)
    if coding in (1, 2): data = rle_rows(indices, coding == 2)
    extra = b''
    if coding in (3, 6) and hsize == 40:
        extra = b''.join(struct.pack('<I', m) for m in (masks if coding == 6 else masks[:3]))
    if core:
        info = struct.pack('<IHHHH', 12, w, h, 1, bits)
    else:
        info = struct.pack('<IiiHHIIiiII', hsize, w, -h if topdown else h, 1, bits, coding, len(data), 2835, 2835, used, 0)
        if hsize > 40:
            if os2:
                info += bytes(hsize - 40)
            else:
                mk = masks if masks and coding in (3, 6) else (0, 0, 0, 0)
                info += struct.pack('<IIII', *mk)[:hsize - 40]
                if hsize > 56:
                    info += b'BGRs' + bytes(hsize - 60)
        else:
            info = info[:hsize]
    off = 14 + len(info) + len(extra) + len(table)
    f = b'BM' + struct.pack('<IHHI', off + len(data), 0, 0, off) + info + extra + table + data
    open(os.path.join(out, name), 'wb').write(f)
    open(os.path.join(out, name + '.ppm'), 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + bytes(pixels))
    # ImageMagick is trusted where it reads the format right: not where it
    # widens 3-, 4- and over-8-bit mask channels otherwise than by bit
    # replication (a 4-bit 15 is 240 to it), gives undefined palette values
    # white, reads no 2-bit pixels, no 16-byte OS/2 header, no masks with
    # alpha after a 40-byte header, and takes the colours of a 64-byte OS/2
    # header from the wrong place.
    widths = set(bin(m).count('1') for m in (masks or ())[:3] if m) if bits in (16, 32) else set()
    trusted = (magick and not (widths - {5, 6, 8}) and not used and bits != 2 and hsize != 16 and coding != 6
               and not (hsize == 64 and bits <= 8))
    cases.write('%s %s\n' % (name, 'magick' if trusted else 'own'))
M16 = {'x1r5g5b5': (0x7C00, 0x3E0, 0x1F, 0), 'r5g6b5': (0xF800, 0x7E0, 0x1F, 0), 'b5g6r5': (0x1F, 0x7E0, 0xF800, 0),
       'x4r4g4b4': (0xF00, 0xF0, 0xF, 0), 'a4r4g4b4': (0xF00, 0xF0, 0xF, 0xF000), 'a1r5g5b5': (0x7C00, 0x3E0, 0x1F, 0x8000),
       'r3g3b2': (0xE0, 0x1C, 0x3, 0)}
M32 = {'x8r8g8b8': (0xFF0000, 0xFF00, 0xFF, 0), 'a8r8g8b8': (0xFF0000, 0xFF00, 0xFF, 0xFF000000),
       'bgrx': (0xFF00, 0xFF0000, 0xFF000000, 0), 'rgba': (0xFF000000, 0xFF0000, 0xFF00, 0xFF),
       'a2r10g10b10': (0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000), 'r16g16b0': (0xFFFF0000, 0xFFFF, 0, 0)}
for hs in (40, 52, 56, 108, 124):
    for n, m in M16.items(): bmp('h%d_16_%s.bmp' % (hs, n), hs, 16, 3, m)
    for n, m in M32.items(): bmp('h%d_32_%s.bmp' % (hs, n), hs, 32, 3, m)
for n, m in M16.items(): bmp('h40_16_%s_alphabitfields.bmp' % n, 40, 16, 6, m)
for hs in (12, 16, 40, 52, 56, 64, 108, 124):
    for bits in ((1, 4, 8, 24) if hs == 12 else (1, 2, 4, 8, 16, 24, 32)):
        bmp('h%d_%d.bmp' % (hs, bits), hs, bits, 0, M16['x1r5g5b5'] if bits == 16 else M32['x8r8g8b8'])
        if hs != 12: bmp('h%d_%d_topdown.bmp' % (hs, bits), hs, bits, 0, M16['x1r5g5b5'] if bits == 16 else M32['x8r8g8b8'], topdown=True)
for bits in (1, 4, 8):
    bmp('h40_%d_used.bmp' % bits, 40, bits, 0, None, used=(1 << bits) // 2 + 1)
for hs in (40, 64, 124):
    bmp('h%d_rle8.bmp' % hs, hs, 8, 1, w=29, h=9)
    bmp('h%d_rle4.bmp' % hs, hs, 4, 2, w=29, h=9)
)PY";

QImage readPpm(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

QImage imageOf(const PixelArray& pixels) {
    QImage image(pixels.width(), pixels.height(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) image.setPixel(x, y, 0xFF000000u | pixels.row(y + 1)[x]);
    return image;
}

// The clipboard's road: the file's bytes handed over as another program
// offers them.
QImage throughClipboardRoad(const QString& path, QString* error) {
    const QByteArray bytes = testsupport::ReadFile(path);
    const PictureHeader header = ReadPictureHeader(bytes);
    decoding::Request request;
    request.road = decoding::Road::LoaderBytes;
    request.name = QStringLiteral("the clipboard's image/bmp");
    request.payload = bytes;
    QImage image;
    if (!DecodePicture(request, &header, image, error)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

QStringList writeBmps(const QString& folder) {
    QByteArray output;
    if (testsupport::RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kBmpWriter), folder}, &output) != 0) {
        ADD_FAILURE() << output.toStdString();
        return {};
    }
    return QString::fromLatin1(testsupport::ReadFile(folder + QStringLiteral("/cases.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(BmpRoads, EveryHeaderDepthAndMaskReadsAsWrittenOnEveryRoad) {
    REQUIRE_TOOL("python3");
    const bool magick = haveImageMagick();
    QTemporaryDir dir;
    const QStringList cases = writeBmps(dir.path());
    ASSERT_GE(cases.size(), 150);
    int comparedWithMagick = 0;
    for (const QString& line : cases) {
        const QStringList f = line.split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 2);
        SCOPED_TRACE(f[0].toStdString());
        const QString path = dir.filePath(f[0]);
        const QImage expected = readPpm(path + QStringLiteral(".ppm"));
        ASSERT_FALSE(expected.isNull());
        if (magick && f[1] == QLatin1String("magick")) {
            const QImage read = readWithImageMagick(path);
            ASSERT_EQ(read.size(), expected.size());
            ASSERT_EQ(maxComponentDifference(read, expected), 0) << "the writer and ImageMagick disagree";
            ++comparedWithMagick;
        }
        QString error;
        QImage opened;
        ASSERT_TRUE(ReadPictureFile(path, opened, kGrey, &error)) << error.toStdString();
        // The same file under a name the image library's road opens.
        const QString renamed = path + QStringLiteral(".png");
        ASSERT_TRUE(QFile::copy(path, renamed));
        QImage openedAsLibrary;
        ASSERT_TRUE(ReadPictureFile(renamed, openedAsLibrary, kGrey, &error)) << error.toStdString();
        PixelArray pixels;
        ASSERT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
        const QImage pasted = throughClipboardRoad(path, &error);
        ASSERT_FALSE(pasted.isNull()) << error.toStdString();
        for (const QImage& road : {opened, openedAsLibrary, imageOf(pixels), pasted}) {
            ASSERT_EQ(road.size(), expected.size());
            EXPECT_EQ(maxComponentDifference(road, expected), 0);
        }
    }
    if (magick) {
        EXPECT_GE(comparedWithMagick, 100);
    }
}

// The full range on every road: a 16-bit picture's 31 of 5 bits and 63 of
// 6 bits, and a 4-bit 15, are 255 (Open picture gave 248, the pixel road
// 255; a 4-bit 15 showed 240 in ImageMagick).
TEST(BmpRoads, MaskChannelsReachFullScale) {
    const struct {
        quint32 masks[3];
        quint16 pixel;
        QRgb colour;
    } cases[] = {
        {{0x7C00, 0x03E0, 0x001F}, 0x7FFF, qRgb(255, 255, 255)},
        {{0xF800, 0x07E0, 0x001F}, 0xFFFF, qRgb(255, 255, 255)},
        {{0x0F00, 0x00F0, 0x000F}, 0x0F0F, qRgb(255, 0, 255)},
        {{0x0F00, 0x00F0, 0x000F}, 0x0888, qRgb(136, 136, 136)},
        {{0x7C00, 0x03E0, 0x001F}, 0x4210, qRgb(132, 132, 132)},
        {{0x001F, 0x07E0, 0xF800}, 0x001F, qRgb(255, 0, 0)},
    };
    for (const auto& c : cases) {
        // 1 x 1 pixels of 16 bits, the masks after a 40-byte header.
        QByteArray info(40, '\0');
        qToLittleEndian<quint32>(40, info.data());
        qToLittleEndian<qint32>(1, info.data() + 4);
        qToLittleEndian<qint32>(1, info.data() + 8);
        qToLittleEndian<quint16>(1, info.data() + 12);
        qToLittleEndian<quint16>(16, info.data() + 14);
        qToLittleEndian<quint32>(3, info.data() + 16);
        QByteArray masks(12, '\0');
        for (int k = 0; k < 3; ++k) qToLittleEndian<quint32>(c.masks[k], masks.data() + 4 * k);
        QByteArray pixel(4, '\0');
        qToLittleEndian<quint16>(c.pixel, pixel.data());
        QByteArray file = QByteArray("BM") + QByteArray(12, '\0') + info + masks + pixel;
        qToLittleEndian<quint32>(quint32(file.size()), file.data() + 2);
        qToLittleEndian<quint32>(14 + 40 + 12, file.data() + 10);
        const BmpPicture p = DecodeBmp(file);
        ASSERT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
        EXPECT_EQ(p.image.pixel(0, 0), c.colour) << std::hex << c.pixel;
    }
}

// Codings that are not read, and headers that describe no picture, are
// refused on every road with what they are.
TEST(BmpRoads, CodingsNotReadAreRefusedByName) {
    QTemporaryDir dir;
    // A 40-byte or OS/2 64-byte header of 8 x 2 pixels with the coding
    // given, 8 colours, and 64 bytes of data.
    auto file = [](quint32 headerSize, quint16 bits, quint32 coding) {
        QByteArray info(int(headerSize), '\0');
        qToLittleEndian<quint32>(headerSize, info.data());
        qToLittleEndian<qint32>(8, info.data() + 4);
        qToLittleEndian<qint32>(2, info.data() + 8);
        qToLittleEndian<quint16>(1, info.data() + 12);
        qToLittleEndian<quint16>(bits, info.data() + 14);
        qToLittleEndian<quint32>(coding, info.data() + 16);
        qToLittleEndian<quint32>(bits <= 8 ? 8 : 0, info.data() + 32);
        const QByteArray table = bits <= 8 ? QByteArray(32, '\x40') : QByteArray(coding == 3 ? 12 : 0, '\x11');
        QByteArray out = QByteArray("BM") + QByteArray(12, '\0') + info + table + QByteArray(64, '\x21');
        qToLittleEndian<quint32>(quint32(out.size()), out.data() + 2);
        qToLittleEndian<quint32>(quint32(14 + headerSize + table.size()), out.data() + 10);
        return out;
    };
    QByteArray tooShortHeader = file(40, 24, 0);
    qToLittleEndian<quint32>(14, tooShortHeader.data() + 14);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* words;
    } cases[] = {
        {"huffman.bmp", file(64, 1, 3), "OS/2 bitmap coded by Huffman (1D) coding, which is not read"},
        {"rle24.bmp", file(64, 24, 4), "OS/2 bitmap coded by 24-bit run-length coding, which is not read"},
        {"jpeg.bmp", file(40, 0, 4), "a BMP holding a JPEG picture, which is not read"},
        {"png.bmp", file(108, 0, 5), "a BMP holding a PNG picture, which is not read"},
        {"masks24.bmp", file(40, 24, 3), "colour masks for pixels of 24 bits"},
        {"coding9.bmp", file(40, 24, 9), "a BMP of coding 9, which is not read"},
        {"header14.bmp", tooShortHeader, "a header of 14 bytes, which no BMP has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BmpPicture p = DecodeBmp(c.bytes);
        EXPECT_TRUE(p.image.isNull());
        EXPECT_TRUE(p.problem.contains(QLatin1String(c.words))) << p.problem.toStdString();
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        QImage image;
        QString opened, pixels;
        EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &opened));
        PixelArray array;
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, array, &pixels));
        for (const QString& refusal : {opened, pixels}) {
            EXPECT_TRUE(refusal.startsWith(path)) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QLatin1String(c.words))) << refusal.toStdString();
        }
    }
}

// Every generated BMP cut anywhere in its masks, colour table or pixels is
// refused as cut short by the reader itself, and on both roads.
TEST(BmpRoads, CutBmpsAreRefusedAsCutShort) {
    REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    const QStringList cases = writeBmps(dir.path());
    ASSERT_FALSE(cases.isEmpty());
    int refused = 0;
    for (const QString& line : cases) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        const QByteArray whole = testsupport::ReadFile(dir.filePath(name));
        // Past the headers: a third of the way into what follows them, and
        // one byte short.
        const qsizetype headers = 14 + qFromLittleEndian<quint32>(whole.constData() + 14);
        for (const qsizetype keep : {headers + (whole.size() - headers) / 3, whole.size() - 1}) {
            SCOPED_TRACE(QStringLiteral("%1 cut to %2 bytes").arg(name).arg(keep).toStdString());
            const QByteArray cut = whole.left(keep);
            const BmpPicture p = DecodeBmp(cut);
            // A run-length coded file whose end-of-bitmap mark alone is cut
            // off has set every pixel: it is whole.
            if (p.problem.isEmpty() && name.contains(QLatin1String("rle")) && keep == whole.size() - 1) continue;
            EXPECT_TRUE(p.problem.startsWith(QLatin1String("the file is cut short: "))) << p.problem.toStdString();
            const QString path = dir.filePath(QStringLiteral("cut_") + name);
            testsupport::WriteFile(path, cut);
            QImage image;
            QString opened, pixels;
            EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &opened));
            PixelArray array;
            EXPECT_FALSE(LoadImageToPixelsQuietly(path, array, &pixels));
            EXPECT_TRUE(opened.contains(QLatin1String("the file is cut short"))) << opened.toStdString();
            EXPECT_TRUE(pixels.contains(QLatin1String("the file is cut short"))) << pixels.toStdString();
            ++refused;
        }
    }
    EXPECT_GE(refused, 300);
}
