#pragma once
// Every link test starts from a fresh network, current map, link state and
// clutter table, with a private settings store and no task running.
#include "coordinates/CoordinateState.h"
#include "core/ComputationLibrary.h"
#include "core/FixElevThreshold.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "vltdlx32/PropagationCall.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace linktest {

// Degrees per grid interval of the exact maps: a power of two, so that grid
// positions of units placed on the map come back exactly in single precision.
inline constexpr double kExactStep_deg = 1.0 / 64;
inline constexpr double kExactWest_deg = 7.0;
inline constexpr double kExactSouth_deg = 45.0;

class LinkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        SetSettingsFilePath(QString());
    }

    void reset() {
        network::state() = network::NetworkState{};
        network::neighbours() = network::Neighbours{};
        network::ReDimNetwork(3, 10, 3);
        terrain::state() = terrain::MapState{};
        terrain::state().mapHeader = terrain::DefaultMapHeader();
        terrain::neighbours() = terrain::MapNeighbours{};
        ASSERT_TRUE(terrain::ReallocateMapGrids(terrain::kStartGridSide, terrain::kStartGridSide));
        terrain::clutterTable() = terrain::ClutterTable{};
        radiolink::state() = radiolink::LinkState{};
        radiolink::SetNetworkLinksClock({});
        coordinateState().grid = ResetGridParameters();
        complib::SetLibraryPath(QString());
        FixElevThreshold() = 0;
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        SetTaskCodeForTests(0);
    }

    // A map of `columns` by `rows` grid points whose point (c, r) lies at
    // longitude 7 + c / 64 and latitude 45 + r / 64, `size_km` from south to
    // north, elevations f(c, r).
    template <class F>
    void makeExactMap(int columns, int rows, double size_km, F f) {
        ASSERT_TRUE(terrain::ReallocateMapGrids(columns, rows));
        terrain::MapState& map = terrain::state();
        map.mapHeader.size = float(size_km);
        terrain::MapCorners& k = map.mapCorners;
        k.lon1 = k.lon4 = float(kExactWest_deg);
        k.lon2 = k.lon3 = float(kExactWest_deg + (columns - 1) * kExactStep_deg);
        k.lat3 = k.lat4 = float(kExactSouth_deg);
        k.lat1 = k.lat2 = float(kExactSouth_deg + (rows - 1) * kExactStep_deg);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = std::int16_t(f(c, r));
    }

    // Unit u at the (possibly fractional) grid point of an exact map.
    static void placeOnExactMap(int u, double column, double row, float ground_m = 0) {
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = float(kExactWest_deg + column * kExactStep_deg);
        unit.latitude_deg = float(kExactSouth_deg + row * kExactStep_deg);
        unit.elevation_m = ground_m;
    }

    static void placeUnit(int u, double lat_deg, double lon_deg, float ground_m = 0) {
        network::UnitRecord& unit = network::state().units[u];
        unit.latitude_deg = float(lat_deg);
        unit.longitude_deg = float(lon_deg);
        unit.elevation_m = ground_m;
    }

    // Unit u joins net k with the role, using system s.
    static void join(int net, int u, std::uint8_t role = 0, std::int16_t system = 1) {
        network::NetworkState& s = network::state();
        s.membership(net, u) = std::uint8_t(network::kMemberBit | role);
        s.systemNumber(net, u) = system;
    }

    static radiolink::LinkState& link() { return radiolink::state(); }
};

// The record a link of the test nets hands the computation library: the
// ground, climate and percentages of a new net (the conductivity in single
// precision, as the net stores it), both antennas `antenna_m` above ground,
// the loss at every point asked for.
inline PropagationRecord NetRecord(double frequency_MHz, double antenna_m) {
    PropagationRecord record{};
    record.frequency_MHz = frequency_MHz;
    record.refractivity_N = 301;
    record.permittivity = 15;
    record.conductivity_Spm = 0.005f;
    record.polarization = 1;
    record.climate = 5;
    record.variabilityMode = 0;
    record.txHeight_m = antenna_m;
    record.rxHeight_m = antenna_m;
    record.timePercent = 50;
    record.locationPercent = 50;
    record.situationPercent = 70;
    record.propagationMode = 0;
    record.pointCount = 0;
    return record;
}

// Calls the library's LRnew directly on the profile's arrays and the
// current clutter table; false when the library has no LRnew.
inline bool CallLRnew(radiolink::PathProfile& profile, PropagationRecord& record) {
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
    if (!lrnew) return false;
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    lrnew(profile.elevations.data(), profile.pathLosses.data(), clutter.height_m.data(), clutter.density.data(),
          profile.landCoverClasses.data(), &record);
    return true;
}

} // namespace linktest
