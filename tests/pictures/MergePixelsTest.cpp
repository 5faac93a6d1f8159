// Merging a source quadrilateral into a destination rectangle: modes,
// contrast and brightness, sampling, and where the merge stops.
#include "pictures/MergePixels.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "pictures/MergePictures.h"
#include "pictures/PictureBox.h"
#include "pictures/RasterHelpers.h"
#include "vltdlx32/vltdlx32.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

PixelArray filled(int w, int h, std::uint32_t pixel) {
    PixelArray a;
    a.redim(w, h);
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) a(c, r) = pixel;
    return a;
}

PixelArray gradient(int w, int h) {
    PixelArray a;
    a.redim(w, h);
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) a(c, r) = std::uint32_t((c * 7) & 0xFF) | std::uint32_t((r * 5) & 0xFF) << 8 | 0x400000u;
    return a;
}

SourceQuad whole(int w, int h) {
    const float x = float(w - 1), y = float(h - 1);
    return {0, 0, x, 0, x, y, 0, y};
}

TEST(MergePixels, CornersOfTheSourceCopyItUnchanged) {
    const PixelArray source = gradient(17, 11);
    for (bool nearest : {false, true}) {
        PixelArray destination = filled(17, 11, 0x00123456u);
        MergePixels(destination, 0, 0, 17, 11, source, whole(17, 11), MergeMode::Copy, 1, 1, true, nearest);
        EXPECT_EQ(destination, source) << nearest;
    }
}

struct ModeCase {
    std::int16_t mode;
    std::uint32_t old, sample, expected;   // one channel (blue)
    float contrast = 1, brightness = 1;
    bool nearest = false;
};

TEST(MergePixels, ModesContrastAndBrightness) {
    for (const ModeCase c : {ModeCase{MergeMode::Add, 100, 201, 150}, {MergeMode::Add, 100, 203, 152},
                             {MergeMode::Multiply, 255, 77, 77},      {MergeMode::Multiply, 0, 77, 0},
                             {MergeMode::Bitwise, 0xF0, 0x3C, 0x30},  {MergeMode::Copy, 9, 100, 72, 2, 1},
                             {MergeMode::Copy, 9, 200, 255, 2, 1},    {MergeMode::Copy, 9, 100, 100, 2, 1, true},
                             {7, 9, 100, 100},                        {MergeMode::Copy, 9, 100, 0, 0, -5}}) {
        PixelArray destination = filled(4, 4, c.old);
        const PixelArray source = filled(4, 4, c.sample);
        MergePixels(destination, 0, 0, 4, 4, source, whole(4, 4), c.mode, c.contrast, c.brightness, true, c.nearest);
        EXPECT_EQ(destination(2, 3) & 0xFFu, c.expected) << c.mode << " " << c.old << " " << c.sample;
    }
}

TEST(MergePixels, FourthByteIsNeverWritten) {
    PixelArray destination = filled(3, 3, 0xAB000000u);
    MergePixels(destination, 0, 0, 3, 3, filled(3, 3, 0x00FFFFFFu), whole(3, 3), MergeMode::Copy, 1, 1, true, true);
    EXPECT_EQ(destination(2, 2), 0xABFFFFFFu);
}

// A source half the size lands scaled on the whole rectangle; a
// quadrilateral outside the source changes nothing.
TEST(MergePixels, ScalingAndMisses) {
    PixelArray source;
    source.redim(2, 2);
    source(1, 1) = 0x10;
    source(2, 1) = 0x20;
    source(1, 2) = 0x30;
    source(2, 2) = 0x40;
    PixelArray destination = filled(8, 8, 0);
    MergePixels(destination, 0, 0, 8, 8, source, {0, 0, 1, 0, 1, 1, 0, 1}, MergeMode::Copy, 1, 1,
                true, true);
    EXPECT_EQ(destination(1, 1), 0x10u);
    EXPECT_EQ(destination(8, 1), 0x20u);
    EXPECT_EQ(destination(1, 8), 0x30u);
    EXPECT_EQ(destination(8, 8), 0x40u);
    PixelArray untouched = filled(8, 8, 5);
    MergePixels(untouched, 0, 0, 8, 8, source, {10, 10, 20, 10, 20, 20, 10, 20}, MergeMode::Copy, 1, 1, true, true);
    EXPECT_EQ(untouched, filled(8, 8, 5));
    // A rectangle one pixel high samples its first corner.
    PixelArray line = filled(8, 1, 0);
    MergePixels(line, 0, 0, 8, 1, source, {0, 0, 1, 0, 1, 1, 0, 1}, MergeMode::Copy, 1, 1, true,
                true);
    EXPECT_EQ(line(1, 1), 0x10u);
    EXPECT_EQ(line(8, 1), 0x20u);
}

