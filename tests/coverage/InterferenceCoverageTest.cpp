// The interference plot over a flat map picture: two transmitters, a mobile
// moved block by block, the S/I and time-delay tests read back by pixel.
#include "coverage/InterferenceCoverage.h"

#include "core/TaskControl.h"
#include "coverage/OrderedRows.h"
#include "tests/coverage/PlotOnMapFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace coverage;
using plotonmap::Rgb;

namespace {

constexpr std::int32_t kArea = 0x00FF00;    // green
constexpr std::int32_t kRed = 255;
constexpr std::int32_t kYellow = 65535;
constexpr int kWanted = 1, kMobile = 2, kInterferer = 3;
// Centre of a block (14, 6) far from the transmitters at block size 5.
constexpr int kProbeX = 72, kProbeY = 32;
// A column of blocks (2) within the minimum signal from top to bottom.
constexpr int kNearX = 12;

class Interference : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        makeMap(100, 60, ground());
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
    virtual rendertest::ElevationAt ground() const {
        return [](int, int) { return 100; };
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
    for (int y : {2, 12, 17, 52}) EXPECT_EQ(persistentPixel(kNearX, y), Rgb(kRed)) << y;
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

// The probes sit in block column 2, painted red in every row by a plot that
// runs to its end (see SameSiteAndSystemFailsTheSITest); kProbeX's column is
// at the edge of the minimum signal and stays unpainted in rows 0..3.
TEST_F(Interference, AStopKeepsTheRowsDrawnAndPutsTheMobileBack) {
    QObject guard;
    std::vector<int> seen;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &guard, [&seen](int percent) {
        seen.push_back(percent);
        // Row 2 of 0..11: the rows before it are drawn.
        if (percent >= 15 && TaskGoesOn()) StopTask();
    });
    const PlotResult r = plot();
    EXPECT_EQ(r.end, PlotEnd::Stopped);
    EXPECT_FALSE(r.kept);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    // The plot ended in row 2 of 0..11: the progress never went further.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 18) << ::testing::PrintToString(seen);
    // Rows 0..2 stay on the picture as drawn, not made part of it; the rows
    // after the stop were never painted.
    EXPECT_EQ(pixel(kNearX, 2), Rgb(kRed));
    EXPECT_EQ(pixel(kNearX, 12), Rgb(kRed));
    EXPECT_NE(pixel(kNearX, 17), Rgb(kRed));
    EXPECT_NE(pixel(kNearX, 52), Rgb(kRed));
    EXPECT_NE(persistentPixel(kNearX, 2), Rgb(kRed));
    // They are still there once the window system has caught up (the task's
    // end lays the main window out again).
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(kNearX, 2), Rgb(kRed));
    EXPECT_EQ(pixel(kNearX, 12), Rgb(kRed));
    EXPECT_EQ(network::state().units[kMobile].longitude_deg, mobileLon);
    EXPECT_EQ(network::state().units[kMobile].latitude_deg, mobileLat);
    EXPECT_TRUE(messages.messages().empty());
}

// Two transmitters on different hills over rolling ground: blocks of every
// verdict, so that a row computed out of order or on another block's
// profile would show.
class InterferenceOnHills : public Interference {
protected:
    rendertest::ElevationAt ground() const override {
        return [](int c, int r) { return int(200 + 120 * std::sin(c / 6.0) * std::cos(r / 5.0)); };
    }
    void SetUp() override {
        Interference::SetUp();
        place(kWanted, 20, 20);
        place(kInterferer, 80, 45);
        network::state().systems[1].antennaHeight_m = 15;
    }
    void TearDown() override {
        SetCoverageThreadCount(0);
        Interference::TearDown();
    }
    QImage run(int threads) {
        SetCoverageThreadCount(threads);
        EXPECT_EQ(plot().end, PlotEnd::Completed);
        return map->Picture1->Picture().copy();
    }
};

TEST_F(InterferenceOnHills, OneThreadAndFourGiveTheSamePicture) {
    const QImage ground = map->Picture1->Picture().copy();
    for (const float delay_s : {0.0f, 5e-6f}) {
        coverageState().AcceptableDelay = delay_s;
        map->Picture1->setPicture(ground);
        const QImage one = run(1);
        map->Picture1->setPicture(ground);
        const QImage four = run(4);
        EXPECT_EQ(four, one) << "delay " << delay_s;
        // The plot is worth comparing: the area colour and the interference
        // (or delay) colour both show.
        int area = 0, other = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb p = one.pixel(x, y);
                area += p == Rgb(kArea) ? 1 : 0;
                other += (p == Rgb(kRed) || p == Rgb(kYellow)) ? 1 : 0;
            }
        EXPECT_GT(area, 0) << "delay " << delay_s;
        EXPECT_GT(other, 0) << "delay " << delay_s;
    }
}

