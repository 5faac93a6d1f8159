// The signal distribution view: the plot's numbers for given losses, its
// pixels in a picture box, and the losses at 50 % and 84.1 % computed by the
// computation library of the build against the library called directly.
#include "LinkFixture.h"

#include "link/LinkDetails.h"
#include "link/LinkParameters.h"
#include "link/SignalDistribution.h"
#include "link/SignalStatistics.h"
#include "pictures/PictureBox.h"

#include <QFontMetrics>
#include <QLocale>

#include <cmath>
#include <cstring>

using namespace linktest;
using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

// ------------------------------------------------------------ the plot

struct PlotCase {
    const char* name;
    float G, L0, L50, L84;
    float right, left, sigma;   // lo', hi', sigma
    bool success;
    float marginFrom, marginTo;
    const char* verdict;
};
void PrintTo(const PlotCase& c, std::ostream* os) { *os << c.name; }

class DistributionPlotCases : public ::testing::TestWithParam<PlotCase> {
protected:
    QLocale saved = QLocale();
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(saved); }
};

TEST_P(DistributionPlotCases, AxisSpreadAndVerdict) {
    const PlotCase& c = GetParam();
    radiolink::DistributionInput in;
    in.systemGain_dB = c.G;
    in.losses = {c.L0, c.L50, c.L84};
    const radiolink::DistributionPlot p = radiolink::PlanSignalDistribution(in);
    EXPECT_FLOAT_EQ(p.rightEdge_dB, c.right);
    EXPECT_FLOAT_EQ(p.leftEdge_dB, c.left);
    EXPECT_FLOAT_EQ(p.sigma_dB, c.sigma);
    EXPECT_EQ(p.success, c.success);
    EXPECT_FLOAT_EQ(p.marginFrom_dB, c.marginFrom);
    EXPECT_FLOAT_EQ(p.marginTo_dB, c.marginTo);
    EXPECT_EQ(p.verdict, QString::fromLatin1(c.verdict));
    EXPECT_DOUBLE_EQ(radiolink::DistributionCurve(p, c.L50), 1.0);
    EXPECT_NEAR(radiolink::DistributionCurve(p, c.L50 + c.sigma), std::exp(-0.5), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistributionPlotCases,
    ::testing::Values(
        // lo = 135, hi = 150: w1 = 2 x 141 = 282, lo' = -6; w2 = 156, hi' = 228.
        PlotCase{"success", 150, 140, 135, 141, -6, 228, 6, true, 150, 140, " Success (Margin = 10.00 dB)"},
        // lo = 130, hi = 141: lo' = 130 - 141 = -11; w2 = 152, hi' = 217.
        PlotCase{"failure", 130, 140, 135, 141, -11, 217, 6, false, 140, 130, " Failure (Margin = -10.00 dB)"},
        // lo = 135, hi = 141: lo' = -6; w2 = 147, hi' = 214.5.
        PlotCase{"zero_margin_succeeds", 140, 140, 135, 141, -6, 214.5f, 6, true, 140, 140,
                 " Success (Margin = 0.00 dB)"},
        // lo = 140, hi = 150: lo' = 140 - 140 = 0; w2 = 150, hi' = 225.
        PlotCase{"equal_losses_sigma_one", 150, 140, 140, 140, 0, 225, 1, true, 150, 140,
                 " Success (Margin = 10.00 dB)"},
        // L84 - L50 = 0.5: sigma 1; lo' = 140 - 140.5; w2 = 150.5, hi' = 225.25.
        PlotCase{"spread_below_one_db", 150, 140, 140, 140.5f, -0.5f, 225.25f, 1, true, 150, 140,
                 " Success (Margin = 10.00 dB)"}),
    [](const auto& info) { return std::string(info.param.name); });

radiolink::DistributionPlot successPlot() {
    radiolink::DistributionInput in;
    in.systemGain_dB = 150;
    in.losses = {140, 135, 141};
    return radiolink::PlanSignalDistribution(in);
}

TEST(DistributionPlot, BarsAndGrid) {
    const radiolink::DistributionPlot p = successPlot();
    const std::vector<radiolink::DistributionBar> bars = radiolink::DistributionBars(p);
    std::vector<float> green, red;
    for (const auto& b : bars) (b.withinGain ? green : red).push_back(b.loss_dB);
    ASSERT_FALSE(green.empty());
    ASSERT_FALSE(red.empty());
    EXPECT_FLOAT_EQ(green.front(), -6);
    EXPECT_FLOAT_EQ(green.back(), 150);
    EXPECT_EQ(green.size(), 157u);
    EXPECT_FLOAT_EQ(red.front(), 151);
    EXPECT_FLOAT_EQ(red.back(), 228);
    EXPECT_EQ(red.size(), 78u);

    const std::vector<float> grid = radiolink::DistributionGridLines(p);
    ASSERT_EQ(grid.size(), 24u);
    EXPECT_FLOAT_EQ(grid.front(), 227);
    EXPECT_FLOAT_EQ(grid.back(), -3);
}

// ------------------------------------------------------------ the pixels

// 4 pixels per dB and 200 per unit of height, so that the plot's places are
// whole pixels: x = (hi' - loss) x 4, y = (2 - height) x 200.
class DistributionPixels : public ::testing::Test {
protected:
    PictureBox picture;
    QLocale saved = QLocale();

    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(saved); }

    void draw(const radiolink::DistributionPlot& p) {
        const int width_px = int(std::lround((p.leftEdge_dB - p.rightEdge_dB) * 4));
        picture.setPictureSize(width_px, 420);
        picture.setBackColor(QColor(190, 190, 190));
        radiolink::DrawSignalDistribution(&picture, p);
    }
    QRgb at(int x, int y) const { return picture.image().pixel(x, y); }
    static bool dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
    // Dark (text) pixels in the columns x0..x1 and rows y0..y1.
    int darkPixels(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += dark(at(x, y));
        return n;
    }
    // The first column at or right of x0 holding a dark pixel in rows y0..y1.
    int firstDarkColumn(int x0, int y0, int y1) const {
        for (int x = x0; x < picture.ScaleWidth(); ++x)
            if (darkPixels(x, x, y0, y1) > 0) return x;
        return -1;
    }
    int textHeight() const { return QFontMetrics(picture.DrawFont(), &picture.image()).height(); }
    int textWidth(const QString& t) const {
        return QFontMetrics(picture.DrawFont(), &picture.image()).horizontalAdvance(t);
    }
};

