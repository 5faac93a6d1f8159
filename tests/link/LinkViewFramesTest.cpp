// The frames of the radio link window's Details and Range views and the
// margin curve of the Range view, without a window.
#include "link/LinkViewFrames.h"

#include <gtest/gtest.h>

using namespace radiolink;

namespace {

// Levels of n points: `value` everywhere except [from, to) set to `inside`.
std::vector<double> levels(int n, double value, int from = 0, int to = 0, double inside = 0) {
    // Points 0 to n are both included, so levels(60, 30) holds 61 entries for 60 intervals.
    std::vector<double> v(std::size_t(n) + 1, value);
    for (int j = from; j < to; ++j) v[std::size_t(j)] = inside;
    return v;
}

// The index of the first segment ending at (x, y), -1 when none.
int segmentEndingAt(const RangePlot& plot, double x, double y) {
    // Exact comparison works here because the tests look up only whole or half points and whole
    // levels, which a double holds without rounding.
    for (std::size_t k = 0; k < plot.segments.size(); ++k)
        if (plot.segments[k].x2 == x && plot.segments[k].y2 == y) return int(k);
    return -1;
}

// Fewer than 100 points are framed as 100, which also covers an empty profile. A margin of 5 %
// goes on each side: 250 points give 12.5 on the left and 250 + 2 x 12.5 = 275 in width.
TEST(LinkViewFrames, DetailsFramesAtLeastAHundredPoints) {
    const struct {
        int n;
        double left, width;
    } cases[] = {{60, -5, 110}, {100, -5, 110}, {250, -12.5, 275}, {0, -5, 110}};
    for (const auto& c : cases) {
        const ViewFrame f = DetailsFrame(c.n);
        EXPECT_DOUBLE_EQ(f.left, c.left) << c.n;
        EXPECT_DOUBLE_EQ(f.width, c.width) << c.n;
    }
}

// Rows of the Details view measured one pixel per character.
struct DetailRowsCase {
    const char* name;
    std::array<QString, 4> texts;
    // Also the row's limit in characters, given the measure the test passes in.
    int width_px;
    QStringList rows;
};

// An empty text still takes one row, and "\r\n" counts as a single break. At width 12 " System
// gain" fits exactly, and the blank it breaks at opens the next row. A cut word continues behind a
// blank that uses up width: at 4, "abcd" is followed by " efg" with only three new letters.
TEST(LinkViewFrames, DetailRowsBreakAtTheTextsOwnLineBreaksAndWrapWhatIsTooWide) {
    const auto chars = [](const QString& text) { return double(text.size()); };
    const DetailRowsCase cases[] = {
        {"one row each", {QStringLiteral(" a"), QStringLiteral(" b"), QStringLiteral(" c"), QStringLiteral(" d")}, 80,
         {QStringLiteral(" a"), QStringLiteral(" b"), QStringLiteral(" c"), QStringLiteral(" d")}},
        {"line breaks of every kind",
         {QStringLiteral(" one\r\n two"), QString(), QStringLiteral(" x\ny\rz"), QStringLiteral(" f\r\n g\r\n h")}, 80,
         {QStringLiteral(" one"), QStringLiteral(" two"), QString(), QStringLiteral(" x"), QStringLiteral("y"),
          QStringLiteral("z"), QStringLiteral(" f"), QStringLiteral(" g"), QStringLiteral(" h")}},
        {"wrapped at the last blank that fits",
         {QStringLiteral(" System gain is 40.0 dB"), QString(), QString(), QString()}, 12,
         {QStringLiteral(" System gain"), QStringLiteral(" is 40.0 dB"), QString(), QString(), QString()}},
        {"a word wider than the picture is cut",
         {QStringLiteral("abcdefghij"), QString(), QString(), QString()}, 4,
         {QStringLiteral("abcd"), QStringLiteral(" efg"), QStringLiteral(" hij"), QString(), QString(), QString()}},
    };
    for (const DetailRowsCase& c : cases) {
        const QStringList rows = DetailRows(c.texts, c.width_px, chars);
        EXPECT_EQ(rows, c.rows) << c.name << ": " << rows.join(QLatin1Char('|')).toStdString();
        for (const QString& row : rows) EXPECT_LE(chars(row), c.width_px) << c.name;
    }
}

TEST(LinkViewFrames, RangeFrameRunsFromG0ToAQuarterOfItBelowTheThreshold) {
    RangeInput in{40, 10, 20, levels(60, 30)};
    const RangePlot plot = ComputeRangePlot(in);
    // The side margins are 5 % of the 60 points: 3 on each side, so 66 in all.
    EXPECT_DOUBLE_EQ(plot.frame.left, -3);
    EXPECT_DOUBLE_EQ(plot.frame.width, 66);
    EXPECT_DOUBLE_EQ(plot.frame.top, 40);
    EXPECT_DOUBLE_EQ(plot.frame.bottom, -10);
    // On a 300 px high picture the threshold lies at row 240, G0 at row 0.
    EXPECT_DOUBLE_EQ(plot.frame.yPixel(0, 300), 240);
    EXPECT_DOUBLE_EQ(plot.frame.yPixel(40, 300), 0);
    EXPECT_DOUBLE_EQ(plot.frame.xPixel(-3, 660), 0);
}

// Each of the 50 intervals gives one segment while no threshold is crossed. The curve begins at 40
// although levels[0] is 30, so that entry does not set the start. Without a drop, firstDrop is the
// last point.
TEST(LinkViewFrames, AllAboveGreenIsOneGreenCurveWithTheCursorAtTheReceiver) {
    const RangePlot plot = ComputeRangePlot({40, 10, 20, levels(50, 30)});
    ASSERT_EQ(plot.segments.size(), 50u);
    EXPECT_EQ(plot.segments[0].x1, 0);
    EXPECT_EQ(plot.segments[0].y1, 40);
    for (const RangeSegment& s : plot.segments) EXPECT_EQ(s.colour, kRangeGreen);
    EXPECT_EQ(plot.firstDrop, 50);
}

TEST(LinkViewFrames, ADropBelowYellowAndTheRecovery) {
    // Green until point 16, below Y from 17, back (yellow) at 30.
    std::vector<double> v = levels(60, 30, 17, 30, -5);
    for (int j = 30; j <= 60; ++j) v[std::size_t(j)] = 15;
    const RangePlot plot = ComputeRangePlot({40, 10, 20, v});
    EXPECT_EQ(plot.firstDrop, 17);

    // Both crossings sit at the half point between 16 and 17, not where a straight line from 30 to
    // -5 would meet 20 and 10. The three pieces must follow each other directly, as they are drawn
    // in sequence.
    const int throughGreen = segmentEndingAt(plot, 16.5, 20);
    const int throughYellow = segmentEndingAt(plot, 16.5, 10);
    const int down = segmentEndingAt(plot, 17, -5);
    // Fatal on purpose: a -1 converted to size_t below would index far outside the segments.
    ASSERT_GE(throughGreen, 0);
    EXPECT_EQ(throughYellow, throughGreen + 1);
    EXPECT_EQ(down, throughYellow + 1);
    // A piece takes the colour of the band it crosses: green down to 20, yellow from 20 to 10, red
    // below 10.
    EXPECT_EQ(plot.segments[std::size_t(throughGreen)].colour, kRangeGreen);
    EXPECT_EQ(plot.segments[std::size_t(throughYellow)].colour, kRangeYellow);
    EXPECT_EQ(plot.segments[std::size_t(down)].colour, kRangeRed);

    const int up = segmentEndingAt(plot, 29.5, 10);
    ASSERT_GE(up, 0);
    EXPECT_EQ(plot.segments[std::size_t(up)].colour, kRangeRed);
    EXPECT_EQ(plot.segments[std::size_t(up) + 1].colour, kRangeYellow);   // on to (30, 15)
    EXPECT_EQ(plot.segments[std::size_t(up) + 1].x2, 30);
    // Not through green again: 15 stays below it.
    EXPECT_EQ(segmentEndingAt(plot, 29.5, 20), -1);
}

// The levels of 65 lie between yellow (60) and green (70), yet the first piece is red because the
// curve starts below 60. That rise is not counted as a drop, so firstDrop stays at the last point,
// 10.
TEST(LinkViewFrames, AYellowThresholdAboveTheStartLevelRisesInRedAtTheFirstHalfPoint) {
    const RangePlot plot = ComputeRangePlot({80, 60, 70, levels(10, 65)});
    ASSERT_GE(plot.segments.size(), 2u);
    EXPECT_EQ(plot.segments[0].x2, 0.5);
    EXPECT_EQ(plot.segments[0].y2, 60);
    EXPECT_EQ(plot.segments[0].colour, kRangeRed);
    EXPECT_EQ(plot.segments[1].colour, kRangeYellow);
    EXPECT_EQ(plot.firstDrop, 10);
}

// The usual frame, from G0 down to -G0/4, would have no height at G0 = 0 and would be upside down
// at -20, where it would run from -20 to 5.
TEST(LinkViewFrames, ABudgetOfZeroOrLessIsFramedAroundEveryLevelAndTheThresholds) {
    for (const double g0 : {0.0, -20.0}) {
        const RangePlot plot = ComputeRangePlot({g0, 10, 20, levels(20, -60)});
        EXPECT_GT(plot.frame.top, 20) << g0;   // the green threshold is inside
        EXPECT_LT(plot.frame.bottom, -60) << g0;   // and the lowest level
        EXPECT_GT(plot.frame.top, plot.frame.bottom);
        // The 0 dB line must fall strictly inside the picture, not on its edge.
        EXPECT_LT(plot.frame.yPixel(0, 100), 100);
        EXPECT_GT(plot.frame.yPixel(0, 100), 0);
    }
}

} // namespace
