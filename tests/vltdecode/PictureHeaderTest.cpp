// Picture headers read before any decoder sees the file: every type
// ImageMagick writes is measured as it wrote it; headers asking for more
// than the limits are refused on every road a picture comes in by, naming
// the file and the size, in a child process whose memory is bounded so that
// a decoder that allocates anyway fails at once instead of eating the
// machine; palette pictures whose pixels go beyond the colours the file
// defines show black there, the same in two processes whose heaps hold
// different bytes.
#include "vltdecode/PictureHeader.h"

#include "core/ArgText.h"

#include "mainwindow/UnitIcons.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureClipboard.h"
#include "vltdecode/PictureCompleteness.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <optional>
#include <functional>
#include <vector>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void putBe16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
void putBe32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }

// The 40-byte BMP information header.
QByteArray infoHeader(qint32 width, qint32 height, int bits, int colours) {
    QByteArray h(40, '\0');
    put32(h, 0, 40);
    put32(h, 4, quint32(width));
    put32(h, 8, quint32(height));
    put16(h, 12, 1);
    put16(h, 14, quint16(bits));
    put32(h, 32, quint32(colours));
    return h;
}

QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray b;
    for (const int v : values) b += char(v);
    return b;
}

QByteArray colourTable(const QList<QRgb>& colours) {
    QByteArray t;
    for (const QRgb c : colours) t += bytesOf({qBlue(c), qGreen(c), qRed(c), 0});
    return t;
}

// Rows of palette indices, bottom row first, each padded to 32 bits.
QByteArray indexRows(int width, int height, int bits, const std::vector<int>& topRowFirst) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    QByteArray rows(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = rows.data() + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int v = topRowFirst[std::size_t(y * width + x)];
            const int bit = x * bits;
            row[bit / 8] = char(row[bit / 8] | (v << (8 - bits - bit % 8)));
        }
    }
    return rows;
}

QByteArray bmp(int width, int height, int bits, const QList<QRgb>& colours, const std::vector<int>& indices) {
    const QByteArray info = infoHeader(width, height, bits, int(colours.size()));
    const QByteArray table = colourTable(colours);
    const QByteArray rows = indexRows(width, height, bits, indices);
    QByteArray b(14, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, quint32(14 + info.size() + table.size() + rows.size()));
    put32(b, 10, quint32(14 + info.size() + table.size()));
    return b + info + table + rows;
}

// An icon holding one BMP picture (its information header twice as high:
// the mask follows the colours).
QByteArray ico(int width, int height, int bits, const QList<QRgb>& colours, const std::vector<int>& indices) {
    QByteArray dir(6 + 16, '\0');
    put16(dir, 2, 1);
    put16(dir, 4, 1);
    dir[6] = char(width & 0xFF);
    dir[7] = char(height & 0xFF);
    put16(dir, 6 + 6, quint16(bits));
    const QByteArray image = infoHeader(width, 2 * height, bits, int(colours.size())) + colourTable(colours) +
                             indexRows(width, height, bits, indices) + indexRows(width, height, 1, std::vector<int>(std::size_t(width * height), 0));
    put32(dir, 6 + 8, quint32(image.size()));
    put32(dir, 6 + 12, quint32(dir.size()));
    return dir + image;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray c(4, '\0');
    putBe32(c, 0, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    putBe32(crc, 0, crc32(body));
    return c + body + crc;
}

// An 8-bit palette PNG whose PLTE holds `colours` only.
QByteArray palettePng(int width, int height, const QList<QRgb>& colours, const std::vector<int>& indices) {
    QByteArray ihdr(13, '\0');
    putBe32(ihdr, 0, quint32(width));
    putBe32(ihdr, 4, quint32(height));
    ihdr[8] = 8;
    ihdr[9] = 3;
    QByteArray plte;
    for (const QRgb c : colours) plte += bytesOf({qRed(c), qGreen(c), qBlue(c)});
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';   // no filter
        for (int x = 0; x < width; ++x) raw += char(indices[std::size_t(y * width + x)]);
    }
    const QByteArray zlib = qCompress(raw).mid(4);   // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1A\n") + pngChunk("IHDR", ihdr) + pngChunk("PLTE", plte) +
           pngChunk("IDAT", zlib) + pngChunk("IEND", {});
}

// A colour-mapped TGA with `colours` in its map, rows top first.
QByteArray mappedTga(int width, int height, const QList<QRgb>& colours, const std::vector<int>& indices) {
    QByteArray h(18, '\0');
    h[1] = 1;   // a colour map
    h[2] = 1;   // colour-mapped, uncompressed
    put16(h, 5, quint16(colours.size()));
    h[7] = 24;
    put16(h, 12, quint16(width));
    put16(h, 14, quint16(height));
    h[16] = 8;
    h[17] = 0x20;   // top row first
    QByteArray map;
    for (const QRgb c : colours) map += bytesOf({qBlue(c), qGreen(c), qRed(c)});
    QByteArray pixels;
    for (const int v : indices) pixels += char(v);
    QByteArray footer(8, '\0');
    return h + map + pixels + footer + QByteArray("TRUEVISION-XFILE.") + '\0';
}

// A GIF with `colours` (2, 4, ...) in its global table and 8-bit codes:
// every pixel a literal code of 9 bits after a clear code (few enough that
// the code width never grows).
QByteArray paletteGif(int width, int height, const QList<QRgb>& colours, const std::vector<int>& indices) {
    int sizeBits = 0;
    while ((2 << sizeBits) < colours.size()) ++sizeBits;
    QByteArray screen(7, '\0');
    put16(screen, 0, quint16(width));
    put16(screen, 2, quint16(height));
    screen[4] = char(0x80 | sizeBits);
    QByteArray table;
    for (int i = 0; i < (2 << sizeBits); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        table += bytesOf({qRed(c), qGreen(c), qBlue(c)});
    }
    QByteArray image(10, '\0');
    image[0] = 0x2C;
    put16(image, 5, quint16(width));
    put16(image, 7, quint16(height));
    constexpr int kClear = 256, kEnd = 257, kCodeBits = 9;
    std::vector<int> codes{kClear};
    codes.insert(codes.end(), indices.begin(), indices.end());
    codes.push_back(kEnd);
    QByteArray packed;
    quint32 buffer = 0;
    int held = 0;
    for (const int code : codes) {
        buffer |= quint32(code) << held;
        held += kCodeBits;
        while (held >= 8) {
            packed += char(buffer & 0xFF);
            buffer >>= 8;
            held -= 8;
        }
    }
    if (held > 0) packed += char(buffer & 0xFF);
    QByteArray data(1, char(8));   // the LZW code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        data += char(block.size()) + block;
    }
    data += '\0';
    return QByteArray("GIF89a") + screen + table + image + data + ';';
}

// --- Sizes the decoder reads elsewhere than the header ---------------------
QByteArray le16(int v) { QByteArray b(2, '\0'); put16(b, 0, quint16(v)); return b; }
QByteArray le32(quint32 v) { QByteArray b(4, '\0'); put32(b, 0, v); return b; }
QByteArray be16(int v) { QByteArray b(2, '\0'); putBe16(b, 0, quint16(v)); return b; }
QByteArray be32(quint32 v) { QByteArray b(4, '\0'); putBe32(b, 0, v); return b; }

// A baseline frame header (SOF0) of three components.
QByteArray frameHeader(int width, int height) {
    return QByteArray::fromHex("FFC0001108") + be16(height) + be16(width) + QByteArray::fromHex("03011100021100031100");
}

// A JPEG stream of a frame header and nothing to decode: what a reader
// takes the size from.
QByteArray frameOnlyJpeg(int width, int height) {
    return QByteArray::fromHex("FFD8") + frameHeader(width, height) + QByteArray::fromHex("FFD9");
}

// A real 16 x 16 JPEG, written by the platform's writer.
QByteArray realJpeg(int width = 16, int height = 16) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pattern(width, height).save(&buffer, "JPEG");
    return bytes;
}

// `jpeg` with an APP1 segment holding `data` right after its start mark.
QByteArray withApp1(const QByteArray& jpeg, const QByteArray& data) {
    return jpeg.left(2) + QByteArray::fromHex("FFE1") + be16(int(data.size()) + 2) + data + jpeg.mid(2);
}

