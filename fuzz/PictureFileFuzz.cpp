// Picture files on any bytes, through both roads a picture comes in by: the
// picture windows' reader (a .bmp name: the platform's loader and our own
// run-length decoder) and the image library (a .tif name). A refusal names
// the file; the header and completeness checks never read past the bytes
// they are given; a picture that opens has the size its header was checked
// at (or less, where the header's size is the largest of several), and is
// the same when opened again with the heap holding other bytes, so no pixel
// shows memory the decoder never wrote.
//
// The heap: every fresh allocation, whatever its size, is filled with 0x55
// during the first decode and with 0xAA during the second. Under the
// address sanitizer its own fill (malloc_fill_byte, set below, in the first
// bytes of every size) marks memory from malloc, new and realloc, and the allocation hook
// fills those again with the byte of the decode. Memory from calloc comes
// unmarked: the sanitizer clears the small ones after the hook, and the
// large ones come straight from the system, cleared, and must stay so; the
// hook leaves every allocation whose first byte is zero alone. Without the
// sanitizer, the C library's perturbation (M_PERTURB) fills malloc's memory
// of every size and leaves calloc's cleared.
#include "fuzz/FuzzSupport.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "vltdecode/GifCodedData.h"
#include "vltdecode/LibraryInput.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"
#include "pictures/PixelArray.h"
#include "vltdecode/BmpReader.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QtEndian>

#include <FreeImage.h>
#include <malloc.h>

#include <array>
#include <atomic>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VLT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VLT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VLT_ADDRESS_SANITIZER) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define VLT_HEAP_FILL 1
#endif

using namespace pictures;

namespace {

// The largest run-length BMP opened by every road (16 MB of pixels).
constexpr qint64 kRoadPixels = qint64(1) << 22;

// A run-length coded 8-bit BMP of `width` x `height` with two colours.
QByteArray rle8(int width, int height, const QByteArray& codes) {
    QByteArray b(54 + 8, '\0');
    qToLittleEndian<quint32>(quint32(b.size() + codes.size()), b.data() + 2);
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(8, b.data() + 28);
    qToLittleEndian<quint32>(1, b.data() + 30);
    qToLittleEndian<quint32>(2, b.data() + 46);
    b[54 + 1] = char(0x80);
    b[58 + 2] = char(0xFF);
    return b + codes;
}

// The 40-byte BMP information header.
QByteArray infoHeader(qint32 width, qint32 height, quint16 bits, quint32 colours) {
    QByteArray h(40, '\0');
    qToLittleEndian<quint32>(40, h.data());
    qToLittleEndian<qint32>(width, h.data() + 4);
    qToLittleEndian<qint32>(height, h.data() + 8);
    qToLittleEndian<quint16>(1, h.data() + 12);
    qToLittleEndian<quint16>(bits, h.data() + 14);
    qToLittleEndian<quint32>(colours, h.data() + 32);
    return h;
}

// An icon directory of one picture whose header follows at byte 22.
QByteArray iconWith(const QByteArray& picture) {
    QByteArray dir(22, '\0');
    qToLittleEndian<quint16>(1, dir.data() + 2);
    qToLittleEndian<quint16>(1, dir.data() + 4);
    qToLittleEndian<quint32>(quint32(picture.size()), dir.data() + 6 + 8);
    qToLittleEndian<quint32>(22, dir.data() + 6 + 12);
    return dir + picture;
}

// The reported palette picture: 8 bits, 6 x 4, one colour, pixel values
// 0, 1, 2, 5, 17 and 255 in every row.
QByteArray oneColourBmp() {
    QByteArray pixels;
    for (int row = 0; row < 4; ++row) pixels += QByteArray::fromHex("00010205" "11FF" "0000");   // padded to 8 bytes
    QByteArray b(14, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + 40 + 4 + pixels.size()), b.data() + 2);
    qToLittleEndian<quint32>(14 + 40 + 4, b.data() + 10);
    return b + infoHeader(6, 4, 8, 1) + QByteArray::fromHex("1E28C800") + pixels;
}

