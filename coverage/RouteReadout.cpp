/*
 * Turns one computed route point into display texts and looks up the two figures the point itself
 * does not carry. RouteReceiverThreshold_dBm and RouteCentreGain_dBi read the network tables
 * through SystemOf, while MakeRouteReadout works from its input alone. The threshold has to be
 * fetched with the same centreReceives that goes into the input, or the level and the Rx/Tx labels
 * describe different ends.
 */
#include "coverage/RouteReadout.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/CoordinateText.h"
#include "core/NumberText.h"
#include "network/NetworkModel.h"

namespace coverage {

namespace {

// Null when the net and unit have no entry or the system number lies outside the table; both
// callers turn that into 0.
const network::SystemRecord* SystemOf(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    const std::int16_t* system = s.systemNumber.at(net, unit);
    return system ? s.systems.at(*system) : nullptr;
}

} // namespace

RouteReadout MakeRouteReadout(const RouteReadoutInput& in) {
    RouteReadout r;
    const RoutePoint& p = in.point;
    const QString end = in.centreReceives ? QStringLiteral("Rx") : QStringLiteral("Tx");
    r.texts[0] = QStringLiteral("Route: index=") + QString::number(in.index);
    r.texts[1] = QStringLiteral("Route: odometer=") + FormatSigned(p.odometer, QStringLiteral("0.000km"));
    r.texts[2] = QStringLiteral("Route: elevation=") + FormatSigned(p.fileElevation, QStringLiteral("0.00m"));
    r.texts[3] = QStringLiteral("Radio path=") + FormatSigned(p.distance, QStringLiteral("0.000km")) +
                 (p.lineOfSight != 0 ? QStringLiteral(" LOS") : QString());
    r.texts[4] = end + QStringLiteral(" azimuth=") + FormatAzimuth(p.azimuth);
    r.texts[5] = end + QStringLiteral(" antenna gain=") + FormatSigned(in.antennaGain_dBi, QStringLiteral("0.0dBi"));
    // A relative level of 12.5 dB over a threshold of -107 dBm reads -94.5 dBm.
    r.texts[6] = QStringLiteral("Rx level=") + FormatSigned(double(p.relLevel) + in.threshold_dBm, QStringLiteral("0.0dBm"));
    r.texts[7] = QStringLiteral("Rx Relative=") + FormatSigned(p.relLevel, QStringLiteral("0.0dB"));
    r.relativeInRed = p.relLevel < 0;
    // This has to follow the normal filling, since it overwrites three texts and clears the red
    // flag; the " LOS" suffix goes with them.
    if (p.noGround != 0) {
        // No ground under the mobile unit: no path and no level, not 0.
        const QString none = QStringLiteral("no ground data");
        r.texts[3] = QStringLiteral("Radio path=") + none;
        r.texts[6] = QStringLiteral("Rx level=") + none;
        r.texts[7] = QStringLiteral("Rx Relative=") + none;
        r.relativeInRed = false;
    }
    return r;
}

double RouteReceiverThreshold_dBm(std::int16_t net, std::int16_t centre, std::int16_t mobile, bool centreReceives) {
    const network::SystemRecord* s = SystemOf(net, centreReceives ? centre : mobile);
    return s ? s->rxThreshold_dBm : 0;
}

double RouteCentreGain_dBi(std::int16_t net, std::int16_t centre, const RouteState& job, float azimuth_deg,
                           float elevation_deg) {
    const network::SystemRecord* s = SystemOf(net, centre);
    const AntennaSlot slot = LoadAntennaPattern(job.PatternFile);
    // Without a system only the first term is 0; the pattern's gain is still added.
    return (s ? s->antennaGain_dBi : 0) +
           GetAntennaGain(azimuth_deg, elevation_deg, job.AntennaAzimuth_deg, job.AntennaTilt_deg, slot);
}

} // namespace coverage
