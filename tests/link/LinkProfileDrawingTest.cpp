// The link profile drawing on synthetic maps, with the computation library
// of the build: the link it computes (against the Longley-Rice call made
// directly and the textbook free-space, earth-bulge and Fresnel formulas),
// the scales it leaves and the pixels it draws.
#include "LinkFixture.h"

#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "link/LinkDetailTexts.h"
#include "link/LinkLine.h"
#include "link/LinkProfileDrawing.h"
#include "link/PathProfile.h"
#include "pictures/GdiLine.h"

#include <QImage>
#include <QLocale>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace linktest;
using radiolink::DrawLinkProfileImage;
using radiolink::ProfileDistToX;
using radiolink::ProfileElevToY;

namespace {

constexpr double kSpeedOfLight_mps = 299792458.0;
// The earth-radius factor of the standard atmosphere (N = 301).
constexpr double kStandardK = 4.0 / 3.0;
constexpr int kWidth_px = 1000;
constexpr int kHeight_px = 400;

// A north-south ridge 500 m high on column 50, falling 50 m per column.
int ridge(int c, int) { return std::max(0, 500 - 50 * std::abs(c - 50)); }

// Earth bulge (m) at d1, d2 km from the ends: d1 d2 / (12.75 k).
double bulge_m(double d1_km, double d2_km) { return d1_km * d2_km / (12.75 * kStandardK); }
// First Fresnel radius (m): sqrt(lambda d1 d2 / D).
double fresnel_m(double frequency_MHz, double d1_km, double d2_km) {
    const double lambda_m = kSpeedOfLight_mps / (frequency_MHz * 1e6);
    return std::sqrt(lambda_m * d1_km * d2_km * 1000 / (d1_km + d2_km));
}

// A number written by the program's number formats, back as a number.
double numberIn(QString text) {
    text.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

class LinkProfileDrawing : public LinkTest {
protected:
    QImage image{kWidth_px, kHeight_px, QImage::Format_RGB32};
    LinkToolSettings savedDefaults = programSettings().link;
    std::vector<QRgb> linkLineColours;

    void SetUp() override {
        LinkTest::SetUp();
        image.fill(Qt::white);
        radiolink::linkLineHooks().showLinkLine = [this](std::int16_t, std::int16_t, QRgb colour) {
            linkLineColours.push_back(colour);
        };
    }
    void TearDown() override {
        radiolink::linkLineHooks() = radiolink::LinkLineHooks{};
        programSettings().link = savedDefaults;
        LinkTest::TearDown();
    }

    // Units 1 and 2 of net 1 at 1000 MHz with equal antennas of `height_m`
    // on system 1, on a 100 km map of 1 km cells with elevations f(c, r);
    // the units stand on row 20 at the two columns.
    template <class F>
    void makeNetwork(F f, int columnA, int columnB, float height_m, float groundA_m = 0, float groundB_m = 0) {
        makeExactMap(101, 101, 100.0, f);
        placeOnExactMap(1, columnA, 20, groundA_m);
        placeOnExactMap(2, columnB, 20, groundB_m);
        join(1, 1);
        join(1, 2);
        network::NetRecord& net = network::state().nets[1];
        net.minFrequency_MHz = 1000;
        net.maxFrequency_MHz = 1000;
        network::state().systems[1].antennaHeight_m = height_m;
    }

    QRgb at(double x, double y) const { return image.pixel(pictures::RoundPixel(x), pictures::RoundPixel(y)); }
    // True when the colour is found in the column within one row of y.
    bool nearRow(double x, double y, QRgb colour) const {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixel(pictures::RoundPixel(x), pictures::RoundPixel(y) + dy) == colour) return true;
        return false;
    }
    double ground(int point) const {
        return link().pathProfile.drawingHeights[std::size_t(radiolink::kFirstPointIndex + point)];
    }
};

// 10 km over the sea at 1000 MHz, 30 m antennas at both ends: the textbook
// free-space loss, the loss the library gives for the same profile and
// record, and the clearance of the ray at mid-path over the bulging earth.
TEST_F(LinkProfileDrawing, FlatSeaPathMatchesTheFormulasAndTheLibrary) {
    makeNetwork([](int, int) { return 0; }, 20, 30, 30);
    ASSERT_EQ(DrawLinkProfileImage(image, 1, 2, 1), 10);
    radiolink::FillLinkDetailTexts(1, 2, 1, std::nullopt);
    const radiolink::LinkState& s = link();
    ASSERT_EQ(s.propagationFailure.count, 0) << s.propagationFailure.reason.toStdString();
    ASSERT_NEAR(s.linkSummary.Distance, 10.0, 1e-9);

    // Free space: 32.45 + 20 log10 f + 20 log10 d (MHz, km).
    const QString freeSpace = s.lossParts[0];
    ASSERT_TRUE(freeSpace.startsWith(QStringLiteral("Free Space = "))) << freeSpace.toStdString();
    ASSERT_TRUE(freeSpace.endsWith(QStringLiteral(" dB")));
    EXPECT_NEAR(numberIn(freeSpace.mid(13).chopped(3)), 32.45 + 20 * std::log10(1000.0) + 20 * std::log10(10.0), 0.1);
    EXPECT_TRUE(s.linkDetailLines[3].contains(freeSpace));

    // The library called directly on the same profile and record.
    radiolink::PathProfile profile;
    profile.elevations[1] = 10;
    profile.elevations[2] = 1000;
    PropagationRecord record = NetRecord(1000, 30);
    ASSERT_TRUE(CallLRnew(profile, record));
    EXPECT_NEAR(s.pathProfile.pathLoss_dB(10), profile.pathLoss_dB(10), 1e-9);
    EXPECT_NEAR(s.pathProfile.pathLoss_dB(5), profile.pathLoss_dB(5), 1e-9);
    EXPECT_TRUE(s.linkDetailLines[3].contains(QStringLiteral("Total propagation loss is ") +
                                              FormatNumber(record.totalLoss_dB, QStringLiteral("0.0 dB"))))
        << s.linkDetailLines[3].toStdString();

    // Worst clearance at mid-path: (beam - bulge) / F1.
    const double expected = (30 - bulge_m(5, 5)) / fresnel_m(1000, 5, 5);
    EXPECT_NEAR(s.linkSummary.WorstClearance, expected, 0.002 * expected);
    EXPECT_NEAR(s.linkSummary.WorstClearanceDistance, 5.0, 1e-5);
    EXPECT_EQ(s.linkDetailLines[2], QStringLiteral(" Propagation mode is line-of-sight, minimum clearance ") +
                                        FormatSigned(s.linkSummary.WorstClearance, QStringLiteral("0.0")) +
                                        QStringLiteral("F1 at ") + FormatNumber(5.0, QStringLiteral("0.0km")));
    // The drawing heights: ground plus bulge.
    EXPECT_NEAR(ground(5), bulge_m(5, 5), 0.002 * bulge_m(5, 5));
    EXPECT_EQ(ground(0), 0);
    EXPECT_EQ(ground(10), 0);
}

// The vertical scale: the lowest elevation at 98 % of the height; the top
// is the highest antenna or terrain, with 50 m more on a path of less than
// 50 m relief, plus the mid-path bulge, stretched by 1.75.
struct ScaleCase {
    const char* name;
    int hill_m;            // on every point between the units
    float height_m;        // antennas
    float threshold_m;     // FixElevThreshold
    double txTop_m;
};

TEST_F(LinkProfileDrawing, VerticalScaleAndAntennaTops) {
    for (const ScaleCase c : {ScaleCase{"flat", 0, 30, 0, 30}, ScaleCase{"hill of 100 m", 100, 30, 0, 30},
                              ScaleCase{"antenna top above sea level", 0, 1500, 1000, 1500}}) {
        SCOPED_TRACE(c.name);
        reset();
        FixElevThreshold() = c.threshold_m;
        const int hill_m = c.hill_m;
        makeNetwork([hill_m](int col, int) { return col > 22 && col < 28 ? hill_m : 0; }, 20, 30, c.height_m, 0, 0);
        ASSERT_EQ(DrawLinkProfileImage(image, 1, 2, 1), 10);
        const radiolink::LinkProfileState& ps = link().linkProfileState;
        EXPECT_DOUBLE_EQ(ps.TxTop, c.txTop_m);
        EXPECT_DOUBLE_EQ(ps.RxTop, c.txTop_m);
        // The antenna height travels back unflagged.
        EXPECT_EQ(double(link().propagationRecord.rxHeight_m), double(c.height_m));
        const double top = std::max<double>(c.txTop_m, hill_m) + (hill_m < 50 ? 50 : 0) + bulge_m(5, 5);
        EXPECT_FLOAT_EQ(ps.ElevMin, 0);
        EXPECT_NEAR(ps.ElevMax, 1.75 * top, 0.002 * top);
        EXPECT_FLOAT_EQ(ps.PicHeight, kHeight_px);
        EXPECT_FLOAT_EQ(ps.PicWidth, kWidth_px);
        EXPECT_FLOAT_EQ(ps.DistMax, 10);
        EXPECT_FLOAT_EQ(ProfileElevToY(0), 0.98f * kHeight_px);
        EXPECT_FLOAT_EQ(ProfileDistToX(10), (1 / 1.01f + 0.005f) * kWidth_px);
    }
}

// A 500 m ridge at mid-path of 40 km, 40 m antennas: the drawing against
// the scale functions and the Fresnel formula; line 3 reads the obstruction
// with its sign.
TEST_F(LinkProfileDrawing, RidgeProfilePixels) {
    makeNetwork(ridge, 30, 70, 40);
    ASSERT_EQ(DrawLinkProfileImage(image, 1, 2, 1), 40);
    ASSERT_EQ(link().propagationFailure.count, 0);
    const radiolink::LinkProfileState& ps = link().linkProfileState;

    // Ground and sky meet at the ridge's drawn height, earth bulge included.
    EXPECT_NEAR(ground(20), 500 + bulge_m(20, 20), 0.01 * bulge_m(20, 20));
    const int ridgeColumn = pictures::RoundPixel(ProfileDistToX(20));
    // The sky begins at the top of the scale, ElevMax; above it the picture
    // keeps its own colour.
    int firstBelowSky = -1;
    for (int y = pictures::RoundPixel(ProfileElevToY(ps.ElevMax)) + 1; y < kHeight_px; ++y)
        if (image.pixel(ridgeColumn, y) != radiolink::kSkyColour) {
            firstBelowSky = y;
            break;
        }
    EXPECT_NEAR(firstBelowSky, ProfileElevToY(float(ground(20))), 1.0);
    // Ground colour just below the ridge top, sky just above.
    EXPECT_EQ(at(ridgeColumn, ProfileElevToY(float(ground(20))) + 4), radiolink::kGroundColour);
    EXPECT_EQ(at(ridgeColumn, ProfileElevToY(float(ground(20))) - 4), radiolink::kSkyColour);

    // The upper F1 line, halfway along segments over the sea before the ridge.
    for (int i = 2; i <= 8; ++i) {
        const auto upperF1 = [&](int point) {
            const double d1_km = point;   // 1 km per interval
            return 40.0 + fresnel_m(1000, d1_km, 40 - d1_km);
        };
        const double y = (ProfileElevToY(float(upperF1(i - 1))) + ProfileElevToY(float(upperF1(i)))) / 2;
        EXPECT_TRUE(nearRow(ProfileDistToX(i - 0.5f), y, radiolink::kFresnelColour)) << "segment " << i;
    }

    // Magenta masts from the antenna tops down to the ground.
    for (double y = ProfileElevToY(float(ps.TxTop)) + 2; y < ProfileElevToY(0) - 1; y += 1)
        EXPECT_EQ(at(ProfileDistToX(0), y), radiolink::kMastColour) << "Tx mast, row " << y;
    for (double y = ProfileElevToY(float(ps.RxTop)) + 2; y < ProfileElevToY(0); y += 1)
        EXPECT_EQ(at(ProfileDistToX(40), y), radiolink::kMastColour) << "Rx mast, row " << y;

    // The worst clearance is the ridge, below the ray: negative.
    const double expected = (40 - ground(20)) / fresnel_m(1000, 20, 20);
    EXPECT_NEAR(link().linkSummary.WorstClearance, expected, 0.002 * std::fabs(expected));
    EXPECT_NEAR(link().linkSummary.WorstClearanceDistance, 20.0, 1e-4);
    radiolink::FillLinkDetailTexts(1, 2, 1, std::nullopt);
    EXPECT_EQ(link().linkDetailLines[2], QStringLiteral(" Propagation mode is diffraction, single obstruction, -") +
                                             FormatNumber(-expected, QStringLiteral("0.0")) + QStringLiteral("F1 at ") +
                                             FormatNumber(20.0, QStringLiteral("0.0km")));
    ASSERT_EQ(linkLineColours.size(), 1u);
    if (qEnvironmentVariableIsSet("VLT_KEEP_PICTURES")) image.save(QStringLiteral("ridge-profile.png"));
}

// Without a common net nothing is computed: no Fresnel zones, no clearance,
// no losses, the default antenna heights, and a grey level line and map
// line, where a computed link of 0 dB margin would be yellow.
TEST_F(LinkProfileDrawing, WithoutANetNothingIsComputed) {
    makeNetwork(ridge, 30, 70, 40);
    programSettings().link.Def_h1_m = 7;
    programSettings().link.Def_h2_m = 9;
    ASSERT_EQ(DrawLinkProfileImage(image, 1, 2, 0), 40);
    const radiolink::LinkState& s = link();
    EXPECT_FLOAT_EQ(s.linkSummary.WorstClearance, radiolink::kNoClearance);
    EXPECT_FLOAT_EQ(s.linkSummary.WorstClearanceDistance, 0);
    EXPECT_DOUBLE_EQ(s.linkProfileState.TxTop, 7);
    EXPECT_DOUBLE_EQ(s.linkProfileState.RxTop, 9);
    EXPECT_EQ(double(s.propagationRecord.refractivity_N), 301);
    for (int i = 0; i <= 40; ++i) EXPECT_EQ(s.pathProfile.pathLoss_dB(i), 0) << i;

    int fresnelPixels = 0;
    for (int y = 0; y < kHeight_px; ++y)
        for (int x = 0; x < kWidth_px; ++x) fresnelPixels += image.pixel(x, y) == radiolink::kFresnelColour;
    EXPECT_EQ(fresnelPixels, 0);
    for (int i : {1, 10, 20, 30, 39})
        EXPECT_EQ(at(ProfileDistToX(float(i)), ProfileElevToY(float(ground(i))) + 1), radiolink::kLevelNotComputed)
            << "point " << i;
    ASSERT_EQ(linkLineColours.size(), 1u);
    EXPECT_EQ(linkLineColours[0], radiolink::kLevelNotComputed);

    radiolink::FillLinkDetailTexts(1, 2, 0, std::nullopt);
    EXPECT_EQ(s.linkDetailLines[0], QStringLiteral(" Unable to show details"));
    EXPECT_EQ(s.linkDetailLines[1], QString());
    EXPECT_EQ(s.linkDetailLines[3], QString());
}

// With land cover, a forest between the units: the clutter band over the
// ground, a mark in the class colour, and none at the two ends.
TEST_F(LinkProfileDrawing, ClutterBandAndLandCoverMarks) {
    makeNetwork([](int, int) { return 0; }, 20, 30, 30);
    terrain::MapState& map = terrain::state();
    ASSERT_TRUE(map.UseLandCover);
    for (int c = 0; c < 101; ++c) map.landCoverGrid(c, 20) = 1;   // evergreen needleleaf, 15 m
    ASSERT_EQ(DrawLinkProfileImage(image, 1, 2, 1), 10);
    ASSERT_EQ(link().pathProfile.landCover(5), 1);
    const double h_m = terrain::GetLandHeight(1);
    const double g = ground(5);
    EXPECT_EQ(at(ProfileDistToX(5), ProfileElevToY(float(g + h_m / 2))),
              pictures::RgbOfProgramColour(terrain::GetLandCoverColor(1)));
    EXPECT_EQ(at(ProfileDistToX(4.5f), ProfileElevToY(float(g + h_m / 2))), radiolink::kClutterColour);
    EXPECT_EQ(at(ProfileDistToX(4.5f), ProfileElevToY(float(g + h_m)) - 3), radiolink::kSkyColour);
}

struct LevelCase {
    double level_dB;
    QRgb colour;
};

// Levels truncated to whole dB against the thresholds 47 and 53 (50 + dB):
// the green threshold itself is green, the yellow one red.
TEST(LinkProfileLevels, ColourByTheNetworkThresholds) {
    const network::NetworkStyle style;   // yellow -3 dB, green +3 dB
    for (const LevelCase c : {LevelCase{3.0, radiolink::kLevelGreen}, {40, radiolink::kLevelGreen},
                              {2.9, radiolink::kLevelYellow}, {0, radiolink::kLevelYellow},
                              {-2.9, radiolink::kLevelYellow}, {-3.0, radiolink::kLevelRed},
                              {-1000, radiolink::kLevelRed}})
        EXPECT_EQ(radiolink::LevelLineColour(c.level_dB, style), c.colour) << c.level_dB;
}

} // namespace
