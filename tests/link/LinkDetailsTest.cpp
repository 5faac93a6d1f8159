// The radio link window's refresh of a link: the profile drawn into a
// picture box, the picture's horizontal scale in profile points and the
// detail texts, with the computation library of the build.
#include "LinkFixture.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/MagneticDeclination.h"
#include "coordinates/MagneticModel.h"
#include "link/LinkDetails.h"
#include "link/LinkProfileDrawing.h"
#include "link/LinkProfilePicture.h"
#include "pictures/PictureBox.h"
#include "platform/ProgramFolder.h"

#include <cmath>

using namespace linktest;

namespace {

constexpr int kWidth_px = 1000;
constexpr int kHeight_px = 400;

class LinkDetails : public LinkTest {
protected:
    PictureBox picture;

    void SetUp() override {
        LinkTest::SetUp();
        picture.setPictureSize(kWidth_px, kHeight_px);
        picture.setBackColor(Qt::white);
        // 10 km over the sea at 1000 MHz, units 1 and 2 of net 1, 30 m antennas.
        makeExactMap(101, 101, 100.0, [](int, int) { return 0; });
        placeOnExactMap(1, 20, 20);
        placeOnExactMap(2, 30, 20);
        join(1, 1);
        join(1, 2);
        network::NetRecord& net = network::state().nets[1];
        net.minFrequency_MHz = 1000;
        net.maxFrequency_MHz = 1000;
        network::state().systems[1].antennaHeight_m = 30;
    }

    int pixelsOf(QRgb colour) const {
        int count = 0;
        const QImage& image = picture.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
        return count;
    }
};

TEST_F(LinkDetails, DrawsScalesAndDescribesTheLink) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    const radiolink::LinkState& s = link();
    ASSERT_EQ(s.pathProfile.intervals(), 10);
    EXPECT_GT(pixelsOf(radiolink::kSkyColour), kWidth_px * kHeight_px / 2);
    EXPECT_GT(pixelsOf(radiolink::kFresnelColour), 0);

    // A column reads as the point drawn there, within 0.00005 n.
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(radiolink::ProfilePointAtX(radiolink::ProfileDistToX(float(i))), i, 0.0005 + 1e-4) << i;
    EXPECT_FLOAT_EQ(s.linkProfileState.UserScaleLeft, -0.05f);
    EXPECT_FLOAT_EQ(s.linkProfileState.UserScaleWidth, 10.1f);

    EXPECT_TRUE(s.linkDetailLines[0].startsWith(QStringLiteral(" Distance between ")));
    // The program ships the declination model: the magnetic azimuth is the
    // true one less the declination at A.
    const network::UnitRecord& a = network::state().units[1];
    const std::optional<double> declination =
        coords::MagneticDeclinationNow(a.latitude_deg, a.longitude_deg, a.elevation_m);
    ASSERT_TRUE(declination.has_value()) << coords::MagneticModelProblem().toStdString();
    EXPECT_TRUE(s.linkDetailLines[0].contains(QStringLiteral(", Magnetic North Azimuth = ") +
                                              FormatAzimuth(s.linkSummary.ForwardAzimuth - *declination) +
                                              QStringLiteral(", Elevation angle = ")))
        << s.linkDetailLines[0].toStdString();
    EXPECT_TRUE(s.linkDetailLines[2].startsWith(QStringLiteral(" Propagation mode is line-of-sight")));
    EXPECT_TRUE(s.linkDetailLines[3].startsWith(QStringLiteral(" Average frequency is ")));
    EXPECT_TRUE(s.lossParts[0].startsWith(QStringLiteral("Free Space = ")));
}

// Without the model's coefficient file there is no magnetic azimuth; the
// rest of line 1 is unchanged.
TEST_F(LinkDetails, WithoutTheDeclinationModelNoMagneticAzimuth) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    const QString withModel = link().linkDetailLines[0];
    const QString programFolder = platform::ProgramFolder();
    complib::SetLibraryPath(complib::LibraryPath());   // the library stays where it is
    platform::SetProgramFolder(dir.path());
    coords::ReloadMagneticModel();
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    const QString withoutModel = link().linkDetailLines[0];
    platform::SetProgramFolder(programFolder);
    coords::ReloadMagneticModel();

    EXPECT_FALSE(withoutModel.contains(QStringLiteral("Magnetic")));
    const qsizetype from = withModel.indexOf(QStringLiteral(", Magnetic North Azimuth = "));
    const qsizetype to = withModel.indexOf(QStringLiteral(", Elevation angle = "));
    ASSERT_GT(from, 0);
    EXPECT_EQ(withoutModel, withModel.left(from) + withModel.mid(to));
}

// Without a profile (a unit off the map) the picture is only cleared and
// the texts keep what they said.
TEST_F(LinkDetails, WithoutAProfileTheTextsStay) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    const std::array<QString, 4> before = link().linkDetailLines;
    placeUnit(2, 10.0, 10.0);
    radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    EXPECT_EQ(link().linkDetailLines, before);
    EXPECT_EQ(pixelsOf(qRgb(255, 255, 255)), kWidth_px * kHeight_px);
    EXPECT_EQ(radiolink::DrawLinkProfile(&picture, 1, 2, 1), 0);
}

// Without a common net the profile is drawn and scaled, the texts say the
// details cannot be shown.
TEST_F(LinkDetails, WithoutANet) {
    radiolink::ComputeLinkDetails(&picture, 1, 2, 0);
    EXPECT_EQ(link().linkDetailLines[0], QStringLiteral(" Unable to show details"));
    EXPECT_FLOAT_EQ(link().linkProfileState.UserScaleWidth, 10.1f);
    EXPECT_EQ(pixelsOf(radiolink::kFresnelColour), 0);
    EXPECT_GT(pixelsOf(radiolink::kLevelNotComputed), 0);
}

} // namespace