QByteArray be16(int v) {
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A JPEG the platform writes.
QByteArray smallJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 16, y * 16, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray frameHeader(int width, int height) {
    return QByteArray::fromHex("FFC0001108") + be16(height) + be16(width) + QByteArray::fromHex("03011100021100031100");
}

// Sizes the decoders read past the first one, or inside the file: sizes
// given twice (TIFF, OpenEXR), fill bytes before the frame header,
// thumbnails (EXIF, PSD) and a JNG's JPEG stream; and Koala pictures whole
// and cut short.
void writeEmbeddedSizeSeeds(const QString& folder) {
    const QByteArray jpeg = smallJpeg(16, 16);
    const QByteArray hidden = frameHeader(200, 200);
    // A byte-coded Sun raster whose data ends inside a run: the next picture
    // read must not start with what is left of it.
    fuzz::WriteSeed(folder, QStringLiteral("leftover_run.ras"),
                    QByteArray::fromBase64("WaZqlQAAAAUAAAACAAAACAAAAAsAAAACAAAAAAAAAACABBCAREVCVUcgcXQuZ3VpLlJBVwABAgMEBQA="));
    fuzz::WriteSeed(folder, QStringLiteral("jpeg_fill.tif"),
                    QByteArray::fromHex("FFD8FF00") + be16(int(hidden.size()) + 2) + hidden + jpeg.mid(2));
    // EXIF: an empty first directory, the second locating an 8 x 8 thumbnail.
    const QByteArray thumbnail = smallJpeg(8, 8);
    QByteArray exif = QByteArray("Exif\0\0II*\0", 10) + le32(8) + QByteArray::fromHex("0000") + le32(14) +
                      QByteArray::fromHex("0200") + QByteArray::fromHex("010204000100000000000000") +
                      QByteArray::fromHex("020204000100000000000000") + le32(0);
    qToLittleEndian<quint32>(14 + 2 + 24 + 4, exif.data() + 6 + 14 + 2 + 8);
    qToLittleEndian<quint32>(quint32(thumbnail.size()), exif.data() + 6 + 14 + 2 + 12 + 8);
    exif += thumbnail;
    fuzz::WriteSeed(folder, QStringLiteral("exif_thumbnail.jpg"),
                    jpeg.left(2) + QByteArray::fromHex("FFE1") + be16(int(exif.size()) + 2) + exif + jpeg.mid(2));
    // PSD: 10 x 10 grey, stored, with a thumbnail resource.
    QByteArray resource = QByteArray("8BIM") + be16(1036) + QByteArray(2, '\0') + be32(quint32(28 + thumbnail.size())) +
                          QByteArray(28, '\0') + thumbnail;
    if (resource.size() % 2) resource += '\0';
    fuzz::WriteSeed(folder, QStringLiteral("thumbnail.psd"),
                    QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(1) + be32(10) + be32(10) + be16(8) + be16(1) +
                        be32(0) + be32(quint32(resource.size())) + resource + be32(0) + be16(0) + QByteArray(100, char(0x40)));
    // JNG: JHDR, one JDAT, IEND (the chunks' check values are not looked at
    // before the stream).
    auto chunk = [](const char* type, const QByteArray& data) { return be32(quint32(data.size())) + QByteArray(type, 4) + data + be32(0); };
    fuzz::WriteSeed(folder, QStringLiteral("stream.jng"),
                    QByteArray("\x8BJNG\r\n\x1A\n", 8) +
                        chunk("JHDR", be32(16) + be32(16) + QByteArray::fromHex("0A08080000000000")) + chunk("JDAT", jpeg) +
                        chunk("IEND", {}));
    // TIFF: ImageWidth and ImageLength twice.
    fuzz::WriteSeed(folder, QStringLiteral("sizes_twice.tif"),
                    QByteArray::fromHex("49492A0008000000" "0800"
                                        "0001040001000000C8000000" "0001040001000000" "02000000"
                                        "0101040001000000C8000000" "0101040001000000" "02000000"
                                        "020103000100000008000000" "060103000100000001000000"
                                        "11010400010000006E000000" "170104000100000004000000"
                                        "00000000" "10408020"));
    // OpenEXR: two data windows.
    auto window = [](int side) {
        return QByteArray("dataWindow\0box2i\0", 17) + le32(16) + le32(0) + le32(0) + le32(quint32(side)) + le32(quint32(side));
    };
    fuzz::WriteSeed(folder, QStringLiteral("windows.exr"),
                    QByteArray::fromHex("762F310102000000") + window(99) + window(3) + QByteArray(65, '\0'));
    QByteArray koala = QByteArray::fromHex("0060");
    for (int i = 0; i < 10001; ++i) koala += char((i * 37) & 0xFF);
    fuzz::WriteSeed(folder, QStringLiteral("koala.tif"), koala);
    fuzz::WriteSeed(folder, QStringLiteral("koala_cut.tif"), koala.left(9000));
    fuzz::WriteSeed(folder, QStringLiteral("koala_5_bytes.tif"), QByteArray::fromHex("006000013B"));
}

// Coded types whose files a cut leaves short of their picture: an IFF
// ILBM in ByteRun1, a run-length Sun raster, a coded and a flat Radiance
// picture, an XPM; each whole.
void writeCodedSeeds(const QString& folder) {
    auto chunk = [](const char* id, const QByteArray& data) { return QByteArray(id, 4) + be32(quint32(data.size())) + data; };
    // 16 x 2, one plane: each row a literal of two bytes.
    const QByteArray bmhd = be16(16) + be16(2) + be16(0) + be16(0) + QByteArray::fromHex("01000100" "0000" "0A0B") + be16(16) + be16(2);
    const QByteArray chunks = chunk("BMHD", bmhd) + chunk("CMAP", QByteArray::fromHex("000000FF8040")) +
                              chunk("BODY", QByteArray::fromHex("01A55A" "01FF00"));
    fuzz::WriteSeed(folder, QStringLiteral("byterun1.iff"), QByteArray("FORM") + be32(quint32(4 + chunks.size())) + "ILBM" + chunks);
    // 5 x 2 grey, rows of 6 bytes: a run, a lone 0x80, literals.
    fuzz::WriteSeed(folder, QStringLiteral("runs.ras"),
                    be32(0x59A66A95) + be32(5) + be32(2) + be32(8) + be32(11) + be32(2) + be32(0) + be32(0) +
                        QByteArray::fromHex("800410" "8000" "010203040500"));
    const QByteArray radiance("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n");
    // Each scanline: red in one run, green in a literal and a run, blue
    // and the exponent in one run each.
    QByteArray coded;
    for (int line = 0; line < 2; ++line) coded += QByteArray::fromHex("02020008" "8810" "0420212223" "8424" "8830" "8881");
    fuzz::WriteSeed(folder, QStringLiteral("coded.hdr"), radiance + "-Y 2 +X 8\n" + coded);
    fuzz::WriteSeed(folder, QStringLiteral("flat.hdr"), radiance + "-Y 2 +X 3\n" + QByteArray(24, char(0x81)));
    // The Sun rasters and BMPs handed to the image library laid out anew
    // (vltdecode/LibraryInput.h): a 1-bit raster without a map, one with a
    // full map of 2 entries, an 8-bit one with a full map of 256, a 32-bit
    // one of odd width stored and run-coded, and a BMP with a 124-byte
    // header whose pixels are given by colour masks.
    fuzz::WriteSeed(folder, QStringLiteral("one_bit.ras"),
                    be32(0x59A66A95) + be32(9) + be32(2) + be32(1) + be32(4) + be32(1) + be32(0) + be32(0) +
                        QByteArray::fromHex("A580" "5A00"));
    fuzz::WriteSeed(folder, QStringLiteral("one_bit_full_map.ras"),
                    be32(0x59A66A95) + be32(3) + be32(2) + be32(1) + be32(4) + be32(1) + be32(1) + be32(6) +
                        QByteArray::fromHex("FF0000FF4080") + QByteArray::fromHex("A0004000"));
    QByteArray fullMap;
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i) fullMap += char((i * (channel + 3)) & 0xFF);
    fuzz::WriteSeed(folder, QStringLiteral("full_map.ras"),
                    be32(0x59A66A95) + be32(3) + be32(2) + be32(8) + be32(8) + be32(1) + be32(1) + be32(768) + fullMap +
                        QByteArray::fromHex("00FF8000" "7F017E00"));
    const QByteArray oddRows = QByteArray::fromHex("00102030" "00405060" "00708090" "00A0B0C0" "00D0E0F0" "00010203");
    fuzz::WriteSeed(folder, QStringLiteral("odd_32.ras"),
                    be32(0x59A66A95) + be32(3) + be32(2) + be32(32) + be32(24) + be32(1) + be32(0) + be32(0) + oddRows);
    // Two rows of four thousand million pixels in 42 bytes: nothing may be
    // made for rows the file cannot fill.
    fuzz::WriteSeed(folder, QStringLiteral("rows_beyond_file.ras"),
                    QByteArray::fromHex("59a66a95f9ff0003000000020000000100000004000000010000000100000006"
                                        "ff0000ff4080a0004000"));
    QByteArray oddRuns;   // every byte for itself, 0x80 as 0x80 0
    for (const char b : oddRows) oddRuns += b == char(0x80) ? QByteArray("\x80\0", 2) : QByteArray(1, b);
    fuzz::WriteSeed(folder, QStringLiteral("odd_32_runs.ras"),
                    be32(0x59A66A95) + be32(3) + be32(2) + be32(32) + be32(quint32(oddRuns.size())) + be32(2) + be32(0) +
                        be32(0) + oddRuns);
    {
        // 2 x 2, 32 bits given by masks, after a 124-byte header.
        QByteArray info = le32(124) + le32(2) + le32(2) + QByteArray::fromHex("0100" "2000") + le32(3) + le32(16) +
                          le32(2835) + le32(2835) + le32(0) + le32(0) + le32(0x00FF0000) + le32(0x0000FF00) +
                          le32(0x000000FF) + le32(0xFF000000) + QByteArray("BGRs", 4);
        info += QByteArray(124 - info.size(), '\0');
        const QByteArray pixels = QByteArray::fromHex("FF0000FF" "00FF00FF" "0000FFFF" "808080FF");
        fuzz::WriteSeed(folder, QStringLiteral("header_124.bmp"),
                        QByteArray("BM") + le32(quint32(14 + info.size() + pixels.size())) + le32(0) +
                            le32(quint32(14 + info.size())) + info + pixels);
    }
    fuzz::WriteSeed(folder, QStringLiteral("small.xpm"),
                    "/* XPM */\nstatic char *s[] = {\n\"4 3 2 1\",\n\". c #FF0000\",\n\"# c None\",\n"
                    "\".##.\",\n\"#..#\",\n\"....\"\n};\n");
}