// Inside a running task a stop ends the merge at the next 32 rows; outside
// one nothing stops it.
TEST(MergePixels, StopEndsTheMergeAtThe32ndRow) {
    const PixelArray source = filled(4, 100, 0xFFu);
    PixelArray destination = filled(4, 100, 0);
    BeginTask(Task::MergePictures);
    QTimer::singleShot(0, [] { StopTask(); });   // runs when the merge lets events run
    MergePixels(destination, 0, 0, 4, 100, source, whole(4, 100), MergeMode::Copy, 1, 1, true, true);
    EndTask();
    EXPECT_EQ(destination(4, 32), 0xFFu);
    EXPECT_EQ(destination(1, 33), 0u);
    PixelArray outside = filled(4, 100, 0);
    MergePixels(outside, 0, 0, 4, 100, source, whole(4, 100), MergeMode::Copy, 1, 1, true, true);
    EXPECT_EQ(outside(4, 100), 0xFFu);
}

} // namespace

// The library's merge and the program's give the same pixels for every mode,
// on a rotated quadrilateral over a picture of many colours; a picture box
// merged through the library (MergePicturesDll) holds the same pixels too.
namespace {

PixelArray noise(int w, int h, std::uint32_t seed) {
    PixelArray a;
    a.redim(w, h);
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) {
            seed = seed * 1664525u + 1013904223u;
            a(c, r) = (seed >> 8) & 0x00FFFFFFu;
        }
    return a;
}

// The blue, green and red bytes only: picture boxes keep their own fourth byte.
PixelArray colours(PixelArray a) {
    for (int r = 1; r <= a.height(); ++r)
        for (int c = 1; c <= a.width(); ++c) a(c, r) &= 0x00FFFFFFu;
    return a;
}

const SourceQuad kRotated{12.5f, 3.0f, 44.0f, 10.25f, 37.0f, 41.5f, 5.75f, 33.0f};

} // namespace

TEST(MergeMultiply, GivesWhatMergePixelsGivesInEveryMode) {
    const PixelArray source = noise(48, 44, 7);
    for (std::int16_t mode : {0, 1, 2, 3, 9})
        for (auto [contrast, brightness] : {std::pair{1.0f, 1.0f}, {1.7f, 0.6f}}) {
            PixelArray ours = noise(40, 36, 99);
            PixelArray library = ours;
            MergePixels(ours, 3, 2, 34, 30, source, kRotated, mode, contrast, brightness, true, false);
            const int answer = mergemultiply(library.row(1), 40, 36, 40 * 4, source.row(1), 48, 44, 48 * 4, 3, 2,
                                             34, 30, kRotated.x1, kRotated.y1, kRotated.x2, kRotated.y2,
                                             kRotated.x3, kRotated.y3, kRotated.x4, kRotated.y4, mode, contrast,
                                             brightness);
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(library, ours) << "mode " << mode << " contrast " << contrast;
        }
}

TEST(MergeMultiply, RefusesBuffersItCannotWalk) {
    PixelArray d = filled(4, 4, 1), s = filled(4, 4, 2);
    struct Case {
        std::uint32_t* dst;
        int dw, dstride;
        const std::uint32_t* src;
        int sstride;
    };
    for (const Case c : {Case{nullptr, 4, 16, s.row(1), 16}, {d.row(1), 0, 16, s.row(1), 16},
                         {d.row(1), 4, 12, s.row(1), 16}, {d.row(1), 4, 18, s.row(1), 16},
                         {d.row(1), 4, 16, nullptr, 16}, {d.row(1), 4, 16, s.row(1), 8}})
        EXPECT_EQ(mergemultiply(c.dst, c.dw, 4, c.dstride, c.src, 4, 4, c.sstride, 0, 0, 4, 4, 0, 0, 3, 0, 3, 3, 0, 3,
                                0, 1, 1),
                  -1);
    EXPECT_EQ(d, filled(4, 4, 1));
}

// A progress function that answers "stop" ends the library's merge after
// the 32nd row.
TEST(MergeMultiply, StopsWhenTheProgressFunctionSaysSo) {
    static std::vector<std::int32_t> reported;
    reported.clear();
    callback(reinterpret_cast<std::intptr_t>(+[](std::int32_t row) -> std::int32_t {
        reported.push_back(row);
        return 0;
    }));
    PixelArray d = filled(4, 100, 0);
    const PixelArray s = filled(4, 100, 0xFF);
    EXPECT_EQ(mergemultiply(d.row(1), 4, 100, 16, s.row(1), 4, 100, 16, 0, 0, 4, 100, 0, 0, 3, 0, 3, 99, 0, 99, 0, 1,
                            1),
              0);
    callback(0);
    EXPECT_EQ(reported, std::vector<std::int32_t>{32});
    EXPECT_EQ(d(4, 32), 0xFFu);
    EXPECT_EQ(d(1, 33), 0u);
}

