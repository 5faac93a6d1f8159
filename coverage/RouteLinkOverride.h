#pragma once
// The network as one route point needs it for a moment: the mobile standing
// on the point, its system isotropic, the centre's system carrying the
// route's pattern turned by the route's azimuth and tilt. The radio link
// window and the profile strip compute through the network tables, so the
// route's antenna choice has to be put there while they work.
//
// Everything changed is put back when the object goes, however the scope
// ends (the link pair, the mobile's position and elevation, both systems'
// antenna files, the centre's azimuth and elevation codes).
#include "coverage/RouteCoverage.h"

#include <QString>

#include <cstdint>

namespace coverage {

struct RouteLinkChoice {
    std::int16_t centre = 0, mobile = 0, net = 0;
    QString patternFile;         // trimmed for the centre's system
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    bool swapPair = false;       // the link pair's centre and mobile exchanged
};

class RouteLinkOverride {
public:
    RouteLinkOverride(const RouteLinkChoice& choice, const RoutePoint& point);
    ~RouteLinkOverride();
    RouteLinkOverride(const RouteLinkOverride&) = delete;
    RouteLinkOverride& operator=(const RouteLinkOverride&) = delete;
    // False when the units or the net lie outside the tables: nothing was
    // changed and nothing will be put back.
    bool applied() const { return m_applied; }

private:
    RouteLinkChoice m_choice;
    bool m_applied = false;
    std::int16_t m_pair[3] = {0, 0, 0};
    float m_lon = 0, m_lat = 0, m_elevation = 0;
    std::int16_t m_centreSystem = 0, m_mobileSystem = 0;
    QString m_centreFile, m_mobileFile;
    std::int16_t m_azimuthCode = 0, m_elevationCode = 0;
};

} // namespace coverage