TEST_F(DistributionPixels, SuccessCase) {
    const radiolink::DistributionPlot p = successPlot();   // hi' 228
    draw(p);
    auto X = [](double loss) { return int(std::lround((228 - loss) * 4)); };
    auto Y = [](double h) { return int(std::lround((2 - h) * 200)); };

    // Green bars up to G, red beyond it; the grid line 1 dB inside the left edge.
    EXPECT_EQ(at(X(137), Y(0.5)), radiolink::kDistributionBearable);
    EXPECT_EQ(at(X(152), 398), radiolink::kDistributionUnbearable);
    EXPECT_EQ(at(X(227), Y(0.5)), radiolink::kDistributionLabelColour);
    // The thresholds in white, the median in blue, each from the bottom.
    EXPECT_EQ(at(X(150), Y(1.0)), radiolink::kDistributionThresholdColour);
    EXPECT_EQ(at(X(140), Y(1.0)), radiolink::kDistributionThresholdColour);
    EXPECT_EQ(at(X(150), Y(1.95)), QColor(190, 190, 190).rgb());   // the receiver line ends at 1.9
    EXPECT_EQ(at(X(135), Y(0.5)), radiolink::kDistributionMedianColour);
    // The margin: a green line 3 pixels wide at 1.45 from 150 to 140.
    for (int dy : {-1, 0, 1}) EXPECT_EQ(at(X(145), Y(1.45) + dy), radiolink::kDistributionBearable) << dy;
    EXPECT_NE(at(X(145), Y(1.45) + 2), radiolink::kDistributionBearable);

    // " Success (Margin = 10.00 dB)" begins at x = 140 with its blank: ink
    // right of 140 in the verdict's rows, none left of it.
    const int top = Y(1.55), bottom = top + textHeight() - 1;
    EXPECT_EQ(darkPixels(X(150), X(140) - 1, top, bottom), 0);
    const int ink = firstDarkColumn(X(140), top, bottom);
    ASSERT_GE(ink, X(140));
    EXPECT_LE(ink, X(140) + textWidth(QStringLiteral(" S")));
    EXPECT_GT(darkPixels(X(140), X(140) + textWidth(p.verdict), top, bottom), 50);
}