// BMPs of the layouts the BMP reader reads (vltdecode/BmpReader.h), 3 x 2
// pixels each: OS/2 1.x and 2.x headers (12, 16, 64 bytes), 16-bit pixels
// by masks after a 40-byte header (5-6-5, 4-4-4-4 with alpha) and inside a
// 56-byte one, 32-bit pixels by masks in R-G-B-A order inside a 124-byte
// header, 2-bit pixels, top-down rows, OS/2's Huffman coding, and one of
// each cut inside its pixels.
QByteArray bmpOf(quint32 headerSize, qint32 height, quint16 bits, quint32 coding, const QByteArray& after,
                 const std::array<quint32, 4>& masks = {}) {
    QByteArray info(int(headerSize), '\0');
    qToLittleEndian<quint32>(headerSize, info.data());
    if (headerSize == 12) {
        qToLittleEndian<quint16>(3, info.data() + 4);
        qToLittleEndian<quint16>(quint16(height), info.data() + 6);
        qToLittleEndian<quint16>(1, info.data() + 8);
        qToLittleEndian<quint16>(bits, info.data() + 10);
    } else {
        qToLittleEndian<qint32>(3, info.data() + 4);
        qToLittleEndian<qint32>(height, info.data() + 8);
        qToLittleEndian<quint16>(1, info.data() + 12);
        qToLittleEndian<quint16>(bits, info.data() + 14);
        if (headerSize >= 20) qToLittleEndian<quint32>(coding, info.data() + 16);
        for (quint32 k = 0; k < 4 && headerSize >= 44 + 4 * k && headerSize != 64; ++k)
            qToLittleEndian<quint32>(masks[k], info.data() + 40 + 4 * k);
    }
    QByteArray extra;
    if (headerSize == 40 && (coding == 3 || coding == 6))
        for (quint32 k = 0; k < (coding == 6 ? 4u : 3u); ++k) extra += le32(masks[k]);
    QByteArray table;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) table += QByteArray::fromHex(headerSize == 12 ? "204060" : "20406000");
    QByteArray b = QByteArray("BM") + QByteArray(12, '\0') + info + extra + table;
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 10);
    b += after;
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    return b;
}

