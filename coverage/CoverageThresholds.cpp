// GetCoverageThresholds: the link budget of a coverage pair and its display
// thresholds as margins over the receiver threshold.
#include "coverage/CoverageThresholds.h"

#include "core/ArgText.h"
#include "core/ProgramSettings.h"
#include "coverage/CoverageFailure.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "pictures/SignalLayer.h"
#include "vltdlx32/PropagationCall.h"

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

// A transmitter of no power counts as 1e-8 W (-50 dBm), as in the link budget.
constexpr double kMinTransmitPower_W = 1e-8;
constexpr double kDbmPerDbw = 30.0;
// 1 microvolt across 50 ohms is -107 dBm (20 log10(1e-6 V) - 10 log10(50 ohm x 1e-3 W)).
constexpr double kMicrovoltInDbm = -107.0;
// Field strength in dBuV/m that gives the level P in dBm at the output of an
// antenna of gain G dBi at f MHz: E = P + 77.21 + 20 log10(f) - G, the usual
// conversion through the antenna's effective area.
constexpr double kFieldStrengthOffset_dB = 77.21;
// The S-meter's bands meet at 30 MHz; S9 is 8 S-units above S1.
constexpr float kSMeterBandEdge_MHz = 30.0f;
constexpr double kS1ToS9Units = 8.0;
constexpr float kHighestSUnit = 9.0f;
// A dB per S-unit of 0 in the settings counts as the common 6 dB.
constexpr double kDefaultSUnitStep_dB = 6.0;
// Display thresholds above S9 are given in dB over S9 and taken 5 dB inside
// the band they name (S9+10 covers from S9+5).
constexpr double kOverS9Allowance_dB = 5.0;

struct SMeterBand {
    double s9_uV;
    double step_dB;
};

SMeterBand sMeterBand(float frequency_MHz) {
    const LinkToolSettings& s = programSettings().link;
    SMeterBand band = frequency_MHz < kSMeterBandEdge_MHz ? SMeterBand{s.SU1_uV, s.SU2_dB}
                                                          : SMeterBand{s.SU3_uV, s.SU4_dB};
    if (band.step_dB == 0) band.step_dB = kDefaultSUnitStep_dB;
    return band;
}

// The system unit `unit` uses in `net`; the tables were checked before.
const network::SystemRecord& systemOf(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    const int system = s.systemNumber(net, unit);
    if (!s.systems.contains(system))
        throw CoverageFailure(QStringLiteral("Unit %1 uses system %2 in net %3, which is not in the system table.")
                                  .arg(ArgText(unit), ArgText(system), ArgText(net)));
    return s.systems[system];
}

void checkPair(const ThresholdRequest& r) {
    const network::NetworkState& s = network::state();
    if (!s.nets.contains(r.net))
        throw CoverageFailure(QStringLiteral("Net %1 is not in the net table.").arg(r.net));
    for (std::int16_t unit : {r.centre, r.mobile})
        if (!s.units.contains(unit))
            throw CoverageFailure(QStringLiteral("Unit %1 is not in the unit table.").arg(unit));
}

// Margins of S-meter readings: `low` and `high` are S-units 1..9, or dB over
// S9 above 9.
void sUnitMargins(const ThresholdRequest& r, CoverageLevels& levels) {
    const SMeterBand band = sMeterBand(r.frequency_MHz);
    const double step_dB = band.step_dB;
    // S1 over the receiver threshold; without an S9 level S1 is the threshold.
    const double s1_dB = band.s9_uV != 0 ? 20.0 * std::log10(band.s9_uV) + kMicrovoltInDbm -
                                               kS1ToS9Units * step_dB - double(levels.RxThreshold_dBm)
                                         : 0.0;
    const double s9_dB = s1_dB + kS1ToS9Units * step_dB;
    // An S-unit reading spans half a step on either side of its value.
    const double low_dB = r.low > kHighestSUnit ? r.low + s9_dB - kOverS9Allowance_dB
                                                : s1_dB - step_dB / 2 + step_dB * (r.low - 1);
    double high_dB = low_dB + step_dB / 2;
    if (r.upperBound != 0)
        high_dB = r.high > kHighestSUnit ? r.high + s9_dB + kOverS9Allowance_dB
                                         : s1_dB + step_dB / 2 + step_dB * (r.high - 1);
    levels.LowMargin_dB = float(low_dB);
    levels.HighMargin_dB = float(high_dB);
}

} // namespace

CoverageLevels GetCoverageThresholds(const ThresholdRequest& r) {
    checkPair(r);
    const std::int16_t transmitter = r.centreReceives ? r.mobile : r.centre;
    const std::int16_t receiver = r.centreReceives ? r.centre : r.mobile;
    const network::SystemRecord& tx = systemOf(r.net, transmitter);
    const network::SystemRecord& rx = systemOf(r.net, receiver);

    CoverageLevels levels;
    levels.TxEirp_dBm = float(10.0 * std::log10(std::max(kMinTransmitPower_W, double(tx.txPower_W))) + kDbmPerDbw -
                              double(network::UnitLineLoss(r.net, transmitter)) + double(tx.antennaGain_dBi));
    levels.RxGain_dBi = rx.antennaGain_dBi;
    levels.RxLoss_dB = network::UnitLineLoss(r.net, receiver);
    levels.RxThreshold_dBm = rx.rxThreshold_dBm;

    if (r.signalUnit == kSUnits) {
        sUnitMargins(r, levels);
    } else if (r.signalUnit == pictures::SignalUnit::FieldStrength) {
        // The field strength at the receiving antenna that gives the receiver
        // threshold at its input.
        const double k_dB = 20.0 * std::log10(double(r.frequency_MHz)) + kFieldStrengthOffset_dB +
                            double(levels.RxThreshold_dBm) - double(levels.RxGain_dBi) + double(levels.RxLoss_dB);
        levels.LowMargin_dB = float(double(r.low) - k_dB);
        levels.HighMargin_dB = float(double(r.high) - k_dB);
    } else {
        levels.LowMargin_dB = r.low - levels.RxThreshold_dBm;
        levels.HighMargin_dB = r.high - levels.RxThreshold_dBm;
    }
    return levels;
}

float PropagationFrequency_MHz() {
    return float(vltdlx32::getField(radiolink::state().propagationRecord, vltdlx32::field::frequency_MHz));
}

} // namespace coverage