// An EXIF block whose first directory is empty and whose second (IFD1)
// locates `thumbnail`.
QByteArray exifWithThumbnail(const QByteArray& thumbnail) {
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8);
    tiff += le16(0) + le32(14);   // IFD0 at 8: no entries, IFD1 at 14
    const int thumbnailAt = 14 + 2 + 2 * 12 + 4;
    tiff += le16(2);
    tiff += le16(513) + le16(4) + le32(1) + le32(quint32(thumbnailAt));
    tiff += le16(514) + le16(4) + le32(1) + le32(quint32(thumbnail.size()));
    tiff += le32(0);
    return QByteArray("Exif\0\0", 6) + tiff + thumbnail;
}

// The reported file: a real JPEG whose frame header says width x height,
// its segments after "FF 00 <length>", the length covering them all, and
// a frame header of 16 x 16 after them. The decoder discards FF 00 and
// searches on, finding the real segments (and decoding width x height); a
// reader skipping FF 00 as a segment finds only the 16 x 16 frame.
QByteArray jpegWithFillBeforeFrame(int width, int height) {
    QByteArray segments = realJpeg().mid(2);
    const qsizetype frame = segments.indexOf(QByteArray::fromHex("FFC0"));
    putBe16(segments, int(frame) + 5, quint16(height));
    putBe16(segments, int(frame) + 7, quint16(width));
    return QByteArray::fromHex("FFD8FF00") + be16(int(segments.size()) + 2) + segments + frameHeader(16, 16) +
           QByteArray::fromHex("FFD9");
}

// A TIFF of 100 x 100 grey pixels whose directory gives ImageWidth and
// ImageLength twice, `first` before 100.
QByteArray tiffWithSizesTwice(int first) {
    const int entries = 10;
    const quint32 strip = 8 + 2 + 12 * entries + 4;
    QByteArray b = QByteArray("II*\0", 4) + le32(8) + le16(entries);
    auto entry = [](int tag, int type, quint32 value) {
        return le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(int(value)) + le16(0) : le32(value));
    };
    b += entry(256, 4, quint32(first)) + entry(256, 4, 100) + entry(257, 4, quint32(first)) + entry(257, 4, 100);
    b += entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, strip) + entry(278, 4, 100) +
         entry(279, 4, 100 * 100);
    return b + le32(0) + QByteArray(100 * 100, char(0x80));
}

// An OpenEXR header giving its data window twice.
QByteArray exrWithTwoDataWindows() {
    auto window = [](int xMax, int yMax) {
        return QByteArray("dataWindow\0box2i\0", 17) + le32(16) + le32(0) + le32(0) + le32(quint32(xMax)) + le32(quint32(yMax));
    };
    return QByteArray::fromHex("762F3101") + le32(2) + window(15999, 15999) + window(99, 99) + QByteArray(1, '\0') +
           QByteArray(64, '\0');
}

// A 10 x 10 grey PSD, its pixels stored, with a thumbnail resource (1036)
// holding `jfif` after the resource's 28-byte header.
// A PSD whose thumbnail resource holds `jfif`; its header gives the
// stream's size as `statedBytes` (the stream's own size when not given).
QByteArray psdWithThumbnail(const QByteArray& jfif, std::optional<quint32> statedBytes = std::nullopt) {
    QByteArray head("8BPS");
    head += be16(1) + QByteArray(6, '\0') + be16(1) + be32(10) + be32(10) + be16(8) + be16(1);
    QByteArray resource = QByteArray("8BIM") + be16(1036) + QByteArray(2, '\0') + be32(quint32(28 + jfif.size()));
    resource += be32(1) + be32(16000) + be32(16000) + be32(48000) + be32(0) + be32(statedBytes.value_or(quint32(jfif.size()))) + be16(24) + be16(1);
    resource += jfif;
    if (resource.size() % 2) resource += '\0';
    return head + be32(0) + be32(quint32(resource.size())) + resource + be32(0) + be16(0) + QByteArray(100, char(0x40));
}

// A JNG whose JHDR gives 16 x 16 and whose JDAT chunk holds `jpeg`.
QByteArray jng(const QByteArray& jpeg) {
    const QByteArray jhdr = be32(16) + be32(16) + QByteArray::fromHex("0A0808000000" "0000");
    return QByteArray("\x8BJNG\r\n\x1A\n", 8) + pngChunk("JHDR", jhdr) + pngChunk("JDAT", jpeg) + pngChunk("IEND", {});
}

// A Koala paint picture: a load address and 10001 bytes.
QByteArray koala() {
    QByteArray b = QByteArray::fromHex("0060");
    for (int i = 0; i < 10001; ++i) b += char((i * 37) & 0xFF);
    return b;
}

// --- Huge headers ------------------------------------------------------------
struct HugeCase {
    const char* name;   // the file name: its extension chooses the road
    QByteArray bytes;
    const char* size;   // what the refusal names
    bool onClipboard = true;   // a type the clipboard's check reads by content alone
};

QByteArray hugeIco() {
    // The icon directory, then a BMP information header for 65535 x 65535
    // at 32 bits; the pixels are not there (the header alone did the harm).
    QByteArray b(6 + 16, '\0');
    put16(b, 2, 1);
    put16(b, 4, 1);
    put32(b, 6 + 12, 22);
    return b + infoHeader(65535, 2 * 65535, 32, 0);
}

QByteArray hugePng() {
    QByteArray ihdr(13, '\0');
    putBe32(ihdr, 0, 60000);
    putBe32(ihdr, 4, 60000);
    ihdr[8] = 8;
    ihdr[9] = 6;
    return QByteArray("\x89PNG\r\n\x1A\n") + pngChunk("IHDR", ihdr) + pngChunk("IDAT", qCompress(QByteArray(100, '\0')).mid(4)) +
           pngChunk("IEND", {});
}

QByteArray hugeBmp() {
    QByteArray b(14, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 54);
    return b + infoHeader(40000, 40000, 24, 0) + QByteArray(64, '\0');
}

QByteArray hugeGif() {
    QByteArray b("GIF89a");
    QByteArray screen(7, '\0');
    put16(screen, 0, 65535);
    put16(screen, 2, 65535);
    QByteArray image(10, '\0');
    image[0] = 0x2C;
    put16(image, 5, 65535);
    put16(image, 7, 65535);
    return b + screen + image + QByteArray::fromHex("08010000") + ";";
}

QByteArray hugeJpeg() {
    QByteArray sof = QByteArray::fromHex("FFD8FFC0001108");
    QByteArray sizes(4, '\0');
    putBe16(sizes, 0, 65500);
    putBe16(sizes, 2, 65500);
    return sof + sizes + QByteArray::fromHex("03011100021100031100") + QByteArray::fromHex("FFD9");
}

QByteArray hugeTiff() {
    return QByteArray::fromHex("49492A0008000000"
                               "0400"
                               "0001040001000000A0860100"   // width 100000
                               "0101040001000000A0860100"   // height 100000
                               "020103000100000008000000"
                               "150103000100000003000000"
                               "00000000");
}

QByteArray hugePsd() {
    QByteArray b("8BPS");
    b += QByteArray(22, '\0');
    putBe16(b, 4, 1);
    putBe16(b, 12, 4);
    putBe32(b, 14, 30000);
    putBe32(b, 18, 30000);
    putBe16(b, 22, 16);
    putBe16(b, 24, 3);
    return b + QByteArray(64, '\0');
}

