// The Fresnel clearance plot on the 2D map picture: a microwave hop from a
// hill, a picture that is not the map's refused, a stop that keeps the
// sides finished.
#include "coverage/FresnelCoverage.h"

#include "core/TaskControl.h"
#include "pictures/OpenPicture.h"
#include "tests/coverage/PlotOnMapFixture.h"

#include <QMdiArea>
#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;
using plotonmap::Rgb;

namespace {

constexpr std::int32_t kColour = 0x0000FF;   // red
constexpr int kCentre = 1, kMobile = 2;

// A round hill 300 m above a 100 m plain, at the middle of a 121 x 121 map
// of 12 km.
int hill(int c, int r) {
    const double d2 = (c - 60.0) * (c - 60.0) + (r - 60.0) * (r - 60.0);
    return int(100 + 300 * std::exp(-d2 / 200.0));
}

class Fresnel : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        makeMap(121, 121, hill, 12);
        network::ReDimNetwork(1, 2, 2);
        join(1, kCentre, 1);
        join(1, kMobile, 2);
        network::state().systems[1].antennaHeight_m = 30;
        network::state().systems[2].antennaHeight_m = 10;
        network::state().nets[1].minFrequency_MHz = 10000;
        network::state().nets[1].maxFrequency_MHz = 10500;
        place(kCentre, 60, 60);
        place(kMobile, 10, 10);
        setPair(kCentre, kMobile, 1);
        network::CoverageSettings& cov = network::state().coverage;
        cov.AztMin = 0;
        cov.AztMax = 360;
        cov.DMin = 0.001f;
        cov.DMax = 1000;
        cov.ColorArea = kColour;
        activate(map);
    }
    static void activate(frmPic* w) {
        if (QMdiArea* area = w->mdiArea()) area->setActiveSubWindow(w);
    }
    int paintedPixels(bool persistent) const {
        const QImage& img = persistent ? map->Picture1->Picture() : map->Picture1->image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == Rgb(kColour) ? 1 : 0;
        return n;
    }
};

TEST_F(Fresnel, AHopFromAHillPaintsTheBandAndIsKept) {
    pictures::state().SilentKeep = true;
    const PlotResult r = DrawFresnelCoverage();
    ASSERT_EQ(r.end, PlotEnd::Completed);
    EXPECT_TRUE(r.kept);
    EXPECT_GT(paintedPixels(true), 50);
    // The hill's own slope next to the centre is never painted.
    EXPECT_NE(persistentPixel(61, 60), Rgb(kColour));
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Fresnel, APictureThatIsNotTheMapIsRefused) {
    frmPic* other = pictures::LoadPictureFile(QString(), -1);
    ASSERT_NE(other, nullptr);
    other->Pictype = PicType::Calibrated;   // a scanned map, say: not the map's 2D picture
    activate(other);
    const QImage before = other->Picture1->image();
    const PlotResult r = DrawFresnelCoverage();
    EXPECT_EQ(r.end, PlotEnd::NotStarted);
    EXPECT_FALSE(TaskGoesOn());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("2D map picture")));
    EXPECT_EQ(other->Picture1->image(), before);
}

TEST_F(Fresnel, AStopKeepsWhatTheRaysPainted) {
    // Count the rays through the progress bar and stop in the second side.
    QObject guard;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &guard, [](int percent) {
        if (percent >= 30 && TaskGoesOn()) StopTask();
    });
    const PlotResult r = DrawFresnelCoverage();
    EXPECT_EQ(r.end, PlotEnd::Stopped);
    EXPECT_FALSE(r.kept);
    const int shown = paintedPixels(false);
    EXPECT_GT(shown, 0);
    // The same plot to its end paints more.
    QObject::disconnect(&TaskNotifier::instance(), nullptr, &guard, nullptr);
    pictures::state().SilentKeep = true;
    ASSERT_EQ(DrawFresnelCoverage().end, PlotEnd::Completed);
    EXPECT_GT(paintedPixels(true), shown);
}

// A centre off the map (or where it holds no data) has no ray to walk: the
// plot fails naming it instead of ending without a word.
TEST_F(Fresnel, ACentreOffTheMapFailsNamingIt) {
    network::state().units[kCentre].name.set(QStringLiteral("Pic Sud"));
    network::state().units[kCentre].longitude_deg += 1.0f;
    const QImage before = map->Picture1->Picture();
    const PlotResult r = DrawFresnelCoverage();
    EXPECT_EQ(r.end, PlotEnd::Failed);
    EXPECT_EQ(r.failure, QStringLiteral("The centre unit lies where the map holds no ground for it: \"Pic Sud\" "
                                        "(off the map). Nothing was plotted."));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(r.failure));
    EXPECT_EQ(map->Picture1->Picture(), before);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(Fresnel, NoNetOrTheSameUnitTwiceEndsSilently) {
    setPair(kCentre, kCentre, 1);
    EXPECT_EQ(DrawFresnelCoverage().end, PlotEnd::NotStarted);
    setPair(kCentre, kMobile, 0);
    EXPECT_EQ(DrawFresnelCoverage().end, PlotEnd::NotStarted);
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
