#include "live/AprsStations.h"

#include "coordinates/CoordinateText.h"
#include "core/TaskControl.h"
#include "core/ValueHelpers.h"
#include "live/AprsText.h"
#include "live/LivePositions.h"
#include "live/UnitNameIndex.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitPositionText.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapGridLookup.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QHash>
#include <QTime>

namespace live {

namespace {

constexpr int kDrawTrace = 2;
constexpr int kDrawPlain = 0;
constexpr int kAprsPathDrawing = 0x2;
constexpr int kLastLinkPoint = 6;   // a "," element past it gives no point
constexpr int kLastPathPoint = 8;

QString numberField(float x) {
    const QString digits = network::PointNumberText(x);
    return x < 0 ? digits : u' ' + digits;
}

void appendLog(const QByteArray& line) {
    platform::AppendToFile(AprsLogPath(), line);   // a log that cannot be written is passed over, as before
}

// A full table drops this many of its first heard at once: dropping one at
// a time would move the whole table for every new station of a flood.
constexpr std::size_t kAprsStationsDropped = kAprsStationLimit / 10;

// Call -> position in the table. The table is also changed by its windows
// (Clear) and tests, so an answer is checked against it and the index
// rebuilt when they disagree.
struct StationIndex {
    QHash<QString, qint64> number;
    std::size_t indexedSize = 0;

