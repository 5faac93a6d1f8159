/*
 * Turns a place and a date into a declination by evaluating the program's cached magnetic model,
 * with no value when a step fails.
 */
#include "coordinates/MagneticDeclination.h"

#include "coordinates/MagneticModel.h"

#include <QDateTime>

#include <cmath>

namespace coords {

std::optional<double> MagneticDeclination(double latitude_deg, double longitude_deg, double height_m,
                                          const QDate& date) {
    // Longitude needs no range check because the model uses only its sines and cosines: 190 and
    // -170 give the same field.
    if (!std::isfinite(latitude_deg) || !std::isfinite(longitude_deg) || !std::isfinite(height_m) ||
        std::fabs(latitude_deg) > 90.0 || !date.isValid())
        return std::nullopt;
    // A failed read is cached too, so the answer stays empty until ReloadMagneticModel is called
    // or the program folder changes.
    const MagneticModelRead& read = ProgramMagneticModel();
    if (!read.model) return std::nullopt;
    const MagneticField field =
        EvaluateMagneticField(*read.model, MagneticPoint{latitude_deg, longitude_deg, height_m, DecimalYear(date)});
    if (!std::isfinite(field.declination_deg)) return std::nullopt;
    return field.declination_deg;
}

std::optional<double> MagneticDeclinationNow(double latitude_deg, double longitude_deg, double height_m) {
    return MagneticDeclination(latitude_deg, longitude_deg, height_m, QDateTime::currentDateTimeUtc().date());
}

} // namespace coords
