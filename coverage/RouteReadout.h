#pragma once
// The read-out of one route point: eight texts in four columns of two rows,
// as the route window's strip shows them.
//
// The receive level adds the receiver threshold of the end that receives in
// the job's direction, as the route data file does, and the antenna gain is
// the gain the job applied (the centre system's dBi plus its chosen pattern,
// turned by its azimuth and tilt), so both agree with the relative level.
#include "coverage/RouteCoverage.h"

#include <QString>

#include <array>
#include <cstdint>

namespace coverage {

struct RouteReadout {
    // Row 1 columns 0..3, then row 2 columns 0..3.
    std::array<QString, 8> texts;
    bool relativeInRed = false;   // the last text: relLevel below 0 dB
};

struct RouteReadoutInput {
    int index = 1;                 // 1-based point number
    RoutePoint point;
    bool centreReceives = false;   // "Rx" or "Tx" before azimuth and gain
    double threshold_dBm = 0;      // of the receiving end
    double antennaGain_dBi = 0;    // G
};
RouteReadout MakeRouteReadout(const RouteReadoutInput& in);

// The receiver threshold (dBm) of the system the receiving unit has in the
// net: the centre when it receives, else the mobile; 0 outside the tables.
double RouteReceiverThreshold_dBm(std::int16_t net, std::int16_t centre, std::int16_t mobile, bool centreReceives);

// G: the centre system's antenna gain (dBi) in the net plus the gain of the
// job's pattern toward (azimuth, elevation); 0 dBi for a centre outside the
// tables.
double RouteCentreGain_dBi(std::int16_t net, std::int16_t centre, const RouteState& job, float azimuth_deg,
                           float elevation_deg);

} // namespace coverage
