/*
 * Places one route point in the shared network tables for the lifetime of a scoped object, then
 * takes it out again. The constructor checks both units and both systems, saves the old values and
 * only then writes; the destructor writes the saved values back. The tables are global, so code
 * that computes a link while the object lives reads the changed values, and objects that overlap
 * have to end in reverse order.
 */
#include "coverage/RouteLinkOverride.h"

#include "link/LinkState.h"
#include "network/NetworkModel.h"

#include <cmath>

namespace coverage {

namespace {

// Tenths of a degree, halves to even.
std::int16_t AngleCode(float deg) { return std::int16_t(std::nearbyint(double(deg) * 10)); }

} // namespace

RouteLinkOverride::RouteLinkOverride(const RouteLinkChoice& c, const RoutePoint& point) : m_choice(c) {
    network::NetworkState& s = network::state();
    // These tests guard the lookups that follow. A return here or below leaves m_applied false, so
    // the destructor then does nothing.
    if (!s.units.contains(c.centre) || !s.units.contains(c.mobile) || !s.systemNumber.contains(c.net, c.centre) ||
        !s.systemNumber.contains(c.net, c.mobile))
        return;
    m_centreSystem = s.systemNumber(c.net, c.centre);
    m_mobileSystem = s.systemNumber(c.net, c.mobile);
    if (!s.systemExtras.contains(m_centreSystem) || !s.systemExtras.contains(m_mobileSystem)) return;
    m_applied = true;

    radiolink::LinkPair& pair = radiolink::state().linkPair;
    m_pair[0] = pair.CentreUnit;
    m_pair[1] = pair.MobileUnit;
    m_pair[2] = pair.Net;
    network::UnitRecord& mobile = s.units[c.mobile];
    m_lon = mobile.longitude_deg;
    m_lat = mobile.latitude_deg;
    m_elevation = mobile.elevation_m;
    // Both names are read before either is changed, so a system shared by centre and mobile gets
    // its old name back from both copies.
    m_centreFile = s.systemExtras[m_centreSystem].antennaType;
    m_mobileFile = s.systemExtras[m_mobileSystem].antennaType;
    m_azimuthCode = s.antennaAzimuth(c.net, c.centre);
    m_elevationCode = s.antennaElevation(c.net, c.centre);

    // The mobile first: when both share a system, the centre's pattern wins.
    s.systemExtras[m_mobileSystem].antennaType.clear();
    s.systemExtras[m_centreSystem].antennaType = c.patternFile.trimmed();
    // An azimuth of 123.4 degrees is stored as 1234, and 0.25 as 2, because 2.5 goes to the even
    // neighbour.
    s.antennaAzimuth(c.net, c.centre) = AngleCode(c.antennaAzimuth_deg);
    s.antennaElevation(c.net, c.centre) = AngleCode(c.antennaTilt_deg);
    mobile.longitude_deg = point.lon;
    mobile.latitude_deg = point.lat;
    mobile.elevation_m = point.groundElevation;
    if (c.swapPair) std::swap(pair.CentreUnit, pair.MobileUnit);
}

RouteLinkOverride::~RouteLinkOverride() {
    if (!m_applied) return;
    network::NetworkState& s = network::state();
    radiolink::LinkPair& pair = radiolink::state().linkPair;
    pair.CentreUnit = m_pair[0];
    pair.MobileUnit = m_pair[1];
    // The constructor leaves the net alone, but restoring it also undoes a change made while the
    // object lived.
    pair.Net = m_pair[2];
    // The tables may have been resized by a window in between; put back
    // only what still exists.
    if (network::UnitRecord* mobile = s.units.at(m_choice.mobile); mobile && m_choice.mobile > 0) {
        mobile->longitude_deg = m_lon;
        mobile->latitude_deg = m_lat;
        mobile->elevation_m = m_elevation;
    }
    if (network::SystemExtra* e = s.systemExtras.at(m_centreSystem); e && m_centreSystem > 0) e->antennaType = m_centreFile;
    if (network::SystemExtra* e = s.systemExtras.at(m_mobileSystem); e && m_mobileSystem > 0) e->antennaType = m_mobileFile;
    if (std::int16_t* a = s.antennaAzimuth.at(m_choice.net, m_choice.centre)) *a = m_azimuthCode;
    if (std::int16_t* e = s.antennaElevation.at(m_choice.net, m_choice.centre)) *e = m_elevationCode;
}

} // namespace coverage