void writeBmpLayoutSeeds(const QString& folder) {
    const QByteArray rows4 = QByteArray::fromHex("1B2C3D4E" "5F607182");   // two rows of 4 bytes
    const QByteArray rows8 = QByteArray::fromHex("0F1E2D3C4B5A6978" "8796A5B4C3D2E1F0");
    const QByteArray rows12 = QByteArray::fromHex("FF00FF0F0000F000" "0F00FFFFFFFF0000" "11223344" "55667788");
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"os2_core_4.bmp", bmpOf(12, 2, 4, 0, rows4)},
        {"os2_16_8.bmp", bmpOf(16, 2, 8, 0, rows4)},
        {"os2_64_24.bmp", bmpOf(64, 2, 24, 0, rows12.left(24))},
        {"os2_64_huffman.bmp", bmpOf(64, 2, 1, 3, rows4)},
        {"masks_565.bmp", bmpOf(40, 2, 16, 3, rows8, {0xF800, 0x07E0, 0x001F, 0})},
        {"masks_4444_alpha.bmp", bmpOf(40, 2, 16, 6, rows8, {0x0F00, 0x00F0, 0x000F, 0xF000})},
        {"masks_56.bmp", bmpOf(56, -2, 16, 3, rows8, {0x001F, 0x07E0, 0xF800, 0})},
        {"masks_rgba_124.bmp", bmpOf(124, 2, 32, 3, rows12 + rows12, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF})},
        {"two_bits.bmp", bmpOf(40, 2, 2, 0, rows4)},
        {"top_down_24.bmp", bmpOf(108, -2, 24, 0, rows12.left(24))},
        {"masks_565_cut.bmp", bmpOf(40, 2, 16, 3, rows8.left(11), {0xF800, 0x07E0, 0x001F, 0})},
        {"os2_64_24_cut.bmp", bmpOf(64, 2, 24, 0, rows12.left(13))},
    };
    for (const auto& seed : seeds) fuzz::WriteSeed(folder, QLatin1String(seed.name), seed.bytes);
}

