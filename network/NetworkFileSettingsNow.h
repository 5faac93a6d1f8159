#pragma once
// What a network file holds beside the tables (coverage options, style, the
// map, pictures and land heights), as the network has it now: the one
// reading every writer of a network file takes, binary or text set.
#include "network/BinaryNetworkFile.h"

namespace network {

NetworkFileSettings NetworkFileSettingsNow();

} // namespace network
