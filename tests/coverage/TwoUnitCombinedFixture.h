#pragma once
// The ground the combined-coverage plot tests share: a 2D map picture (drawn
// by each test from its own terrain), two fixed units of one net painted red
// and blue and a mobile on it, the combined plot's state and options set for
// them, and everything put back afterwards.
#include "tests/pictures/RenderFixtures.h"

#include "core/ComputationLibrary.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/OrderedRows.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QPointF>

#include <array>
#include <cstdint>

namespace combinedtest {

inline const QRgb kUnit1Colour = qRgb(255, 0, 0);
inline const QRgb kUnit2Colour = qRgb(0, 0, 255);

class TwoUnitPlotTest : public rendertest::PictureWindowTest {
protected:
    // The program folder inside the test's folder, so that covlog.txt lands
    // there; the computation library stays where it was built.
    void useOwnProgramFolder() {
        savedProgramFolder = platform::ProgramFolder();
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        platform::SetProgramFolder(dir.filePath(QStringLiteral("program")));
        complib::SetLibraryPath(QDir(savedProgramFolder).filePath(QStringLiteral("libvltdlx32.so")));
        programSettings().overlays.DrawObject = false;
    }

    // Draws the map in memory as its 2D map picture (`window`, its pixels in
    // `map`), which must come out `size` pixels.
    void drawMapPicture(const QSize& size) {
        const pictures::MapDrawResult drawn = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(drawn.outcome, pictures::MapDrawOutcome::Drawn) << drawn.error.toStdString();
        window = drawn.window;
        ASSERT_EQ(window->Picture1->image().size(), size);
        map = window->Picture1->Picture().convertToFormat(QImage::Format_RGB32);
    }

    // Units 1 (red) and 2 (blue) and the mobile 3 at these pixels, all on
    // ground_m, members of net 1 with system 1 (of `systems` systems); the
    // combined plot for mobile 3 in net 1 in dBm, solid blocks of block_px,
    // every other option off.
    void setUpUnitsAndPlot(const std::array<QPointF, 3>& at, float ground_m, std::int16_t block_px,
                           std::int16_t systems = 1) {
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 3, systems);
        network::NetworkState& s = network::state();
        for (int u = 1; u <= 3; ++u) {
            placeUnit(u, float(at[std::size_t(u - 1)].x()), float(at[std::size_t(u - 1)].y()));
            s.membership(1, u) = network::kMemberBit;
            s.systemNumber(1, u) = 1;
            s.units[u].elevation_m = ground_m;
        }
        s.units[1].backColor = pictures::ScaleRgb(255, 0, 0);
        s.units[2].backColor = pictures::ScaleRgb(0, 0, 255);
        s.unitExtras[1].coverageBits = 1;
        s.unitExtras[2].coverageBits = 1;
        s.CovFile = dir.filePath(QStringLiteral("plots/net.cov"));
        QDir(dir.path()).mkpath(QStringLiteral("plots"));

        savedState = coverage::coverageState();
        coverage::CoverageState& cs = coverage::coverageState();
        cs.CombinedMobile = 3;
        cs.CombinedNet = 1;
        cs.CombinedSignalUnit = coverage::kDbm;
        cs.CombinedSignalRange[coverage::kDbm] = {-140, -60};
        cs.MinimumSI = 0;
        cs.PlotInSelection = false;
        savedOptions = coverage::CoverageOptions();
        coverage::SetCoverageOption(0xFFFF, false);
        coverage::SetCoverageOption(coverage::CoverageOption::SolidBlocks, true);
        savedBlock = programSettings().coverage.CombSize_px;
        programSettings().coverage.CombSize_px = block_px;
        for (int i = 0; i < 12; ++i) pictures::colorScales().SignalColorTable[std::size_t(i)] = rendertest::TestColour(i);
        pictures::colorScales().LegendPlace = 0;
        pictures::state().ColorScaleKind = 0;
        coverage::SetCoverageThreadCount(0);
    }

    void TearDown() override {
        coverage::combinedCoverageHooks() = coverage::CombinedCoverageHooks{};
        coverage::SetCoverageThreadCount(0);
        coverage::coverageState() = savedState;
        coverage::SetCoverageOption(0xFFFF, false);
        coverage::SetCoverageOption(savedOptions, true);
        programSettings().coverage.CombSize_px = savedBlock;
        network::state() = network::NetworkState{};
        if (!savedProgramFolder.isEmpty()) platform::SetProgramFolder(savedProgramFolder);
        PictureWindowTest::TearDown();
    }

    void placeUnit(int u, float x, float y) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*window, x, y, lon, lat));
        network::state().units[u].longitude_deg = lon;
        network::state().units[u].latitude_deg = lat;
    }

    frmPic* window = nullptr;
    QImage map;   // the map picture before any plot
    QString savedProgramFolder;
    coverage::CoverageState savedState;
    std::uint16_t savedOptions = 0;
    std::int16_t savedBlock = 5;
};

} // namespace combinedtest
