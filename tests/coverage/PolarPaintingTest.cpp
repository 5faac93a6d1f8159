// Cells, contour and area of the polar plot, painted from levels made up by
// the test: 37 radials every 10 degrees, 80 samples one pixel apart around
// the middle of a white 201 x 201 image, the level falling 1 dB a sample.
#include "coverage/PolarPainting.h"

#include "coverage/CoverageFailure.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;

namespace {

constexpr int kSamples = 80;
constexpr float kCentre_px = 100;
constexpr float kInc_deg = 10;
constexpr int kLastRadial = 36;
const QRgb kWhite = qRgb(255, 255, 255);
constexpr std::int32_t kYellowRgb = pictures::ScaleRgb(255, 255, 0);
constexpr std::int32_t kBlueRgb = pictures::ScaleRgb(0, 0, 255);

RadialLevels falling(int count = kSamples) {
    RadialLevels r;
    r.count = count;
    r.level_dB.resize(std::size_t(count) + 1);
    for (int j = 1; j <= count; ++j) r.level_dB[std::size_t(j)] = float(100 - j);
    return r;
}

// Samples 1..40 at or above the lower margin.
PolarStyle oneColour() {
    PolarStyle s;
    s.fillArea = true;
    s.solid = true;
    s.areaColour = kYellowRgb;
    s.lowMargin_dB = 59.5f;
    s.highMargin_dB = 80;
    return s;
}

struct Plot {
    QImage image{201, 201, QImage::Format_RGB32};
    double areaSum = 0;
};

Plot paint(const PolarStyle& style, const RadialLevels& levels = falling()) {
    Plot plot;
    plot.image.fill(kWhite);
    PolarPainter painter(style, kSamples, kCentre_px, kCentre_px, 1, kInc_deg / 2);
    const QPainter::CompositionMode mode =
        style.solid ? QPainter::CompositionMode_Source : QPainter::RasterOp_SourceAndDestination;
    for (int i = 0; i <= kLastRadial; ++i)
        painter.paintRadial(plot.image, mode, i, float(i) * kInc_deg, levels, 0, 10, 200);
    plot.areaSum = painter.areaSum();
    return plot;
}

double sumFrom2To(int last) {
    double s = 0;
    for (int j = 2; j <= last; ++j) s += j - 0.3;
    return s;
}

// The sum adds cells in another order than the closed form: a few ulps apart.
void expectSum(double sum, double expected) { EXPECT_NEAR(sum, expected, 1e-12 * expected); }

QRgb at(const Plot& p, int dx, int dy) { return p.image.pixel(int(kCentre_px) + dx, int(kCentre_px) + dy); }

TEST(PolarPainter, OneColourFillsTheCoveredCellsAndCountsThem) {
    const Plot p = paint(oneColour());
    expectSum(p.areaSum, 37 * sumFrom2To(40));
    EXPECT_EQ(at(p, 0, -20), qRgb(255, 255, 0));   // sample 20 due north
    EXPECT_EQ(at(p, 30, 0), qRgb(255, 255, 0));    // sample 30 due east
    EXPECT_EQ(at(p, 0, 45), kWhite);               // sample 45: below the margin
    EXPECT_EQ(at(p, 0, 0), kWhite);                // the first sample is never drawn
}

TEST(PolarPainter, MaskedFillKeepsTheMapUnderneath) {
    PolarStyle s = oneColour();
    s.solid = false;
    s.areaColour = kBlueRgb;
    const Plot p = paint(s);
    // White AND blue.
    EXPECT_EQ(at(p, 0, -20), qRgb(0, 0, 255));
}

TEST(PolarPainter, UpperBoundLeavesTheStrongCellsOut) {
    PolarStyle s = oneColour();
    s.upperBoundLimits = true;
    s.highMargin_dB = 80.5f;   // samples 1..19 at or above
    const Plot p = paint(s);
    expectSum(p.areaSum, 37 * (sumFrom2To(40) - sumFrom2To(19)));
    EXPECT_EQ(at(p, 0, -10), kWhite);
    EXPECT_EQ(at(p, 0, -30), qRgb(255, 255, 0));
}

TEST(PolarPainter, ContourTracesTheLowerMargin) {
    PolarStyle s;
    s.fillArea = false;
    s.contour = true;
    s.contourColour = pictures::ScaleRgb(255, 0, 0);
    s.lowMargin_dB = 59.5f;
    const Plot p = paint(s);
    // No fill, no area.
    EXPECT_EQ(p.areaSum, 0);
    // The inner edge of sample 41, 40.5 px out, in every direction.
    int onCircle = 0;
    for (int a = 0; a < 360; a += 15) {
        const double r = 40.5;
        const int x = int(std::lround(kCentre_px + r * std::sin(a * M_PI / 180)));
        const int y = int(std::lround(kCentre_px - r * std::cos(a * M_PI / 180)));
        bool red = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) red = red || p.image.pixel(x + dx, y + dy) == qRgb(255, 0, 0);
        onCircle += red;
    }
    EXPECT_EQ(onCircle, 24);
    // Nothing inside or outside.
    EXPECT_EQ(at(p, 0, -20), kWhite);
    EXPECT_EQ(at(p, 0, -60), kWhite);
}

