// The largest pictures the size limits admit open under the decoder's
// limits: a square of 100 million pixels at 24 bits, as BMP, PNG and TIFF,
// through the open road (both its decoders: the platform's loader and the
// image library) and the pixel-array road (merge, map images, web tiles),
// and the floating-point TIFF of 800 MB that needs the most of the decoder.
// The size limits and the decoder's address space are set apart; this is
// where they are held against each other.
#include "mainwindow/frmMain.h"
#include "pictures/frmPic.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "vltdecode/PictureHeader.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/PixelArray.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pictures;

namespace {

// 10000 x 10000: the largest square kMaxPicturePixels admits.
constexpr int kSide_px = 10'000;
static_assert(qint64(kSide_px) * kSide_px == kMaxPicturePixels);
// The largest square of floating-point RGB (96 bits a pixel) that
// kMaxPictureBytes admits: the picture that needs the most of the decoder.
constexpr int kFloatSide_px = 8164;
static_assert(qint64(kFloatSide_px) * kFloatSide_px * 12 <= kMaxPictureBytes);
static_assert(qint64(kFloatSide_px + 1) * (kFloatSide_px + 1) * 12 > kMaxPictureBytes);

// Red counts 64-pixel columns, green 64-pixel rows, blue the 4096-pixel
// block: the places below differ from their mirror images and from each
// other, so a picture turned over, mirrored or with red and blue swapped
// shows. Rows repeat 64 times and run in 64-pixel steps, which
// keeps the compressed files at a few megabytes.
QRgb patternAt(int x, int y) {
    return qRgb((x >> 6) & 0xFF, (y >> 6) & 0xFF, 16 * ((x >> 12) + 3 * (y >> 12)) + 7);
}

const std::vector<QPoint>& places() {
    static const std::vector<QPoint> at{{0, 0},       {kSide_px - 1, 0},    {0, kSide_px - 1},
                                        {kSide_px - 1, kSide_px - 1}, {5000, 5000},
                                        {1234, 8765}, {8765, 1234}};
    return at;
}

QImage patternPicture() {
    QImage image(kSide_px, kSide_px, QImage::Format_RGB888);
    if (image.isNull()) return image;
    for (int y = 0; y < kSide_px; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kSide_px; ++x) {
            const QRgb c = patternAt(x, y);
            row[3 * x] = uchar(qRed(c));
            row[3 * x + 1] = uchar(qGreen(c));
            row[3 * x + 2] = uchar(qBlue(c));
        }
    }
    return image;
}

// The pattern written as `format` to `path`; the picture is let go at once.
bool writePattern(const QString& path, const char* format) {
    const QImage image = patternPicture();
    return !image.isNull() && image.save(path, format);
}

// The header the program reads before decoding: the whole square at the
// depth the file was made with, and no refusal.
void expectAdmitted(const QString& path, int side_px, int bits) {
    PictureHeader header;
    EXPECT_EQ(PictureFileRefusal(path, &header), QString());
    EXPECT_EQ(header.width, side_px);
    EXPECT_EQ(header.height, side_px);
    EXPECT_EQ(header.bitsPerPixel, bits);
}

// gdal_translate with deflate: a few megabytes on disk.
bool translate(const QString& from, const QString& to, const QStringList& options) {
    return QProcess::execute(QStringLiteral("gdal_translate"),
                             QStringList{QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GTiff"),
                                         QStringLiteral("-co"), QStringLiteral("COMPRESS=DEFLATE"),
                                         QStringLiteral("-co"), QStringLiteral("PHOTOMETRIC=RGB")} +
                                 options + QStringList{from, to}) == 0;
}

class LargestPicture : public ::testing::Test {
protected:
    void SetUp() override {
        main = new frmMain();
        main->show();
        state().CurrentPicture = nullptr;
    }
    void TearDown() override {
        delete main;
        QApplication::processEvents();
    }

    // File > Open picture (and the command line): the window holds the
    // whole square, checked by `check`; the window is closed again, so that
    // one such picture is held at a time.
    void expectOpens(const QString& path, int side_px, const std::function<void(const QImage&)>& check) {
        SCOPED_TRACE(path.toStdString());
        const std::size_t before = messages.messages().size();
        frmPic* window = LoadPictureFile(path, 0);
        ASSERT_NE(window, nullptr) << (messages.messages().size() > before ? messages.messages().back().text.toStdString() : "");
        EXPECT_EQ(messages.messages().size(), before);
        const QImage& kept = window->Picture1->persistentImage();
        EXPECT_EQ(kept.size(), QSize(side_px, side_px));
        if (kept.size() == QSize(side_px, side_px)) check(kept);
        EXPECT_TRUE(window->close());
        QApplication::processEvents();
    }
    // The pattern's colours at the places.
    void expectOpens(const QString& path) {
        expectOpens(path, kSide_px, [](const QImage& kept) {
            for (const QPoint& p : places())
                EXPECT_EQ(kept.pixel(p) & 0xFFFFFFu, patternAt(p.x(), p.y()) & 0xFFFFFFu) << p.x() << ", " << p.y();
        });
    }