std::vector<HugeCase> hugeCases() {
    return {
        {"icon_named.tif", hugeIco(), "65535 x 65535"},
        {"icon_named.bmp", hugeIco(), "65535 x 65535"},
        {"huge.png", hugePng(), "60000 x 60000"},
        {"png_named.jpg", hugePng(), "60000 x 60000"},
        {"huge.bmp", hugeBmp(), "40000 x 40000"},
        {"bmp_named.tif", hugeBmp(), "40000 x 40000"},
        {"huge.gif", hugeGif(), "65535 x 65535"},
        {"gif_named.png", hugeGif(), "65535 x 65535"},
        {"huge.jpg", hugeJpeg(), "65500 x 65500"},
        {"jpeg_named.tif", hugeJpeg(), "65500 x 65500"},
        {"huge.tif", hugeTiff(), "100000 x 100000"},
        {"huge.psd", hugePsd(), "30000 x 30000"},
        // Sizes the decoders read past the first one, or inside the file.
        {"sizes_twice.tif", tiffWithSizesTwice(16000), "ImageWidth (tag 256) twice"},
        {"fill.jfif", jpegWithFillBeforeFrame(16000, 16000), "16000 x 16000"},
        {"fill.jpg", jpegWithFillBeforeFrame(16000, 16000), "16000 x 16000"},
        {"windows.exr", exrWithTwoDataWindows(), "dataWindow) twice"},
        {"thumbnail.psd", psdWithThumbnail(frameOnlyJpeg(16000, 16000)), "thumbnail (image resource 1036)"},
        {"thumbnail_stream_size.psd", psdWithThumbnail(realJpeg(), 0xFFDA000Cu), "4292476940 bytes of JPEG data"},
        {"exif.jfif", withApp1(realJpeg(), exifWithThumbnail(frameOnlyJpeg(16000, 16000))), "EXIF thumbnail"},
        {"exif.jpg", withApp1(realJpeg(), exifWithThumbnail(frameOnlyJpeg(16000, 16000))), "EXIF thumbnail"},
        {"stream.jng", jng(frameOnlyJpeg(16000, 16000)), "16000 x 16000"},
        // Koala pictures too short for their pixels.
        {"k.png", QByteArray::fromHex("006000013B"), "cut short", false},
        {"koala_cut.dat", koala().left(9000), "cut short", false},
    };
}

// --- Coded pictures no tool here writes: IFF and Sun raster ---------------
// A picture of `width` x `height` whose pixel values cycle through
// `colours`, with long runs and short ones, so that the codings below use
// runs and literals both.
int cycleValue(int x, int y, int colours) { return ((x / 5) + (x > 20 ? x : 0) + 3 * y) % colours; }

// ByteRun1 (the IFF packer): runs of 3 to 128 equal bytes as 1 - count and
// the byte, other bytes as up to 128 literals after count - 1.
QByteArray byteRun1(const QByteArray& line) {
    QByteArray out;
    for (qsizetype at = 0; at < line.size();) {
        qsizetype run = 1;
        while (at + run < line.size() && run < 128 && line[at + run] == line[at]) ++run;
        if (run >= 3) {
            out += char(1 - run);
            out += line[at];
            at += run;
            continue;
        }
        qsizetype literal = 0;
        while (at + literal < line.size() && literal < 128) {
            if (at + literal + 2 < line.size() && line[at + literal] == line[at + literal + 1] &&
                line[at + literal] == line[at + literal + 2])
                break;
            ++literal;
        }
        out += char(literal - 1);
        out += line.mid(at, literal);
        at += literal;
    }
    return out;
}

QByteArray iffChunk(const char* id, const QByteArray& data) {
    QByteArray c = QByteArray(id, 4) + be32(quint32(data.size())) + data;
    if (data.size() % 2) c += '\0';
    return c;
}

struct IffPicture {
    QByteArray bytes;
    qsizetype bodyStart = 0, bodyEnd = 0;   // the BODY chunk's data
};

// An ILBM of `planes` bitplanes (and a mask plane where `mask`) or, with
// `chunky`, a PBM of a byte a pixel; stored or ByteRun1 coded line by line.
IffPicture iff(int width, int height, int planes, bool mask, bool byteRun, bool chunky = false) {
    const int colours = 1 << std::min(planes, 8);
    QByteArray bmhd = be16(width) + be16(height) + be16(0) + be16(0);
    bmhd += char(planes);
    bmhd += char(mask ? 1 : 0);
    bmhd += char(byteRun ? 1 : 0);
    bmhd += char(0);
    bmhd += be16(0) + QByteArray::fromHex("0A0B") + be16(width) + be16(height);
    QByteArray cmap;
    for (int i = 0; i < colours; ++i) cmap += bytesOf({(i * 40) & 0xFF, (i * 90) & 0xFF, 255 - i});
    QByteArray body;
    auto add = [&](const QByteArray& line) { body += byteRun ? byteRun1(line) : line; };
    for (int y = 0; y < height; ++y) {
        if (chunky) {
            QByteArray line((width + 1) & ~1, '\0');
            for (int x = 0; x < width; ++x) line[x] = char(cycleValue(x, y, colours));
            add(line);
            continue;
        }
        const int lineBytes = (width + 15) / 16 * 2;
        for (int plane = 0; plane < planes + (mask ? 1 : 0); ++plane) {
            QByteArray line(lineBytes, '\0');
            for (int x = 0; x < width; ++x) {
                const bool set = plane == planes ? (x + y) % 3 != 0 : ((cycleValue(x, y, colours) >> plane) & 1) != 0;
                if (set) line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
            }
            add(line);
        }
    }
    QByteArray chunks = iffChunk("BMHD", bmhd) + iffChunk("CMAP", cmap);
    IffPicture p;
    p.bodyStart = 12 + chunks.size() + 8;
    p.bodyEnd = p.bodyStart + body.size();
    chunks += iffChunk("BODY", body);
    p.bytes = QByteArray("FORM") + be32(quint32(4 + chunks.size())) + QByteArray(chunky ? "PBM " : "ILBM") + chunks;
    return p;
}

// An 8-plane ILBM, stored, with `colours` in its colour map, rows top first.
QByteArray paletteIff(int width, int height, const QList<QRgb>& colours, const std::vector<int>& indices) {
    QByteArray bmhd = be16(width) + be16(height) + be16(0) + be16(0) + QByteArray::fromHex("08000000" "0000" "0A0B") +
                      be16(width) + be16(height);
    QByteArray cmap;
    for (const QRgb c : colours) cmap += bytesOf({qRed(c), qGreen(c), qBlue(c)});
    const int lineBytes = (width + 15) / 16 * 2;
    QByteArray body;
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 8; ++plane) {
            QByteArray line(lineBytes, '\0');
            for (int x = 0; x < width; ++x)
                if ((indices[std::size_t(y * width + x)] >> plane) & 1) line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
            body += line;
        }
    const QByteArray chunks = iffChunk("BMHD", bmhd) + iffChunk("CMAP", cmap) + iffChunk("BODY", body);
    return QByteArray("FORM") + be32(quint32(4 + chunks.size())) + "ILBM" + chunks;
}

// Sun raster type 2: the rows, padded to 16 bits, in runs of 0x80, count
// - 1 and the byte (a lone 0x80 as 0x80, 0), other bytes as themselves.
QByteArray sunRuns(const QByteArray& rows) {
    QByteArray out;
    for (qsizetype at = 0; at < rows.size();) {
        qsizetype run = 1;
        while (at + run < rows.size() && run < 256 && rows[at + run] == rows[at]) ++run;
        if (run >= 3 || rows[at] == char(0x80)) {
            if (run == 1) {
                out += QByteArray::fromHex("8000");
            } else {
                out += char(0x80);
                out += char(run - 1);
                out += rows[at];
            }
            at += run;
            continue;
        }
        out += rows[at];
        at += 1;
    }
    return out;
}

struct SunPicture {
    QByteArray bytes;
    qsizetype dataStart = 0;
};

// A run-length coded Sun raster of 8 bits with a colour map, or of 24.
SunPicture sunRunLength(int width, int height, int depth) {
    const int rowBytes = (width * depth + 15) / 16 * 2;
    QByteArray rows(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = cycleValue(x, y, 256) * 37 % 256;   // 0x80 among them
            for (int c = 0; c < depth / 8; ++c) rows[y * rowBytes + x * (depth / 8) + c] = char(v + c * 50);
        }
    // 255 colours: a map one short of full.
    QByteArray map;
    if (depth == 8)
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 255; ++i) map += char((i * (channel + 1)) & 0xFF);
    const QByteArray coded = sunRuns(rows);
    SunPicture p;
    p.bytes = be32(0x59A66A95) + be32(quint32(width)) + be32(quint32(height)) + be32(quint32(depth)) +
              be32(quint32(coded.size())) + be32(2) + be32(map.isEmpty() ? 0 : 1) + be32(quint32(map.size())) + map;
    p.dataStart = p.bytes.size();
    p.bytes += coded;
    return p;
}

