#pragma once
// A fresh network and map for each test of the networks window.
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "terrain/MapState.h"

#include <gtest/gtest.h>

namespace networktest {

class FreshNetworkTables : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        network::state() = network::NetworkState{};
        network::neighbours() = network::Neighbours{};
        terrain::state() = terrain::MapState{};
    }
};

} // namespace networktest
