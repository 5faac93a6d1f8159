// JPEG and JNG pictures whose coded data ends before the picture is filled.
// Data that cannot fill the frame at all is refused as cut short before any
// decoder runs, so a file of a few bytes that asks for 10000 x 10000 pixels
// costs what its bytes cost; data that runs out part way (a file cut and its
// end marker put back) is refused by the decoder program when libjpeg finds
// the end, on every road. Whole pictures, down to the least data a picture
// can have, open with their pixels.
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/support/TestSupport.h"
#include "tests/vltdecode/JpegFixtures.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureHeader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace pictures;
using namespace jpegtest;

namespace {

const QColor kGrey(128, 128, 128);

// An EXIF block whose thumbnail (IFD1, JPEGInterchangeFormat and its
// length) is `thumbnail`, as an APP1 segment.
QByteArray exifSegment(const QByteArray& thumbnail) {
    QByteArray tiff("II*\0", 4);
    auto le16 = [&tiff](quint16 v) { tiff += char(v & 0xFF); tiff += char(v >> 8); };
    auto le32 = [&](quint32 v) { le16(quint16(v & 0xFFFF)); le16(quint16(v >> 16)); };
    le32(8);        // IFD0 at 8: no entries, IFD1 next
    le16(0);
    le32(14);
    le16(2);        // IFD1 at 14: where the thumbnail lies and how long it is
    const quint32 thumbnailAt = 14 + 2 + 2 * 12 + 4;
    le16(513), le16(4), le32(1), le32(thumbnailAt);
    le16(514), le16(4), le32(1), le32(quint32(thumbnail.size()));
    le32(0);
    return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff + thumbnail);
}

QByteArray withExif(const QByteArray& jpeg, const QByteArray& thumbnail) {
    return jpeg.left(2) + exifSegment(thumbnail) + jpeg.mid(2);
}

QImage noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, QRgb(random()) | 0xFF000000u);
    return image;
}

QByteArray jpegOf(const QImage& image, bool progressive) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) ADD_FAILURE() << writer.errorString().toStdString();
    return buffer.data();
}

bool allPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu)) return false;
    return true;
}

// What each road makes of a file: its size, or "refused: <message>".
struct Roads {
    QString opened, pixels;
};

Roads readBothRoads(const QString& path) {
    Roads r;
    QImage image(3, 3, QImage::Format_RGB32);
    QString error;
    r.opened = ReadPictureFile(path, image, kGrey, &error)
                   ? QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())
                   : QStringLiteral("refused: ") + error;
    PixelArray pixels;
    error.clear();
    r.pixels = LoadImageToPixelsQuietly(path, pixels, &error)
                   ? QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height())
                   : QStringLiteral("refused: ") + error;
    return r;
}

TEST(JpegCodedData, DataThatCannotFillItsFrameIsRefusedBeforeDecoding) {
    QTemporaryDir dir;
    const QByteArray tiny = plainGreyJpeg(10000, 10000, 21);
    ASSERT_EQ(tiny.size(), 161);
    const QByteArray tinyJng = jng(tiny, 10000, 10000, false);
    ASSERT_EQ(tinyJng.size(), 221);
    const qint64 least = plainGreyCodedBytes(800, 800);
    ASSERT_EQ(least, 2500);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString refusal;   // after "<path>: "; "" when it may be decoded
    };
    const std::vector<Case> cases{
        {"tiny.jpg", tiny,
         QStringLiteral("the file is cut short: its 21 bytes of coded data cannot fill 10000 x 10000 pixels, which need "
                        "390625 bytes at least")},
        {"tiny.jng", tinyJng,
         QStringLiteral("the JPEG stream of its JDAT chunks: the file is cut short: its 21 bytes of coded data cannot "
                        "fill 10000 x 10000 pixels, which need 390625 bytes at least")},
        {"thumbnail.jpg", withExif(plainGreyJpeg(64, 64, plainGreyCodedBytes(64, 64)), tiny),
         QStringLiteral("its EXIF thumbnail: the file is cut short: its 21 bytes of coded data cannot fill 10000 x 10000 "
                        "pixels, which need 390625 bytes at least")},
        {"one_short.jpg", plainGreyJpeg(800, 800, least - 1),
         QStringLiteral("the file is cut short: its 2499 bytes of coded data cannot fill 800 x 800 pixels, which need "
                        "2500 bytes at least")},
        {"least.jpg", plainGreyJpeg(800, 800, least), QString()},
        {"least.jng", jng(plainGreyJpeg(800, 800, least), 800, 800, false), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        EXPECT_EQ(PictureHeaderRefusal(ReadPictureHeader(c.bytes)), c.refusal);
        EXPECT_EQ(PictureFileRefusal(path), c.refusal.isEmpty() ? QString() : path + QStringLiteral(": ") + c.refusal);
        const Roads roads = readBothRoads(path);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(roads.opened, QStringLiteral("800 x 800"));
            EXPECT_EQ(roads.pixels, QStringLiteral("800 x 800"));
        } else {
            EXPECT_EQ(roads.opened, QStringLiteral("refused: ") + path + QStringLiteral(": ") + c.refusal);
            EXPECT_EQ(roads.pixels, QStringLiteral("refused: ") + path + QStringLiteral(": ") + c.refusal);
        }
    }
    // The least data decodes to the picture it codes: grey 128 everywhere.
    QImage least800;
    QString error;
    ASSERT_TRUE(ReadPictureFile(dir.filePath(QStringLiteral("least.jpg")), least800, kGrey, &error)) << error.toStdString();
    EXPECT_TRUE(allPixels(least800, qRgb(128, 128, 128)));
}