// OpenEXR has no writer here: a scanline file of R, G and B 32-bit
// floating-point channels, uncompressed, written after the format's file
// layout document (header attributes, the table of line offsets, then one
// line a block: its y, its byte count, each channel's values).
QByteArray exr(int width, int height) {
    auto attribute = [](const char* name, const char* type, const QByteArray& value) {
        return QByteArray(name) + '\0' + QByteArray(type) + '\0' + le32(quint32(value.size())) + value;
    };
    auto floatBytes = [](float v) {
        quint32 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return le32(bits);
    };
    QByteArray channels;
    for (const char* name : {"B", "G", "R"}) channels += QByteArray(name) + '\0' + le32(2) + le32(0) + le32(1) + le32(1);
    channels += '\0';
    const QByteArray window = le32(0) + le32(0) + le32(quint32(width - 1)) + le32(quint32(height - 1));
    QByteArray b = QByteArray::fromHex("762F3101") + le32(2);
    b += attribute("channels", "chlist", channels) + attribute("compression", "compression", QByteArray(1, '\0')) +
         attribute("dataWindow", "box2i", window) + attribute("displayWindow", "box2i", window) +
         attribute("lineOrder", "lineOrder", QByteArray(1, '\0')) + attribute("pixelAspectRatio", "float", floatBytes(1)) +
         attribute("screenWindowCenter", "v2f", floatBytes(0) + floatBytes(0)) +
         attribute("screenWindowWidth", "float", floatBytes(1));
    b += '\0';
    const int lineBytes = 3 * 4 * width;
    const qint64 firstLine = b.size() + 8 * height;
    for (int y = 0; y < height; ++y) {
        const quint64 at = quint64(firstLine + qint64(y) * (8 + lineBytes));
        b += le32(quint32(at & 0xFFFFFFFFu)) + le32(quint32(at >> 32));
    }
    for (int y = 0; y < height; ++y) {
        b += le32(quint32(y)) + le32(quint32(lineBytes));
        for (int channel = 0; channel < 3; ++channel)
            for (int x = 0; x < width; ++x) b += floatBytes(float(x + y + channel) / float(width + height + 3));
    }
    return b;
}

} // namespace

// Every type whose header is read here (the open dialog's BMP, JPEG, GIF,
// PNG and TIFF among them) opens: ImageMagick writes each type, the header
// read here gives the size it wrote, and the image library and the
// program's open road decode the file to that size and to the pixels
// written: those drawn, where the type keeps them; those ImageMagick reads
// back from the file, where the type keeps fewer colours or keeps them
// with loss; the same order of brightness, for floating-point light mapped
// into 8 bits. A picture turned over fails each of these. WebP was refused
// for the letter case of the library's name for it; PFM opened upside down.
TEST(PictureHeader, EveryTypeImageMagickWritesIsMeasured) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QImage source = pattern(37, 23);
    // How the pixels decoded are compared.
    enum Compare {
        Drawn,       // with the pattern drawn, exactly
        ReadBack,    // with ImageMagick's reading of the file, within 10
        Brightness,  // in the order of their brightness
    };
    const struct {
        const char* writer;
        const char* type;
        Compare compare;
        QStringList options = {};
    } cases[] = {
        {"BMP3", "BMP", Drawn}, {"PNG", "PNG", Drawn}, {"PNG8", "PNG", ReadBack}, {"GIF", "GIF", ReadBack},
        {"JPEG", "JPEG", ReadBack}, {"TIFF", "TIFF", Drawn}, {"ICO", "ICO", Drawn}, {"PCX", "PCX", Drawn},
        // ImageMagick's TGA says its rows run bottom-up and stores them top
        // down, unless told the rows' order.
        {"TGA", "TARGA", Drawn, {"-orient", "TopLeft"}}, {"TGA", "TARGA", ReadBack},
        {"PPM", "PNM", Drawn}, {"PGM", "PNM", ReadBack}, {"PBM", "PNM", ReadBack},
        {"SUN", "RAS", Drawn}, {"SGI", "SGI", Drawn}, {"PSD", "PSD", Drawn}, {"XPM", "XPM", ReadBack},
        {"XBM", "XBM", ReadBack}, {"HDR", "HDR", Brightness}, {"PFM", "PFM", Brightness}, 
        {"DDS", "DDS", Drawn, {"-define", "dds:compression=none"}},
        {"WEBP", "WEBP", ReadBack}, {"JP2", "JP2", Drawn}, {"J2K", "J2K", Drawn},
        {"JNG", "JNG", ReadBack, {"-quality", "95"}}, {"MNG", "MNG", Drawn},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QString file = dir.filePath(QStringLiteral("p%1.").arg(++number) + QString::fromLatin1(c.writer).toLower());
        if (!convertWithImageMagick(source, file, c.options, QLatin1String(c.writer))) {
            ADD_FAILURE() << "ImageMagick did not write " << c.writer;
            continue;
        }
        const QByteArray bytes = testsupport::ReadFile(file);
        // A TGA has no signature: the library's look at the content names it.
        const PictureHeader h =
            ReadPictureHeader(bytes, QLatin1String(c.type) == QLatin1String("TARGA") ? QStringLiteral("TARGA") : QString());
        EXPECT_EQ(h.type, QLatin1String(c.type));
        EXPECT_TRUE(h.problem.isEmpty()) << h.problem.toStdString();
        const QSize size(37, 23);
        EXPECT_EQ(QSize(int(h.width), int(h.height)), size);
        EXPECT_GT(h.bitsPerPixel, 0);
        EXPECT_EQ(PictureHeaderRefusal(h), QString());
        // Cut short, the file is refused before a decoder could fill the
        // missing pixels from memory, where the decoders do not see the end
        // themselves (the coded types of the library's own codecs do).
        static const QStringList cutChecked{"BMP", "PNG", "GIF", "JPEG", "TIFF", "ICO", "PCX", "TARGA",
                                             "PNM", "RAS", "SGI", "PSD", "PFM", "DDS", "HDR", "XPM"};
        if (cutChecked.contains(QLatin1String(c.type))) {
            const QByteArray cut = bytes.left(bytes.size() * 9 / 10);
            const QString libraryType = QLatin1String(c.type) == QLatin1String("TARGA") ? QStringLiteral("TARGA") : QString();
            const QString refused = PictureHeaderRefusal(ReadPictureHeader(cut, libraryType)) + PictureBytesCutShort(cut);
            // A GIF cut inside its picture's coded data is left to the
            // decoder program's walk of its codes (the open road below).
            if (QLatin1String(c.type) != QLatin1String("GIF")) {
                EXPECT_FALSE(refused.isEmpty()) << "cut at " << cut.size() << " of " << bytes.size();
            }
            // And on the open road, named.
            const QString cutFile = dir.filePath(QStringLiteral("cut.") + QString::fromLatin1(c.writer).toLower());
            testsupport::WriteFile(cutFile, cut);
            QImage none;
            QString why;
            EXPECT_FALSE(ReadPictureFile(cutFile, none, kGrey, &why));
            EXPECT_TRUE(why.startsWith(cutFile + QStringLiteral(": "))) << why.toStdString();
        }
        // Every type opens, at the size its header gives, through the
        // image library and through the program's open road.
        QImage read;
        QString error;
        EXPECT_TRUE(ReadImageWithLibrary(file, read, &error)) << error.toStdString();
        EXPECT_EQ(read.size(), size);
        QImage opened;
        EXPECT_TRUE(ReadPictureFile(file, opened, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(opened.size(), size);
        // And to the pixels written.
        const QImage readBack = c.compare == ReadBack ? readWithImageMagick(file) : QImage();
        for (const QImage* decoded : {&read, &opened}) {
            if (decoded->size() != size) continue;
            switch (c.compare) {
            case Drawn: EXPECT_EQ(maxComponentDifference(*decoded, source), 0); break;
            case ReadBack:
                ASSERT_EQ(readBack.size(), source.size());
                EXPECT_LE(maxComponentDifference(*decoded, readBack.copy(0, 0, size.width(), size.height())), 10);
                break;
            case Brightness: EXPECT_GT(brightnessRankCorrelation(*decoded, source), 0.9); break;
            }
        }
    }
    // And the one type no tool here writes.
    const QString file = dir.filePath(QStringLiteral("p.exr"));
    testsupport::WriteFile(file, exr(37, 23));
    const PictureHeader h = ReadPictureHeader(testsupport::ReadFile(file));
    EXPECT_EQ(h.type, QStringLiteral("EXR"));
    EXPECT_EQ(QSize(int(h.width), int(h.height)), QSize(37, 23));
    QImage read;
    QString error;
    ASSERT_TRUE(ReadImageWithLibrary(file, read, &error)) << error.toStdString();
    EXPECT_EQ(read.size(), QSize(37, 23));
    // Its light rises to the right and downwards, as written.
    QImage written(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) written.setPixel(x, y, qRgb(x + y, x + y + 1, x + y + 2));
    EXPECT_GT(brightnessRankCorrelation(read, written), 0.9);
}

// A block-coded DDS picture (blocks of 4 x 4 pixels) whose sides are
// multiples of 4 opens with the pixels its blocks hold; one of other sides,
// which the image library decodes with every row of blocks shifted, is
// refused naming why, on the open road and the pixel array's.
TEST(PictureHeader, BlockCodedDdsPicturesOpenRightOrAreRefused) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    for (const char* coding : {"dxt1", "dxt5"}) {
        SCOPED_TRACE(coding);
        const QStringList options{QStringLiteral("-define"), QStringLiteral("dds:compression=") + QLatin1String(coding)};
        const QString whole = dir.filePath(QStringLiteral("whole_%1.dds").arg(QLatin1String(coding)));
        ASSERT_TRUE(convertWithImageMagick(pattern(36, 20), whole, options, QStringLiteral("DDS")));
        QImage read;
        QString error;
        ASSERT_TRUE(ReadPictureFile(whole, read, kGrey, &error)) << error.toStdString();
        EXPECT_LE(maxComponentDifference(read, readWithImageMagick(whole)), 10);
        const QString odd = dir.filePath(QStringLiteral("odd_%1.dds").arg(QLatin1String(coding)));
        ASSERT_TRUE(convertWithImageMagick(pattern(37, 23), odd, options, QStringLiteral("DDS")));
        EXPECT_FALSE(ReadPictureFile(odd, read, kGrey, &error));
        EXPECT_EQ(error, QStringLiteral("%1: a block-coded DDS picture of 37 x 23 pixels; the image library decodes only "
                                        "those whose width and height are multiples of 4")
                             .arg(odd));
        PixelArray pixels;
        EXPECT_FALSE(LoadImageToPixelsQuietly(odd, pixels, &error));
    }
}

