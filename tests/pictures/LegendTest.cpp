// Legends: texts, place, bar colours and the drawing on a picture.
#include "pictures/Legend.h"

#include "core/Language.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

// Builds the input shared by the elevation tests. The default scale is loaded first and its
// thresholds are then overwritten, so the labels and widths the tests expect depend on the round
// values 0 to 1000 and not on the defaults.
LegendInput elevationLegend(std::int16_t place) {
    LegendInput in;
    in.kind = ScaleKind::Elevation;
    SetDefaultElevationScale(in.scales);
    for (int i = 0; i < kScaleThresholdCount; ++i) in.scales.ElevationThresholds[std::size_t(i)] = std::int16_t(100 * i);
    in.scales.LegendPlace = place;
    in.brightness = 100;
    return in;
}

// Measures with the legend's own font, so that a layout computed in a test lands on the same
// pixels as the one DrawLegend paints.
QFontMetricsF legendMetrics() { return QFontMetricsF(LegendFont()); }

TEST(Legend, ElevationCellsAreLabelledByTheirLowerThreshold) {
    const LegendInput in = elevationLegend(1);
    const LegendLayout l = ComputeLegendLayout(in, legendMetrics(), 500, 400);
    // Eleven thresholds give twelve cells, because the first cell is open below the lowest
    // threshold and is labelled with a bare "<". Label i therefore shows threshold i - 1:
    // labels[1] is 0 and the last is 1000.
    EXPECT_EQ(l.cells, 12);
    EXPECT_EQ(l.title, "Elevation (m)");
    EXPECT_EQ(l.labels.first(), "<");
    EXPECT_EQ(l.labels[1], "0");
    EXPECT_EQ(l.labels.last(), "1000");
    EXPECT_EQ(l.x0, 3);
    EXPECT_EQ(l.y0, 3);
    // The widest label sets the width of every cell, here "1000" plus 6 pixels.
    EXPECT_EQ(l.w, int(std::nearbyint(legendMetrics().horizontalAdvance("1000") + 6)));
    EXPECT_EQ(l.h, int(std::nearbyint(legendMetrics().height())));
}

struct PlaceCase {
    std::int16_t place;
    bool right;
    bool bottom;
};

class LegendPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LegendPlace, TheCornerFollowsLegendPlace) {
    const LegendInput in = elevationLegend(GetParam().place);
    const LegendLayout l = ComputeLegendLayout(in, legendMetrics(), 500, 400);
    // On the right the twelve cells end 6 pixels before the picture's edge. The frame reaches 3
    // pixels past the cells, which leaves the same 3 pixel margin as on the left.
    EXPECT_EQ(l.x0, GetParam().right ? 500 - 6 - 12 * l.w : 3);
    // The legend is three text lines high, so at the bottom it starts at 397 - 3 * l.h.
    EXPECT_EQ(l.y0, GetParam().bottom ? 400 - 3 - 3 * l.h : 3);
}

INSTANTIATE_TEST_SUITE_P(Corners, LegendPlace,
                         ::testing::Values(PlaceCase{1, false, false}, PlaceCase{2, true, false},
                                           PlaceCase{3, false, true}, PlaceCase{4, true, true},
                                           // Outside 1..4 the legend stands top left.
                                           PlaceCase{0, false, false}, PlaceCase{7, false, false}));

struct TitleCase {
    std::int16_t kind;
    std::int16_t thresholdMode;
    const char* title;
};

