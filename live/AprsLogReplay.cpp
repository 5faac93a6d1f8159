/*
 * Plays a recorded station log back onto the units through MoveUnitToStation, the same call that
 * reports heard on the air use. ReplayAprsLog reads one bounded line at a time, ParseAprsLogLine
 * checks it and fills an entry, and place filters the entry and picks its unit. Parsing touches no
 * shared state. While the task goes on, ApplyAprsReport returns right after updating the station
 * table, so reports heard meanwhile neither move units nor append to the log.
 */
#include "live/AprsLogReplay.h"

#include "core/ArgText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"
#include "terrain/MapGridLookup.h"

#include <QFile>
#include <QList>

#include <cmath>

namespace live {

namespace {

constexpr std::int16_t kReplayTask = 20;

bool number(const QByteArray& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

void place(const AprsLogEntry& e) {
    const LiveSettings& s = settings();
    float column = 0, row = 0, rawElevation_m = 0;
    const bool onMap = GeoToGrid(e.longitude_deg, e.latitude_deg, column, row, rawElevation_m, 0);
    // The filter comes before the choice of a unit, so a dropped position does not use up a unit
    // of the APRS range.
    if (s.AprsFilter == 1 && !onMap) return;
    const float elevation_m = MapGroundWithReason(e.longitude_deg, e.latitude_deg).elevation_m.value_or(0.0f);
    // A unit keeps no more of a call than a name holds: a longer call (a log
    // is a text file anyone may write) finds its unit again by what it kept,
    // instead of taking a fresh unit with every line.
    int unit = FindUnitByName(decltype(network::UnitRecord::name)(e.call).text());
    // This gives 0 when no unit may be taken; MoveUnitToStation refuses units below 1, so the line
    // then has no effect.
    if (unit < 0) unit = TakeNextAprsUnit();
    // As when the stations were heard: locked units and my own stay put.
    MoveUnitToStation(unit, e.call, e.longitude_deg, e.latitude_deg, elevation_m, e.icon);
}

} // namespace

AprsLogLineKind ParseAprsLogLine(const QByteArray& line, AprsLogEntry& entry, QString& error) {
    QByteArray text = line;
    while (text.endsWith('\r') || text.endsWith('\n')) text.chop(1);
    const QList<QByteArray> fields = text.split('\t');
    if (fields.size() <= 3) return AprsLogLineKind::Skip;
    // A line of just four fields keeps icon 0, which is a real icon value and not the -1 that
    // leaves the unit's icon alone.
    double lat = 0, lon = 0, icon = 0;
    // Field 1, the time, is not read. The log writer puts a blank before numbers that are not
    // negative, as in " 48.5", which number trims off.
    if (!number(fields[2], lat) || !number(fields[3], lon) || std::fabs(lat) > 90 || std::fabs(lon) > 360) {
        error = QStringLiteral("the position is not a latitude and longitude");
        return AprsLogLineKind::Error;
    }
    if (fields.size() > 4) {
        if (!number(fields[4], icon) || icon != std::floor(icon) || icon < -1 || icon > 255) {
            error = QStringLiteral("the icon \"%1\" is not a number from 0 to 255").arg(platform::DecodeOutsideLine(fields[4].trimmed().left(20)));
            return AprsLogLineKind::Error;
        }
    }
    // The entry is written only after the checks have passed, so Skip and Error leave it as the
    // caller gave it.
    entry.call = platform::DecodeOutsideLine(fields[0]).trimmed();
    entry.latitude_deg = float(lat);
    entry.longitude_deg = float(lon);
    entry.icon = std::int16_t(icon);
    return AprsLogLineKind::Entry;
}

QString ReplayAprsLog(const QString& path) {
    QFile file;
    // A refused file returns before BeginTask, so there is no task to end on this path.
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        const QString message = path + QStringLiteral(": ") + refused;
        ShowMessage(message);
        return message;
    }
    BeginTask(kReplayTask);
    if (liveHooks().clearMapOverlays) liveHooks().clearMapOverlays();
    QString message;
    int lineNumber = 0;
    while (!file.atEnd() && TaskGoesOn()) {
        ++lineNumber;
        // The 2 extra bytes are room for CR LF: a line of 1024 characters comes back as 1026 bytes
        // ending in '\n' and passes. A longer one comes back without its '\n' and is reported,
        // instead of its rest being parsed as a new line.
        const QByteArray line = file.readLine(kAprsLogMaxLine + 2);
        if (line.size() > kAprsLogMaxLine && !line.endsWith('\n')) {
            message = QStringLiteral("%1, line %2: the line is longer than %3 characters")
                          .arg(ArgText(path), ArgText(lineNumber), ArgText(kAprsLogMaxLine));
            break;
        }
        AprsLogEntry entry;
        QString error;
        const AprsLogLineKind kind = ParseAprsLogLine(line, entry, error);
        if (kind == AprsLogLineKind::Error) {
            message = QStringLiteral("%1, line %2: %3").arg(ArgText(path), ArgText(lineNumber), ArgText(error));
            break;
        }
        if (kind == AprsLogLineKind::Entry) place(entry);
        JobYield(false);
    }
    // End of file, a stop and a bad line all arrive here, so the task is ended on each of them.
    // Only a bad line has set a message.
    file.close();
    EndTask();
    if (!message.isEmpty()) ShowMessage(message);
    return message;
}

} // namespace live