// The coded variants of the types whose pixels a decoder takes from memory
// where a file ends early: each whole file passes the check and opens at
// the size its header gives; cut anywhere in its pixels, it is refused
// before a decoder runs, naming the file. ImageMagick writes Radiance
// pictures coded (37 pixels wide) and flat (5 wide: too narrow to code)
// and XPM; the IFF and run-length Sun rasters are built here.
TEST(PictureHeader, CodedPicturesCutShortAreRefusedBeforeDecoding) {
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
        qsizetype dataStart, dataEnd;   // the pixel data: cut at points between
        QSize size;
    };
    std::vector<Case> cases;
    const struct {
        const char* name;
        int width, height, planes;
        bool mask, byteRun, chunky;
    } iffs[] = {
        {"stored.iff", 40, 30, 4, false, false, false},
        {"byterun1.iff", 40, 30, 4, false, true, false},
        {"masked_byterun1.iff", 37, 23, 3, true, true, false},
        {"eight_planes.iff", 37, 23, 8, false, false, false},
        {"chunky.lbm", 37, 23, 8, false, false, true},
        {"chunky_byterun1.lbm", 37, 23, 8, false, true, true},
    };
    for (const auto& i : iffs) {
        const IffPicture p = iff(i.width, i.height, i.planes, i.mask, i.byteRun, i.chunky);
        cases.push_back({QLatin1String(i.name), p.bytes, p.bodyStart, p.bodyEnd, QSize(i.width, i.height)});
    }
    for (const int depth : {8, 24}) {
        const SunPicture p = sunRunLength(37, 23, depth);
        cases.push_back({QStringLiteral("runs%1.ras").arg(depth), p.bytes, p.dataStart, p.bytes.size(), QSize(37, 23)});
    }
    // Without ImageMagick (on a developer's machine) the built cases run alone.
    if (testsupport::ToolAvailable(QStringLiteral("convert"))) {
        for (const QSize size : {QSize(37, 23), QSize(5, 23)}) {
            const QString file = dir.filePath(QStringLiteral("written%1.hdr").arg(size.width()));
            ASSERT_TRUE(convertWithImageMagick(pattern(size.width(), size.height()), file, {}, QStringLiteral("HDR")));
            const QByteArray bytes = testsupport::ReadFile(file);
            // The pixels follow the resolution line.
            const qsizetype start = bytes.indexOf("\n", bytes.indexOf("\n\n") + 2) + 1;
            cases.push_back({QStringLiteral("hdr%1.hdr").arg(size.width()), bytes, start, bytes.size(), size});
        }
        const QString file = dir.filePath(QStringLiteral("written.xpm"));
        ASSERT_TRUE(convertWithImageMagick(pattern(37, 23), file, {}, QStringLiteral("XPM")));
        const QByteArray bytes = testsupport::ReadFile(file);
        // The pixel rows follow the colours, from ImageMagick's comment
        // on, and end with the last string.
        cases.push_back({QStringLiteral("written.xpm"), bytes, bytes.indexOf("/* pixels */"), bytes.lastIndexOf('"'), QSize(37, 23)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PictureHeader whole = ReadPictureHeader(c.bytes);
        EXPECT_EQ(PictureHeaderRefusal(whole), QString());
        EXPECT_EQ(QSize(int(whole.width), int(whole.height)), c.size);
        const QString path = dir.filePath(c.name);
        testsupport::WriteFile(path, c.bytes);
        QImage opened;
        QString error;
        EXPECT_TRUE(ReadPictureFile(path, opened, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(opened.size(), c.size);
        // The coded and the stored picture are one picture.
        if (c.name == QLatin1String("byterun1.iff") || c.name == QLatin1String("chunky_byterun1.lbm")) {
            QImage stored;
            ASSERT_TRUE(ReadPictureFile(dir.filePath(c.name == QLatin1String("byterun1.iff") ? QStringLiteral("stored.iff")
                                                                                            : QStringLiteral("chunky.lbm")),
                                        stored, kGrey, &error));
            EXPECT_EQ(opened, stored);
        }
        const qsizetype data = c.dataEnd - c.dataStart;
        for (const qsizetype cut : {c.dataStart, c.dataStart + data / 3, c.dataStart + data * 9 / 10, c.dataEnd - 1}) {
            SCOPED_TRACE(cut);
            const QString cutPath = dir.filePath(QStringLiteral("cut_") + c.name);
            testsupport::WriteFile(cutPath, c.bytes.left(cut));
            QImage none;
            error.clear();
            EXPECT_FALSE(ReadPictureFile(cutPath, none, kGrey, &error));
            EXPECT_TRUE(error.startsWith(cutPath + QStringLiteral(": the file is cut short: "))) << error.toStdString();
        }
        // An XPM whole to its end whose last row is shorter than the
        // values line says.
        if (c.name == QLatin1String("written.xpm")) {
            const QString shortRow = dir.filePath(QStringLiteral("short_row.xpm"));
            testsupport::WriteFile(shortRow, QByteArray(c.bytes).remove(c.dataEnd - 3, 3));
            QImage none;
            error.clear();
            EXPECT_FALSE(ReadPictureFile(shortRow, none, kGrey, &error));
            // (ImageMagick gives this picture two characters a pixel.)
            EXPECT_TRUE(error.startsWith(shortRow + QStringLiteral(": the file is cut short: pixel row 23 of 23 holds ")))
                << error.toStdString();
        }
    }
}

// Headers at and around the limits, and the ones no header can be read of.
TEST(PictureHeader, TheLimitsAndUnreadableHeadersAreNamed) {
    PictureHeader h;
    h.type = QStringLiteral("PNG");
    h.bitsPerPixel = 32;
    const struct {
        qint64 width, height, bits;
        const char* refusal;   // "" when within the limits
    } cases[] = {
        {10000, 10000, 32, ""},                         // 100 million pixels, 400 MB
        {10000, 10001, 8, "100 million pixels"},       // one row too many
        {10000, 10000, 64, ""},                         // 800 MB
        {10000, 10000, 96, "1200 MB"},                 // floating-point colour
        {65535, 65535, 32, "at 32 bits a pixel, 17180 MB"},
        // The figure is counted at the 32 bits decoders hold at least.
        {30000, 30000, 24, "30000 x 30000 pixels of 24 bits, 3600 MB at the 32 bits a pixel decoders hold"},
        {2147483647, 2147483647, 32, "2147483647 x 2147483647"},
        // What the fuzzer found: a size no integer holds, still named.
        {2147483647, 2147483647, 1 << 24, "2147483647 x 2147483647"},
        {0, 100, 8, "0 x 100"},
        {-5, 100, 8, "-5 x 100"},
    };
    for (const auto& c : cases) {
        h.width = c.width;
        h.height = c.height;
        h.bitsPerPixel = c.bits;
        const QString refusal = PictureHeaderRefusal(h);
        if (!*c.refusal) {
            EXPECT_EQ(refusal, QString()) << c.width << " x " << c.height;
        } else {
            EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
        }
    }
    // The 94-byte icon: its picture lies past the end of the file.
    QByteArray past = hugeIco().left(22);
    put32(past, 6 + 12, 5000);
    past += QByteArray(72, '\0');
    ASSERT_EQ(past.size(), 94);
    const QString refusal = PictureHeaderRefusal(ReadPictureHeader(past));
    EXPECT_TRUE(refusal.contains(QStringLiteral("past the end of the file"))) << refusal.toStdString();
    // An icon whose pixels are missing is cut short, named once its size passed.
    const QByteArray whole = ico(16, 16, 8, QList<QRgb>(256, qRgb(1, 2, 3)), std::vector<int>(256, 0));
    EXPECT_EQ(PictureHeaderRefusal(ReadPictureHeader(whole)), QString());
    EXPECT_TRUE(PictureHeaderRefusal(ReadPictureHeader(whole.left(whole.size() - 10))).contains(QStringLiteral("cut short")));
    // What the fuzzer found: an icon of 128 bits a pixel, within the
    // limits, whose pixels are not in the file.
    const QByteArray deep = hugeIco().left(22) + infoHeader(9, 2 * 4194240, 128, 0);
    EXPECT_TRUE(PictureHeaderRefusal(ReadPictureHeader(deep)).contains(QStringLiteral("cut short")));
    // What the fuzzer found: an XBM whose values do not follow "= {", on
    // which the image library's reader never returned.
    const QByteArray xbm("#define s_width 9\n#define s_height 7\nstatic char s_bits[] =){\n  0x00, 0x00, 0x00, };\n");
    EXPECT_TRUE(PictureHeaderRefusal(ReadPictureHeader(xbm)).contains(QStringLiteral("hexadecimal")));
    // What the fuzzer found: a TGA of 2057 x 23 pixels whose pixels end after
    // 54 bytes; the image library took the rest from memory.
    const QByteArray tga = QByteArray::fromHex("0000020000000000000000000908170018000000ff000000d5aa00d52b00d52a00d53a00d52a00d52a00d52a02d52a00d55500aa5500aa550024aa5500aa5500aa00ff0000ff0000");
    EXPECT_TRUE(PictureHeaderRefusal(ReadPictureHeader(tga, QStringLiteral("TARGA"))).contains(QStringLiteral("cut short")));
    const QByteArray wholeTga = mappedTga(6, 4, {qRgb(1, 2, 3), qRgb(4, 5, 6)}, std::vector<int>(24, 1));
    EXPECT_EQ(PictureHeaderRefusal(ReadPictureHeader(wholeTga, QStringLiteral("TARGA"))), QString());
    // And a DDS whose header ends inside its 128 bytes.
    const QByteArray dds = QByteArray::fromHex("444453207c000000071008000700000009000000300000000000000001000000494d4147454d414749434b000000000000000000000000000000000000000000000000000000000000000000200000000400000044585431000000000000000000000000000000000000aa");
    EXPECT_TRUE(PictureHeaderRefusal(ReadPictureHeader(dds)).contains(QStringLiteral("cut short")));
    // And one whose sizes and depth multiply past any integer: named.
    const QByteArray ddsHuge = QByteArray::fromHex("444453200000000000000000002c3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b8b4a4e470d0a1a0a000000104a484452003b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3bca3b3b3b3b3b3b3b3b3b3b3b3b3b0000003e42aa0009");
    EXPECT_FALSE(PictureHeaderRefusal(ReadPictureHeader(ddsHuge)).isEmpty());
    // Content of no type read here.
    EXPECT_TRUE(ReadPictureHeader("not a picture at all").type.isEmpty());
}

// The size checked is the one the decoder reads: where a file gives a size
// twice, the decoders might take either, and it is refused; where the
// decoder finds its frame past fill bytes, the check finds the same frame;
// pictures decoded from inside the file (thumbnails, a JNG's JPEG stream)
// are held to the limits too. Each refused file has a counterpart within
// the limits that passes and decodes to the size checked.
TEST(PictureHeader, SizesTheDecoderReadsElsewhereAreChecked) {
    const QByteArray exifInsideExif = withApp1(realJpeg(), exifWithThumbnail(frameOnlyJpeg(16000, 16000)));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* libraryType;
        const char* refusal;   // "" when it passes; then it decodes to `width` x `height`
        int width = 0, height = 0;
    } cases[] = {
        {"tiff_sizes_twice.tif", tiffWithSizesTwice(16000), "", "ImageWidth (tag 256) twice"},
        {"tiff_same_size_twice.tif", tiffWithSizesTwice(100), "", "ImageWidth (tag 256) twice"},
        {"jpeg_fill.jfif", jpegWithFillBeforeFrame(16000, 16000), "", "its JPEG header asks for 16000 x 16000 pixels"},
        {"jpeg_small_fill.jfif", jpegWithFillBeforeFrame(16, 16), "", "", 16, 16},
        {"exr_windows.exr", exrWithTwoDataWindows(), "", "dataWindow) twice"},
        {"psd_thumbnail.psd", psdWithThumbnail(frameOnlyJpeg(16000, 16000)), "",
         "its thumbnail (image resource 1036): its JPEG header asks for 16000 x 16000 pixels"},
        {"psd_small_thumbnail.psd", psdWithThumbnail(realJpeg()), "", "", 10, 10},
        // The library allocates and reads the size the thumbnail's header
        // states: one beyond the resource, or one it would read as negative.
        {"psd_thumbnail_size_beyond.psd", psdWithThumbnail(realJpeg(), 1u << 20), "",
         "its thumbnail (image resource 1036): its header gives 1048576 bytes of JPEG data, the resource holds"},
        {"psd_thumbnail_size_negative.psd", psdWithThumbnail(realJpeg(), 0xFFDA000Cu), "",
         "its header gives 4292476940 bytes of JPEG data"},
        {"exif_thumbnail.jfif", withApp1(realJpeg(), exifWithThumbnail(frameOnlyJpeg(16000, 16000))), "",
         "its EXIF thumbnail: its JPEG header asks for 16000 x 16000 pixels"},
        {"exif_inside_exif.jfif", withApp1(realJpeg(), exifWithThumbnail(exifInsideExif)), "", "16000 x 16000"},
        {"exif_small_thumbnail.jfif", withApp1(realJpeg(), exifWithThumbnail(realJpeg(8, 8))), "", "", 16, 16},
        {"jng_stream.jng", jng(frameOnlyJpeg(16000, 16000)), "",
         "the JPEG stream of its JDAT chunks: its JPEG header asks for 16000 x 16000 pixels"},
        {"jng_other_size.jng", jng(realJpeg(20, 20)), "", "its JHDR chunk gives 16 x 16 pixels, the JPEG stream of its JDAT chunks 20 x 20"},
        {"jng.jng", jng(realJpeg()), "", "", 16, 16},
        {"koala_5_bytes.png", QByteArray::fromHex("006000013B"), "KOALA", "cut short: the picture ends after 5 of its 10003 bytes"},
        {"koala_cut.koa", koala().left(9000), "KOALA", "cut short: the picture ends after 9000 of its 10003 bytes"},
        {"koala.koa", koala(), "KOALA", "", 320, 200},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = PictureHeaderRefusal(ReadPictureHeader(c.bytes, QLatin1String(c.libraryType)));
        if (*c.refusal) {
            EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
            continue;   // decoded in a child with bounded memory: HugeHeadersAreRefusedOnEveryRoad
        }
        EXPECT_EQ(refusal, QString());
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        QImage read;
        QString error;
        ASSERT_TRUE(ReadPictureFile(path, read, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(read.size(), QSize(c.width, c.height));
    }
}

// Run by the test below in a child process with bounded memory: every road
// refuses every huge header, naming the file and its size.
TEST(PictureHeader, ChildRefusesHugeHeaders) {
    const QString folder = qEnvironmentVariable("VLT_HUGE_HEADERS");
    if (folder.isEmpty()) GTEST_SKIP() << "only run as the child of HugeHeadersAreRefusedOnEveryRoad";
    for (const HugeCase& c : hugeCases()) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder).filePath(QLatin1String(c.name));
        auto named = [&](const QString& text) {
            return text.contains(path) && text.contains(QLatin1String(c.size));
        };
        QImage image;
        QString error;
        EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &error));
        EXPECT_TRUE(named(error)) << error.toStdString();
        PixelArray pixels;
        error.clear();
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, pixels, &error));
        EXPECT_TRUE(named(error)) << error.toStdString();
        // File > Open picture and the command line.
        testsupport::MessageCapture messages;
        EXPECT_EQ(LoadPictureFile(path, 2), nullptr);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_TRUE(named(messages.messages()[0].text)) << messages.messages()[0].text.toStdString();
        // Another program's picture on the clipboard.
        if (!c.onClipboard) continue;
        QMimeData clipboard;
        clipboard.setData(QStringLiteral("image/png"), c.bytes);
        const QString pasted = ClipboardPictureRefusal(&clipboard);
        EXPECT_TRUE(pasted.contains(QLatin1String(c.size))) << pasted.toStdString();
    }
    // Downloaded TIFF tiles converted to JPEG.
    QString error;
    EXPECT_FALSE(ConvertTiffToJpeg(QDir(folder).filePath(QStringLiteral("huge.tif")),
                                   QDir(folder).filePath(QStringLiteral("out.jpg")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("100000 x 100000"))) << error.toStdString();
    // Unit icons: an icon whose header is too large is passed over, and named.
    QTemporaryDir icons;
    const QString hugeIcon = icons.filePath(QStringLiteral("huge.ico"));
    testsupport::WriteFile(hugeIcon, hugeIco());
    testsupport::MessageCapture messages;
    EXPECT_EQ(mainwindow::LoadUnitIconFolder(icons.path()), 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(hugeIcon)) << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("65535 x 65535"))) << messages.messages()[0].text.toStdString();
}