    void rebuild(const std::vector<AprsStation>& table) {
        number.clear();
        for (std::size_t i = 0; i < table.size(); ++i) number.insert(table[i].call, qint64(i));
        indexedSize = table.size();
    }
    AprsStation* find(std::vector<AprsStation>& table, const QString& call) const {
        const auto it = number.constFind(call);
        if (it == number.constEnd()) return nullptr;
        const qint64 at = it.value();
        if (at < 0 || at >= qint64(table.size()) || table[std::size_t(at)].call != call) return nullptr;
        return &table[std::size_t(at)];
    }
};

StationIndex& stationIndex() {
    static StationIndex index;
    return index;
}

// The station of the call, added at the end when new (the first heard goes
// when the table is full).
AprsStation& stationFor(const QString& call) {
    std::vector<AprsStation>& table = AprsStationTable();
    StationIndex& index = stationIndex();
    if (AprsStation* s = FindAprsStation(call)) return *s;
    if (table.size() >= kAprsStationLimit) {
        table.erase(table.begin(), table.begin() + std::ptrdiff_t(kAprsStationsDropped));
        index.rebuild(table);
    }
    table.push_back({});
    table.back().call = call;
    index.number.insert(call, qint64(table.size()) - 1);
    index.indexedSize = table.size();
    return table.back();
}

bool mayTake(int unit) {
    const network::UnitRecord& u = network::state().units[unit];
    return unit != settings().GPSunit && u.locked != network::kUnitLocked;
}

} // namespace

std::vector<AprsStation>& AprsStationTable() {
    static std::vector<AprsStation> table;
    return table;
}

AprsStation* FindAprsStation(const QString& call) {
    std::vector<AprsStation>& table = AprsStationTable();
    StationIndex& index = stationIndex();
    // Changed behind the index's back (a Clear, a test filling it): the
    // size or the last station tells.
    if (index.indexedSize != table.size() ||
        (!table.empty() && index.find(table, table.back().call) != &table.back()))
        index.rebuild(table);
    return index.find(table, call);
}

std::int16_t& AprsNextUnit() {
    static std::int16_t next = 0;
    return next;
}

AprsHooks& aprsHooks() {
    static AprsHooks hooks;
    return hooks;
}

QString AprsLogPath() { return platform::ProgramFolder() + QStringLiteral("/APRS_log.txt"); }

int FindUnitByName(const QString& call) {
    // Asked for every report and every station of its path, over up to
    // thousands of units.
    static UnitNameIndex index;
    return index.find(network::state().units, call);
}

int TakeNextAprsUnit() {
    const int last = network::state().units.count();
    const int first = MaxVar(1, int(settings().AprsMinUnit));
    if (last < first) return 0;
    std::int16_t& next = AprsNextUnit();
    next = std::int16_t(MaxVar(int(next), first));
    for (int tries = first; tries <= last; ++tries) {
        if (next > last) next = std::int16_t(first);
        const int unit = next;
        next = std::int16_t(unit + 1 > last ? first : unit + 1);
        if (mayTake(unit)) return unit;
    }
    return 0;
}

void ChooseFirstAprsUnit() {
    if (AprsNextUnit() != 0) return;
    const auto& units = network::state().units;
    for (int i = units.count(); i >= MaxVar(1, int(settings().AprsMinUnit)); --i) {
        if (units[i].longitude_deg != 0 || units[i].latitude_deg != 0) break;
        AprsNextUnit() = std::int16_t(i);
    }
}

QByteArray AprsLogLine(const QString& call, const QString& timeOfDay, float lat_deg, float lon_deg, int icon) {
    return (call + u'\t' + timeOfDay + u'\t' + numberField(lat_deg) + u'\t' + numberField(lon_deg) + u'\t' +
            numberField(float(icon)) + QStringLiteral("\r\n"))
        .toLatin1();
}

void FillAprsPath(const QString& headerText, AprsPath& points) {
    const qsizetype via = headerText.indexOf(QStringLiteral("Via "));
    if (via < 0) return;
    int element = 1;
    QString name;
    auto place = [&](int index) {
        AprsPathPoint& p = points[std::size_t(index)];
        if (name.isEmpty()) return;
        const int unit = FindUnitByName(name);
        if (unit > 0) {
            const network::UnitRecord& u = network::state().units[unit];
            p.unit = unit;
            p.longitude_deg = u.longitude_deg;
            p.latitude_deg = u.latitude_deg;
        } else if (const AprsStation* s = FindAprsStation(name)) {
            p.name = name;
            p.longitude_deg = s->longitude_deg;
            p.latitude_deg = s->latitude_deg;
        }
    };
    for (qsizetype i = via + 3; i < headerText.size() && element <= kLastPathPoint; ++i) {
        const QChar c = headerText.at(i);
        if (c == u',') {
            if (element <= kLastLinkPoint) place(element);
            name.clear();
            ++element;
        } else if (c == u'<') {
            break;
        } else if (c == u' ') {
        } else if (c == u'*') {
            points[std::size_t(element)].digipeated = true;
            points[0].digipeated = false;
        } else {
            name += c;
        }
    }
    if (element <= kLastPathPoint) place(element);
}

bool MoveUnitToStation(int unit, const QString& call, float lon_deg, float lat_deg, float elevation_m,
                       std::int16_t icon) {
    auto& units = network::state().units;
    if (unit < 1 || !units.contains(unit)) return false;
    network::UnitRecord& u = units[unit];
    if (u.locked == network::kUnitLocked || unit == settings().GPSunit) return false;
    // A report that parsed into a position off the earth moves nothing.
    if (!network::IsValidUnitPosition(lat_deg, lon_deg)) return false;
    u.elevation_m = network::IsValidUnitElevation(elevation_m) ? elevation_m : 0.0f;   // 0: unknown
    // Set only when it differs: the same name set anew would look like a
    // renamed unit to the name index.
    const decltype(u.name) named(call);
    if (!(u.name == named)) u.name = named;
    if (icon != kIconUnchanged && network::state().unitExtras.contains(unit))
        network::state().unitExtras[unit].iconByte = std::uint8_t(icon);
    u.longitude_deg = lon_deg;
    u.latitude_deg = lat_deg;
    PositionsChanged() = true;
    if (aprsHooks().drawUnits) aprsHooks().drawUnits(unit, kDrawTrace);
    return true;
}

void AppendAprsLogNote(const QString& text) {
    QString line = text;
    line.replace(u'\t', u' ');
    appendLog(line.toUtf8() + "\r\n");
}

void ApplyAprsReport(const AprsReport& r, ReportStatus status) {
    if (r.dropped) return;
    if (status == ReportStatus::Shown) SetStatusText(r.status);
    if (r.positionMissing) return;
    const LiveSettings& s = settings();
    float column = 0, row = 0, rawElevation_m = 0;
    const bool onMap = GeoToGrid(r.longitude_deg, r.latitude_deg, column, row, rawElevation_m, 0);
    if (!onMap && s.AprsFilter == 1) return;
    // The station stands on the map's ground where it holds some; 0 (unknown)
    // over a void or off the map, never the map's fill.
    const float elevation_m = MapGroundWithReason(r.longitude_deg, r.latitude_deg).elevation_m.value_or(0.0f);

    AprsStation* station = &stationFor(r.call);
    station->latitude_deg = r.latitude_deg;
    station->longitude_deg = r.longitude_deg;
    if (r.icon != kIconUnchanged) station->icon = std::uint8_t(r.icon);
    station->text = FormatLatDms(r.latitude_deg) + u'/' + FormatLonDms(r.longitude_deg) + QStringLiteral("\r\n") +
                    r.headerText + QStringLiteral("\r\n") + AirText(r.info);

    if (TaskGoesOn()) return;
    if (s.AprsLog != 0)
        appendLog(AprsLogLine(r.call, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), r.latitude_deg,
                              r.longitude_deg, r.icon));

    auto& units = network::state().units;
    int unit = FindUnitByName(r.call);
    if (unit < 0) unit = TakeNextAprsUnit();
    AprsPath points;
    points[0].digipeated = true;
    points[0].unit = unit;
    if (unit > 0) {
        // A unit that stays put marks the path where it stands.
        const network::UnitRecord& u = units[unit];
        points[0].longitude_deg = u.longitude_deg;
        points[0].latitude_deg = u.latitude_deg;
        if (MoveUnitToStation(unit, r.call, r.longitude_deg, r.latitude_deg, elevation_m, r.icon)) {
            points[0].longitude_deg = r.longitude_deg;
            points[0].latitude_deg = r.latitude_deg;
        }
    }

    if (unit < 1 || s.AprsLog != 0) return;
    if (!r.headerText.contains(QStringLiteral("Via "))) return;
    FillAprsPath(r.headerText, points);
    if (!(s.AprsMode & kAprsPathDrawing)) return;
    if (aprsHooks().drawPath) aprsHooks().drawPath(points);
    for (const AprsPathPoint& p : points)
        if (p.unit >= 1 && aprsHooks().drawUnits) aprsHooks().drawUnits(p.unit, kDrawPlain);
}

} // namespace live
