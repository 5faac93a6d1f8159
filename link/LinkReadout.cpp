#include "link/LinkReadout.h"

#include "antenna/AntennaAiming.h"
#include "coordinates/CoordinateText.h"
#include "core/Language.h"
#include "core/LevelToSUnits.h"
#include "core/NumberText.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "link/LinkWindowText.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "terrain/MapState.h"

#include <QLocale>

#include <cmath>

namespace radiolink {

namespace {

// The first Fresnel radius r = sqrt(lambda d1 d2 / D) is, with the
// distances in km and f in MHz, sqrt(d1 d2 / D / f) / 0.001827906 m: the
// constant the link profile picture draws the zones with (1 / sqrt(c) with
// c in km/s would be 0.0018264), so that the read-out's ratio and the
// drawing's worst clearance agree.
constexpr double kFresnelUnits = 0.001827906;
// Level of 1 µV across 50 ohms, dBm.
constexpr double kMicrovoltLevel_dBm = -107.0;
// From this many microvolts on, the level is written in scientific form.
constexpr double kScientificFrom_uV = 10000.0;

const network::SystemRecord* unitSystem(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    if (!s.systemNumber.contains(net, unit)) return nullptr;
    const int system = s.systemNumber(net, unit);
    return s.systems.contains(system) ? &s.systems[system] : nullptr;
}

// A unit's longitude on the side of the date line the current map lies on.
float besideMap(float lon_deg) {
    const terrain::MapCorners& k = terrain::state().mapCorners;
    if (k.lon2 > 180 && lon_deg < 0) return lon_deg + 360;
    if (k.lon1 < -180 && lon_deg > 0) return lon_deg - 360;
    return lon_deg;
}

void placeOnMaps(const ReadoutInput& in, double f, ReadoutResult& out) {
    const network::NetworkState& s = network::state();
    const network::UnitRecord* a = s.units.contains(in.txUnit) ? &s.units[in.txUnit] : nullptr;
    const network::UnitRecord* b = s.units.contains(in.rxUnit) ? &s.units[in.rxUnit] : nullptr;
    if (!a || !b) return;
    const float fraction = float(f);
    out.lon_deg = (1 - fraction) * besideMap(a->longitude_deg) + fraction * besideMap(b->longitude_deg);
    out.lat_deg = (1 - fraction) * a->latitude_deg + fraction * b->latitude_deg;
}

} // namespace

int ReadoutPoint(std::int16_t button, std::int16_t shift, double x, int intervals) {
    if (intervals < 1) return 0;
    if (shift == kReadoutShiftOnly) x = button == kReadoutLeftButton ? 0 : intervals;
    if (std::isnan(x)) x = 0;
    return int(std::nearbyint(ClampVar(0.0, double(intervals), x)));
}

QString ClearanceText(const QString& label, float clearance_m) {
    const double size_m = std::fabs(double(clearance_m));
    return label + QLatin1Char('=') +
           (size_m >= 1000 ? FormatNumber(size_m / 1000, QStringLiteral("0.00km"))
                           : FormatNumber(size_m, QStringLiteral("0.00m")));
}

QString ScientificText(double x) {
    if (x == 0 || !std::isfinite(x)) return FormatNumber(x, QStringLiteral("0.00")) + QStringLiteral("E+0");
    const double size = std::fabs(x);
    int exponent = int(std::floor(std::log10(size)));
    double mantissa = size / std::pow(10.0, exponent);
    // Rounding to 2 decimals may carry into a new digit: 9.996 is 1.00E+1.
    if (std::round(mantissa * 100) >= 1000) {
        ++exponent;
        mantissa /= 10;
    }
    return (x < 0 ? QStringLiteral("-") : QString()) + FormatNumber(mantissa, QStringLiteral("0.00")) +
           (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + QString::number(std::abs(exponent));
}

QString MicrovoltValueText(double microvolts) {
    return microvolts >= kScientificFrom_uV ? ScientificText(microvolts)
                                            : FormatNumber(microvolts, QStringLiteral("0.00"));
}

ReadoutResult ComputeReadout(const ReadoutInput& in) {
    ReadoutResult out;
    const LinkState& link = state();
    const PathProfile& profile = link.pathProfile;
    const LinkSummary& summary = link.linkSummary;
    const PropagationRecord& record = link.propagationRecord;

    const int n = profile.intervals();
    if (n < 1) return out;
    const int i = ClampVar(0, n, in.point);
    const double f = double(i) / n;
    const double pathLength_km = n * profile.spacing_m() / 1000;
    const double distance_km = f * pathLength_km;

    out.rows = record.city > 0 || record.forest > 0 || in.useLandCover ? 3 : 2;
    out.cells[0][4].text = QStringLiteral("Distance=") + FormatNumber(distance_km, QStringLiteral("0.00km "));
    placeOnMaps(in, f, out);

    const double loss_dB = profile.pathLoss_dB(i);
    // The transmitter end, and every point of a link without a net, carry
    // no loss: there is nothing received to show.
    if (!(loss_dB > 0)) return out;

    // The worst clearance lies on bridged ground: a figure over a guess.
    const bool worstBridged = link.profileVoids.bridged(link.linkProfileState.WorstClearancePoint);
    double elevationAngle_deg = 0;
    if (i == 0 || i == n) {
        const QString label = summary.WorstClearance > 0 ? QStringLiteral("Clearance") : QStringLiteral("Obstruction");
        out.cells[0][0].text = QStringLiteral("Azimuth=") + FormatAzimuth(summary.ForwardAzimuth);
        out.cells[0][2].text =
            label + QStringLiteral(" at ") + FormatSigned(summary.WorstClearanceDistance, QStringLiteral("0.00km"));
        out.cells[0][3].text =
            QStringLiteral("Worst Fresnel=") + FormatSigned(summary.WorstClearance, QStringLiteral("0.0")) +
            QStringLiteral("F1") + (worstBridged ? kBridgedMark : QString());
        elevationAngle_deg = summary.ElevationAngleForward;
    } else {
        // Ground the data did not hold is a guess: said so where it is read.
        out.cells[0][0].text = QStringLiteral("Elevation=") + FormatSigned(profile.elevation_m(i), QStringLiteral("0.0m")) +
                               (link.profileVoids.bridged(i) ? kBridgedMark : QString());
        const float clearance_m = float((1 - f) * in.txTop_m + f * in.rxTop_m -
                                        profile.drawingHeights[std::size_t(kFirstPointIndex + i)]);
        const QString label = clearance_m > 0 ? QStringLiteral("Clearance") : QStringLiteral("Obstruction");
        // The clearance over the first Fresnel radius at the point.
        const double ratio =
            clearance_m * kFresnelUnits / std::sqrt(f * (1 - f) * pathLength_km / record.frequency_MHz);
        out.cells[0][2].text = ClearanceText(label, clearance_m);
        const bool worst = RoundHalfEven(ratio, 3) == RoundHalfEven(summary.WorstClearance, 3);
        out.cells[0][3].text = (worst ? QStringLiteral("Worst ") : QString()) + QStringLiteral("Fresnel=") +
                               FormatSigned(ratio, QStringLiteral("0.0")) + QStringLiteral("F1") +
                               (worst && worstBridged ? kBridgedMark : QString());
        elevationAngle_deg = GetProfileElevationAngle(std::int16_t(i), false);
    }
    out.cells[0][1].text =
        QStringLiteral("Elev. angle=") + FormatSigned(elevationAngle_deg, QStringLiteral("0.000")) + DegreeSign();

    if (out.rows == 3 && i == n)
        for (int k = 0; k < kReadoutColumns; ++k) {
            QString part = in.lossParts[std::size_t(k)];
            const qsizetype at = part.indexOf(QLatin1String(" = "));
            if (at >= 0) part.replace(at, 3, QStringLiteral("="));
            out.cells[1][std::size_t(k)].text = part;
        }

    auto& last = out.cells[std::size_t(out.rows - 1)];
    last[0].text = QStringLiteral("PathLoss=") + FormatNumber(loss_dB, QStringLiteral("0.0dB"));
    if (i == n && record.warningCode > 0)
        last[0].redText = QStringLiteral(" (") + QString::number(record.warningCode) + QLatin1Char(')');

    // Pattern gains of both antennas toward a receiver standing at the point.
    const float towardPoint_deg = float(GetProfileElevationAngle(std::int16_t(i), false));
    const float fromPoint_deg = float(GetProfileElevationAngle(std::int16_t(i), true));
    const double txPattern_dB =
        coverage::GetUnitAntennaGain(in.net, in.txUnit, float(summary.ForwardAzimuth), towardPoint_deg);
    const double rxPattern_dB =
        coverage::GetUnitAntennaGain(in.net, in.rxUnit, float(summary.ReverseAzimuth), fromPoint_deg);

    const network::SystemRecord* txSystem = unitSystem(in.net, in.txUnit);
    const network::SystemRecord* rxSystem = unitSystem(in.net, in.rxUnit);
    if (txSystem) {
        const AntennaGainTexts gain = AntennaGainText(txSystem->antennaGain_dBi, txPattern_dB);
        out.txGain_dBi = gain.dBi;
        out.txGain_dBd = gain.dBd;
    }
    if (rxSystem) {
        const AntennaGainTexts gain = AntennaGainText(rxSystem->antennaGain_dBi, rxPattern_dB);
        out.rxGain_dBi = gain.dBi;
        out.rxGain_dBd = gain.dBd;
    }

    // Level over the receiver's threshold and the level itself.
    const double relative_dB = summary.NominalGainForward - loss_dB + txPattern_dB + rxPattern_dB;
    const double level_dBm = (rxSystem ? rxSystem->rxThreshold_dBm : 0.0f) + relative_dB;
    const double microvolts = std::pow(10.0, (level_dBm - kMicrovoltLevel_dBm) / 20.0);
    last[2].text = QStringLiteral("Rx level=") + FormatSigned(level_dBm, QStringLiteral("0.0dBm"));
    last[3].text = QStringLiteral("Rx level=") + MicrovoltValueText(microvolts) + MicrovoltUnit();
    const QString relativeText = QStringLiteral("Rx Relative=") + FormatSigned(relative_dB, QStringLiteral("0.0dB"));
    (relative_dB < 0 ? last[4].redText : last[4].text) = relativeText;
    last[1].text = QStringLiteral("E field=") +
                   FormatSigned(in.requiredEField_dBuVpm + relative_dB, QStringLiteral("0.0")) +
                   QStringLiteral("dB") + MicrovoltUnit() + QStringLiteral("/m");

    // The receiver's S-meter, and the transmitter's for the way back.
    const float frequency_MHz = float(record.frequency_MHz);
    out.rxSUnits = LevelToSUnits(float(level_dBm), float(relative_dB), frequency_MHz);
    const double reverseRelative_dB = summary.SystemGainReverse - loss_dB;
    const double reverseLevel_dBm = (txSystem ? txSystem->rxThreshold_dBm : 0.0f) + reverseRelative_dB;
    out.txSUnits = LevelToSUnits(float(reverseLevel_dBm), float(reverseRelative_dB), frequency_MHz);

    out.levels = true;
    out.statusText = relativeText;
    return out;
}

} // namespace radiolink