// The child runs with an address-space limit of 4 GB (under the address
// sanitizer, whose shadow memory alone is larger, with its own bound on any
// one allocation): a decoder that allocated what a header asks for (17 GB
// for the icon) would fail at once there rather than take the machine.
TEST(PictureHeader, HugeHeadersAreRefusedOnEveryRoad) {
    QTemporaryDir dir;
    for (const HugeCase& c : hugeCases()) testsupport::WriteFile(dir.filePath(QLatin1String(c.name)), c.bytes);
    constexpr qint64 kChildAddressSpace = qint64(4) << 30;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_HUGE_HEADERS"), dir.path());
    if (kAddressSanitizer) {
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("max_allocation_size_mb=1024:allocator_may_return_null=1"));
    }
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] {
        if (kAddressSanitizer) return;
        const rlimit limit{rlim_t(kChildAddressSpace), rlim_t(kChildAddressSpace)};
        setrlimit(RLIMIT_AS, &limit);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PictureHeader.ChildRefusesHugeHeaders")});
    const bool ended = child.waitForFinished(300000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended);
    const QByteArray said = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

namespace {

// --- Palette pictures ------------------------------------------------------
const QList<QRgb> kColours = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 40, 220)};

struct PaletteCase {
    const char* name;
    int defined;   // colours the file defines
    QByteArray bytes;
    std::vector<int> indices;   // top row first
    int width, height;
};