TEST_F(DistributionPixels, FailureCase) {
    radiolink::DistributionInput in;
    in.systemGain_dB = 130;
    in.losses = {140, 135, 141};
    const radiolink::DistributionPlot p = radiolink::PlanSignalDistribution(in);   // hi' 217
    draw(p);
    auto X = [](double loss) { return int(std::lround((217 - loss) * 4)); };
    auto Y = [](double h) { return int(std::lround((2 - h) * 200)); };

    // Red from L0 = 140 to G = 130, and the bars beyond G red.
    for (int dy : {-1, 0, 1}) EXPECT_EQ(at(X(135), Y(1.45) + dy), radiolink::kDistributionUnbearable) << dy;
    EXPECT_EQ(at(X(134), Y(0.5)), radiolink::kDistributionUnbearable);
    EXPECT_EQ(at(X(127), Y(0.2)), radiolink::kDistributionBearable);

    const int top = Y(1.55), bottom = top + textHeight() - 1;
    EXPECT_EQ(darkPixels(X(140), X(130) - 1, top, bottom), 0);
    const int ink = firstDarkColumn(X(130), top, bottom);
    ASSERT_GE(ink, X(130));
    EXPECT_LE(ink, X(130) + textWidth(QStringLiteral(" F")));
    EXPECT_EQ(p.verdict, QStringLiteral(" Failure (Margin = -10.00 dB)"));
}

// ------------------------------------------------------------ the library

// 20 km at 300 MHz over a ridge, units 1 and 2 of net 1 with 10 m antennas,
// broadcast variability so that the three percentages all count, and the
// net's own percentages away from 50.
class SignalStatistics : public LinkTest {
protected:
    PictureBox picture;

    void SetUp() override {
        LinkTest::SetUp();
        picture.setPictureSize(600, 300);
        picture.setBackColor(QColor(190, 190, 190));
        makeExactMap(101, 101, 100.0, [](int c, int) { return c == 40 ? 150 : 20; });
        placeOnExactMap(1, 20, 20, 20);
        placeOnExactMap(2, 60, 20, 20);
        join(1, 1);
        join(1, 2);
        network::NetRecord& net = network::state().nets[1];
        net.minFrequency_MHz = 300;
        net.maxFrequency_MHz = 300;
        net.statisticsMode = 3;
        net.timePercent = 90;
        net.locationPercent = 80;
        net.situationPercent = 70;
        network::state().systems[1].antennaHeight_m = 10;
    }

