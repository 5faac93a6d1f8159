#pragma once
// A new network: empty tables (sized by the new-network dialog or, at
// start-up, 25 nets, 50 units and 25 systems), default file names, the map
// area around the home position and the defaults of every setting a network
// carries.
#include "network/NetworkNeighbours.h"

#include <QString>

#include <cstdint>

namespace network {

// newByUser False at start-up (sizes the tables, names "default.net"),
// True for File > New networks after frmNewNet sized the tables (names
// net1.net, net2.net ... in the folder that was current at the first call).
// Never reports an error.
void NewNetwork(bool newByUser);

// The folder in which new networks are named: empty until the first
// NewNetwork, then the current directory of that moment for the whole run.
QString& NewNetworkFolder();
// Networks made with File > New networks in this run (numbers used).
std::int16_t& NewNetworkCount();

// Names that follow from the network file's path.
struct NetworkFileNames {
    QString covFile;       // path without its last three characters + "cov"
    QString covDataFile;   // the same + "txt"
    QString objectDrive;   // folder part of covFile, with its final "/" (the real folder, never an alias folder)
};
NetworkFileNames DeriveNetworkFileNames(const QString& projectFile);
// Sets CovFile and CovDataFile of the network and hands the object folder
// to its owner.
void ApplyNetworkFileNames(const NetworkFileNames& names);

// Outer radius of coverage plots for a home map size: ten times the size
// divided by 10 and rounded (halves to even), kept within 50..1000 km.
float CoverageMaxDistance_km(float homeSize_km);

// Bytes the tables of a network of these counts need, as the new-network
// dialog estimates them (32-bit arithmetic).
std::int32_t NewNetMemoryEstimate(std::int32_t nets, std::int32_t units, std::int32_t systems);

// The home position and map size (settings HomeLat, HomeLon, HomeSize).
MapArea HomeArea();
void SetHomeArea(const MapArea& home);

} // namespace network