std::vector<PaletteCase> paletteCases() {
    std::vector<PaletteCase> cases;
    // The reported picture: 6 x 4, one colour, values 0, 1, 2, 5, 17, 255.
    std::vector<int> reported;
    for (int r = 0; r < 4; ++r)
        for (const int v : {0, 1, 2, 5, 17, 255}) reported.push_back(v);
    cases.push_back({"bmp8_one_colour", 1, bmp(6, 4, 8, kColours.mid(0, 1), reported), reported, 6, 4});
    std::vector<int> all;
    for (int i = 0; i < 60 * 40; ++i) all.push_back(i % 256);
    cases.push_back({"bmp8_every_value", 1, bmp(60, 40, 8, kColours.mid(0, 1), all), all, 60, 40});
    std::vector<int> nibbles;
    for (int i = 0; i < 8 * 2; ++i) nibbles.push_back(i % 16);
    cases.push_back({"bmp4_one_colour", 1, bmp(8, 2, 4, kColours.mid(0, 1), nibbles), nibbles, 8, 2});
    cases.push_back({"bmp4_two_colours", 2, bmp(8, 2, 4, kColours.mid(0, 2), nibbles), nibbles, 8, 2});
    const std::vector<int> bits{0, 1, 1, 0, 1, 0, 0, 1};
    cases.push_back({"bmp1_one_colour", 1, bmp(8, 1, 1, kColours.mid(0, 1), bits), bits, 8, 1});
    cases.push_back({"png_two_colours", 2, palettePng(6, 4, kColours.mid(0, 2), reported), reported, 6, 4});
    cases.push_back({"gif_two_colours", 2, paletteGif(6, 4, kColours.mid(0, 2), reported), reported, 6, 4});
    cases.push_back({"tga_three_colours", 3, mappedTga(6, 4, kColours, reported), reported, 6, 4});
    // Its colour map follows the bitmap header: the chunk lengths lead there.
    cases.push_back({"iff_two_colours", 2, paletteIff(6, 4, kColours.mid(0, 2), reported), reported, 6, 4});
    return cases;
}

QRgb expectedColour(const PaletteCase& c, int index) { return index < c.defined ? kColours[index] : qRgb(0, 0, 0); }

// The roads a palette file is opened by: the picture windows' loader (a
// .bmp name), the image library (a .dat name) and the pixel array.
QStringList roadNames(const PaletteCase& c) {
    QStringList names{QLatin1String(c.name) + QStringLiteral(".dat")};
    // The platform's loader takes BMP, PNG and ICO content under a .bmp name.
    if (!QLatin1String(c.name).startsWith(QLatin1String("tga")) && !QLatin1String(c.name).startsWith(QLatin1String("iff")))
        names << QLatin1String(c.name) + QStringLiteral(".bmp");
    return names;
}

QByteArray dumpRoads(const QString& folder) {
    QByteArray dump;
    for (const PaletteCase& c : paletteCases()) {
        for (const QString& name : roadNames(c)) {
            const QString path = QDir(folder).filePath(name);
            QImage image;
            QString error;
            dump += name.toUtf8() + ": ";
            dump += ReadPictureFile(path, image, kGrey, &error)
                        ? QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())
                        : error.toUtf8();
            PixelArray pixels;
            dump += LoadImageToPixelsQuietly(path, pixels, &error)
                        ? QByteArray(reinterpret_cast<const char*>(pixels.row(1)),
                                     qsizetype(sizeof(std::uint32_t)) * pixels.width() * pixels.height())
                        : error.toUtf8();
            dump += "\n";
        }
    }
    return dump;
}

void writePaletteFiles(const QString& folder) {
    for (const PaletteCase& c : paletteCases())
        for (const QString& name : roadNames(c)) testsupport::WriteFile(QDir(folder).filePath(name), c.bytes);
}

} // namespace