// Sun rasters of every type (0 to 5; 4 and 5 hold rows converted from
// other formats), each whole and cut short, and a few bytes announcing
// 4095 x 4095 pixels, which once took seconds to show an empty picture.
void writeSunTypeSeeds(const QString& folder) {
    const QByteArray rows = QByteArray::fromHex("0102030405060708" "1112131415161718");   // 8 x 2 of 8 bits
    for (quint32 type = 0; type <= 5; ++type) {
        const QByteArray raster =
            be32(0x59A66A95) + be32(8) + be32(2) + be32(8) + be32(quint32(rows.size())) + be32(type) + be32(0) + be32(0) + rows;
        fuzz::WriteSeed(folder, QStringLiteral("type%1.ras").arg(type), raster);
        fuzz::WriteSeed(folder, QStringLiteral("type%1_cut.ras").arg(type), raster.left(raster.size() - 5));
        fuzz::WriteSeed(folder, QStringLiteral("type%1_huge.ras").arg(type),
                        be32(0x59A66A95) + be32(4095) + be32(4095) + be32(8) + be32(1900) + be32(type) + be32(0) + be32(0) +
                            QByteArray(1900, '\x21'));
    }
}

void writeSeeds(const QString& folder) {
    writeEmbeddedSizeSeeds(folder);
    writeCodedSeeds(folder);
    // The reported files: an icon header for 65535 x 65535 at 32 bits (opened
    // under a .tif name), a 94-byte icon whose picture lies past the end of
    // the file, the one-colour palette picture, and a run-length file whose
    // runs set every pixel but which has no end-of-bitmap mark.
    fuzz::WriteSeed(folder, QStringLiteral("huge_icon.tif"), iconWith(infoHeader(65535, 2 * 65535, 32, 0)));
    QByteArray past = iconWith(infoHeader(10800, 2 * 10800, 32, 0)).left(22) + QByteArray(72, '\0');
    qToLittleEndian<quint32>(5000, past.data() + 6 + 12);
    fuzz::WriteSeed(folder, QStringLiteral("icon_past_the_end.ico"), past);
    fuzz::WriteSeed(folder, QStringLiteral("one_colour.bmp"), oneColourBmp());
    fuzz::WriteSeed(folder, QStringLiteral("rle8_no_end_mark.bmp"), rle8(4, 2, QByteArray::fromHex("0401" "0000" "0402")));
    fuzz::WriteSeed(folder, QStringLiteral("rle8.bmp"),
                    rle8(6, 4, QByteArray::fromHex("0601" "0000" "00020101" "0003" "01000100" "0001")));
    fuzz::WriteSeed(folder, QStringLiteral("rle8_cut.bmp"), rle8(6, 4, QByteArray::fromHex("0601" "0000")));
    // Found slow: 16777222 x 4 pixels announced, the data ending at once,
    // before its end-of-bitmap mark (refused before the picture is made)
    // or with it. The one with its mark is whole and is decoded: its cost
    // is its size, and a picture just past what every road opens
    // (kRoadPixels) takes the same path in a sixteenth of the time.
    fuzz::WriteSeed(folder, QStringLiteral("rle8_wide_cut.bmp"), rle8(16777222, 4, QByteArray::fromHex("0601" "0000")));
    fuzz::WriteSeed(folder, QStringLiteral("rle8_wide.bmp"),
                    rle8(int(kRoadPixels / 4 + 1), 4, QByteArray::fromHex("0601" "0000" "0001")));
    QByteArray rle4 = rle8(5, 2, QByteArray::fromHex("0512" "0000" "0005" "10011000" "0001"));
    qToLittleEndian<quint16>(4, rle4.data() + 28);
    qToLittleEndian<quint32>(2, rle4.data() + 30);
    fuzz::WriteSeed(folder, QStringLiteral("rle4.bmp"), rle4);
    writeBmpLayoutSeeds(folder);
    writeSunTypeSeeds(folder);
    // A small uncompressed TIFF: one strip of 2 x 2 grey pixels.
    QByteArray tiff = QByteArray::fromHex("49492A0008000000"   // header, directory at 8
                                          "0700"               // 7 entries
                                          "000103000100000002000000"   // width 2
                                          "010103000100000002000000"   // height 2
                                          "020103000100000008000000"   // 8 bits
                                          "060103000100000001000000"   // black is zero
                                          "110104000100000062000000"   // strip at 98
                                          "160103000100000002000000"   // 2 rows a strip
                                          "170104000100000004000000"   // 4 bytes
                                          "00000000"                    // no next directory
                                          "10408020");
    fuzz::WriteSeed(folder, QStringLiteral("grey.tif"), tiff);
    fuzz::WriteSeed(folder, QStringLiteral("grey_cut.tif"), tiff.left(tiff.size() - 2));
    // The same pixels in two strips of a row, the first never written (at
    // offset 0, as a sparse file leaves it) and the second cut short by a
    // byte: both faults at once.
    const QByteArray sparseCut = QByteArray::fromHex("49492A0008000000"   // header, directory at 8
                                                     "0700"               // 7 entries
                                                     "000103000100000002000000"   // width 2
                                                     "010103000100000002000000"   // height 2
                                                     "020103000100000008000000"   // 8 bits
                                                     "060103000100000001000000"   // black is zero
                                                     "110104000200000062000000"   // 2 strips, offsets at 98
                                                     "160103000100000001000000"   // 1 row a strip
                                                     "17010400020000006A000000"   // their byte counts at 106
                                                     "00000000"                    // no next directory
                                                     "0000000072000000"            // strip 1 absent, strip 2 at 114
                                                     "0200000002000000"            // 2 bytes each
                                                     "10");                        // strip 2 cut after a byte
    fuzz::WriteSeed(folder, QStringLiteral("sparse_cut.tif"), sparseCut);
    // A GIF of 4 x 2 pixels at 2, 2 of a screen of 8 x 6, with a
    // transparent colour, a stray zero byte after its data and no trailer.
    const QByteArray gif = QByteArray::fromHex("47494638396108000600810000"       // header, screen of 4 colours
                                               "000000FF000000FF000000FF"         // the colours
                                               "21F9040100000200"                 // colour 2 transparent
                                               "2C02000200040002000002"           // the picture at 2, 2
                                               "05849851E05200"                   // its codes
                                               "00");
    fuzz::WriteSeed(folder, QStringLiteral("offset_stray_zero.gif"), gif);
    fuzz::WriteSeed(folder, QStringLiteral("offset_cut.gif"), gif.left(gif.size() - 4));
}

