// The interference plot over a flat map picture: two transmitters, a mobile
// moved block by block, the S/I and time-delay tests read back by pixel.
#include "coverage/InterferenceCoverage.h"

#include "core/TaskControl.h"
#include "tests/coverage/PlotOnMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace coverage;
using plotonmap::Rgb;

namespace {

constexpr std::int32_t kArea = 0x00FF00;    // green
constexpr std::int32_t kRed = 255;
constexpr std::int32_t kYellow = 65535;
constexpr int kWanted = 1, kMobile = 2, kInterferer = 3;
// Centre of a block (14, 6) far from the transmitters at block size 5.
constexpr int kProbeX = 72, kProbeY = 32;

class Interference : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        makeMap(100, 60, [](int, int) { return 100; });
        network::ReDimNetwork(1, 3, 2);
        for (int u = 1; u <= 3; ++u) join(1, u, 1);
        // The same site and system, on the sample point of block (4, 6).
        place(kWanted, 22.5, 32.5);
        place(kInterferer, 22.5, 32.5);
        place(kMobile, 50, 50);
        setPair(kWanted, kMobile, 1);
        network::state().coverage.ThresholdMode = 1;   // dBm
        network::state().coverage.ColorArea = kArea;
        CoverageState& cs = coverageState();
        cs.InterfererUnit = kInterferer;
        cs.CoverageLowThreshold = -107;
        cs.MinimumSI = 10;
        cs.InterferenceColor = kRed;
        cs.DelayColor = kYellow;
        pictures::state().SilentKeep = true;
        mobileLon = network::state().units[kMobile].longitude_deg;
        mobileLat = network::state().units[kMobile].latitude_deg;
    }
    PlotResult plot() {
        pictures::state().SilentKeep = true;
        return DrawInterferenceCoverage();
    }
    float mobileLon = 0, mobileLat = 0;
};

TEST_F(Interference, SameSiteAndSystemFailsTheSITest) {
    const PlotResult r = plot();
    ASSERT_EQ(r.end, PlotEnd::Completed);
    EXPECT_TRUE(r.kept);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), Rgb(kRed));
    EXPECT_EQ(persistentPixel(2, 2), Rgb(kRed));
    // The block holding both transmitters has no profile: left unpainted.
    EXPECT_NE(persistentPixel(22, 32), Rgb(kRed));
    EXPECT_EQ(network::state().units[kMobile].longitude_deg, mobileLon);
    EXPECT_EQ(network::state().units[kMobile].latitude_deg, mobileLat);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Interference, MinimumSIZeroPaintsEqualLevelsInTheAreaColour) {
    coverageState().MinimumSI = 0;
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), Rgb(kArea));
}

TEST_F(Interference, DelayTestWithTakeOffTimes) {
    coverageState().AcceptableDelay = 1e-6f;
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), Rgb(kYellow));
    // The wanted transmitter 3 microseconds late: 900 m beyond the 300 m allowed.
    coverageState().WantedTakeOffTime = 3e-6f;
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), Rgb(kRed));
}

TEST_F(Interference, AWeakWantedUnderAStrongInterferer) {
    // The wanted transmitter's own system sends a nanowatt.
    network::state().systemNumber(1, kWanted) = 2;
    network::state().systems[2].txPower_W = 1e-9f;
    const QRgb ground = persistentPixel(kProbeX, kProbeY);
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), ground);
    // Simulcast: the interferer alone serves the block, and dominates.
    coverageState().AcceptableDelay = 1e-6f;
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(kProbeX, kProbeY), Rgb(kArea));
}

TEST_F(Interference, OnlyTheSelectionIsPlotted) {
    map->Shape2.setGeometry(0, 0, 50, 30);   // the top-left quarter
    coverageState().PlotInSelection = true;
    ASSERT_EQ(plot().end, PlotEnd::Completed);
    EXPECT_EQ(persistentPixel(12, 12), Rgb(kRed));
    EXPECT_EQ(persistentPixel(47, 27), Rgb(kRed));     // block centre (47.5, 27.5) inside
    EXPECT_NE(persistentPixel(52, 12), Rgb(kRed));     // centre 52.5 right of the selection
    EXPECT_NE(persistentPixel(12, 32), Rgb(kRed));
    EXPECT_NE(persistentPixel(kProbeX, kProbeY), Rgb(kRed));
}

TEST_F(Interference, AStopKeepsTheRowsDrawnAndPutsTheMobileBack) {
    QObject guard;
    std::vector<int> seen;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &guard, [&seen](int percent) {
        seen.push_back(percent);
        // Row 2 of 0..11: the rows before it are drawn.
        if (percent >= 15 && TaskCode() != 0) StopTask();
    });
    const PlotResult r = plot();
    EXPECT_EQ(r.end, PlotEnd::Stopped);
    EXPECT_FALSE(r.kept);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    // The plot ended in row 2 of 0..11: the progress never went further.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 18) << ::testing::PrintToString(seen);
    EXPECT_NE(persistentPixel(kProbeX, 2), Rgb(kRed));
    EXPECT_EQ(network::state().units[kMobile].longitude_deg, mobileLon);
    EXPECT_EQ(network::state().units[kMobile].latitude_deg, mobileLat);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Interference, ATransmitterOffTheMapEndsSilently) {
    network::state().units[kInterferer].longitude_deg = 20;
    const PlotResult r = plot();
    EXPECT_EQ(r.end, PlotEnd::NotStarted);
    EXPECT_EQ(TaskCode(), 0);
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
