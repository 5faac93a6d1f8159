// Picture files on any bytes, through both roads a picture comes in by: the
// picture windows' reader (a .bmp name: the platform's loader and our own
// run-length decoder) and the image library (a .tif name). A refusal names
// the file; the header and completeness checks never read past the bytes
// they are given; a picture that opens is the same when opened again with
// the heap holding other bytes, so no pixel shows memory the decoder never
// wrote.
//
// The heap: every allocation of up to 64 KB (pixel rows, colour tables,
// small pictures) is filled with 0x55 during the first decode and with 0xAA
// during the second, through the sanitizer's allocation hook. Larger ones
// are left alone: the hook runs before calloc clears memory only for the
// sizes the sanitizer's primary allocator serves, and a fill there would
// break calloc; those come fresh from the system, cleared, anyway.
#include "fuzz/FuzzSupport.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureCompleteness.h"
#include "pictures/PictureHeader.h"
#include "pictures/PixelArray.h"
#include "pictures/RunLengthBmp.h"

#include <QColor>
#include <QImage>
#include <QtEndian>

#include <atomic>
#include <cstring>

#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define VLT_HEAP_FILL 1
#endif

using namespace pictures;

namespace {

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

void writeSeeds(const QString& folder) {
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
    QByteArray rle4 = rle8(5, 2, QByteArray::fromHex("0512" "0000" "0005" "10011000" "0001"));
    qToLittleEndian<quint16>(4, rle4.data() + 28);
    qToLittleEndian<quint32>(2, rle4.data() + 30);
    fuzz::WriteSeed(folder, QStringLiteral("rle4.bmp"), rle4);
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
}

QByteArray pixelBytes(const QImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

QByteArray pixelBytes(const PixelArray& pixels) {
    if (pixels.width() <= 0 || pixels.height() <= 0) return {};
    return QByteArray(reinterpret_cast<const char*>(pixels.row(1)),
                      qsizetype(sizeof(std::uint32_t)) * pixels.width() * pixels.height());
}

// The byte new allocations are filled with; -1: none.
std::atomic<int> heapFill{-1};
constexpr std::size_t kFilledAllocation = 64 * 1024;

#ifdef VLT_HEAP_FILL
void fillNewAllocation(const volatile void* memory, std::size_t size) {
    const int fill = heapFill.load(std::memory_order_relaxed);
    if (fill >= 0 && size <= kFilledAllocation) std::memset(const_cast<void*>(memory), fill, size);
}
void noteFree(const volatile void*) {}
#endif

struct Opened {
    bool read = false;
    QByteArray pixels, array;
    QString error;
};

// Both readers of the picture windows' road and the pixel array, with new
// memory holding `fill`.
Opened openWithHeapFill(const QString& path, int fill) {
    heapFill.store(fill);
    Opened o;
    QImage image;
    o.read = ReadPictureFile(path, image, QColor(128, 128, 128), &o.error);
    if (o.read) o.pixels = pixelBytes(image);
    PixelArray pixels;
    QString error;
    if (LoadImageToPixelsQuietly(path, pixels, &error)) o.array = pixelBytes(pixels);
    heapFill.store(-1);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"picture_file", writeSeeds, true});
#ifdef VLT_HEAP_FILL
    __sanitizer_install_malloc_and_free_hooks(fillNewAllocation, noteFree);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PictureBytesCutShort(bytes);
    PictureHeaderRefusal(ReadPictureHeader(bytes));
    if (IsRunLengthBmp(bytes)) {
        const RunLengthBmpPicture once = DecodeRunLengthBmp(bytes);
        const RunLengthBmpPicture again = DecodeRunLengthBmp(bytes);
        fuzz::Check(once.image.isNull() != once.problem.isEmpty(), "a run-length BMP both decoded and refused");
        fuzz::Check(pixelBytes(once.image) == pixelBytes(again.image), "a run-length BMP decoded twice differs");
    }
    for (const char* name : {"fuzzed.bmp", "fuzzed.tif"}) {
        const QString path = fuzz::WriteScratchFile(QString::fromLatin1(name), data, size);
        const Opened first = openWithHeapFill(path, 0x55);
        if (!first.read) {
            fuzz::CheckNamesFile(first.error, path, "a refused picture is not named");
            continue;
        }
        const Opened second = openWithHeapFill(path, 0xAA);
        fuzz::Check(second.read, "a picture opened once only");
        fuzz::Check(first.pixels == second.pixels, "a picture opened twice shows different pixels");
        fuzz::Check(first.array == second.array, "a picture read twice into pixels differs");
    }
    return 0;
}