    // The pixel array that merging, map images and web tiles read into.
    void expectPixelArray(const QString& path) {
        SCOPED_TRACE(path.toStdString());
        PixelArray pixels;
        QString error;
        ASSERT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
        EXPECT_EQ(error, QString());
        ASSERT_EQ(pixels.width(), kSide_px);
        ASSERT_EQ(pixels.height(), kSide_px);
        // Rows are counted from 1; pixels are 0x00RRGGBB.
        for (const QPoint& p : places())
            EXPECT_EQ(pixels.row(p.y() + 1)[p.x()], patternAt(p.x(), p.y()) & 0xFFFFFFu) << p.x() << ", " << p.y();
    }

    QTemporaryDir dir;
    frmMain* main = nullptr;
    testsupport::MessageCapture messages;
};

// The platform's loader reads the types it knows under .bmp, .gif, .jpg
// and .jpeg; every other name goes to the image library. A link under the
// other name sends the same file down the other decoder. TIFF has no loader
// here, so it takes the library alone. Each kind is a test of its own, so
// that the three share the cores (the program runs as three shards).

// BMP: 300 MB on disk, read on its three roads and removed at once.
TEST_F(LargestPicture, BmpOpensOnEveryRoad) {
    const QString bmp = dir.filePath(QStringLiteral("largest.bmp"));
    ASSERT_TRUE(writePattern(bmp, "BMP"));
    expectAdmitted(bmp, kSide_px, 24);
    const QString bmpForLibrary = dir.filePath(QStringLiteral("largest-bmp.dib"));
    ASSERT_TRUE(QFile::link(bmp, bmpForLibrary));
    expectOpens(bmp);
    expectOpens(bmpForLibrary);
    expectPixelArray(bmp);
}

TEST_F(LargestPicture, PngOpensOnEveryRoad) {
    const QString png = dir.filePath(QStringLiteral("largest.png"));
    ASSERT_TRUE(writePattern(png, "PNG"));
    expectAdmitted(png, kSide_px, 24);
    const QString pngForLoader = dir.filePath(QStringLiteral("largest-png.bmp"));
    ASSERT_TRUE(QFile::link(png, pngForLoader));
    expectOpens(png);
    expectOpens(pngForLoader);
    expectPixelArray(png);
}

// TIFF, written by GDAL from the BMP: 24-bit with a predictor, and the
// pattern's top left corner in 32-bit floating point.
TEST_F(LargestPicture, TiffsOpenOnEveryRoad) {
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    const QString bmp = dir.filePath(QStringLiteral("largest.bmp"));
    const QString tiff = dir.filePath(QStringLiteral("largest.tif"));
    const QString floatTiff = dir.filePath(QStringLiteral("largest-float.tif"));
    ASSERT_TRUE(writePattern(bmp, "BMP"));
    ASSERT_TRUE(translate(bmp, tiff, {QStringLiteral("-co"), QStringLiteral("PREDICTOR=2")}));
    ASSERT_TRUE(translate(bmp, floatTiff,
                          {QStringLiteral("-ot"), QStringLiteral("Float32"), QStringLiteral("-srcwin"), QStringLiteral("0"),
                           QStringLiteral("0"), QString::number(kFloatSide_px), QString::number(kFloatSide_px)}));
    ASSERT_TRUE(QFile::remove(bmp));
    expectAdmitted(tiff, kSide_px, 24);
    expectAdmitted(floatTiff, kFloatSide_px, 96);

    expectOpens(tiff);
    expectPixelArray(tiff);
    // The floating-point picture shows by the rule for floating-point
    // samples, as ImageMagick shows them: 0 and below black, 1 and above
    // white. Its samples, the pattern's 0 to 255, are 0 or at least 1: each
    // channel is black where the pattern's is 0, white elsewhere.
    expectOpens(floatTiff, kFloatSide_px, [](const QImage& kept) {
        const auto lit = [](int v) { return v > 0 ? 255 : 0; };
        const int last = kFloatSide_px - 1;
        for (const QPoint& p : {QPoint(0, 0), QPoint(63, 0), QPoint(64, 0), QPoint(0, 64), QPoint(5000, 5000), QPoint(last, last)}) {
            const QRgb want = patternAt(p.x(), p.y());
            EXPECT_EQ(kept.pixel(p) & 0xFFFFFFu, qRgb(lit(qRed(want)), lit(qGreen(want)), lit(qBlue(want))) & 0xFFFFFFu)
                << p.x() << ", " << p.y();
        }
    });
}

} // namespace