// Pixels beyond the colours the file defines are black where the program
// completes the palette (BMP on both roads, the palettes the image library
// hands back, and a GIF's, which is read one way on every road with its
// table grown to 256 colours with black). The decoders that colour pixels
// themselves never look past their table either: the platform's PNG
// decoder turns such values into colour 0.
TEST(PictureHeader, PaletteValuesBeyondTheFilesColoursAreBlack) {
    QTemporaryDir dir;
    writePaletteFiles(dir.path());
    for (const PaletteCase& c : paletteCases()) {
        for (const QString& name : roadNames(c)) {
            SCOPED_TRACE(name.toStdString());
            const QString path = dir.filePath(name);
            QImage image;
            QString error;
            ASSERT_TRUE(ReadPictureFile(path, image, kGrey, &error)) << error.toStdString();
            ASSERT_EQ(image.size(), QSize(c.width, c.height));
            PixelArray pixels;
            ASSERT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
            const bool platformPng = name == QStringLiteral("png_two_colours.bmp");
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const int index = c.indices[std::size_t(y * c.width + x)];
                    const bool beyond = index >= c.defined;
                    const QRgb shown = !beyond ? kColours[index] : platformPng ? kColours[0] : qRgb(0, 0, 0);
                    const QRgb inArray = expectedColour(c, index);
                    EXPECT_EQ(image.pixel(x, y), shown) << x << "," << y;
                    EXPECT_EQ(pixels(x + 1, y + 1), inArray & 0xFFFFFFu) << x << "," << y;
                }
        }
    }
}

// Run by the test below: writes what every road makes of the palette files
// in VLT_PALETTE_DIR to VLT_PALETTE_OUT.
TEST(PictureHeader, ChildDumpsPalettePictures) {
    const QString folder = qEnvironmentVariable("VLT_PALETTE_DIR");
    const QString out = qEnvironmentVariable("VLT_PALETTE_OUT");
    if (folder.isEmpty() || out.isEmpty()) GTEST_SKIP() << "only run as the child of PalettePicturesAreTheSameInEveryProcess";
    testsupport::WriteFile(out, dumpRoads(folder));
}

// Two fresh processes, their heaps filled with different bytes (the C
// library's fill for glibc's allocator, the sanitizer's own under the
// address sanitizer), open each palette picture first thing: the same
// pixels, byte for byte.
TEST(PictureHeader, PalettePicturesAreTheSameInEveryProcess) {
    QTemporaryDir dir;
    writePaletteFiles(dir.path());
    QByteArray dumps[2];
    for (int run = 0; run < 2; ++run) {
        const int fill = run == 0 ? 0x55 : 0xAA;
        const QString out = dir.filePath(QStringLiteral("dump-%1").arg(run));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLT_PALETTE_DIR"), dir.path());
        env.insert(QStringLiteral("VLT_PALETTE_OUT"), out);
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QString::number(fill));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") +
                                                      QStringLiteral("malloc_fill_byte=%1:max_malloc_fill_size=268435456").arg(fill));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PictureHeader.ChildDumpsPalettePictures")});
        const bool ended = child.waitForFinished(120000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(ended);
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        dumps[run] = testsupport::ReadFile(out);
    }
    ASSERT_FALSE(dumps[0].isEmpty());
    EXPECT_TRUE(dumps[0] == dumps[1]);
}

namespace {

// A PGM (grey) or PPM (RGB) of 16 bits a sample (maxval 65535), most
// significant byte first, from the sample of each pixel and channel.
QByteArray sixteenBitNetpbm(int width, int height, int channels, const std::function<int(int x, int y, int c)>& sample) {
    QByteArray b = QStringLiteral("P%1\n%2 %3\n65535\n").arg(ArgText(channels == 1 ? 5 : 6), ArgText(width), ArgText(height)).toLatin1();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                b += char(v >> 8);
                b += char(v & 0xFF);
            }
    return b;
}

} // namespace

// 16-bit grey and colour show by their value, as ImageMagick reduces them
// to 8 bits, on the open road and the pixel array's: a uniform dark grey
// stays dark (it showed white), a 12-bit ramp stays within its sixteenth
// of the tones (it spread over all of them), a part of the range keeps its
// place. Netpbm written here, PNG and TIFF by ImageMagick from it.
TEST(PictureHeader, SixteenBitSamplesShowByTheirValue) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    constexpr int kWidth = 64, kHeight = 8;
    const struct {
        const char* name;
        int channels;
        std::function<int(int, int, int)> sample;
    } cases[] = {
        {"constant", 1, [](int, int, int) { return 1000; }},
        {"ramp", 1, [](int x, int y, int) { return (x + kWidth * y) * 4095 / (kWidth * kHeight - 1); }},
        {"part", 1, [](int x, int y, int) { return 30000 + (x + kWidth * y) * 10000 / (kWidth * kHeight - 1); }},
        {"colour", 3, [](int x, int y, int c) { return c == 0 ? 1000 + 50 * x : c == 1 ? 40000 + 300 * y : 65535 - 1000 * x; }},
    };
    for (const auto& p : cases) {
        const QString netpbm = dir.filePath(QLatin1String(p.name) + (p.channels == 1 ? QStringLiteral(".pgm") : QStringLiteral(".ppm")));
        testsupport::WriteFile(netpbm, sixteenBitNetpbm(kWidth, kHeight, p.channels, p.sample));
        QStringList files{netpbm};
        for (const char* writer : {"PNG", "TIFF"}) {
            const QString file = dir.filePath(QLatin1String(p.name) + QLatin1Char('.') + QString::fromLatin1(writer).toLower());
            ASSERT_EQ(testsupport::RunProgram(QStringLiteral("convert"),
                                              {netpbm, QStringLiteral("-depth"), QStringLiteral("16"),
                                               QString::fromLatin1(writer) + QLatin1Char(':') + file}),
                      0);
            files << file;
        }
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const QImage expected = readWithImageMagick(file);
            ASSERT_EQ(expected.size(), QSize(kWidth, kHeight));
            QImage opened;
            QString error;
            ASSERT_TRUE(ReadPictureFile(file, opened, kGrey, &error)) << error.toStdString();
            EXPECT_EQ(maxComponentDifference(opened, expected), 0);
            PixelArray pixels;
            ASSERT_TRUE(LoadImageToPixelsQuietly(file, pixels, &error)) << error.toStdString();
            ASSERT_EQ(pixels.width(), kWidth);
            int worst = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const QRgb want = expected.pixel(x, y);
                    const std::uint32_t got = pixels.row(y + 1)[x];
                    worst = std::max({worst, std::abs(int((got >> 16) & 0xFF) - qRed(want)),
                                      std::abs(int((got >> 8) & 0xFF) - qGreen(want)), std::abs(int(got & 0xFF) - qBlue(want))});
                }
            EXPECT_EQ(worst, 0);
        }
    }
}

// PCX kinds the image library cannot read are named as such before it is
// asked (of RGBA in four planes of 8 bits it said "DIB allocation failed,
// maybe caused by ... a lack of memory"); the kinds it reads open.
TEST(PictureHeader, PcxKindsTheLibraryCannotReadAreNamed) {
    QTemporaryDir dir;
    const struct {
        int bits, planes;
        bool read;
    } cases[] = {{8, 4, false}, {4, 1, false}, {2, 1, false}, {1, 1, true}, {1, 4, true}, {8, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits * 10 + c.planes);
        constexpr int kWidth = 8, kHeight = 2;
        QByteArray b(128, '\0');
        b[0] = 10;
        b[1] = 5;
        b[3] = char(c.bits);
        qToLittleEndian<quint16>(kWidth - 1, b.data() + 8);
        qToLittleEndian<quint16>(kHeight - 1, b.data() + 10);
        b[65] = char(c.planes);
        const int line = ((kWidth * c.bits + 7) / 8 + 1) & ~1;
        qToLittleEndian<quint16>(quint16(line), b.data() + 66);
        b += QByteArray(line * c.planes * kHeight, '\x55');
        const QString path = dir.filePath(QStringLiteral("p%1_%2.pcx").arg(ArgText(c.bits), ArgText(c.planes)));
        testsupport::WriteFile(path, b);
        QImage image;
        QString error;
        EXPECT_EQ(ReadPictureFile(path, image, kGrey, &error), c.read) << error.toStdString();
        if (!c.read)
            EXPECT_EQ(error.toStdString(), (path + QStringLiteral(": a PCX picture of %1 planes of %2 bits, a kind the image library cannot read")
                                        .arg(ArgText(c.planes), ArgText(c.bits))).toStdString());
        else
            EXPECT_EQ(image.size(), QSize(kWidth, kHeight));
    }
}
