#include "pictures/RasterHelpers.h"

#include "pictures/BmpFile.h"
#include "pictures/PictureBox.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

// A box showing `picture` as its persistent picture.
void show(PictureBox& box, const QImage& picture) {
    box.setPictureSize(picture.width(), picture.height());
    box.setPicture(picture);
}

std::uint32_t bgr(QRgb p) { return p & 0x00FFFFFFu; }

} // namespace

TEST(RasterHelpers, SwapRedBlue) {
    EXPECT_EQ(SwapRedBlue(0x123456), 0x563412);
    EXPECT_EQ(SwapRedBlue(0x7F123456), 0x563412);
    EXPECT_EQ(SwapRedBlue(0), 0);
    EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x00ABCDEF)), 0x00ABCDEF);
}

TEST(RasterHelpers, PictureToPixelsTopDownOrBottomUp) {
    PictureBox box;
    show(box, pattern(3, 2));
    PixelArray top;
    ASSERT_TRUE(PictureToPixels(&box, top, false));
    ASSERT_EQ(top.width(), 3);
    ASSERT_EQ(top.height(), 2);
    EXPECT_EQ(top(1, 1), bgr(patternPixel(0, 0)));
    EXPECT_EQ(top(3, 2), bgr(patternPixel(2, 1)));
    PixelArray bottom;
    ASSERT_TRUE(PictureToPixels(&box, bottom, true));
    EXPECT_EQ(bottom(1, 1), bgr(patternPixel(0, 1)));
    EXPECT_EQ(bottom(2, 2), bgr(patternPixel(1, 0)));
}

TEST(RasterHelpers, PixelsToPictureAndBackGiveTheSameArray) {
    PictureBox box;
    show(box, pattern(5, 4));
    PixelArray pixels;
    pixels.redim(5, 4);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c) pixels(c, r) = std::uint32_t(0x010203 * c + 0x100000 * r);
    std::int32_t rop = 0;
    PixelsToPicture(&box, pixels, rop);
    EXPECT_EQ(rop, RasterOp::SrcCopy);   // 0 is taken as copy and handed back
    PixelArray back;
    ASSERT_TRUE(PictureToPixels(&box, back, false));
    EXPECT_EQ(back, pixels);
    // A drawing, not the persistent picture.
    box.Cls();
    EXPECT_EQ(bgr(box.image().pixel(0, 0)), bgr(patternPixel(0, 0)));
}

TEST(RasterHelpers, PixelsToPictureCombinesWithTheRasterOperation) {
    PictureBox box;
    QImage grey(2, 1, QImage::Format_RGB32);
    grey.fill(QColor(0x0F, 0xF0, 0x33));
    show(box, grey);
    PixelArray pixels;
    pixels.redim(2, 1);
    pixels(1, 1) = 0x00FF00FF;
    pixels(2, 1) = 0x00000000;
    std::int32_t rop = RasterOp::SrcInvert;
    PixelsToPicture(&box, pixels, rop);
    EXPECT_EQ(rop, RasterOp::SrcInvert);
    EXPECT_EQ(bgr(box.image().pixel(0, 0)), 0x0FF033u ^ 0xFF00FFu);
    EXPECT_EQ(bgr(box.image().pixel(1, 0)), 0x0FF033u);
}

