#pragma once
// Fresh network state, current map and hooks for each test of the network
// folder.
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "network/NewNetwork.h"
#include "pictures/NeighbourLinks.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"

#include <gtest/gtest.h>

namespace networktest {

class FreshNetwork : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        network::state() = network::NetworkState{};
        network::neighbours() = network::Neighbours{};
        network::NewNetworkFolder().clear();
        network::NewNetworkCount() = 0;
        terrain::state() = terrain::MapState{};
        terrain::state().mapHeader = terrain::DefaultMapHeader();
        terrain::MakeBlankMapGrids(terrain::kStartGridSide, terrain::kStartGridSide);   // as at start-up: no ground
        terrain::neighbours() = terrain::MapNeighbours{};
        pictures::neighbourLinks() = pictures::NeighbourLinks{};
    }
};

} // namespace networktest
