// ReadWaypointFile: the targets of a best-site search in waypoint mode.
#include "coverage/BestSiteWaypoints.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "platform/OpenForReading.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

// A track or list of a few hundred thousand points; a larger file is refused
// rather than taken into memory whole.
constexpr qint64 kMaxWaypointFile_bytes = 256 << 20;

constexpr double kFeetToMetres = 0.3048;
// Where the points of each file type begin (1-based line numbers).
constexpr int kFirstTrackPointLine = 7;
constexpr int kTrackUnitLine = 3;
constexpr int kFirstRowLine = 2;
// Field counts a row needs to be taken.
constexpr int kTrackFieldsMin = 3;
constexpr int kTrackFieldsMax = 10;
constexpr int kLabelFieldsMin = 3;
constexpr int kUnitsTextFieldsMin = 8;
// The units text file's fields the search reads (0-based).
constexpr int kUnitsTextLatitude = 2;
constexpr int kUnitsTextLongitude = 3;
constexpr int kUnitsTextElevation = 4;
constexpr int kUnitsTextFieldsKept = 9;

QString named(const QString& path, const QString& what) {
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + what;
}

// The stored single precision; a number beyond its range keeps its sign at
// the largest value instead of overflowing the conversion.
float asFloat(double x) {
    if (std::isnan(x)) return 0;
    return float(std::clamp(x, double(-FLT_MAX), double(FLT_MAX)));
}

// A number field of a row: the whole text, "." or "," as the decimal point,
// never the locale's grouping (under German "45.123" once became 45123).
// A field that is not wholly a number stops the reading, naming the line.
bool numberField(const QString& text, int line, const char* what, const QString& path, WaypointFile& file,
                 double& value) {
    if (const std::optional<double> x = ParseFileNumber(text)) {
        value = *x;
        return true;
    }
    file.status = WaypointFileStatus::BadNumber;
    file.error = named(path, QStringLiteral("line %1: the %2 \"%3\" is not a number")
                                 .arg(ArgText(line), QLatin1String(what), text.trimmed()));
    return false;
}

// Adds a waypoint; false once the table is full.
bool take(WaypointFile& file, const QString& path, const Waypoint& w) {
    if (int(file.waypoints.size()) >= kMaxWaypoints) {
        file.status = WaypointFileStatus::TooMany;
        file.error = named(path, TooManyWaypointsText());
        return false;
    }
    file.waypoints.push_back(w);
    return true;
}

void readTrackPoints(QIODevice& in, const QString& path, WaypointFile& file) {
    QStringList fields;
    double factor = 1;
    for (int line = 1; TextLinesLeft(in); ++line) {
        fields = QStringList(kTrackFieldsMax);
        const int count = ReadDelimitedLine(in, fields, kDelimComma);
        if (line == kTrackUnitLine && fields[0].trimmed().toLower().endsWith(QLatin1String("feet")))
            factor = kFeetToMetres;
        if (line < kFirstTrackPointLine || count < kTrackFieldsMin || count > kTrackFieldsMax) continue;
        // Track-point files come from GPS programs that pad and cut their
        // fields: each is read as its leading number, as route files are.
        Waypoint w;
        w.latitude_deg = asFloat(LeadingNumber(fields[0]));
        w.longitude_deg = asFloat(LeadingNumber(fields[1]));
        w.elevation_m = asFloat(LeadingNumber(fields[3]) * factor);
        if (!take(file, path, w)) return;
    }
}

void readLabels(QIODevice& in, const QString& path, WaypointFile& file) {
    QStringList fields;
    for (int line = 1; TextLinesLeft(in); ++line) {
        fields = QStringList(kLabelFieldsMin);
        const int count = ReadDelimitedLine(in, fields, kDelimComma);
        if (line < kFirstRowLine || count < kLabelFieldsMin) continue;
        double lat = 0, lon = 0;
        if (!numberField(fields[1], line, "latitude", path, file, lat) ||
            !numberField(fields[2], line, "longitude", path, file, lon))
            return;
        Waypoint w;
        w.latitude_deg = asFloat(lat);
        w.longitude_deg = asFloat(lon);
        if (!take(file, path, w)) return;
    }
}

void readUnitsText(QIODevice& in, const QString& path, WaypointFile& file) {
    for (int line = 1; TextLinesLeft(in); ++line) {
        const QString text = ReadTextLine(in);
        const QStringList all = text.split(QLatin1Char('\t'));
        if (line < kFirstRowLine || all.size() < kUnitsTextFieldsMin) continue;
        const QStringList fields = all.mid(0, kUnitsTextFieldsKept);
        const std::pair<int, const char*> wanted[] = {
            {kUnitsTextLatitude, "latitude"}, {kUnitsTextLongitude, "longitude"}, {kUnitsTextElevation, "elevation"}};
        double value[3] = {};
        for (int i = 0; i < 3; ++i)
            if (!numberField(fields[wanted[i].first], line, wanted[i].second, path, file, value[i])) return;
        if (!take(file, path, Waypoint{asFloat(value[0]), asFloat(value[1]), asFloat(value[2])})) return;
    }
}

} // namespace

QString TooManyWaypointsText() { return QStringLiteral("Too many waypoints (max=1024)"); }

QString WaypointFileType(const QString& path) { return path.trimmed().right(3).toLower(); }

WaypointFile ParseWaypoints(const QByteArray& bytes, const QString& type, const QString& path) {
    WaypointFile file;
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    if (type == QLatin1String("plt")) {
        file.elevationInFile = true;
        readTrackPoints(in, path, file);
    } else if (type == QLatin1String("dat")) {
        readLabels(in, path, file);
    } else if (type == QLatin1String("txt")) {
        file.elevationInFile = true;
        readUnitsText(in, path, file);
    } else {
        file.status = WaypointFileStatus::UnknownType;
        file.error = named(path, QStringLiteral("unknown waypoint file type \"%1\" (expected plt, dat or txt)").arg(type));
        return file;
    }
    if (file.status == WaypointFileStatus::Read && file.waypoints.empty()) {
        file.status = WaypointFileStatus::Empty;
        file.error = named(path, QStringLiteral("no waypoints in the file"));
    }
    return file;
}

WaypointFile ReadWaypointFile(const QString& path) {
    const QString type = WaypointFileType(path);
    if (type != QLatin1String("plt") && type != QLatin1String("dat") && type != QLatin1String("txt"))
        return ParseWaypoints({}, type, path);
    WaypointFile file;
    const QFileInfo info(path);
    if (!info.exists()) {
        file.status = WaypointFileStatus::Missing;
        file.error = named(path, QStringLiteral("the file does not exist"));
        return file;
    }
    QByteArray bytes;
    if (const QString refused = platform::ReadWholeFile(path, kMaxWaypointFile_bytes, bytes); !refused.isEmpty()) {
        file.status = WaypointFileStatus::Unreadable;
        file.error = named(path, QStringLiteral("the file cannot be read (%1)").arg(refused));
        return file;
    }
    return ParseWaypoints(bytes, type, path);
}

} // namespace coverage