TEST(RasterHelpers, StretchCopiesScalesAndMirrors) {
    const QImage source = pattern(4, 2);
    QImage target(8, 4, QImage::Format_RGB32);
    target.fill(Qt::black);
    StretchImage(source, target, 0, 0, 4, 2, 0, 0, 8, 4, RasterOp::SrcCopy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(target.pixel(x, y), source.pixel(x / 2, y / 2));
    // A negative width on one side mirrors left to right.
    QImage mirrored(4, 2, QImage::Format_RGB32);
    StretchImage(source, mirrored, 0, 0, 4, 2, 4, 0, -4, 2, RasterOp::SrcCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored.pixel(x, y), source.pixel(3 - x, y));
}

TEST(RasterHelpers, RasterOperationsOnColourBits) {
    struct Case {
        std::int32_t rop;
        std::uint32_t expected;
    };
    const std::uint32_t s = 0x00F0CC0F;
    const std::uint32_t d = 0x003355AA;
    const Case cases[] = {
        {RasterOp::SrcCopy, s},
        {RasterOp::SrcPaint, s | d},
        {RasterOp::SrcAnd, s & d},
        {RasterOp::SrcInvert, s ^ d},
        {RasterOp::SrcErase, s & ~d & 0xFFFFFF},
        {RasterOp::NotSrcCopy, ~s & 0xFFFFFF},
        {RasterOp::NotSrcErase, ~(s | d) & 0xFFFFFF},
        {RasterOp::MergePaint, (~s | d) & 0xFFFFFF},
        {RasterOp::DstInvert, ~d & 0xFFFFFF},
        {RasterOp::Blackness, 0},
        {RasterOp::Whiteness, 0xFFFFFF},
    };
    QImage one(1, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, 0xFF000000 | s);
    for (const Case& c : cases) {
        QImage target(1, 1, QImage::Format_RGB32);
        target.setPixel(0, 0, 0xFF000000 | d);
        StretchImage(one, target, 0, 0, 1, 1, 0, 0, 1, 1, c.rop);
        EXPECT_EQ(target.pixel(0, 0), 0xFF000000 | c.expected) << std::hex << c.rop;
    }
}

TEST(RasterHelpers, StretchPicturePersistentLeavesDrawingsOut) {
    PictureBox source;
    show(source, pattern(6, 6));
    source.draw([](QPainter& p) { p.fillRect(0, 0, 6, 6, Qt::red); });
    PictureBox target;
    QImage black(6, 6, QImage::Format_RGB32);
    black.fill(Qt::black);
    show(target, black);
    StretchPicturePersistent(&source, &target, 1, 1, 3, 3, 0, 0, 3, 3, RasterOp::SrcCopy);
    EXPECT_EQ(target.image().pixel(0, 0), patternPixel(1, 1));
    EXPECT_EQ(target.image().pixel(2, 2), patternPixel(3, 3));
    StretchPicture(&source, &target, 1, 1, 3, 3, 3, 3, 3, 3, RasterOp::SrcCopy);
    EXPECT_EQ(target.image().pixel(4, 4), qRgb(255, 0, 0));
    // Both land on the target's drawing: Cls takes them away.
    target.Cls();
    EXPECT_EQ(target.image().pixel(0, 0), qRgb(0, 0, 0));
}

TEST(RasterHelpers, MakePicturePersistentKeepsTheDrawing) {
    PictureBox box;
    show(box, pattern(4, 4));
    box.draw([](QPainter& p) { p.fillRect(0, 0, 2, 2, Qt::blue); });
    MakePicturePersistent(&box);
    box.Cls();
    EXPECT_EQ(box.image().pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(box.image().pixel(3, 3), patternPixel(3, 3));
}

TEST(BmpFiles, LayoutOfOneAndTwoPixelPictures) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, qRgb(0x30, 0x20, 0x10));
    const QByteArray a = EncodeBmp24(one);
    ASSERT_EQ(a.size(), 62);
    EXPECT_EQ(a.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<quint32>(a.constData() + 2), 62u);
    EXPECT_EQ(qFromLittleEndian<quint32>(a.constData() + 10), 58u);
    EXPECT_EQ(qFromLittleEndian<quint32>(a.constData() + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(a.constData() + 18), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(a.constData() + 22), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 26), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 28), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(a.constData() + 34), 4u);
    EXPECT_EQ(a.mid(54, 4), QByteArray(4, '\0'));
    EXPECT_EQ(a.mid(58), QByteArray("\x10\x20\x30\x00", 4));

    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(1, 2, 3));
    two.setPixel(1, 0, qRgb(4, 5, 6));
    two.setPixel(0, 1, qRgb(7, 8, 9));
    two.setPixel(1, 1, qRgb(10, 11, 12));
    const QByteArray b = EncodeBmp24(two);
    ASSERT_EQ(b.size(), 74);
    // Rows of 8 bytes, the bottom row first.
    EXPECT_EQ(b.mid(58, 8), QByteArray("\x09\x08\x07\x0c\x0b\x0a\x00\x00", 8));
    EXPECT_EQ(b.mid(66, 8), QByteArray("\x03\x02\x01\x06\x05\x04\x00\x00", 8));
}

TEST(BmpFiles, SavedPictureIsReadByOtherTools) {
    QTemporaryDir dir;
    const QString path = dir.filePath("box.bmp");
    PictureBox box;
    show(box, pattern(13, 7));   // rows of 39 bytes padded to 40
    box.draw([](QPainter& p) { p.fillRect(0, 0, 2, 2, QColor(1, 2, 3)); });
    ASSERT_TRUE(SavePictureAsBmp(&box, path));
    EXPECT_EQ(testsupport::ReadFile(path).size(), 58 + 40 * 7);
    QImage read = QImageReader(path).read();
    ASSERT_EQ(read.size(), QSize(13, 7));
    EXPECT_EQ(maxComponentDifference(read, box.image()), 0);   // the drawing is in the file
    if (testsupport::ToolAvailable("gdallocationinfo")) {
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram("gdallocationinfo", {"-valonly", path, "5", "3"}, &out), 0) << out.constData();
        const QRgb p = patternPixel(5, 3);
        EXPECT_EQ(out.simplified(), QStringLiteral("%1 %2 %3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).toLatin1());
    }
    if (haveImageMagick()) {
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram("identify", {"-format", "%w %h", path}, &out), 0);
        EXPECT_EQ(out.trimmed(), "13 7");
    }
}

TEST(BmpFiles, FailureShowsAMessageNamingTheFile) {
    QTemporaryDir dir;
    testsupport::MessageCapture messages;
    PictureBox box;
    show(box, pattern(2, 2));
    EXPECT_FALSE(SavePictureAsBmp(&box, dir.filePath("missing/x.bmp")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains("x.bmp"));
}
