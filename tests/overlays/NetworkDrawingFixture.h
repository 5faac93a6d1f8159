#pragma once
// A program with every part joined, a flat synthetic map drawn as a 2D map
// picture by the renderer, and networks whose link matrix the real link
// computation fills: unit pairs on vertical lines of the picture, each pair
// as far apart as the others over the same flat ground, so that their
// margins differ by exactly what their systems' receiver thresholds differ.
#include "app/SubsystemConnections.h"
#include "core/ProgramSettings.h"
#include "core/TaskControlForTests.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "network/NetworkModel.h"
#include "pictures/MapOverlays.h"
#include "pictures/MapPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"
#include "views/View3D.h"

#include <QLabel>

#include <array>

namespace networkdrawingtest {

// Picture rows of the upper and lower unit of every pair, and the rows
// probed between them (clear of the markers).
inline constexpr int kUpperRow = 15;
inline constexpr int kLowerRow = 125;
inline constexpr int kProbeTop = 40;
inline constexpr int kProbeBottom = 100;
inline constexpr int kMapColumns = 180;
inline constexpr int kMapRows = 140;
inline constexpr float kGround_m = 100;
// Receiver threshold of the systems before the offsets, dBm.
inline constexpr float kBaseThreshold_dBm = -90;

// The picture column of pair k = 1..6.
inline int pairColumn(int k) { return 15 + 30 * (k - 1); }

class NetworkDrawingTest : public rendertest::PictureWindowTest {
protected:
    frmPic* map = nullptr;
    float savedNetHeight_m = 0;

    void SetUp() override {
        PictureWindowTest::SetUp();
        ConnectSubsystems(main);
        savedNetHeight_m = programSettings().views.NetHeight_m;
        programSettings().editors.UnitShowIfMember = 0;
        programSettings().overlays.DrawObject = false;
        const QString colours = path(QStringLiteral("colours.dat"));
        testsupport::WriteFile(colours, rendertest::TestColourFile(1, 1, 0));
        pictures::colorScales().ElevationColorFile = colours;
        pictures::BuildColorTables();
        rendertest::SetMap(kMapColumns, kMapRows, [](int, int) { return int(kGround_m); });
        drawMap();
    }
    void TearDown() override {
        programSettings().views.NetHeight_m = savedNetHeight_m;
        if (TaskGoesOn()) EndTask();
        PictureWindowTest::TearDown();
    }

    void drawMap() {
        const pictures::MapDrawResult r = pictures::DrawMapPictureWithResult(map);
        ASSERT_EQ(r.outcome, pictures::MapDrawOutcome::Drawn) << r.error.toStdString();
        map = r.window;
        SetTaskCodeForTests(0);
    }

    // The same flat map centred on longitude 0, latitude 0.
    void mapAroundTheOrigin() {
        terrain::MapHeader& header = terrain::state().mapHeader;
        header.lon = 0;
        header.lat = 0;
        terrain::ComputeMapCorners(header);
        drawMap();
    }

