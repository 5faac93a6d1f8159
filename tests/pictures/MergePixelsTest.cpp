// Merging a source quadrilateral into a destination rectangle: modes,
// contrast and brightness, sampling, and where the merge stops.
#include "pictures/MergePixels.h"

#include "core/TaskControl.h"

#include <QTimer>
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
