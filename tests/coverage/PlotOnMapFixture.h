#pragma once
// A program with every part joined, a synthetic map drawn as its 2D map
// picture, and a network of one net whose units stand on pixels of that
// picture: the ground the interference and Fresnel plots run over.
#include "app/SubsystemConnections.h"
#include "core/ProgramSettings.h"
#include "core/TaskControlForTests.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"
#include "terrain/RawCellReaders.h"

#include <QMdiArea>

namespace plotonmap {

class PlotOnMapTest : public rendertest::PictureWindowTest {
protected:
    frmPic* map = nullptr;
    // makeMap draws the map in the program's default elevation colours
    // instead of black (the tests that read plot colours by pixel keep it
    // black, so that no map colour can be mistaken for a plot colour).
    bool colouredMap = false;

    void SetUp() override {
        PictureWindowTest::SetUp();
        ConnectSubsystems(main);
        programSettings().overlays.DrawObject = false;
        WriteSetting(QStringLiteral("NotAskGray"), QStringLiteral("1"));
        coverage::coverageState() = coverage::CoverageState{};
        programSettings().coverage.CombSav = coverage::CoverageOption::SolidBlocks;
        programSettings().coverage.CombSize_px = 5;
        pictures::state().SilentKeep = false;
        network::state() = network::NetworkState{};
    }
    void TearDown() override {
        if (TaskGoesOn()) EndTask();
        PictureWindowTest::TearDown();
    }

    // The map (columns x rows, `size` km north-south) and its picture.
    void makeMap(int columns, int rows, const rendertest::ElevationAt& f, float size_km = 10) {
        rendertest::SetMap(columns, rows, f);
        terrain::state().mapHeader.size = size_km;
        terrain::state().UseLandCover = false;
        terrain::state().SRTMuse = 0;
        terrain::ComputeMapCorners(terrain::state().mapHeader);
        // As loading a map does; without it the map is drawn black.
        if (colouredMap) pictures::BuildColorTables();
        const pictures::MapDrawResult r = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(r.outcome, pictures::MapDrawOutcome::Drawn) << r.error.toStdString();
        map = r.window;
        SetTaskCodeForTests(0);
        pictures::state().CurrentPicture = map;
    }

    // Unit u enabled at pixel (x, y) of the map picture, on the map's ground.
    void place(int u, double x, double y) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*map, float(x), float(y), lon, lat));
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        const int c = int(x), r = terrain::state().elevationGrid.lastRow() - int(y);
        unit.elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r);
        unit.flags = network::kUnitEnabled;
    }
    static void join(int net, int u, std::int16_t system) {
        network::state().membership(net, u) = network::kMemberBit;
        network::state().systemNumber(net, u) = system;
    }
    static void setPair(std::int16_t centre, std::int16_t mobile, std::int16_t net) {
        radiolink::state().linkPair = radiolink::LinkPair{centre, mobile, net};
    }

    QRgb pixel(int x, int y) const { return map->Picture1->image().pixel(x, y); }
    QRgb persistentPixel(int x, int y) const { return map->Picture1->Picture().pixel(x, y); }
};

inline QRgb Rgb(std::int32_t colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

} // namespace plotonmap