// A transmitter off the map has no link to any block: the plot says so,
// naming it, and never ends "Completed." over nothing; both off are both
// named. A transmitter on the map starts the plot as before.
TEST_F(Interference, ATransmitterOffTheMapFailsNamingIt) {
    network::NetworkState& s = network::state();
    s.units[kWanted].name.set(QStringLiteral("Relais Crêt"));
    s.units[kInterferer].name.set(QStringLiteral("Voisin 2"));
    const QImage before = map->Picture1->Picture();
    const float onMapLon = s.units[kWanted].longitude_deg;
    const struct {
        bool wantedOff, interfererOff;
        const char* named;
    } cases[] = {
        {false, true, "interferer \"Voisin 2\" (off the map)"},
        {true, false, "wanted unit \"Relais Crêt\" (off the map)"},
        {true, true, "wanted unit \"Relais Crêt\" (off the map) and interferer \"Voisin 2\" (off the map)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        s.units[kWanted].longitude_deg = c.wantedOff ? 20 : onMapLon;
        s.units[kInterferer].longitude_deg = c.interfererOff ? 20 : onMapLon;
        const std::size_t shown = messages.messages().size();
        const PlotResult r = plot();
        EXPECT_EQ(r.end, PlotEnd::Failed);
        EXPECT_TRUE(r.failure.contains(QString::fromUtf8(c.named))) << r.failure.toStdString();
        EXPECT_TRUE(r.failure.contains(QStringLiteral("Nothing was plotted.")));
        ASSERT_EQ(messages.messages().size(), shown + 1);
        EXPECT_TRUE(messages.messages().back().text.contains(r.failure));
        EXPECT_TRUE(taskState().StatusText.contains(QStringLiteral("not completed")));
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_EQ(map->Picture1->Picture(), before);
    }
    s.units[kWanted].longitude_deg = onMapLon;
    s.units[kInterferer].longitude_deg = onMapLon;
    EXPECT_EQ(plot().end, PlotEnd::Completed);
}

// An interferer the map holds on its very edge or corner (where "Fit map to
// units" puts units) gets its profiles: the plot paints blocks and ends
// completed. In single precision a unit on the east or north edge fell past
// the builders' last column or row: no block was painted, yet the plot said
// "Completed.".
TEST_F(Interference, AnInterfererOnAnEdgeOrCornerOfTheMapPaintsItsBlocks) {
    const terrain::MapCorners k = terrain::state().mapCorners;
    const float lonMid = (k.lon1 + k.lon3) / 2, latMid = (k.lat3 + k.lat1) / 2;
    const struct {
        const char* name;
        float lon, lat;
    } places[] = {
        {"East", k.lon3, latMid}, {"North", lonMid, k.lat1}, {"NorthEast", k.lon3, k.lat1},
        {"SouthEast", k.lon3, k.lat3}, {"NorthWest", k.lon1, k.lat1}, {"SouthWest", k.lon1, k.lat3},
        {"West", k.lon1, latMid}, {"South", lonMid, k.lat3},
    };
    for (const auto& at : places) {
        SCOPED_TRACE(at.name);
        network::UnitRecord& interferer = network::state().units[kInterferer];
        interferer.longitude_deg = at.lon;
        interferer.latitude_deg = at.lat;
        map->Picture1->image().fill(Qt::black);
        const PlotResult r = plot();
        ASSERT_EQ(r.end, PlotEnd::Completed) << r.failure.toStdString();
        const QImage& image = map->Picture1->image();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                painted += c == (Rgb(kArea) & 0xFFFFFF) || c == (Rgb(kRed) & 0xFFFFFF) ? 1 : 0;
            }
        EXPECT_GT(painted, 0);
    }
    EXPECT_TRUE(messages.messages().empty());
}

// A plot in which a transmitter still gets no profile to any block says so
// and names it; it never ends as completed with nothing painted.
TEST_F(Interference, NoProfileToAnyBlockIsSaidNotCompleted) {
    network::state().units[kWanted].name.set(QStringLiteral("Wanted"));
    network::state().units[kInterferer].name.set(QStringLiteral("Other"));
    // A map of no size: the grid builders make no profile at all.
    terrain::state().mapHeader.size = 0;
    const PlotResult r = plot();
    EXPECT_EQ(r.end, PlotEnd::Failed);
    EXPECT_EQ(r.failure, QStringLiteral("No block of the picture got a terrain profile from \"Wanted\" and \"Other\": "
                                        "the picture's blocks or the unit lie off the map's elevation grid."));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(r.failure));
    EXPECT_NE(taskState().StatusText, QStringLiteral("Completed."));
}

} // namespace
