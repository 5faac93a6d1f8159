// Picture files on any bytes, through both roads a picture comes in by: the
// picture windows' reader (a .bmp name: the platform's loader and our own
// run-length decoder) and the image library (a .tif name). A refusal names
// the file; a picture that opens is the same when opened again, so no pixel
// shows memory the decoder never wrote; the completeness check never reads
// past the bytes it is given.
#include "fuzz/FuzzSupport.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureCompleteness.h"
#include "pictures/PixelArray.h"
#include "pictures/RunLengthBmp.h"

#include <QColor>
#include <QImage>
#include <QtEndian>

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

void writeSeeds(const QString& folder) {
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"picture_file", writeSeeds, true});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PictureBytesCutShort(bytes);
    if (IsRunLengthBmp(bytes)) {
        const RunLengthBmpPicture once = DecodeRunLengthBmp(bytes);
        const RunLengthBmpPicture again = DecodeRunLengthBmp(bytes);
        fuzz::Check(once.image.isNull() != once.problem.isEmpty(), "a run-length BMP both decoded and refused");
        fuzz::Check(pixelBytes(once.image) == pixelBytes(again.image), "a run-length BMP decoded twice differs");
    }
    for (const char* name : {"fuzzed.bmp", "fuzzed.tif"}) {
        const QString path = fuzz::WriteScratchFile(QString::fromLatin1(name), data, size);
        QImage first, second;
        QString error;
        if (!ReadPictureFile(path, first, QColor(128, 128, 128), &error)) {
            fuzz::CheckNamesFile(error, path, "a refused picture is not named");
            continue;
        }
        fuzz::Check(ReadPictureFile(path, second, QColor(128, 128, 128), &error), "a picture opened once only");
        fuzz::Check(pixelBytes(first) == pixelBytes(second), "a picture opened twice shows different pixels");
        PixelArray pixels;
        LoadImageToPixelsQuietly(path, pixels, &error);
    }
    return 0;
}