// Two pixel arrays hold the same pixels.
bool samePixels(const PixelArray& a, const PixelArray& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    if (a.width() <= 0 || a.height() <= 0) return true;
    return std::memcmp(a.row(1), b.row(1), sizeof(std::uint32_t) * std::size_t(a.width()) * std::size_t(a.height())) == 0;
}

// The byte new allocations are filled with; -1: none.
std::atomic<int> heapFill{-1};
#ifdef VLT_HEAP_FILL
void fillNewAllocation(const volatile void* memory, std::size_t size) {
    const int fill = heapFill.load(std::memory_order_relaxed);
    // Beyond the largest picture opened, an allocation holds no picture
    // shown; filling gigabytes a damaged header makes a decoder ask for
    // would only make the run time out.
    if (fill < 0 || size == 0 || size > std::size_t(kMaxPictureBytes)) return;
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(memory));
    if (bytes[0] == 0) return;   // calloc's: cleared, and cleared it stays
    std::memset(bytes, fill, size);
}
void noteFree(const volatile void*) {}
#endif

void setHeapFill(int fill) {
    heapFill.store(fill);
#ifndef VLT_HEAP_FILL
    // The C library fills with the byte's complement.
    mallopt(M_PERTURB, fill < 0 ? 0 : (fill ^ 0xFF));
#endif
}