TEST(MergePicturesDll, ThePictureBoxHoldsWhatMergePixelsGives) {
    const PixelArray source = noise(48, 44, 3);
    const PixelArray before = noise(40, 36, 5);
    std::int32_t copy = 0;
    PictureBox from;
    from.setPictureSize(48, 44);
    PixelsToPicture(&from, source, copy);
    BeginTask(Task::MergePictures);
    for (bool progressOff : {false, true}) {
        PictureBox box;
        box.setPictureSize(40, 36);
        PixelsToPicture(&box, before, copy);
        const auto answer =
            MergePicturesDll(&box, 3, 2, 34, 30, &from, kRotated, MergeMode::Add, 1.2f, 0.9f, progressOff);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, 1);
        PixelArray expected = before;
        MergePixels(expected, 3, 2, 34, 30, source, kRotated, MergeMode::Add, 1.2f, 0.9f, true, false);
        PixelArray merged;
        ASSERT_TRUE(PictureToPixels(&box, merged, false));
        EXPECT_EQ(colours(merged), colours(expected)) << progressOff;
    }
    // Switching progress off for the call registers the program's progress
    // function again after it: the library's test loop reaches it and stops
    // at its first call once the task is stopped.
    StopTask();
    EXPECT_EQ(complib::ProgressLoop(5).value_or(-1), 1);
    EndTask();
}

// A one-pixel-wide or one-pixel-high rectangle takes the samples at its
// top-left edge of the quadrilateral instead of dividing by zero.
TEST(MergePixels, OnePixelRectangles) {
    PixelArray source;
    source.redim(2, 2);
    source(1, 1) = 0x10;
    source(2, 1) = 0x20;
    source(1, 2) = 0x30;
    source(2, 2) = 0x40;
    PixelArray column = filled(1, 8, 0);
    MergePixels(column, 0, 0, 1, 8, source, {0, 0, 1, 0, 1, 1, 0, 1}, MergeMode::Copy, 1, 1, true, true);
    EXPECT_EQ(column(1, 1), 0x10u);
    EXPECT_EQ(column(1, 8), 0x30u);
    PixelArray dot = filled(1, 1, 0);
    MergePixels(dot, 0, 0, 1, 1, source, {1, 1, 0, 0, 0, 0, 0, 0}, MergeMode::Copy, 1, 1, true, false);
    EXPECT_EQ(dot(1, 1), 0x40u);
}

// The bilinear merge through a rotated quadrilateral against ImageMagick's
// reverse bilinear distortion of the same source: pixel centres of both
// tools meet at the four corners, so the interior agrees within one step.
TEST(MergePixels, RotatedQuadrilateralMatchesImageMagick) {
    REQUIRE_TOOL(QStringLiteral("convert"));
    QTemporaryDir dir;
    constexpr int kSource = 64, kDest = 48;
    QImage sourceImage(kSource, kSource, QImage::Format_RGB32);
    PixelArray source;
    source.redim(kSource, kSource);
    for (int r = 1; r <= kSource; ++r)
        for (int c = 1; c <= kSource; ++c) {
            const int red = int(127.5 + 127.5 * std::sin(c * 0.21) * std::cos(r * 0.13));
            const int green = (c * 4 + r * 2) & 0xFF, blue = (r * 3) & 0xFF;
            source(c, r) = std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
            sourceImage.setPixel(c - 1, r - 1, qRgb(red, green, blue));
        }
    const QString in = dir.filePath(QStringLiteral("source.png")), out = dir.filePath(QStringLiteral("merged.png"));
    ASSERT_TRUE(sourceImage.save(in));
    const SourceQuad q{20.0f, 4.0f, 58.0f, 18.5f, 45.0f, 59.0f, 6.5f, 42.0f};
    // ImageMagick counts a pixel's centre at +0.5; our corners name pixel centres.
    const auto pair = [](float u, float v, float x, float y) {
        return QStringLiteral("%1,%2 %3,%4 ").arg(u + 0.5f).arg(v + 0.5f).arg(x).arg(y);
    };
    const float far = kDest - 0.5f;
    const QString points = pair(q.x1, q.y1, 0.5f, 0.5f) + pair(q.x2, q.y2, far, 0.5f) + pair(q.x3, q.y3, far, far) +
                           pair(q.x4, q.y4, 0.5f, far);
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("convert"),
                                      {in, QStringLiteral("-virtual-pixel"), QStringLiteral("black"),
                                       QStringLiteral("-interpolate"), QStringLiteral("bilinear"),
                                       QStringLiteral("-filter"), QStringLiteral("point"), QStringLiteral("-define"),
                                       QStringLiteral("distort:viewport=%1x%1+0+0").arg(kDest),
                                       QStringLiteral("-distort"), QStringLiteral("BilinearReverse"),
                                       points.trimmed(), QStringLiteral("PNG24:") + out}),
              0);
    const QImage reference(out);
    ASSERT_EQ(reference.size(), QSize(kDest, kDest));
    PixelArray merged = filled(kDest, kDest, 0);
    MergePixels(merged, 0, 0, kDest, kDest, source, q, MergeMode::Copy, 1, 1, true, false);
    int worst = 0;
    for (int r = 2; r < kDest; ++r)
        for (int c = 2; c < kDest; ++c) {
            const QRgb want = reference.pixel(c - 1, r - 1);
            const std::uint32_t got = merged(c, r);
            worst = std::max({worst, std::abs(int((got >> 16) & 0xFF) - qRed(want)),
                              std::abs(int((got >> 8) & 0xFF) - qGreen(want)), std::abs(int(got & 0xFF) - qBlue(want))});
        }
    EXPECT_LE(worst, 1);
}
