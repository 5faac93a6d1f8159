// SetLinkParameters: the propagation record and the link budget of a unit
// pair in a net.
#include "link/LinkParameters.h"

#include "antenna/AntennaAiming.h"
#include "core/ArgText.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "network/NetworkValueRanges.h"
#include "network/UnitQueries.h"
#include "terrain/MapState.h"

#include <cmath>

namespace radiolink {

// The record is packed: its fields are copied in and out (vltdlx32/PropagationCall.h says why).
using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

// A transmitter of no power counts as 1e-8 W (-50 dBm): the logarithm
// stays defined.
constexpr double kMinTransmitPower_W = 1e-8;
// dBW to dBm.
constexpr double kDbmPerDbw = 30.0;

// The inputs and budget fields this call owns, at neutral values. The point
// count, the city and forest inputs and the propagation mode belong to
// ComputeLinkLoss; the outputs to the library.
void clearLinkParameters(PropagationRecord& r, LinkSummary& s) {
    setField(r, field::frequency_MHz, 0.0);
    setField(r, field::refractivity_N, 0.0);
    setField(r, field::permittivity, 0.0);
    setField(r, field::conductivity_Spm, 0.0);
    setField(r, field::polarization, 0);
    setField(r, field::climate, 0);
    setField(r, field::variabilityMode, 0);
    setField(r, field::txHeight_m, 0.0);
    setField(r, field::rxHeight_m, 0.0);
    setField(r, field::timePercent, 0.0);
    setField(r, field::locationPercent, 0.0);
    setField(r, field::situationPercent, 0.0);
    s.SystemGainForward = 0;
    s.SystemGainReverse = 0;
    s.NominalGainForward = 0;
    s.NominalGainReverse = 0;
    s.ElevationAngleForward = 0;
    s.ElevationAngleReverse = 0;
    s.AntennaGainForward = 0;
    s.AntennaGainReverse = 0;
}

// The system that the unit uses in the net, or null with the reason.
const network::SystemRecord* systemOf(std::int16_t net, std::int16_t unit, QString& problem) {
    const network::NetworkState& s = network::state();
    if (!s.nets.contains(net) || !s.units.contains(unit)) return nullptr;   // said elsewhere
    const int system = s.systemNumber(net, unit);
    if (s.systems.contains(system)) return &s.systems[system];
    problem = QStringLiteral("unit %1 uses system %2 in net %3, which is not in the system table")
                  .arg(ArgText(unit), ArgText(system), ArgText(net));
    return nullptr;
}

// Transmit power plus 30, less both line losses and the receiver threshold:
// what the path may lose before the receiver falls below its threshold, dB.
double powerBudget_dB(const network::SystemRecord& transmitter, const network::SystemRecord& receiver,
                      double lineLosses_dB) {
    return 10.0 * std::log10(MaxVar(kMinTransmitPower_W, double(transmitter.txPower_W))) + kDbmPerDbw -
           lineLosses_dB - double(receiver.rxThreshold_dBm);
}

} // namespace

bool SetLinkParameters(std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    LinkState& link = state();
    PropagationRecord& record = link.propagationRecord;
    LinkSummary& summary = link.linkSummary;
    clearLinkParameters(record, summary);
    link.linkParameterProblem.clear();
    link.pathEarthRadius_m = 0;

    // The records this link uses may have come into use since they were
    // read (a unit ticked into a net, a system given, an aim set): a value
    // out of its range is named and read as its default before it reaches
    // a figure.
    if (const QStringList notes = network::KeepLinkValuesInRanges(network::state(), net, unitA, unitB);
        !notes.isEmpty())
        ShowMessage(network::ValuesReadAsDefaultsMessage(notes), MsgStyle::Exclamation);
    const network::NetworkState& network = network::state();
    QString problem;
    if (!network.nets.contains(net)) problem = QStringLiteral("net %1 is not in the net table").arg(net);
    else if (!network.units.contains(unitA) || !network.units.contains(unitB))
        problem = QStringLiteral("unit %1 or unit %2 is not in the unit table").arg(ArgText(unitA), ArgText(unitB));
    const bool pairInNet = problem.isEmpty();
    const network::SystemRecord* systemA = systemOf(net, unitA, problem);
    const network::SystemRecord* systemB = systemOf(net, unitB, problem);

    // Antennas: angles toward each other, then pattern plus system gain.
    if (pairInNet) {
        // The profile's points are seen on the earth the aim is taken on.
        link.pathEarthRadius_m = coverage::UnitPathEffectiveRadius_m(net, unitA, unitB);
        summary.ElevationAngleForward = coverage::GetUnitElevationAngle(net, unitA, unitB);
        summary.ElevationAngleReverse = coverage::GetUnitElevationAngle(net, unitB, unitA);
    }
    const double gainA_dBi = systemA ? double(systemA->antennaGain_dBi) : 0.0;
    const double gainB_dBi = systemB ? double(systemB->antennaGain_dBi) : 0.0;
    if (systemA)
        summary.AntennaGainForward = coverage::GetUnitAntennaGain(net, unitA, float(summary.ForwardAzimuth),
                                                                  float(summary.ElevationAngleForward)) + gainA_dBi;
    if (systemB)
        summary.AntennaGainReverse = coverage::GetUnitAntennaGain(net, unitB, float(summary.ReverseAzimuth),
                                                                  float(summary.ElevationAngleReverse)) + gainB_dBi;

    // Budgets of both directions.
    if (systemA && systemB) {
        const double lineLosses_dB =
            double(network::UnitLineLoss(net, unitA)) + double(network::UnitLineLoss(net, unitB));
        const double forward_dB = powerBudget_dB(*systemA, *systemB, lineLosses_dB);
        const double reverse_dB = powerBudget_dB(*systemB, *systemA, lineLosses_dB);
        summary.NominalGainForward = forward_dB + gainA_dBi + gainB_dBi;
        summary.NominalGainReverse = reverse_dB + gainA_dBi + gainB_dBi;
        const double antennas_dB = summary.AntennaGainForward + summary.AntennaGainReverse;
        summary.SystemGainForward = forward_dB + antennas_dB;
        summary.SystemGainReverse = reverse_dB + antennas_dB;
    }

    // The net's radio parameters.
    if (network.nets.contains(net)) {
        const network::NetRecord& n = network.nets[net];
        setField(record, field::refractivity_N, n.refractivity_N);
        setField(record, field::polarization, n.polarization);
        setField(record, field::permittivity, n.permittivity);
        setField(record, field::conductivity_Spm, n.conductivity_Spm);
        setField(record, field::climate, n.climate);
        // The city or forest loss (+100, +200) stays in the mode only when
        // the net has a percentage for it and land cover does not model the
        // clutter already.
        const double additional_pct = network.additionalLossPercent[net];
        const bool keepAdditional = additional_pct > 0 && !terrain::state().UseLandCover;
        setField(record, field::variabilityMode, keepAdditional ? n.statisticsMode : n.statisticsMode % 100);
        setField(record, field::timePercent, n.timePercent);
        setField(record, field::locationPercent, n.locationPercent);
        setField(record, field::situationPercent, n.situationPercent);
        setField(record, field::frequency_MHz, (double(n.minFrequency_MHz) + double(n.maxFrequency_MHz)) * 0.5);
    }
    if (pairInNet) {
        setField(record, field::txHeight_m, network::UnitAntennaHeight(net, unitA));
        setField(record, field::rxHeight_m, network::UnitAntennaHeight(net, unitB));
    }

    link.linkParameterProblem = problem;
    link.linkParametersComplete = problem.isEmpty();
    return link.linkParametersComplete;
}

} // namespace radiolink