TEST(PolarPainter, ContourFollowsAChangeBetweenRadials) {
    PolarStyle s;
    s.fillArea = false;
    s.contour = true;
    s.contourColour = pictures::ScaleRgb(255, 0, 0);
    s.lowMargin_dB = 0;
    QImage image(201, 201, QImage::Format_RGB32);
    image.fill(kWhite);
    PolarPainter painter(s, kSamples, kCentre_px, kCentre_px, 1, 5);
    RadialLevels covered = falling();
    RadialLevels none = falling();
    for (float& l : none.level_dB) l = -10;
    // Radial 0 at azimuth 0 covered, radial 1 at 10 degrees not: the edge
    // at 5 degrees between them is drawn from sample 2 outward.
    painter.paintRadial(image, QPainter::CompositionMode_Source, 0, 0, covered, 0, 10, 200);
    painter.paintRadial(image, QPainter::CompositionMode_Source, 1, 10, none, 0, 10, 200);
    const int x = int(std::lround(kCentre_px + 50 * std::sin(5 * M_PI / 180)));
    const int y = int(std::lround(kCentre_px - 50 * std::cos(5 * M_PI / 180)));
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx) red = red || image.pixel(x + dx, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(PolarPainter, NetworkStyleWithoutDrawBitsPaintsNothingButCountsTheArea) {
    PolarStyle s;
    s.networkStyle = true;
    s.solid = true;
    // Yellow from 60 - 50 = 10 dB... thresholds 100 - 50 = 50 and 110 - 50 = 60 dB.
    s.networkBytes = {100, 110, 0};
    ApplyNetworkStyleMargins(s);
    EXPECT_FLOAT_EQ(s.lowMargin_dB, 50);
    EXPECT_FLOAT_EQ(s.highMargin_dB, 60);
    const Plot p = paint(s);
    // Cells at or above 50 dB: samples 1..50, of which 2..50 are drawn.
    expectSum(p.areaSum, 37 * sumFrom2To(50));
    for (int y = 0; y < p.image.height(); ++y)
        for (int x = 0; x < p.image.width(); ++x) ASSERT_EQ(p.image.pixel(x, y), kWhite) << x << "," << y;
}

TEST(PolarPainter, NetworkStyleClassesAndTheirColours) {
    PolarStyle s;
    s.networkStyle = true;
    s.solid = true;
    s.networkBytes = {100 | 0x80, 110 | 0x80, 0x80};
    ApplyNetworkStyleMargins(s);
    const Plot p = paint(s);
    EXPECT_EQ(at(p, 0, -20), qRgb(0, 255, 0));    // 80 dB: green
    EXPECT_EQ(at(p, 0, -45), qRgb(255, 255, 0));  // 55 dB: yellow
    EXPECT_EQ(at(p, 0, -70), qRgb(255, 0, 0));    // 30 dB: red, not counted
    expectSum(p.areaSum, 37 * sumFrom2To(50));
}

struct CellCase {
    const char* name;
    bool solid;
    float level_dB;
    bool painted;
    int colourIndex;   // -1: not checked
    bool counted;
};

class ColourScaleCell : public ::testing::TestWithParam<CellCase> {};

// dBm colour scale from 0 to 10 dB: colour 1 at 0 dB, 11 at 10 dB.
TEST_P(ColourScaleCell, PaintAndCount) {
    const CellCase& c = GetParam();
    network::state().coverage.Area = 1;   // no blur
    for (int i = 0; i < pictures::kScaleColorCount; ++i)
        pictures::colorScales().SignalColorTable[std::size_t(i)] = pictures::ScaleRgb(i, 2 * i, 3 * i);
    PolarStyle s;
    s.solid = c.solid;
    s.areaColour = 0;
    s.thresholdMode = 1;
    s.lowMargin_dB = 0;
    s.highMargin_dB = 10;
    const CellPaint cell = PolarCellPaint(s, c.level_dB);
    EXPECT_EQ(cell.painted, c.painted);
    EXPECT_EQ(cell.counted, c.counted);
    if (c.colourIndex >= 0) {
        EXPECT_EQ(cell.colour, pictures::ScaleRgb(c.colourIndex, 2 * c.colourIndex, 3 * c.colourIndex));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ColourScaleCell,
    ::testing::Values(CellCase{"middle", true, 5, true, 6, true}, CellCase{"at_the_low_margin", true, 0, true, 1, true},
                      CellCase{"above_the_scale", true, 30, true, 11, true},
                      CellCase{"just_below_counts_but_solid_leaves_it", true, -0.5f, false, 0, true},
                      CellCase{"below_masked_still_paints", false, -5, true, 0, false},
                      CellCase{"below_solid", true, -5, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolarCellPaint, EqualThresholdsOnAColourScaleFailTheCell) {
    PolarStyle s;
    s.areaColour = 0;
    s.thresholdMode = 1;
    s.lowMargin_dB = 3;
    s.highMargin_dB = 3;
    EXPECT_THROW(PolarCellPaint(s, 5), CoverageFailure);
}

TEST(PolarPainter, ShortRadialClearsTheFlagsBeyondIt) {
    PolarStyle s;
    s.fillArea = false;
    s.contour = true;
    s.contourColour = pictures::ScaleRgb(255, 0, 0);
    s.lowMargin_dB = 0;
    QImage image(201, 201, QImage::Format_RGB32);
    image.fill(kWhite);
    PolarPainter painter(s, kSamples, kCentre_px, kCentre_px, 1, 5);
    RadialLevels all = falling();
    // A full radial, one that ends at sample 30 (the map's edge), a full
    // one again: samples 31..80 of the last one differ from the "uncovered"
    // the short radial left and get the edge at 15 degrees.
    painter.paintRadial(image, QPainter::CompositionMode_Source, 0, 0, all, 0, 10, 200);
    painter.paintRadial(image, QPainter::CompositionMode_Source, 1, 10, falling(30), 0, 10, 200);
    painter.paintRadial(image, QPainter::CompositionMode_Source, 2, 20, all, 0, 10, 200);
    const int x = int(std::lround(kCentre_px + 60 * std::sin(15 * M_PI / 180)));
    const int y = int(std::lround(kCentre_px - 60 * std::cos(15 * M_PI / 180)));
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx) red = red || image.pixel(x + dx, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(PolarArea, SquareKilometresOfTheSum) {
    EXPECT_NEAR(PolarArea_km2(1000, 1, 100), 1000 * M_PI / 180 * 0.01, 1e-12);
}

} // namespace
