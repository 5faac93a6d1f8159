/*
 * Reads a unit's antenna gain from the network tables and packs a dialog's pattern boxes into a
 * request for the pattern viewer.
 */
#include "coverage/ViewPatternButtons.h"

#include "core/TextBoxHelpers.h"
#include "network/NetworkModel.h"

namespace coverage {

double UnitSystemAntennaGain(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    // Nets and units count from 1, so index 0 is refused along with those past the end.
    if (net < 1 || net > s.systemNumber.nets() || unit < 1 || unit > s.systemNumber.units()) return 0;
    const network::SystemRecord* system = s.systems.at(s.systemNumber(net, unit));
    // A system number of 0 means the unit has no system in this net, even if the table has an
    // entry there.
    return system && s.systemNumber(net, unit) > 0 ? system->antennaGain_dBi : 0;
}

AntennaViewerRequest PatternBoxesRequest(const QString& patternText, QLineEdit* azimuthBox, QLineEdit* elevationBox,
                                         double gain_dBi) {
    AntennaViewerRequest r;
    r.PatternFile = patternText.toLower();
    r.ViewMode = kFixedAntennaNoCursor;
    r.AntennaAzimuth = float(ClampTextValue(0, 360, azimuthBox));
    r.AntennaElevation = float(ClampTextValue(-90, 90, elevationBox));
    r.AntennaGain = gain_dBi;
    return r;
}

} // namespace coverage
