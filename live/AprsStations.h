#pragma once
// What a parsed APRS report does: the table of stations heard, the record
// file APRS_log.txt, the unit the station moves (by its call, else the next
// unit of the APRS range) and the points of the path the packet took.
#include "live/AprsFrame.h"

#include <QString>

#include <cstddef>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace live {

struct AprsStation {
    QString call;
    QString text;          // position, header line and information text
    float longitude_deg = 0;
    float latitude_deg = 0;
    std::uint8_t icon = 0;
};
// Stations heard since the last Clear, in the order first heard; at most
// kAprsStationLimit: a new station beyond that makes room by dropping the
// tenth of the table heard first.
inline constexpr std::size_t kAprsStationLimit = 10000;
std::vector<AprsStation>& AprsStationTable();
// The station of that call in the table, found through a hash of the calls
// (a linear search made every report of a busy feed slower than the last);
// nullptr when none.
AprsStation* FindAprsStation(const QString& call);
// The next unit a station without a unit of its name takes; 0 = not chosen.
std::int16_t& AprsNextUnit();

// The first unit whose trimmed name equals the trimmed call, letter case
// ignored; -1 when none.
int FindUnitByName(const QString& call);

// The unit a new station takes: the next of the APRS range (AprsMinUnit to
// the last unit, wrapping), passing over my own unit (GPSunit) and locked
// units; 0 when none may be taken.
int TakeNextAprsUnit();

// Moves a unit to a station heard or replayed: the station's call becomes
// its name, its icon (unless kIconUnchanged) the unit's icon, the ground
// under the position its elevation, and the unit is drawn with its trace.
// Locked units and my own unit stay put; false then (and for no unit).
bool MoveUnitToStation(int unit, const QString& call, float lon_deg, float lat_deg, float elevation_m,
                       std::int16_t icon);

// The first unit slot of a new link: the lowest unit of the unbroken run of
// unplaced units (0,0) at the end of the table, not below AprsMinUnit.
void ChooseFirstAprsUnit();

// One point of the path drawn for a packet: the station (point 0) and the
// digipeaters it went through.
struct AprsPathPoint {
    float longitude_deg = 0;
    float latitude_deg = 0;
    int unit = 0;
    QString name;
    bool digipeated = false;
};
using AprsPath = std::array<AprsPathPoint, 9>;

// The digipeater elements after "Via " of a header line; "*" marks the
// ones that repeated the packet (and clears the station's own mark).
// Positions are filled from the units and the station table.
void FillAprsPath(const QString& headerText, AprsPath& points);

// The record file line of a station (TAB-separated, CR LF at the end).
QByteArray AprsLogLine(const QString& call, const QString& timeOfDay, float lat_deg, float lon_deg, int icon);
QString AprsLogPath();

// What the station handling needs from the windows.
struct AprsHooks {
    std::function<void(int unit, int mode)> drawUnits;
    std::function<void(const AprsPath&)> drawPath;   // the "o-o-o" circles and lines
    std::function<void(float lon_deg, float lat_deg)> setUnitPosition;   // CurrentUnit moved, elevation taken, redrawn
};
AprsHooks& aprsHooks();

// Whether a report's text goes to the status line: Kept while a note of the
// link's own must stay there (a drop the user is to see).
enum class ReportStatus { Shown, Kept };

// Applies a parsed report: status line, map filter, station table, record
// file, unit, path.
void ApplyAprsReport(const AprsReport& report, ReportStatus status = ReportStatus::Shown);

// A note of the link's own in the record file, on a line of its own without
// TABs (the replay passes over such lines).
void AppendAprsLogNote(const QString& text);

} // namespace live
