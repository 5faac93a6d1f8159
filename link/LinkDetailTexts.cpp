// FillLinkDetailTexts: the last link computed, described in four lines.
#include "link/LinkDetailTexts.h"

#include "coordinates/CoordinateText.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"

#include <cmath>

namespace radiolink {

using vltdlx32::getField;
namespace field = vltdlx32::field;

namespace {

// Turns the figures of the last computed link into English text. FillLinkDetailTexts reads the
// propagation record, the summary, the profile and its voids from the shared LinkState and writes
// linkDetailLines and lossParts back into it, so the profile has to be drawn first. Apart from
// simple sums such as the margin and the statistics share, it prints the figures as it finds them.
// The helpers look up names and antennas in the network tables and choose the wording; a unit or
// system outside those tables shortens the text instead of stopping it.
constexpr double kMilesPerKm = 0.6214;
// A path is taken as having two horizons when its length beyond 90 % still
// exceeds the sum of the two horizon distances.
constexpr double kDoubleHorizonShare = 0.9;
// Variability modes (the value modulo 100).
constexpr int kVariabilityHundreds = 100;
constexpr int kSpotMode = 0;
constexpr int kBroadcastMode = 3;
// Propagation mode with the interference lobes of the two-ray model.
constexpr int kInterferenceMode = 1;

// The range test comes before the index, so a number outside the table gives nullptr and the
// caller has to test for it.
const network::UnitRecord* unitRecord(std::int16_t unit) {
    const network::NetworkState& network = network::state();
    return network.units.contains(unit) ? &network.units[unit] : nullptr;
}

QString unitName(std::int16_t unit) {
    const network::UnitRecord* record = unitRecord(unit);
    return record ? record->name.trimmed() : QString();
}

// " ( pattern.ant at 12.0° gain = 4.0 dB )" for a unit whose system in the
// net has a pattern file; nothing for the isotropic antenna or a system
// outside the tables.
QString antennaPart(std::int16_t net, std::int16_t unit, double azimuth_deg, double gain_dB) {
    const network::NetworkState& network = network::state();
    // Both indices are tested before systemNumber is read with them, and the pointer from at() is
    // tested before its antenna type is used.
    if (!network.systemNumber.contains(net, unit)) return {};
    const network::SystemExtra* extra = network.systemExtras.at(network.systemNumber(net, unit));
    if (!extra || extra->antennaType.trimmed().isEmpty()) return {};
    // The text starts with its own blank, so it can follow "dB" directly, and an empty result
    // leaves no gap before the line break.
    return QStringLiteral(" ( ") + extra->antennaType.trimmed() + QStringLiteral(" at ") +
           FormatSigned(azimuth_deg, QStringLiteral("0.0")) + DegreeSign() + QStringLiteral(" gain = ") +
           FormatSigned(gain_dB, QStringLiteral("0.0")) + QStringLiteral(" dB )");
}

// Line 3's wording of the propagation mode, before the clearance.
QString propagationModeText(const PropagationRecord& record, const PathProfile& profile) {
    // Both outcomes end in a blank because the caller puts the signed clearance right behind them.
    // The horizon distances matter only for a path that is not line-of-sight.
    if (getField(record, field::lineOfSight) != 0) return QStringLiteral("line-of-sight, minimum clearance ");
    const double path_m = profile.intervals() * profile.spacing_m();
    const double horizons_m =
        getField(record, field::horizonDistanceA_m) + getField(record, field::horizonDistanceB_m);
    // With a path of 50000 m the share is 45000 m: horizons of 20000 and 22000 m sum to 42000 m
    // and read as double horizon, while 23000 and 24000 m sum to 47000 m and read as single
    // obstruction.
    return (getField(record, field::scatter) != 0 ? QStringLiteral("scatter") : QStringLiteral("diffraction")) +
           (kDoubleHorizonShare * path_m > horizons_m ? QStringLiteral(", double horizon")
                                                      : QStringLiteral(", single obstruction")) +
           QStringLiteral(", ");
}

} // namespace

QString WorstReceptionText(double margin_dB) {
    // The rounded margin only chooses the wording; the amount printed is the unrounded one to a
    // tenth. So 0.4 dB gives "corresponds to the", but 0.6 dB rounds to 1 and gives "is 0.6 dB
    // over the". The words carry the sign, hence the absolute value.
    const double m = std::nearbyint(margin_dB);
    const QString amount = FormatNumber(std::fabs(margin_dB), QStringLiteral("0.0 dB"));
    if (m < 0) return QStringLiteral("is ") + amount + QStringLiteral(" below the");
    if (m > 0) return QStringLiteral("is ") + amount + QStringLiteral(" over the");
    return QStringLiteral("corresponds to the");
}

QString PercentagesText(std::int32_t variabilityMode, double time_pct, double location_pct, double situation_pct) {
    // The remainder drops the hundreds: 103 becomes 3 and lists all three percentages, 12 stays 12
    // and lists time and situations, 200 becomes 0 and lists situations alone.
    const int mode = variabilityMode % kVariabilityHundreds;
    QString text;
    if (mode != kSpotMode) text += FormatNumber(time_pct, QStringLiteral("0.000")) + QStringLiteral("% of time, ");
    if (mode == kBroadcastMode)
        text += FormatNumber(location_pct, QStringLiteral("0.000")) + QStringLiteral("% of locations, ");
    return text + FormatNumber(situation_pct, QStringLiteral("0.000")) + QStringLiteral("% of situations");
}

void FillLinkDetailTexts(std::int16_t unitA, std::int16_t unitB, std::int16_t net,
                         std::optional<double> declination_deg) {
    LinkState& link = state();
    std::array<QString, 4>& lines = link.linkDetailLines;
    if (net <= 0) {
        // All four lines are replaced together, so no line of an earlier link stays beside the
        // message.
        lines = {QStringLiteral(" Unable to show details"), QString(), QString(), QString()};
        return;
    }
    const PropagationRecord& record = link.propagationRecord;
    const LinkSummary& summary = link.linkSummary;
    const QString nameA = unitName(unitA);
    const QString nameB = unitName(unitB);
    const double totalLoss_dB = getField(record, field::totalLoss_dB);
    // One loss serves both directions, so the smaller system gain decides the worst reception.
    // Gains of 150.0 and 147.5 dB with a loss of 146.0 dB leave 1.5 dB, a positive margin being
    // signal to spare.
    const double margin_dB = MinVar(summary.SystemGainForward, summary.SystemGainReverse) - totalLoss_dB;

    // Line 1: distance and directions.
    lines[0] = QStringLiteral(" Distance between ") + nameA + QStringLiteral(" and ") + nameB + QStringLiteral(" is ") +
               FormatNumber(summary.Distance, QStringLiteral("0.0 km (")) +
               FormatNumber(summary.Distance * kMilesPerKm, QStringLiteral("0.0 miles)")) + kDetailLineBreak +
               QStringLiteral(" True North Azimuth = ") + FormatAzimuth(summary.ForwardAzimuth);
    // A magnetic azimuth is the true one less the declination (east positive).
    if (declination_deg && std::isfinite(*declination_deg))
        lines[0] += QStringLiteral(", Magnetic North Azimuth = ") +
                    FormatAzimuth(summary.ForwardAzimuth - *declination_deg);
    lines[0] += QStringLiteral(", Elevation angle = ") +
                FormatSigned(summary.ElevationAngleForward, QStringLiteral("0.0000")) + DegreeSign();

    // Line 2: relief.
    lines[1] = QStringLiteral(" Terrain elevation variation is ") +
               FormatNumber(double(summary.TerrainMaximum) - double(summary.TerrainMinimum), QStringLiteral("0.0 m"));
    if (const QString voids = ProfileVoidsText(link.profileVoids, nameA); !voids.isEmpty())
        lines[1] += kDetailLineBreak + voids;

    // Line 3: mode and worst clearance. The clearance keeps its sign: an
    // obstruction of 0.8 F1 reads -0.8F1, not like a clearance of 0.8 F1.
    lines[2] = QStringLiteral(" Propagation mode is ") + propagationModeText(record, link.pathProfile) +
               FormatSigned(double(summary.WorstClearance), QStringLiteral("0.0")) + QStringLiteral("F1 at ") +
               FormatNumber(double(summary.WorstClearanceDistance), QStringLiteral("0.0km")) +
               (link.profileVoids.bridged(link.linkProfileState.WorstClearancePoint) ? kBridgedMark : QString());

    // The loss, part by part; statistics is what the others leave of the total.
    const double freeSpace_dB = getField(record, field::freeSpaceLoss_dB);
    const double obstruction_dB = getField(record, field::obstructionLoss_dB);
    const double city_dB = getField(record, field::city);
    const double forest_dB = getField(record, field::forest);
    std::array<QString, 5>& parts = link.lossParts;
    parts[0] = QStringLiteral("Free Space = ") + FormatNumber(freeSpace_dB, QStringLiteral("0.0 dB"));
    parts[1] = QStringLiteral("Obstruction = ") + FormatSigned(obstruction_dB, QStringLiteral("0.0 dB"));
    parts[2] = QStringLiteral("Urban = ") + FormatNumber(city_dB, QStringLiteral("0.0 dB"));
    parts[3] = QStringLiteral("Forest = ") + FormatNumber(forest_dB, QStringLiteral("0.0 dB"));
    // As a remainder, this part makes the five add up to the total before rounding: 150 dB less 3
    // urban, 5 forest, 12 obstruction and 128 free space leaves 2 dB. It can be negative, so its
    // sign is kept.
    parts[4] = QStringLiteral("Statistics = ") +
               FormatSigned(totalLoss_dB - city_dB - forest_dB - obstruction_dB - freeSpace_dB, QStringLiteral("0.0 dB"));

    // Line 4: the budget.
    const QString& nl = kDetailIndentedBreak;
    QString budget = QStringLiteral(" Average frequency is ") +
                     FormatNumber(getField(record, field::frequency_MHz), QStringLiteral("0.000 MHz")) + nl;
    budget += QStringList(parts.begin(), parts.end()).join(QStringLiteral(", ")) + nl;
    budget += QStringLiteral("Total propagation loss is ") + FormatNumber(totalLoss_dB, QStringLiteral("0.0 dB"));
    if (getField(record, field::propagationMode) == kInterferenceMode)
        budget += QStringLiteral(" (interference mode (optimistic))");
    budget += nl;
    // Each direction is followed by the antenna of the unit named first, with the azimuth and gain
    // from that unit towards the other. A's line takes the forward values and B's the reverse
    // ones; they have to change together.
    budget += QStringLiteral("System gain from ") + nameA + QStringLiteral(" to ") + nameB + QStringLiteral(" is ") +
              FormatSigned(summary.SystemGainForward, QStringLiteral("0.0 dB")) +
              antennaPart(net, unitA, summary.ForwardAzimuth, summary.AntennaGainForward) + nl;
    budget += QStringLiteral("System gain from ") + nameB + QStringLiteral(" to ") + nameA + QStringLiteral(" is ") +
              FormatSigned(summary.SystemGainReverse, QStringLiteral("0.0 dB")) +
              antennaPart(net, unitB, summary.ReverseAzimuth, summary.AntennaGainReverse) + nl;
    // One sentence runs over two text lines: WorstReceptionText ends in "the", this adds the
    // required signal, and the percentages on the next line complete it.
    budget += QStringLiteral("Worst reception ") + WorstReceptionText(margin_dB) +
              QStringLiteral(" required signal to meet") + nl;
    budget += PercentagesText(getField(record, field::variabilityMode), getField(record, field::timePercent),
                              getField(record, field::locationPercent), getField(record, field::situationPercent));
    const std::int32_t warning = getField(record, field::warningCode);
    // A code of 0 or less adds nothing, not even the line break.
    if (warning > 0) budget += nl + QStringLiteral("Warning ") + QString::number(warning);
    lines[3] = budget;
}

} // namespace radiolink
