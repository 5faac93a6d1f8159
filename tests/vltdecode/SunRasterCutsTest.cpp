// Sun rasters cut short, of every type (0 to 5), are refused as such by
// the check every road makes before a decoder sees them, their bytes read
// once at most; random ones open at their header's size or are refused by
// name, alike on both roads.
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "platform/BlockFileReader.h"
#include "tests/support/TestSupport.h"
#include "vltdecode/LibraryInput.h"
#include "vltdecode/PictureBytes.h"
#include "vltdecode/PictureHeader.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pictures;

namespace {

const QColor kGrey(128, 128, 128);

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A Sun raster's header and colour map, then `data`.
QByteArray sunRaster(quint32 width, quint32 height, quint32 depth, quint32 type, const QByteArray& map, const QByteArray& data) {
    return be32(0x59A66A95) + be32(width) + be32(height) + be32(depth) + be32(quint32(data.size())) + be32(type) +
           be32(map.isEmpty() ? 0 : 1) + be32(quint32(map.size())) + map + data;
}

} // namespace

// Sun rasters of every type (0 to 5: 4 and 5 are rows converted from other
// formats, which the image library reads as stored rows) whose data ends
// before the pixels their header announces: refused as cut short by the
// check every road makes before a decoder runs, which reads no more of the
// file than it holds, however large a picture the header announces (a
// 4095 x 4095 raster of 1.9 KB took 5 s to show an empty picture). The
// same refusal on both roads.
TEST(SunRasterCuts, RastersOfEveryTypeCutShortAreRefusedBeforeDecoding) {
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    QByteArray map;
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i) map += char((i * (channel + 3)) & 0xFF);
    for (quint32 type = 0; type <= 5; ++type) {
        for (const quint32 depth : {1u, 8u, 24u, 32u}) {
            const quint32 width = 37, height = 23;
            const quint32 rowBytes = (width * depth + 15) / 16 * 2;
            QByteArray rows(int(rowBytes * height), '\0');
            for (int k = 0; k < rows.size(); ++k) rows[k] = char((k * 7) % 251);
            // Coded runs of the same rows (type 2): mostly literal bytes.
            const QByteArray data = type == 2 ? rows.replace('\x80', '\x81') : rows;
            const QByteArray whole = sunRaster(width, height, depth, type, depth == 8 ? map : QByteArray(), data);
            cases.push_back({QStringLiteral("t%1_d%2_half.ras").arg(type).arg(depth), whole.left(whole.size() / 2)});
            cases.push_back({QStringLiteral("t%1_d%2_one_short.ras").arg(type).arg(depth), whole.left(whole.size() - 1)});
        }
        // A few bytes announcing 4095 x 4095 pixels.
        QByteArray few(1900, '\x21');
        cases.push_back({QStringLiteral("t%1_huge.ras").arg(type), sunRaster(4095, 4095, 8, type, QByteArray(), few)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        testsupport::WriteFile(path, c.bytes);
        // The bytes the check reads, in blocks: never more than the file.
        qint64 read = 0;
        platform::BlockFileReader::SetBlockReadHook([&read, &path](const QString& file, qint64) {
            if (file == path) read += 4096;
        });
        const QString refusal = PictureFileRefusal(path);
        platform::BlockFileReader::SetBlockReadHook({});
        EXPECT_TRUE(refusal.startsWith(path + QStringLiteral(": the file is cut short: "))) << refusal.toStdString();
        EXPECT_LE(read, (c.bytes.size() / 4096 + 1) * 4096);
        QImage image;
        QString opened, pixels;
        EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &opened));
        PixelArray array;
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, array, &pixels));
        EXPECT_EQ(opened, refusal);
        EXPECT_EQ(pixels, refusal);
    }
}

// Random Sun rasters of types 0 to 5 (random headers over random bytes):
// each is opened at its header's size or refused with a message naming the
// file, on both roads alike; none is decoded from less data than its
// picture needs.
TEST(SunRasterCuts, RandomRastersOpenAtTheirSizeOrAreRefusedByName) {
    QTemporaryDir dir;
    std::mt19937 random(147);
    auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const quint32 depths[] = {1, 8, 24, 32};
    for (int k = 0; k < 48; ++k) {
        const quint32 type = quint32(k % 6), depth = depths[pick(4)];
        const quint32 width = quint32(1 + pick(40)), height = quint32(1 + pick(30));
        QByteArray data(pick(int((width * depth + 15) / 16 * 2 * height) * 2 + 1), '\0');
        for (char& b : data) b = char(pick(4) == 0 ? 0x80 : pick(256));
        const QByteArray map = depth == 8 && pick(2) ? QByteArray(3 * (1 + pick(256)), '\x33') : QByteArray();
        const QString path = dir.filePath(QStringLiteral("random%1.ras").arg(k));
        testsupport::WriteFile(path, sunRaster(width, height, depth, type, map, data));
        SCOPED_TRACE(path.toStdString());
        const QString refusal = PictureFileRefusal(path);
        QImage image;
        QString opened, pixels;
        const bool open = ReadPictureFile(path, image, kGrey, &opened);
        PixelArray array;
        const bool merged = LoadImageToPixelsQuietly(path, array, &pixels);
        EXPECT_EQ(open, merged) << opened.toStdString() << " / " << pixels.toStdString();
        if (!refusal.isEmpty()) {
            EXPECT_FALSE(open);
            EXPECT_EQ(opened, refusal);
        }
        if (open) {
            EXPECT_EQ(image.size(), QSize(int(width), int(height)));
            EXPECT_EQ(array.width(), int(width));
            EXPECT_EQ(array.height(), int(height));
        } else {
            EXPECT_TRUE(opened.contains(path)) << opened.toStdString();
            EXPECT_TRUE(pixels.contains(path)) << pixels.toStdString();
        }
    }
}

// The rows handed to the image library in place of a raster it reads wrong
// are made only where the file can fill them: a header asking for more rows
// than its data holds (stored or coded) is left to the check that refuses
// it, and no gigabyte is made for a 42-byte file.
TEST(SunRasterCuts, RowsTheDataCannotFillAreNotLaidOutForTheLibrary) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool laidOut;
    };
    const QByteArray fourRows = QByteArray::fromHex("00FF" "FF00" "0F0F" "F0F0");   // 1 bit, 3 x 4: a 16-bit row each
    const Case cases[] = {
        {"stored rows whole", sunRaster(3, 4, 1, 1, {}, fourRows), true},
        {"stored rows one byte short", sunRaster(3, 4, 1, 1, {}, fourRows.left(7)), false},
        {"old-type rows whole", sunRaster(3, 4, 1, 0, {}, fourRows), true},
        {"old-type rows cut to one", sunRaster(3, 4, 1, 0, {}, fourRows.left(2)), false},
        {"coded rows in one run", sunRaster(3, 4, 1, 2, {}, QByteArray::fromHex("800755")), true},
        {"coded rows beyond what runs can give", sunRaster(3, 1000, 1, 2, {}, QByteArray::fromHex("80FF55")), false},
        {"two rows of four thousand million pixels in 42 bytes",
         QByteArray::fromHex("59a66a95f9ff0003000000020000000100000004000000010000000100000006ff0000ff4080a0004000"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decoding::LibraryInput input;
        EXPECT_EQ(decoding::SunRasterForLibrary(PictureBytes(c.bytes), input), c.laidOut);
        if (c.laidOut) {
            EXPECT_GE(input.bytes.size(), 32 + 8);
        } else {
            EXPECT_TRUE(input.bytes.isEmpty());
        }
    }
}