// The threshold mode changes the unit only in the rows of kind 1. Kind 9 shows that an unknown
// kind falls back to "Signal (dB)".
class LegendTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LegendTitles, NameTheScaleAndItsUnit) {
    LegendInput in;
    in.kind = GetParam().kind;
    in.thresholdMode = GetParam().thresholdMode;
    QString expected = QString::fromUtf8(GetParam().title);
    // The table spells the unit in plain ASCII. The replacement also reaches the "uV" inside
    // "dBuV/m" and leaves the other titles as they are.
    expected.replace(QStringLiteral("uV"), MicrovoltUnit());
    EXPECT_EQ(LegendTitle(in), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LegendTitles,
                         ::testing::Values(TitleCase{0, 3, "Elevation (m)"}, TitleCase{1, 0, "Signal (S-Unit)"},
                                           TitleCase{1, 1, "Signal (dBm)"}, TitleCase{1, 2, "Signal (uV)"},
                                           TitleCase{1, 3, "Signal (dBuV/m)"}, TitleCase{1, 4, "Signal (dB)"},
                                           TitleCase{2, 1, "Coverage (%)"}, TitleCase{3, 1, "Signal (dB)"},
                                           TitleCase{9, 1, "Signal (dB)"}));

TEST(Legend, NetworkStyleHasThreeCellsBetweenItsThresholds) {
    LegendInput in;
    in.kind = ScaleKind::NetworkStyle;
    in.networkStyle = {175, 181, 129};
    const LegendLayout l = ComputeLegendLayout(in, legendMetrics(), 500, 400);
    EXPECT_EQ(l.cells, 3);
    EXPECT_EQ(l.labels, (QStringList{"<-3", "", ">=3"}));
    // The cell width follows another rule here than for elevation: twice the widest label instead
    // of the label plus 6.
    EXPECT_EQ(l.w, int(std::nearbyint(2 * legendMetrics().horizontalAdvance(">=3"))));
    // Bars run from black to red, yellow and green.
    EXPECT_EQ(LegendBarColour(in, 0, 0.0), QColor(0, 0, 0));
    EXPECT_EQ(LegendBarColour(in, 1, 1.0), QColor(255, 255, 0));
    EXPECT_EQ(LegendBarColour(in, 2, 1.0), QColor(0, 233, 0));
}

TEST(Legend, SignalLabelsAreShortestNumbers) {
    LegendInput in;
    in.kind = ScaleKind::Signal;
    // The fractional values -101.5 and 0.25 are exact in binary, so their shortest text has no
    // rounding digits.
    in.scales.SignalThresholds = {-107, -101.5f, -95, 0.25f, 1, 2, 3, 4, 5, 6, 7};
    const QStringList labels = LegendLabels(in);
    EXPECT_EQ(labels[1], "-107");
    EXPECT_EQ(labels[2], "-101.5");
    EXPECT_EQ(labels[4], "0.25");
}

TEST(Legend, BarColoursRampOrBlendByKind) {
    LegendInput in = elevationLegend(1);
    in.scales.SignalColorTable[3] = ScaleRgb(200, 100, 40);
    // Cell 3 has the same colour in both tables, so a different result below comes from the kind
    // of scale and not from the table.
    in.scales.ElevationColorTable[3] = ScaleRgb(200, 100, 40);
    in.scales.ElevationColorTable[4] = ScaleRgb(0, 200, 240);
    // Signal bars: from about a third of the colour to the full colour.
    in.kind = ScaleKind::Signal;
    EXPECT_EQ(LegendBarColour(in, 3, 0.0), QColor(63, 32, 13));
    EXPECT_EQ(LegendBarColour(in, 3, 1.0), QColor(200, 100, 40));
    // Blended elevation bars go from their colour to the next, times the
    // brightness factor (bri 50: 0.6).
    in.kind = ScaleKind::Elevation;
    in.brightness = 50;
    // 200, 100 and 40 times 0.6 give 120, 60 and 24. At the far end the colour of cell 4 is scaled
    // the same way, so 0, 200 and 240 become 0, 120 and 144.
    EXPECT_EQ(LegendBarColour(in, 3, 0.0), QColor(120, 60, 24));
    EXPECT_EQ(LegendBarColour(in, 3, 1.0), QColor(0, 120, 144));
    // The first and last cells are plain.
    EXPECT_EQ(LegendBarColour(in, 11, 0.0), LegendBarColour(in, 11, 1.0));
    // Stratified elevation bars ramp like the signal bars.
    in.scales.StratifiedColors = 1;
    // The brightness is still 50, yet the bar ends at the unscaled table colour: the factor does
    // not apply to stratified bars.
    EXPECT_EQ(LegendBarColour(in, 3, 1.0), QColor(200, 100, 40));
}

class LegendOnPicture : public rendertest::PictureWindowTest {};

TEST_F(LegendOnPicture, DrawsInTheCornerAsADrawingAndResetsTheKind) {
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    w->Picture1->setPictureSize(600, 300);
    w->Picture1->Cls();
    PictureState& st = state();
    SetDefaultElevationScale(colorScales());
    colorScales().LegendPlace = 4;
    // Zero counts as no brightness of its own, so DrawLegend must take 55 from the map header and
    // store it in the window.
    w->bri = 0;
    terrain::state().mapHeader.bri = 55;
    st.ColorScaleKind = ScaleKind::Elevation;
    // A deep copy, so the reference pixels stay as they were when the legend is painted.
    const QImage before = w->Picture1->image().copy();

    DrawLegend(w);
    EXPECT_EQ(st.ColorScaleKind, 0);
    EXPECT_EQ(st.LastLegendKind, 1);
    EXPECT_EQ(w->bri, 55.0f);   // a picture without brightness takes the map's
    const QImage& after = w->Picture1->image();
    LegendInput in;
    in.scales = colorScales();
    // The layout is recomputed for this picture's 600 x 300 pixels, because the corner position
    // depends on the size.
    const LegendLayout l = ComputeLegendLayout(in, legendMetrics(), 600, 300);
    // The frame's corners are black, its inside grey; outside nothing changed.
    EXPECT_EQ(after.pixel(l.x0, l.y0), qRgb(0, 0, 0));
    // With place 4 this is pixel (597, 297): the cell widths and heights cancel out, leaving 600 -
    // 6 + 3 and 300 - 3.
    EXPECT_EQ(after.pixel(l.x0 + 12 * l.w + 3, l.y0 + 3 * l.h), qRgb(0, 0, 0));
    EXPECT_EQ(after.pixel(l.x0 + 1, l.y0 + 1), qRgb(200, 200, 200));
    EXPECT_EQ(after.pixel(l.x0 - 1, l.y0 - 1), before.pixel(l.x0 - 1, l.y0 - 1));
    EXPECT_EQ(after.pixel(10, 10), before.pixel(10, 10));
    // A drawing only: the persistent picture has no legend.
    EXPECT_EQ(w->Picture1->persistentImage().pixel(l.x0 + 1, l.y0 + 1), before.pixel(l.x0 + 1, l.y0 + 1));

    // The kind has to be set again before each legend, since the previous call put it back to 0.
    st.ColorScaleKind = ScaleKind::NetworkStyle;
    DrawLegend(w);
    EXPECT_EQ(st.LastLegendKind, 4);
    EXPECT_EQ(st.ColorScaleKind, 0);
}

} // namespace
