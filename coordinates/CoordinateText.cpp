#include "coordinates/CoordinateText.h"

#include "coordinates/AngleHelpers.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/UtmMgrs.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ShownNumber.h"
#include "core/ValueHelpers.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

// Locator geometry: 18 x 18 fields of 20 x 10 degrees, each of 10 x 10
// squares, each of 24 x 24 subsquares.
constexpr int kFieldCount = 18;
constexpr int kSquareCount = 10;
constexpr int kSubsquareCount = 24;
constexpr float kLocatorLatLimit_deg = 89;   // the poles fold onto the last row

QChar offsetChar(char base, int offset) { return QChar(char16_t(base + offset)); }

// Limited while still a float: an int cannot hold every float (NaN gives 0).
int floorIndex(float x, int count) {
    const float f = std::floor(x);
    if (!(f >= 0)) return 0;
    return f < float(count - 1) ? int(f) : count - 1;
}

QString twoDigits(std::int64_t v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// One of the two DMS forms: degrees, minutes, seconds (and the tenth digit)
// split from a rounded count of seconds (or tenths of seconds).
struct DmsParts {
    bool negative = false;
    std::int64_t degrees = 0, minutes = 0, seconds = 0, tenths = 0;
};

std::optional<DmsParts> splitCount(float count, bool withTenths) {
    const auto rounded = RoundToInt32(count);
    if (!rounded) return std::nullopt;
    DmsParts p;
    p.negative = *rounded < 0;
    std::int64_t t = std::llabs(std::int64_t(*rounded));
    if (withTenths) {
        p.tenths = t % 10;
        t /= 10;
    }
    p.seconds = t % 60;
    t /= 60;
    p.minutes = t % 60;
    p.degrees = t / 60;
    return p;
}

// Writes the whole-second text and, when it can be made, the tenth-of-second
// text of the angle. Both forms take the hemisphere letter from their own
// rounded count.
QString formatDms(float angle_deg, int degreeDigits, const QString& negativeLetter,
                  const QString& positiveLetter, QString& tenthsText) {
    const QString degreeSign = DegreeSign();
    auto head = [&](const DmsParts& p) {
        return QString::number(p.degrees).rightJustified(degreeDigits, QLatin1Char('0')) +
               degreeSign + twoDigits(p.minutes) + QLatin1Char('\'') + twoDigits(p.seconds);
    };
    // Single precision, as the position itself: the product is rounded to a
    // float before it is rounded to whole seconds.
    const float seconds = angle_deg * 3600.0f;
    const auto whole = splitCount(seconds, false);
    if (!whole) return QString();
    const QString text = head(*whole) + QLatin1Char('"') +
                         (whole->negative ? negativeLetter : positiveLetter);

    const float tenths = seconds * 10.0f;
    if (const auto fine = splitCount(tenths, true)) {
        tenthsText = head(*fine) + UserDecimalMark() + QString::number(fine->tenths) +
                     QLatin1Char('"') + (fine->negative ? negativeLetter : positiveLetter);
    }
    return text;
}

} // namespace

QString FormatLocator(float lon_deg, float lat_deg) {
    if (!std::isfinite(lon_deg) || !std::isfinite(lat_deg)) return QString();
    const float lon = float(WrapLongitude(lon_deg));
    const float lat = ClampVar(-kLocatorLatLimit_deg, kLocatorLatLimit_deg, lat_deg);

    // Kept in single precision at every step: a longitude on a subsquare edge
    // (such as -73.5) is stored just below it and lands in the western one.
    float x = (lon + 180.0f) / 20.0f;
    float y = (lat + 90.0f) / 10.0f;
    const int f1 = floorIndex(x, kFieldCount);
    const int f2 = floorIndex(y, kFieldCount);
    x = (x - float(f1)) * 10.0f;
    y = (y - float(f2)) * 10.0f;
    const int s1 = floorIndex(x, kSquareCount);
    const int s2 = floorIndex(y, kSquareCount);
    const int u1 = floorIndex((x - float(s1)) * 24.0f, kSubsquareCount);
    const int u2 = floorIndex((y - float(s2)) * 24.0f, kSubsquareCount);

    QString text;
    text += offsetChar('A', f1);
    text += offsetChar('A', f2);
    text += offsetChar('0', s1);
    text += offsetChar('0', s2);
    text += offsetChar('A', u1);
    text += offsetChar('A', u2);
    return text;
}

GeoPoint ReadLocator(const QString& locator) {
    const QString text = locator.trimmed().toUpper();
    auto code = [&](int index, char base, int count) {
        if (index >= text.size()) return 0;
        // A square's digit in any script reads as the number boxes read it
        // ("fn३५fm" is "FN35FM"), never as its distance from ASCII "0".
        const QChar c = text[index];
        const int value = base == '0' && c.isDigit() ? c.digitValue() : int(c.unicode()) - int(base);
        return ClampVar(0, count - 1, value);
    };
    const int a = code(0, 'A', kFieldCount);
    const int b = code(1, 'A', kFieldCount);
    const int c = code(2, '0', kSquareCount);
    const int d = code(3, '0', kSquareCount);
    const int e = code(4, 'A', kSubsquareCount);
    const int f = code(5, 'A', kSubsquareCount);
    // Centre of the subsquare.
    GeoPoint p;
    p.lon_deg = float(((e + 0.5) / kSubsquareCount + 10.0 * a + c) * 2.0 - 180.0);
    p.lat_deg = float((f + 0.5) / kSubsquareCount + 10.0 * b + d - 90.0);
    return p;
}

QString FormatGridRef(float lon_deg, float lat_deg) {
    if (coordinateState().GridSystem != QLatin1String("QRA")) return FormatUtmMgrs(lon_deg, lat_deg);
    return FormatLocator(lon_deg, lat_deg);
}

QString FormatLatDms(float lat_deg) {
    CoordinateState& st = coordinateState();
    const float lat = ClampVar(-90.0f, 90.0f, lat_deg);
    return formatDms(lat, 2, st.HemisphereLetters[kSouth], st.HemisphereLetters[kNorth],
                     st.LatDmsTenths);
}

QString FormatLonDms(float lon_deg) {
    CoordinateState& st = coordinateState();
    const float lon = std::isfinite(lon_deg) ? float(WrapLongitude(lon_deg)) : lon_deg;
    return formatDms(lon, 3, st.HemisphereLetters[kWest], st.HemisphereLetters[kEast],
                     st.LonDmsTenths);
}

QString FormatAzimuth(double azimuth_deg) {
    if (!std::isfinite(azimuth_deg)) return QString();
    double a = std::fmod(azimuth_deg, 360.0);
    if (a < 0) a += 360.0;
    // Round first, then wrap again: 359.96 reads 0.0, never 360.0.
    double shown = std::round(a * 10.0) / 10.0;
    if (shown >= 360.0) shown -= 360.0;
    return FormatNumber(shown, QStringLiteral("0.0")) + DegreeSign();
}
