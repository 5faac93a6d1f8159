#include "link/LinkWindowText.h"

#include "core/Language.h"
#include "core/ShownNumber.h"
#include "core/ValueHelpers.h"

#include <QLocale>

#include <cmath>

namespace radiolink {

namespace {

// Field strength from the level at an antenna's 50 ohm terminals: the
// level in dBµV is P (dBm) + 107, and the antenna factor of an antenna of
// gain G over 50 ohms is 20 log10(f / MHz) - G - 29.79 dB/m, so
// E (dBµV/m) = P + 77.21 + 20 log10(f / MHz) - G.
constexpr double kFieldFromLevel_dB = 77.21;
// A half-wave dipole's gain over the isotropic antenna, dB, and the same
// as a power ratio (10^(-2.15 / 10), as the program has always written it).
constexpr double kDipoleGain_dBi = 2.15;
constexpr double kErpPerEirp = 0.60976;
// 0 dBµV across 50 ohms is -107 dBm.
constexpr double kMicrovoltLevel_dBm = -107.0;

constexpr double kKilo = 1000.0;
constexpr double kMilliwatt_W = 0.001;

QString withDecimalPoint(QString text) {
    const QString point = UserDecimalMark();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

double RoundHalfEven(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    if (!std::isfinite(scaled)) return x;
    // nearbyint rounds a half to the even neighbour in the default mode.
    return std::nearbyint(scaled) / scale;
}

QString ShortNumberText(double x) {
    if (x == 0) x = 0;   // no "-0"
    return withDecimalPoint(QString::number(x, 'g', 15));
}

QString ShortNumberText(float x) {
    if (x == 0) x = 0;
    return withDecimalPoint(QString::number(double(x), 'g', 7));
}

QString TxPowerText(float power_W) {
    if (power_W > kKilo) return ShortNumberText(RoundHalfEven(power_W / kKilo, 4)) + QStringLiteral(" kW");
    if (power_W > kMilliwatt_W) return ShortNumberText(RoundHalfEven(power_W, 4)) + QStringLiteral(" W");
    return ShortNumberText(power_W) + QStringLiteral("W");
}

std::optional<QString> TxPowerLevelText(float power_W) {
    if (!(power_W > 0)) return std::nullopt;
    const double level_dBm = 10.0 * std::log10(double(power_W)) + 30.0;
    return ShortNumberText(RoundHalfEven(level_dBm, 2)) + QStringLiteral(" dBm");
}

std::optional<RadiatedPowerTexts> RadiatedPowerText(float power_W, double gainTowardReceiver_dBi,
                                                    double lineLoss_dB) {
    double eirp = double(power_W) * std::pow(10.0, (gainTowardReceiver_dBi - lineLoss_dB) / 10.0);
    if (!std::isfinite(eirp)) return std::nullopt;
    QString unit = QStringLiteral(" W");
    if (eirp >= kKilo) {
        eirp /= kKilo;
        unit = QStringLiteral(" kW");
    }
    return RadiatedPowerTexts{
        QStringLiteral("EIRP=") + ShortNumberText(RoundHalfEven(eirp, 2)) + unit,
        QStringLiteral("ERP=") + ShortNumberText(RoundHalfEven(eirp * kErpPerEirp, 2)) + unit,
    };
}

QString LineLossText(float systemLoss_dB, float unitLoss_dB) {
    // Single precision, as both losses are: an override equal to the
    // system's height leaves exactly 0.
    const float extra_dB = unitLoss_dB - systemLoss_dB;
    QString text = ShortNumberText(RoundHalfEven(systemLoss_dB, 2));
    if (extra_dB > 0)
        text += QStringLiteral(" + ") + ShortNumberText(RoundHalfEven(extra_dB, 3));
    else if (extra_dB < 0)
        text += QStringLiteral(" - ") + ShortNumberText(RoundHalfEven(-double(extra_dB), 3));
    return text + QStringLiteral(" dB");
}

QString ThresholdMicrovoltText(float threshold_dBm) {
    const double microvolts = std::pow(10.0, (double(threshold_dBm) - kMicrovoltLevel_dBm) / 20.0);
    return ShortNumberText(RoundHalfEven(microvolts, 4)) + MicrovoltUnit();
}

QString ThresholdLevelText(float threshold_dBm) {
    return ShortNumberText(RoundHalfEven(threshold_dBm, 2)) + QStringLiteral(" dBm");
}

float RequiredEField_dBuVpm(float threshold_dBm, float lineLoss_dB, double antennaGain_dBi, double frequency_MHz) {
    return float(double(threshold_dBm) + lineLoss_dB - antennaGain_dBi + kFieldFromLevel_dB +
                 20.0 * std::log10(frequency_MHz));
}

QString RequiredEFieldText(float eField_dBuVpm) {
    return ShortNumberText(RoundHalfEven(eField_dBuVpm, 2)) + QStringLiteral(" dB") + MicrovoltUnit() +
           QStringLiteral("/m");
}

AntennaGainTexts AntennaGainText(double systemGain_dBi, double patternGain_dB) {
    const double gain_dBi = systemGain_dBi + patternGain_dB;
    return {ShortNumberText(RoundHalfEven(gain_dBi, 1)) + QStringLiteral(" dBi"),
            ShortNumberText(RoundHalfEven(gain_dBi - kDipoleGain_dBi, 1)) + QStringLiteral(" dBd")};
}

double HalfMetreStep_m(double height_m, bool up) {
    const double target_m = up ? height_m + 0.5 : height_m - 0.5;
    return ClampVar(kMinAntennaHeight_m, kMaxAntennaHeight_m, std::nearbyint(2.0 * target_m) / 2.0);
}

double PageStepSize_m(int shift) {
    constexpr int kShift = 1, kCtrl = 2;
    if (shift == kShift) return 0.1;
    if (shift == kCtrl) return 10.0;
    return 1.0;
}

double PageStep_m(double height_m, double step_m, bool up) {
    const double perMetre = 1.0 / step_m;
    const double steps = std::nearbyint(perMetre * height_m + (up ? 1.0 : -1.0));
    return ClampVar(kMinAntennaHeight_m, kMaxAntennaHeight_m, steps / perMetre);
}

float HeightOverride_m(double typedHeight_m, float systemHeight_m) {
    return RoundHalfEven(systemHeight_m, 3) == typedHeight_m ? 0.0f : float(typedHeight_m);
}

float UndoHeight_m(double height_m) { return float(RoundHalfEven(height_m, 3)); }

} // namespace radiolink