    // Unit u enabled on the ground at pixel (x, y) of the map picture.
    void place(int u, int x, int y) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*map, float(x), float(y), lon, lat));
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        unit.elevation_m = kGround_m;
        unit.flags = network::kUnitEnabled;
    }
    static void join(int net, int u, std::int16_t system) {
        network::state().membership(net, u) = network::kMemberBit;
        network::state().systemNumber(net, u) = system;
    }
    static void weakSystems() {
        network::NetworkState& s = network::state();
        for (int k = 1; k <= s.systems.count(); ++k) {
            s.systems[k].txPower_W = 1;
            s.systems[k].rxThreshold_dBm = kBaseThreshold_dBm;
            s.systems[k].antennaHeight_m = 10;
        }
    }
    // The direct entry of units a < b in the net, from a run of the link
    // computation over every net.
    static int computedQuality(int net, int a, int b) {
        radiolink::ComputeNetworkLinks(1);
        const int q = radiolink::state().linkMatrix.at(net, b, a);
        EndTask();
        return q;
    }
    // Yellow threshold Y = q0 and green G = q0 + 4 (matrix values).
    static void setStyle(int q0, bool red, bool dark) {
        network::NetworkStyle& style = network::state().style;
        style.bytes[0] = std::uint8_t(q0 | (red ? 0x80 : 0));
        style.bytes[1] = std::uint8_t((q0 + 4) | 0x80);
        style.bytes[2] = std::uint8_t(0x80 | (dark ? 0x01 : 0));
        style.propagationMode = 0;
    }

    // Six voice nets of one pair each (units 2k - 1 above 2k, system k), with
    // margins that put pair k in class k. Returns the pairs' direct entries.
    std::array<int, 6> sixClassNetwork(bool dark) {
        network::state() = network::NetworkState{};
        network::ReDimNetwork(6, 12, 6);
        weakSystems();
        for (int k = 1; k <= 6; ++k) {
            place(2 * k - 1, pairColumn(k), kUpperRow);
            place(2 * k, pairColumn(k), kLowerRow);
            join(k, 2 * k - 1, std::int16_t(k));
            join(k, 2 * k, std::int16_t(k));
        }
        const int q0 = computedQuality(1, 1, 2);
        EXPECT_TRUE(q0 >= 10 && q0 <= 80) << "the pairs' margin, 50 + dB: " << q0;
        // Class 1: Y - 6, 2: Y - 2, 3: Y + 1, 4: G + 1, 5: G + 4, 6: G + 8.
        const std::array<int, 6> offsets_dB{-6, -2, 1, 5, 8, 12};
        for (int k = 1; k <= 6; ++k)
            network::state().systems[k].rxThreshold_dBm = kBaseThreshold_dBm - float(offsets_dB[std::size_t(k - 1)]);
        setStyle(q0, true, dark);
        radiolink::ComputeNetworkLinks(1);
        std::array<int, 6> q{};
        for (int k = 1; k <= 6; ++k) q[std::size_t(k - 1)] = radiolink::state().linkMatrix.at(k, 2 * k, 2 * k - 1);
        EndTask();
        pictures::ClearMapOverlays();
        return q;
    }

    // Units 1 and 2 in nets 1 and 2: class 6 through the good net's system,
    // 10 dB below the yellow threshold with red lines off through the other.
    void twoNetPair(bool goodNetFirst) {
        network::state() = network::NetworkState{};
        network::ReDimNetwork(2, 2, 2);
        weakSystems();
        place(1, pairColumn(1), kUpperRow);
        place(2, pairColumn(1), kLowerRow);
        const std::int16_t good = 1, bad = 2;
        for (int net = 1; net <= 2; ++net) {
            const std::int16_t system = (net == 1) == goodNetFirst ? good : bad;
            join(net, 1, system);
            join(net, 2, system);
        }
        const int q0 = computedQuality(1, 1, 2);
        network::state().systems[good].rxThreshold_dBm = kBaseThreshold_dBm - 12;
        network::state().systems[bad].rxThreshold_dBm = kBaseThreshold_dBm + 10;
        setStyle(q0, false, false);
        pictures::ClearMapOverlays();
    }

    // A 3D picture window of the current map, `size` pixels, keeping the
    // default view (as a 3D picture drawn now would); its picture is blank.
    frmPic* open3DPicture(QSize size) {
        frmPic* w = pictures::LoadPictureFile(QString(), PicType::View3D);
        w->Picture1->setPictureSize(size.width(), size.height());
        w->Source = QStringLiteral("3D view");
        const terrain::MapState& m = terrain::state();
        const terrain::MapCorners& k = m.mapCorners;
        w->lon1 = k.lon1, w->lat1 = k.lat1, w->lon2 = k.lon2, w->lat2 = k.lat2;
        w->lon3 = k.lon3, w->lat3 = k.lat3, w->lon4 = k.lon4, w->lat4 = k.lat4;
        views::ViewParameters v;
        views::SetDefaultViewParameters(v, size);
        v.hmoy = m.mapHeader.hmoy;
        const int lastColumn = kMapColumns - 1, lastRow = kMapRows - 1;
        const views::ViewTerms terms = views::DeriveViewTerms(v, lastColumn, lastRow);
        w->amplx = v.amplx, w->phi = v.phi, w->theta = v.theta, w->disto = v.disto, w->aper = v.aper;
        w->size = v.size, w->ofx = v.ofx, w->ofy = v.ofy, w->hmoy = v.hmoy;
        w->w3 = float(lastColumn), w->h3 = float(lastRow), w->q3 = terms.q3;
        return w;
    }

    QRgb drawn(int x, int y) const { return map->Picture1->image().pixel(x, y); }
    QRgb underneath(int x, int y) const { return map->Picture1->Picture().pixel(x, y); }
    QLabel* label(int u) const { return map->Label4[std::size_t(u)]; }
};

} // namespace networkdrawingtest
