#include "pictures/CalibrationFile.h"

#include "core/ArgText.h"
#include "core/Settings.h"
#include "pictures/SideFileText.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapRecords.h"

#include <QFile>
#include <QStringList>
#include <cfloat>
#include <cmath>
#include <limits>

namespace pictures {

namespace {

bool readText(const QString& path, QString& text, QString* error) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, refused);
        return false;
    }
    text = DecodeSideFile(file.readAll());
    return true;
}

// Whole-number variables take their values rounded, halves to the even
// neighbour; a value outside the variable's range does not fit.
template <class Int>
bool toWhole(double value, Int& target) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        return false;
    target = static_cast<Int>(rounded);
    return true;
}

bool toSingle(double value, float& target) {
    if (!(std::fabs(value) <= FLT_MAX)) return false;
    target = static_cast<float>(value);
    return true;
}

// Assigns the next number of the file to a variable; tells whether reading
// goes on (false at the end or at an item that is not a number) and records a
// value that does not fit.
class DatReader {
public:
    DatReader(const QString& path, QString text) : m_path(path), m_reader(std::move(text)) {}

    // The next number as a corner coordinate: besides fitting its variable it
    // must lie where a map's corner can (MapRecords.h), so that a NaN, an
    // infinity or 1e30 never reaches the drawing and position arithmetic.
    bool nextCoordinate(float& target, const char* name, double limit_deg) {
        if (m_failed || m_stopped) return false;
        const int line = m_reader.lineNumber();
        const std::optional<double> value = m_reader.readNumber();
        if (!value) {
            m_stopped = true;
            return false;
        }
        if (!terrain::WithinLimit(*value, limit_deg)) {
            m_failed = true;
            m_error = QStringLiteral("%1: line %2: expected %3 within -%4..%4 degrees, found %5")
                          .arg(ArgText(m_path), ArgText(line), QLatin1String(name), ArgText(limit_deg),
                               ArgText(*value));
            return false;
        }
        target = static_cast<float>(*value);
        return true;
    }

    template <class T>
    bool next(T& target, const char* name) {
        if (m_failed || m_stopped) return false;
        const int line = m_reader.lineNumber();
        const std::optional<double> value = m_reader.readNumber();
        if (!value) {
            m_stopped = true;
            return false;
        }
        bool fits;
        if constexpr (std::is_same_v<T, float>) fits = toSingle(*value, target);
        else fits = toWhole(*value, target);
        if (!fits) {
            m_failed = true;
            m_error = QStringLiteral("%1: line %2: the value %3 does not fit in %4 (%5 to %6)")
                          .arg(ArgText(m_path), ArgText(line), ArgText(*value), QLatin1String(name),
                               ArgText(rangeLow<T>()), ArgText(rangeHigh<T>()));
        }
        return fits;
    }

    SideFileReader& reader() { return m_reader; }
    bool failed() const { return m_failed; }
    bool stopped() const { return m_stopped; }
    void stop() { m_stopped = true; }
    const QString& error() const { return m_error; }

private:
    template <class T>
    static QString rangeLow() {
        if constexpr (std::is_same_v<T, float>) return QString::number(-FLT_MAX);
        else return QString::number(std::numeric_limits<T>::min());
    }
    template <class T>
    static QString rangeHigh() {
        if constexpr (std::is_same_v<T, float>) return QString::number(FLT_MAX);
        else return QString::number(std::numeric_limits<T>::max());
    }

    QString m_path;
    SideFileReader m_reader;
    bool m_failed = false;
    bool m_stopped = false;
    QString m_error;
};

