#include "coordinates/UtmMgrs.h"

#include "coordinates/AngleHelpers.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"

#include <QChar>

#include <cmath>
#include <cstdlib>

namespace coords {
namespace {

// The 100-kilometre letters: no I, no O; positions count from 1.
const QString& letterRow() {
    static const QString row = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    return row;
}
constexpr int kLetterCount = 24;
constexpr int kBandC = 3, kBandX = 22;  // the band letters in use, C..X
constexpr int kEquatorBand = 13;        // N: the first band north of the equator
constexpr double kBandHeight_deg = 8;   // X spans 12 degrees, 72..84
constexpr double kSquare_m = 100000;    // side of an MGRS square
constexpr int kRowCycle = 20;           // row letters repeat every 2000 km
constexpr double kMaxBandEdgeRows = 100;   // 100-km rows from the equator to a band edge, at most

int letterPosition(QChar c) { return int(letterRow().indexOf(c)) + 1; }

std::optional<QChar> letterAt(std::int64_t position) {
    if (position < 1 || position > kLetterCount) return std::nullopt;
    return letterRow()[qsizetype(position - 1)];
}

// Even zones shift their row letters by 5 against odd ones.
int rowShift(std::int32_t zone) { return zone % 2 == 0 ? 5 : 0; }

// Zero-padded digits with a leading "-" for a negative value.
QString padded(std::int64_t value, int width) {
    const QString digits = QString::number(std::llabs(value)).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Series coefficients of the forward projection for p in 10 000 arc-seconds:
// sin(1") and its powers times k0 and the powers of 10 000 [terms II to V].
constexpr double kTermII = 0.00117475143827;
constexpr double kTermIII = 2.30098863164e-7;
constexpr double kTermIV = 0.048461975;
constexpr double kTermV = 1.898451897e-5;
constexpr double kArcSecondsUnit = 0.36;   // degrees to units of 10 000 arc-seconds

// Inverse terms for q = (E - 500 000 m) / 10^6 m, results in arc-seconds.
constexpr double kTermVII = 1.0321495857937e17;
constexpr double kTermVIII = 8.60813167632e27;
constexpr double kTermIX = 206347345200;
constexpr double kTermX = 3.441875369e22;
constexpr int kFootpointIterations = 8;
// The inverse places every result 0.00001 degree north and west of the exact
// one; the zone test below carries the same offset.
constexpr double kInverseNudge_deg = 0.00001;
// A point may lie this far outside its zone's 3 degrees and still be read:
// the program writes points on a zone's western edge (longitude 0 is in zone
// 31), and rounding the easting to whole metres moves them up to half a metre.
constexpr double kZoneEdgeTolerance_deg = 0.0001;

std::optional<GeoPoint> inverse(const GridParameters& g, std::int32_t zone, double easting_m,
                                double northing_m) {
    double phi = 0;
    for (int i = 0; i < kFootpointIterations; ++i) {
        phi = (northing_m / kUtmScaleFactor + g.arcB * std::sin(2 * phi) - g.arcC * std::sin(4 * phi) +
               g.arcD * std::sin(6 * phi) - g.arcE * std::sin(8 * phi)) /
              g.arcA;
    }
    const double c = std::cos(phi), s = std::sin(phi), t = std::tan(phi);
    const double eta2 = g.ep2 * c * c;
    const double nu = g.SemiMajorAxis / std::sqrt(1 - g.e2 * s * s);
    const double q = (easting_m - kUtmFalseEasting_m) * 0.000001;
    const double q2 = q * q;

    const double VII = (1 + eta2) * kTermVII / (nu * nu) * t;
    const double VIII = (5 + 3 * t * t + 6 * eta2 - 6 * g.ep2 * s * s - 3 * eta2 * eta2 -
                         9 * eta2 * g.ep2 * s * s) *
                        kTermVIII / (nu * nu * nu * nu) * t;
    const double IX = kTermIX / (c * nu);
    const double X = (1 + 2 * t * t + eta2) * kTermX / (c * nu * nu * nu);

    const double lat = phi / kDegToRad - (VII * q2 - VIII * q2 * q2) / 3600 + kInverseNudge_deg;
    const double g3 = 3 + kInverseNudge_deg - (IX * q - X * q2 * q) / 3600;
    if (!std::isfinite(lat) || !std::isfinite(g3)) return std::nullopt;
    if (g3 > 6 + kZoneEdgeTolerance_deg || g3 < -kZoneEdgeTolerance_deg) return std::nullopt;
    if (!(lat > -90 && lat < 90)) return std::nullopt;
    // Western edge of zone 1 reads as 180 less the nudge.
    const double lon = WrapLongitude(6.0 * zone - 180 - g3);
    return GeoPoint{float(lon), float(lat)};
}

// Letters and digits only, upper case.
QString cleaned(const QString& text) {
    QString out;
    for (QChar c : text.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
    return out;
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return !s.isEmpty();
}

std::optional<GeoPoint> readUtm(const GridParameters& g, const QString& text) {
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    if (e < 0) return std::nullopt;
    // A band letter after the zone digits is passed over.
    const double zone = std::nearbyint(LeadingNumber(text.left(e)));
    if (!(zone >= 1 && zone <= 60)) return std::nullopt;   // tested before it becomes an int
    const QString rest = text.mid(e + 1);
    double easting = 0, northing = 0;
    if (const qsizetype n = rest.indexOf(QLatin1Char('N')); n >= 0) {
        easting = LeadingNumber(rest.left(n));
        northing = LeadingNumber(rest.mid(n + 1));
    } else if (const qsizetype s = rest.indexOf(QLatin1Char('S')); s >= 0) {
        easting = LeadingNumber(rest.left(s));
        northing = LeadingNumber(rest.mid(s + 1)) - kUtmSouthOffset_m;
    } else {
        return std::nullopt;
    }
    return inverse(g, std::int32_t(zone), easting, northing);
}

std::optional<GeoPoint> readMgrs(const GridParameters& g, const QString& text) {
    qsizetype k = 0;
    while (k < text.size() && text[k].isDigit()) ++k;
    const qsizetype m = text.size() - k - 3;   // characters of the two digit groups
    // Two groups of equal length, 1 to 5 digits each; an odd count would
    // leave a digit out.
    if (m < 2 || m > 10 || m % 2 != 0) return std::nullopt;
    const qsizetype L = m / 2;
    const QString eastingDigits = text.mid(text.size() - 2 * L, L);
    const QString northingDigits = text.right(L);
    if (!allDigits(eastingDigits) || !allDigits(northingDigits)) return std::nullopt;

    const std::int32_t zone = k > 0 ? text.left(k).toInt() : 0;
    const int band = letterPosition(text[k]);
    const int column = letterPosition(text[k + 1]);
    const int row = letterPosition(text[k + 2]);
    if (band < kBandC || band > kBandX || zone < 1 || zone > 60) return std::nullopt;
    if (column == 0 || row == 0) return std::nullopt;   // I, O or a digit

    // "12" means 12 000 m: each group is padded on the right to metres.
    const double eastingInSquare = eastingDigits.leftJustified(5, QLatin1Char('0')).toDouble();
    const double northingInSquare = northingDigits.leftJustified(5, QLatin1Char('0')).toDouble();
    const double easting =
        (column - ((zone - 1) % 3) * 8) * kSquare_m + eastingInSquare - g.FalseEasting;

    // The 100-kilometre row of the band's southern edge, and how many rows
    // the letter lies above it. Band X is 12 degrees high (about 1330 km),
    // the others 8 (about 890 km).
    const double southRow_rows =
        std::floor((band - kEquatorBand) * kBandHeight_deg * kDegToRad * g.SemiMinorAxis / kSquare_m);
    // Band edges lie within 80 degrees of the equator, fewer than 90 rows on
    // any earth ellipsoid. A grid whose semi-minor axis puts them elsewhere
    // (such as 1e30) reads nothing: the row would not fit an integer.
    if (!(std::fabs(southRow_rows) <= kMaxBandEdgeRows)) return std::nullopt;
    const std::int64_t southRow = std::int64_t(southRow_rows);
    const std::int64_t V = std::llabs((southRow + 200 + rowShift(zone) + g.GridRowOffset) % kRowCycle);
    const std::int64_t rowsAbove = ((row - (V + 1)) % kRowCycle + kRowCycle) % kRowCycle;
    const int maxRowsAbove = band == kBandX ? 14 : 9;
    if (rowsAbove > maxRowsAbove) return std::nullopt;
    const double northing = double(rowsAbove + southRow) * kSquare_m + northingInSquare - g.FalseNorthing;
    return inverse(g, zone, easting, northing);
}

} // namespace

std::optional<UtmPosition> ProjectToGrid(const GridParameters& g, double lon_deg, double lat_deg,
                                         double zoneArg) {
    if (!std::isfinite(lon_deg) || !std::isfinite(lat_deg) || !std::isfinite(zoneArg))
        return std::nullopt;
    const double lon = WrapLongitude(lon_deg);
    double zone = 0;
    if (zoneArg == -1) {
        zone = std::floor((lon + 186) / 6);
    } else {
        zone = std::nearbyint(zoneArg);
        if (std::fabs(zone) > 1e6) return std::nullopt;
    }
    const double centralMeridian_deg = 6 * zone - 183;
    const double p = WrapLongitude(lon - centralMeridian_deg) * kArcSecondsUnit;
    const double p2 = p * p;

    const double phi = ClampVar(-90.0, 90.0, lat_deg) * kDegToRad;
    const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
    const double nu = g.SemiMajorAxis / std::sqrt(1 - g.e2 * s * s);
    const double eta2 = g.ep2 * c * c;
    const double c3 = c * c * c;

    const double K1 = kUtmScaleFactor * MeridianArc_m(g, phi);
    const double K2 = nu * s * c * kTermII;
    const double K3 = nu * s * c3 * (5 - t * t + 9 * eta2 + 4 * eta2 * eta2) * kTermIII;
    const double K4 = nu * c * kTermIV;
    const double K5 = nu * c3 * (1 - t * t + eta2) * kTermV;

    const auto northing = RoundToInt32(K1 + K2 * p2 + K3 * p2 * p2 + g.FalseNorthing);
    const auto easting = RoundToInt32(kUtmFalseEasting_m + K4 * p + K5 * p2 * p + g.FalseEasting);
    if (!northing || !easting) return std::nullopt;
    return UtmPosition{std::int32_t(zone), *easting, *northing};
}

QString GridReferenceText(const GridParameters& g, GridTextForm form, double lon_deg,
                          double lat_deg, UtmPosition* position) {
    const auto pos = ProjectToGrid(g, lon_deg, lat_deg, -1);
    if (!pos) return QString();
    if (position) *position = *pos;

    std::int64_t northing = pos->northing_m;
    QChar hemisphere = QLatin1Char('N');
    if (northing < 0) {
        northing += std::int64_t(kUtmSouthOffset_m);
        hemisphere = QLatin1Char('S');
    }
    const QString northingText = hemisphere + padded(northing, 7);
    const QString eastingText = QLatin1Char('E') + padded(pos->easting_m, 6);
    const QString zoneText = padded(pos->zone, 2);
    if (form == GridTextForm::Utm)
        return zoneText + QLatin1Char(' ') + eastingText + QLatin1Char(' ') + northingText;

    const double lat = ClampVar(-90.0, 90.0, lat_deg);
    const auto band = letterAt(std::min<std::int64_t>(std::int64_t(std::floor(lat / kBandHeight_deg)) + kEquatorBand, kBandX));
    const auto column = letterAt(((pos->zone - 1) % 3) * 8 +
                                 std::int64_t(std::floor((pos->easting_m - kUtmFalseEasting_m) / kSquare_m)) + 5);
    const auto row = letterAt(
        std::llabs((std::int64_t(std::floor(double(northing) / kSquare_m)) + 200 + rowShift(pos->zone) +
                    g.GridRowOffset) %
                   kRowCycle) +
        1);
    if (!band || !column || !row) return QString();
    return zoneText + *band + QLatin1Char(' ') + *column + *row + QLatin1Char(' ') + eastingText.right(5) +
           QLatin1Char(' ') + northingText.right(5);
}

std::optional<GeoPoint> ReadGridReference(const GridParameters& g, GridTextForm form,
                                          const QString& text) {
    const QString t = cleaned(text);
    return form == GridTextForm::Utm ? readUtm(g, t) : readMgrs(g, t);
}

} // namespace coords

bool GeoToUtm(double lon_deg, double lat_deg, double zone) {
    const auto pos = coords::ProjectToGrid(coordinateState().grid, lon_deg, lat_deg, zone);
    if (!pos) return false;
    CoordinateState& st = coordinateState();
    st.UtmZone = pos->zone;
    st.UtmEasting = pos->easting_m;
    st.UtmNorthing = pos->northing_m;
    return true;
}

QString FormatUtmMgrs(double lon_deg, double lat_deg) {
    CoordinateState& st = coordinateState();
    const auto form = st.GridSystem == QLatin1String("UTM") ? coords::GridTextForm::Utm
                                                            : coords::GridTextForm::Mgrs;
    UtmPosition pos;
    const QString text = coords::GridReferenceText(st.grid, form, lon_deg, lat_deg, &pos);
    if (!text.isEmpty()) {
        st.UtmZone = pos.zone;
        st.UtmEasting = pos.easting_m;
        st.UtmNorthing = pos.northing_m;
    }
    return text;
}

bool ParseUtmMgrs(const QString& text, float& lon_deg, float& lat_deg) {
    const CoordinateState& st = coordinateState();
    GridParameters grid = st.grid;
    auto form = st.GridSystem == QLatin1String("UTM") ? coords::GridTextForm::Utm
                                                      : coords::GridTextForm::Mgrs;
    if (grid.SemiMajorAxis == 0 || grid.SemiMinorAxis == 0) {
        // A grid without an ellipsoid cannot be read back; read the text as
        // UTM on the reset ellipsoid, leaving the user's choice alone.
        grid = ResetGridParameters();
        form = coords::GridTextForm::Utm;
    }
    const auto p = coords::ReadGridReference(grid, form, text);
    if (!p) return false;
    lon_deg = p->lon_deg;
    lat_deg = p->lat_deg;
    return true;
}
