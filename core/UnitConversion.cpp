#include "core/UnitConversion.h"

#include "core/Language.h"
#include "core/ShownNumber.h"

#include <QLocale>

#include <cmath>

namespace units {
namespace {

// 1 microvolt across 50 ohms is 2e-14 W, -106.99 dBm: the program rounds it
// to -107 dBm, as receiver data sheets do.
constexpr double kDbmAtOneMicrovolt = -107.0;
constexpr double kDbmPerDbw = 30.0;
constexpr int kSignificantDigits = 15;

} // namespace

ConversionKindInfo ConversionKindOf(int kind) {
    switch (((kind % kConversionKindCount) + kConversionKindCount) % kConversionKindCount) {
    case 0:
        return {EditionText("Distance", "00440069007300740061006E007A0061"), EditionText("Miles", "004D00690067006C00690061"),
                EditionText("Kilometers", "004300680069006C006F006D0065007400720069"), kKmPerMile};
    case 1:
        return {EditionText("Height", "0041006C00740065007A007A0061"), EditionText("Feet", "00500069006500640069"),
                EditionText("Metres", "004D0065007400720069"), kMetresPerFoot};
    case 2:
        return {EditionText("Angle", "0041006E0067006F006C006F"), EditionText("Mils", "004D0069006C006C006500730069006D0069"),
                EditionText("Degrees", "00470072006100640069"), kDegreesPerMil};
    default:
        return {EditionText("Loss", "0050006500720064006900740061"), EditionText("dB/foot", "00640042002F00700069006500640065"),
                EditionText("dB/metre", "00640042002F006D006500740072006F"), kFeetPerMetre};
    }
}

QString FormatConverted(double value) {
    return ShownNumber(value, 'g', kSignificantDigits);
}

double WattsToDbm(double power_W) { return 10.0 * std::log10(power_W) + kDbmPerDbw; }

double DbmToWatts(double power_dBm) { return std::pow(10.0, (power_dBm - kDbmPerDbw) / 10.0); }

double MicrovoltsToDbm(double level_uV) { return 20.0 * std::log10(level_uV) + kDbmAtOneMicrovolt; }

double DbmToMicrovolts(double level_dBm) { return std::pow(10.0, (level_dBm - kDbmAtOneMicrovolt) / 20.0); }

double DbiToDbd(double gain_dBi) { return gain_dBi - kDipoleGain_dBi; }

double DbdToDbi(double gain_dBd) { return gain_dBd + kDipoleGain_dBi; }

} // namespace units
