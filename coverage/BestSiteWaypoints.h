#pragma once
// The targets of a best-site search in waypoint mode, read from a file
// chosen by its extension (the last three characters of the path, in any
// letter case):
//  - "plt" track-point line file: comma separated, quotes honoured; from
//    line 7 every line of 3 to 10 fields is a waypoint: latitude, longitude,
//    segment flag, altitude (feet when the first field of line 3 ends in
//    "feet", else metres; a missing altitude is 0);
//  - "dat" labels file: from line 2 every line of at least 3 comma
//    separated fields gives latitude and longitude in its second and third
//    field; the file holds no elevation;
//  - "txt" units text file: from line 2 every line of at least 8 TAB
//    separated fields gives latitude, longitude and elevation in its third,
//    fourth and fifth field, written in the user's number format.
// Numbers of the comma separated files are read as their leading number with
// "." as decimal point (0 when the text starts with none).
#include <QByteArray>
#include <QString>

#include <vector>

namespace coverage {

// A search counts its targets per block in 16-bit counters in the format
// the search was designed with; 1024 waypoints keep far from their limit.
inline constexpr int kMaxWaypoints = 1024;

struct Waypoint {
    float latitude_deg = 0;
    float longitude_deg = 0;
    float elevation_m = 0;
};

enum class WaypointFileStatus {
    Read,          // at least one waypoint, at most kMaxWaypoints
    UnknownType,   // the extension is none of plt, dat, txt
    Missing,       // no file at the path
    Unreadable,    // the file could not be opened or read
    BadNumber,     // a "txt" row whose number cannot be read
    TooMany,       // more than kMaxWaypoints rows accepted
    Empty,         // not one row accepted
};

struct WaypointFile {
    WaypointFileStatus status = WaypointFileStatus::Read;
    std::vector<Waypoint> waypoints;   // in file order, also those read before a failure
    // The file carries elevations the search may use ("plt" and "txt").
    bool elevationInFile = false;
    // "<file>: <what is wrong>" for every status but Read.
    QString error;
};

// The type of a waypoint path: its last three characters, lower-cased.
QString WaypointFileType(const QString& path);

// Reads the waypoints of the file at `path`.
WaypointFile ReadWaypointFile(const QString& path);

// The same over the bytes of a file of the given type ("plt", "dat", "txt");
// the path only names the file in the error.
WaypointFile ParseWaypoints(const QByteArray& bytes, const QString& type, const QString& path);

// The message of a file with more waypoints than a search takes.
QString TooManyWaypointsText();

} // namespace coverage