// A text item in double quotes. A folder on this system may contain a double
// quote (/data/my"maps), which would otherwise end the item early and lose the
// rest of the folder. It is written twice, as the program's text network
// files write their quotes (CsvQuote), rather than refused: the item is the
// last of the file, so a reader that does not know the doubling still finds
// every other item where it was and loses only what follows the first quote,
// as it always did; SideFileReader reads the doubled quote back as one.
QString quotedItem(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

bool ReadCalibrationFile(const QString& path, PictureVariables& vars, QString* error) {
    QString text;
    if (!readText(path, text, error)) return false;
    PictureVariables v = vars;
    DatReader in(path, text);

    // Line 1, whole: the leading number of the text (0 without one).
    const std::optional<QString> first = in.reader().readLine();
    if (!first) return true;   // empty file: nothing read, Pictype kept
    const double typeValue = LeadingNumber(*first);
    if (!toWhole(typeValue, v.Pictype)) {
        if (error)
            *error = QStringLiteral("%1: line 1: the picture type %2 does not fit (%3 to %4)")
                         .arg(ArgText(path), ArgText(typeValue), ArgText(std::numeric_limits<std::int16_t>::min()),
                              ArgText(std::numeric_limits<std::int16_t>::max()));
        return false;
    }

    // Lines 2..5: corners 1 to 4, longitude before latitude.
    const double lonLimit = terrain::kMaxMapCornerLon_deg, latLimit = terrain::kMaxMapCornerLat_deg;
    in.nextCoordinate(v.lon1, "lon1", lonLimit) && in.nextCoordinate(v.lat1, "lat1", latLimit) &&
        in.nextCoordinate(v.lon2, "lon2", lonLimit) && in.nextCoordinate(v.lat2, "lat2", latLimit) &&
        in.nextCoordinate(v.lon3, "lon3", lonLimit) && in.nextCoordinate(v.lat3, "lat3", latLimit) &&
        in.nextCoordinate(v.lon4, "lon4", lonLimit) && in.nextCoordinate(v.lat4, "lat4", latLimit);

    // Line 6: Source, the raw text.
    if (!in.failed() && !in.stopped()) {
        if (const std::optional<QString> source = in.reader().readLine()) v.Source = *source;
        else in.stop();
    }

    if (v.Pictype == PicType::NorthUpMap) {
        in.next(v.Mapmode, "Mapmode") && in.next(v.maxx, "maxx") && in.next(v.minx, "minx") &&
            in.next(v.light, "light") && in.next(v.con, "con") && in.next(v.bri, "bri") &&
            in.next(v.c1, "c1") && in.next(v.adjust, "adjust") && in.next(v.city, "city") &&
            in.next(v.hmin, "hmin") && in.next(v.hmax, "hmax") && in.next(v.hmoy, "hmoy");
        if (!in.failed() && !in.stopped()) {
            if (const std::optional<QString> drive = in.reader().readItem()) v.ObjDrive = *drive;
        }
    } else if (v.Pictype == PicType::View3D) {
        in.next(v.amplx, "amplx") && in.next(v.phi, "phi") && in.next(v.theta, "theta") &&
            in.next(v.disto, "disto") && in.next(v.aper, "aper") && in.next(v.size, "size") &&
            in.next(v.ofx, "ofx") && in.next(v.ofy, "ofy") && in.next(v.w3, "w3") &&
            in.next(v.h3, "h3") && in.next(v.q3, "q3") && in.next(v.hmoy, "hmoy");
    }
    if (in.failed()) {
        if (error) *error = in.error();
        return false;
    }
    vars = v;
    return true;
}

QStringList CalibrationFileLines(const PictureVariables& v) {
    auto pair = [](float lon, float lat) { return WriteFormNumber(lon) + QLatin1Char(',') + WriteFormNumber(lat); };
    auto whole = [](int value) { return QString::number(value); };
    // A line break inside Source would shift every later line of the file.
    QString source = v.Source;
    source.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines{whole(v.Pictype), pair(v.lon1, v.lat1), pair(v.lon2, v.lat2),
                      pair(v.lon3, v.lat3), pair(v.lon4, v.lat4), source};
    if (v.Pictype == PicType::NorthUpMap) {
        lines << whole(v.Mapmode) << WriteFormNumber(v.maxx) << WriteFormNumber(v.minx)
              << WriteFormNumber(v.light) << WriteFormNumber(v.con) << WriteFormNumber(v.bri)
              << whole(v.c1) << whole(v.adjust) << whole(v.city) << WriteFormNumber(v.hmin)
              << WriteFormNumber(v.hmax) << WriteFormNumber(v.hmoy) << quotedItem(v.ObjDrive);
    } else if (v.Pictype == PicType::View3D) {
        for (float value : {v.amplx, v.phi, v.theta, v.disto, v.aper, v.size, v.ofx, v.ofy, v.w3,
                            v.h3, v.q3, v.hmoy})
            lines << WriteFormNumber(value);
    }
    return lines;
}

bool WriteCalibrationFile(const QString& path, const PictureVariables& vars, QString* error) {
    // Source (line 6, often the map's path) and the object folder (the last
    // line of a map picture) are paths: each goes as the side file holds a
    // path (SideFilePathLine), the rest as text.
    const QStringList lines = CalibrationFileLines(vars);
    constexpr int kSourceLine = 5;
    const int objectFolderLine = vars.Pictype == PicType::NorthUpMap ? int(lines.size()) - 1 : -1;
    QByteArray bytes;
    for (int i = 0; i < int(lines.size()); ++i) {
        if (i == kSourceLine) bytes += SideFilePathLine(vars.Source, false) + "\r\n";
        else if (i == objectFolderLine) bytes += SideFilePathLine(vars.ObjDrive, true) + "\r\n";
        else bytes += EncodeSideFileLines({lines[i]});
    }
    return platform::WriteFileSafely(path, bytes, error);
}

bool ReadCornerFile(const QString& path, PictureVariables& vars, QString* error) {
    QString text;
    if (!readText(path, text, error)) return false;
    SideFileReader in(text);
    const std::optional<QString> source = in.readLine();
    double values[4];   // west-positive longitude and latitude of upper left, lower right
    for (int i = 0; i < 4; ++i) {
        const int line = in.lineNumber();
        const std::optional<double> value = source ? in.readNumber() : std::nullopt;
        const bool isNumber = value.has_value();
        const double number = value.value_or(0);
        // Where a map's corner can lie (MapRecords.h); NaN and infinities
        // fail the same test.
        const double limit_deg = i % 2 == 0 ? terrain::kMaxMapCornerLon_deg : terrain::kMaxMapCornerLat_deg;
        if (!isNumber || !terrain::WithinLimit(number, limit_deg)) {
            if (error) {
                *error = QStringLiteral("%1: line %2: expected the %3 of the %4 corner")
                             .arg(ArgText(path), ArgText(line),
                                  ArgText(QLatin1String(i % 2 == 0 ? "longitude" : "latitude")),
                                  ArgText(QLatin1String(i < 2 ? "upper-left" : "lower-right")));
                if (isNumber) *error += QStringLiteral(" within -%1..%1 degrees, found %2")
                    .arg(ArgText(limit_deg), ArgText(number));
            }
            return false;
        }
        values[i] = number;
    }
    const float west = static_cast<float>(-values[0]);
    const float north = static_cast<float>(values[1]);
    const float east = static_cast<float>(-values[2]);
    const float south = static_cast<float>(values[3]);
    vars.Source = *source;
    vars.lon1 = west;
    vars.lat1 = north;
    vars.lon2 = east;
    vars.lat2 = north;
    vars.lon3 = east;
    vars.lat3 = south;
    vars.lon4 = west;
    vars.lat4 = south;
    vars.Pictype = PicType::Calibrated;
    return true;
}

} // namespace pictures