    // The library called directly on a copy of the current record and
    // arrays, with all three percentages at the value.
    static double lrnewAt(double percent) {
        auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
        EXPECT_NE(lrnew, nullptr);
        if (!lrnew) return 0;
        radiolink::LinkState& s = link();
        PropagationRecord record = s.propagationRecord;
        setField(record, field::timePercent, percent);
        setField(record, field::locationPercent, percent);
        setField(record, field::situationPercent, percent);
        setField(record, field::pointCount, 0);
        setField(record, field::city, 0.0);
        setField(record, field::forest, 0.0);
        std::array<double, radiolink::kProfileEntries> losses = s.pathProfile.pathLosses;
        const terrain::ClutterTable& clutter = terrain::clutterTable();
        lrnew(s.pathProfile.elevations.data(), losses.data(), clutter.height_m.data(), clutter.density.data(),
              s.pathProfile.landCoverClasses.data(), &record);
        return getField(record, field::totalLoss_dB);
    }
};

TEST_F(SignalStatistics, LossesAtFiftyAndEightyFourAreTheLibrarys) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    ASSERT_GT(link().pathProfile.intervals(), 10);
    ASSERT_FALSE(link().linkDetailLines[2].isEmpty());
    const double L0 = getField(link().propagationRecord, field::totalLoss_dB);

    const float expected50 = float(lrnewAt(radiolink::kMedianPercent));
    const float expected84 = float(lrnewAt(radiolink::kOneSigmaPercent));
    const radiolink::DistributionLosses losses = radiolink::ComputeDistributionLosses(1, 2, 1);
    EXPECT_EQ(losses.atNetPercentages_dB, L0);
    EXPECT_EQ(losses.median_dB, expected50);
    EXPECT_EQ(losses.oneSigma_dB, expected84);
    // The spread is the model's: 84.1 % of everything costs more than 50 %.
    EXPECT_GT(losses.oneSigma_dB, losses.median_dB);
    EXPECT_NE(L0, double(losses.median_dB));
}

TEST_F(SignalStatistics, RecordAndPerPointLossesComeBack) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    const radiolink::LinkState before = link();
    ASSERT_NE(before.pathProfile.pathLoss_dB(5), 0.0);

    radiolink::DrawSignalStatistics(&picture, 1, 1, 2);
    const radiolink::LinkState& after = link();
    EXPECT_EQ(std::memcmp(&after.propagationRecord, &before.propagationRecord, sizeof(PropagationRecord)), 0);
    EXPECT_EQ(after.pathProfile.pathLosses, before.pathProfile.pathLosses);
    EXPECT_EQ(getField(after.propagationRecord, field::timePercent), 90.0);
    EXPECT_NEAR(getField(after.propagationRecord, field::locationPercent), 80.0, 1e-5);
    EXPECT_NEAR(getField(after.propagationRecord, field::situationPercent), 70.0, 1e-5);
    EXPECT_EQ(after.propagationFailure.count, 0);

    // The plot is on the picture and the picture reads in its losses.
    int blue = 0;
    for (int y = 0; y < picture.ScaleHeight(); ++y)
        for (int x = 0; x < picture.ScaleWidth(); ++x)
            blue += picture.image().pixel(x, y) == radiolink::kDistributionMedianColour;
    EXPECT_GT(blue, 50);
    EXPECT_LT(after.linkProfileState.UserScaleWidth, 0.0f);
    EXPECT_GT(after.linkProfileState.UserScaleLeft, float(getField(after.propagationRecord, field::totalLoss_dB)));
}

// A link computed without a net, or no net given: the picture is not even
// cleared.
TEST_F(SignalStatistics, WithoutANetNothingHappens) {
    for (std::int16_t computedNet : {std::int16_t(0), std::int16_t(1)}) {
        SCOPED_TRACE(computedNet);
        radiolink::ComputeLinkDetails(&picture, 1, 2, computedNet);
        picture.image().setPixel(3, 3, qRgb(1, 2, 3));
        const QImage shown = picture.image().copy();
        const PropagationRecord record = link().propagationRecord;
        radiolink::DrawSignalStatistics(&picture, computedNet == 0 ? 1 : 0, 1, 2);
        EXPECT_EQ(picture.image(), shown);
        EXPECT_EQ(std::memcmp(&link().propagationRecord, &record, sizeof record), 0);
    }
}

} // namespace