TEST(JpegCodedData, DataEndingPartWayIsRefusedByTheDecoderOnEveryRoad) {
    QTemporaryDir dir;
    const QImage picture = noise(1200, 1200, 5);
    const QByteArray whole = jpegOf(picture, false);
    QByteArray cut = whole.left(whole.size() / 2) + QByteArray("\xFF\xD9", 2);
    const QString cutPath = dir.filePath(QStringLiteral("cut.jpg"));
    testsupport::WriteFile(cutPath, cut);
    // Nothing the checks before the decoder can see: the end marker is
    // there, and half the data could fill the frame.
    EXPECT_EQ(PictureFileRefusal(cutPath), QString());
    EXPECT_EQ(PictureFileCutShort(cutPath), QString());

    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const QImage plain = [] {
        QImage image(2000, 1600, QImage::Format_RGB32);
        image.fill(qRgb(30, 120, 200));
        return image;
    }();
    const std::vector<Case> cases{
        {"cut.jpg", cut, true},
        {"cut_named.png", cut, true},   // the image library's road, found by content
        {"cut.jng", jng(cut, 1200, 1200, true), true},
        {"whole.jpg", whole, false},
        {"whole.jng", jng(whole, 1200, 1200, true), false},
        {"plain.jpg", jpegOf(plain, false), false},
        {"progressive.jpg", jpegOf(plain, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        const Roads roads = readBothRoads(path);
        if (c.refused) {
            const QString expected =
                QStringLiteral("refused: %1: the file is cut short: its coded data ends before its picture is filled").arg(path);
            EXPECT_EQ(roads.opened, expected);
            EXPECT_EQ(roads.pixels, expected);
        } else {
            const QImage expected = QImage::fromData(c.name == QLatin1String("whole.jng") ? whole : c.bytes);
            const QString size = QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height());
            EXPECT_EQ(roads.opened, size);
            EXPECT_EQ(roads.pixels, size);
        }
    }
    // The whole picture through the decoder program is the picture Qt reads here.
    QImage opened;
    QString error;
    ASSERT_TRUE(ReadPictureFile(dir.filePath(QStringLiteral("whole.jpg")), opened, kGrey, &error)) << error.toStdString();
    EXPECT_EQ(opened.convertToFormat(QImage::Format_RGB32), QImage::fromData(whole).convertToFormat(QImage::Format_RGB32));
}

// A thumbnail the image library decodes with its picture may end early
// (cameras write such files); only the picture asked for counts.
TEST(JpegCodedData, AThumbnailEndingEarlyLeavesItsPictureWhole) {
    QTemporaryDir dir;
    const QByteArray thumbnail = jpegOf(noise(32, 32, 9), false);
    const QByteArray main = plainGreyJpeg(64, 64, plainGreyCodedBytes(64, 64));
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    testsupport::WriteFile(path, withExif(main, thumbnail.left(thumbnail.size() / 2)));
    const Roads roads = readBothRoads(path);
    EXPECT_EQ(roads.opened, QStringLiteral("64 x 64"));
    EXPECT_EQ(roads.pixels, QStringLiteral("64 x 64"));
}

} // namespace