// What the roads made of a file. The pictures themselves are kept and
// compared, not copies of their bytes: a picture within the limits can
// take 800 MB, and every copy is one more allocation to fill.
struct Opened {
    bool read = false;
    QImage image;
    PixelArray array;
    QSize size, arraySize;
    QString error;
};

// Both readers of the picture windows' road and the pixel array, with new
// memory holding `fill`.
Opened openWithHeapFill(const QString& path, int fill) {
    setHeapFill(fill);
    Opened o;
    o.read = ReadPictureFile(path, o.image, QColor(128, 128, 128), &o.error);
    if (o.read) o.size = o.image.size();
    QString error;
    if (LoadImageToPixelsQuietly(path, o.array, &error)) o.arraySize = QSize(o.array.width(), o.array.height());
    setHeapFill(-1);
    return o;
}

// The header as the road's check read it: the image library names the
// types without a signature of their own.
PictureHeader checkedHeader(const QString& path, const QByteArray& bytes) {
    const int format = ImageFileType(path);
    const QString libraryType =
        format == ImageFormat::Unknown ? QString() : QLatin1String(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(format)));
    PictureHeader h = ReadPictureHeader(bytes, libraryType);
    if (h.type.isEmpty()) h = ReadPictureHeader(bytes);
    return h;
}

// A decoded size is the checked one, or within it where the checked one is
// the largest of several pictures.
bool decodedAtCheckedSize(const QSize& decoded, const PictureHeader& h) {
    if (decoded.isEmpty()) return true;
    if (h.largestOfSeveral) return decoded.width() <= h.width && decoded.height() <= h.height;
    return decoded.width() == h.width && decoded.height() == h.height;
}

QString sizes(const QSize& decoded, const PictureHeader& h) {
    return QStringLiteral("%1 decoded at %2 x %3, checked at %4 x %5")
        .arg(h.type).arg(decoded.width()).arg(decoded.height()).arg(h.width).arg(h.height);
}

} // namespace

#ifdef VLT_HEAP_FILL
// Every allocation from malloc, of any size, gets the sanitizer's fill
// (0xBE: never zero, which marks calloc's) in its first bytes: enough to
// tell it from calloc's; the hook fills the rest, once.
extern "C" const char* __asan_default_options() { return "malloc_fill_byte=190:max_malloc_fill_size=16"; }
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"picture_file", writeSeeds, true});
    // The decoders run here, under the fuzzer's eyes and its heap fill,
    // rather than in the program's separate decoder.
    pictures::DecodePicturesInThisProcess(true);
