/*
 * Tests a unit's coordinates against fixed limits and puts a fault into words; both steps take
 * their limits from the same function, so the message quotes the bounds the test used.
 */
#include "network/UnitPositionCheck.h"

#include "core/ArgText.h"

#include <cmath>

namespace network {
namespace {

struct FieldLimits {
    const char* name;
    double min;
    double max;
    const char* unit;
};

FieldLimits limitsOf(PositionField field) {
    switch (field) {
    case PositionField::Latitude: return {"latitude", kMinUnitLatitude_deg, kMaxUnitLatitude_deg, "degrees"};
    case PositionField::Longitude: return {"longitude", kMinUnitLongitude_deg, kMaxUnitLongitude_deg, "degrees"};
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    case PositionField::Elevation: break;
    }
    return {"elevation", kMinUnitElevation_m, kMaxUnitElevation_m, "m"};
}

bool within(double value, PositionField field) {
    const FieldLimits l = limitsOf(field);
    // Both bounds count as inside; NaN and the infinities fail whatever the limits are.
    return std::isfinite(value) && value >= l.min && value <= l.max;
}

} // namespace

std::optional<PositionFault> CheckUnitPosition(std::optional<double> latitude_deg,
                                               std::optional<double> longitude_deg,
                                               std::optional<double> elevation_m) {
    // An absent value is skipped, so a call with none gives nullopt. With several faults only the
    // first is returned, in the order latitude, longitude, elevation.
    if (latitude_deg && !within(*latitude_deg, PositionField::Latitude))
        return PositionFault{PositionField::Latitude, *latitude_deg};
    if (longitude_deg && !within(*longitude_deg, PositionField::Longitude))
        return PositionFault{PositionField::Longitude, *longitude_deg};
    if (elevation_m && !within(*elevation_m, PositionField::Elevation))
        return PositionFault{PositionField::Elevation, *elevation_m};
    return std::nullopt;
}

QString PositionFaultText(const PositionFault& fault) {
    const FieldLimits l = limitsOf(fault.field);
    const QString name = QLatin1String(l.name);
    if (std::isnan(fault.value)) return QStringLiteral("%1 is not a number").arg(name);
    if (std::isinf(fault.value)) return QStringLiteral("%1 is infinite").arg(name);
    // Seven significant digits, with an exponent for very large values: 91.5 stays "91.5", 1e39
    // becomes "1e+39".
    return QStringLiteral("%1 %2 lies outside %3..%4 %5")
        .arg(name, QString::number(fault.value, 'g', 7), ArgText(l.min), ArgText(l.max), QLatin1String(l.unit));
}

} // namespace network