#ifdef VLT_HEAP_FILL
    __sanitizer_install_malloc_and_free_hooks(fillNewAllocation, noteFree);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // What the image library is given in place of a Sun raster it reads
    // wrong: the same picture, and never more than its rows.
    {
        decoding::LibraryInput sun;
        if (decoding::SunRasterForLibrary(PictureBytes(bytes), sun)) {
            fuzz::Check(sun.bytes.size() >= 32 && sun.bytes.startsWith(bytes.left(16)),
                        "a Sun raster laid out anew lost its header");
            fuzz::Check(sun.palette.isEmpty() || sun.palette.size() == 2 || sun.palette.size() == 256,
                        "a Sun raster's colours are not one for each pixel value");
            decoding::LibraryInput again;
            fuzz::Check(decoding::SunRasterForLibrary(PictureBytes(sun.bytes), again) && again.bytes.size() >= sun.bytes.size(),
                        "a Sun raster laid out anew is not read as one");
        }
    }
    PictureBytesCutShort(bytes);
    PictureHeaderRefusal(ReadPictureHeader(bytes));
    // The decoder's walk of a GIF's codes: in memory and from a file alike.
    const QString gifShortfall = GifCodedDataShortfall(PictureBytes(bytes));
    // A GIF's first picture alone, as every road decodes it.
    const QByteArray gifAlone = GifFirstPictureAlone(PictureBytes(bytes), true);
    fuzz::Check(gifAlone.isEmpty() || gifAlone.endsWith(char(0x3B)), "a GIF's first picture alone without its trailer");
    // Decoded twice, it is the same: the roads below, with the heap
    // holding other bytes each time.
    if (IsBmp(bytes)) {
        const BmpPicture once = DecodeBmp(bytes);
        fuzz::Check(once.image.isNull() != once.problem.isEmpty(), "a BMP both decoded and refused");
        // Its end-of-bitmap mark can end a picture of 100 million pixels
        // after a few bytes, and the picture is whole: each road below
        // allocates and fills it again (a dozen times 268 MB took the
        // 16777222 x 4 one past the time limit), with the code a small
        // picture takes. Past this size it is decoded here, once.
        if (qint64(once.image.width()) * once.image.height() > kRoadPixels) {
            const PictureHeader h = ReadPictureHeader(bytes);
            fuzz::Check(once.image.width() == h.width && once.image.height() == h.height,
                        "a run-length BMP decoded at another size than checked", sizes(once.image.size(), h));
            return 0;
        }
    }
    for (const char* name : {"fuzzed.bmp", "fuzzed.tif"}) {
        const QString path = fuzz::WriteScratchFile(QString::fromLatin1(name), data, size);
        // A file is read in blocks, bytes in memory at once: the checks
        // find the same in both.
        if (qstrcmp(name, "fuzzed.bmp") == 0) {
            PictureHeader fromFile;
            PictureFileRefusal(path, &fromFile);
            const PictureHeader fromBytes = ReadPictureHeader(bytes);
            fuzz::Check(fromFile.type == fromBytes.type && fromFile.width == fromBytes.width &&
                            fromFile.height == fromBytes.height && fromFile.problem == fromBytes.problem &&
                            fromFile.cutShort == fromBytes.cutShort && fromFile.inside == fromBytes.inside,
                        "a header read from the file differs from the one read from its bytes");
            fuzz::Check(GifFileCodedDataShortfall(path) == gifShortfall, "a GIF's codes walked differently in a file and in memory");
            fuzz::Check(GifFileFirstPictureAlone(path, true, nullptr) == gifAlone,
                        "a GIF's first picture taken differently from a file and from memory");
            const QString cut = PictureBytesCutShort(bytes), absent = PictureBytesMissingBlocks(bytes);
            const QString whole = size == 0 ? QString()
                                  : !absent.isEmpty() && !cut.isEmpty()
                                      ? path + QStringLiteral(": ") + absent + QStringLiteral(", and the file is cut short: ") + cut
                                  : !absent.isEmpty()    ? path + QStringLiteral(": ") + absent
                                  : cut.isEmpty()        ? QString()
                                                         : path + QStringLiteral(": the file is cut short: ") + cut;
            fuzz::Check(PictureFileCutShort(path) == whole,
                        "a file found cut short differently from its bytes");
        }
        const Opened first = openWithHeapFill(path, 0x55);
        if (!first.read) {
            fuzz::CheckNamesFile(first.error, path, "a refused picture is not named");
            continue;
        }
        const PictureHeader checked = checkedHeader(path, bytes);
        fuzz::Check(decodedAtCheckedSize(first.size, checked), "a picture decoded at another size than checked",
                    sizes(first.size, checked));
        fuzz::Check(decodedAtCheckedSize(first.arraySize, checked), "a picture read into pixels at another size than checked",
                    sizes(first.arraySize, checked));
        const Opened second = openWithHeapFill(path, 0xAA);
        fuzz::Check(second.read, "a picture opened once only");
        fuzz::Check(first.image.size() == second.image.size() && first.image.format() == second.image.format() &&
                        first.image.sizeInBytes() == second.image.sizeInBytes() &&
                        std::memcmp(first.image.constBits(), second.image.constBits(), std::size_t(first.image.sizeInBytes())) == 0,
                    "a picture opened twice shows different pixels");
        fuzz::Check(samePixels(first.array, second.array), "a picture read twice into pixels differs");
    }
    return 0;
}
