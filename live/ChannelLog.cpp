/*
 * Writes received channel lines to a daily text file and plays such a file back as unit moves.
 * Replay pulls one bounded line at a time, parses it into a position and hands that to the
 * caller's hooks, so no unit table is touched here. Lines are Latin-1 both ways.
 */
#include "live/ChannelLog.h"

#include "core/Settings.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QStringList>

namespace live {

namespace {

constexpr int kLogFields = 9;

QString safeNamePart(const QString& name) {
    QString out;
    for (const QChar c : name) out += (c.isLetterOrNumber() || c == u'_' || c == u' ') ? c : QChar(u'_');
    return out;
}

double number(const QString& field, int from, int count) { return LeadingNumber(field.mid(from, count)); }

} // namespace

QString ChannelLogPath(const QString& programFolder, const QString& myUnitName, const QDate& date) {
    const QString namePart = myUnitName.trimmed().isEmpty() ? QStringLiteral("Multicast") : myUnitName.trimmed();
    const QString stem = safeNamePart(namePart) + u'_' + date.toString(QStringLiteral("MM_dd_yyyy"));
    return programFolder + QStringLiteral("/Log_") + stem + QStringLiteral(".txt");
}

bool AppendChannelLogLine(const QString& path, const QString& line) {
    return platform::AppendToFile(path, line.toLatin1() + "\r\n");
}

bool ReadBoundedLine(QIODevice& file, QString& line) {
    line.clear();
    char c = 0;
    bool any = false;
    while (file.getChar(&c)) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            char next = 0;
            // Peeking makes CR LF one line end, while a lone CR leaves the next character for the
            // following line.
            if (file.peek(&next, 1) == 1 && next == '\n') file.getChar(&next);
            return true;
        }
        // Past the limit, characters are still read but dropped, so the next call starts at a true
        // line start.
        if (line.size() < kMaxLogLine) line += QChar(static_cast<unsigned char>(c));
    }
    // A last line without a line end still counts; false means nothing was left to read.
    return any;
}

std::optional<ReplayedPosition> ReadChannelLogLine(const QString& line) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() < kLogFields) return std::nullopt;
    ReplayedPosition p;
    p.unit = int(std::lround(LeadingNumber(fields[0])));
    const QString& lon = fields[1];
    const QString& lat = fields[2];
    // Fixed columns: degrees at 0, minutes at 3, seconds at 6, so 48, 30 and 36 give 48 + (30 +
    // 0.6) / 60 = 48.51.
    double lat_deg = number(lat, 0, 2) + (number(lat, 3, 2) + number(lat, 6, 2) / 60) / 60;
    double lon_deg = number(lon, 0, 3) + (number(lon, 4, 2) + number(lon, 7, 2) / 60) / 60;
    // Any ending but N counts as south, a missing letter included.
    if (!lat.endsWith(u'N', Qt::CaseInsensitive)) lat_deg = -lat_deg;
    if (!lon.endsWith(u'E', Qt::CaseInsensitive)) lon_deg = -lon_deg;
    p.latitude_deg = float(lat_deg);
    p.longitude_deg = float(lon_deg);
    if (p.latitude_deg == 0 && p.longitude_deg == 0) p.unit = -1;
    return p;
}

ReplayEnd ReplayChannelLog(const QString& path, const ReplayHooks& hooks) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return ReplayEnd::CannotOpen;
    const double size = std::max<double>(1, double(file.size()));
    QString line;
    while (ReadBoundedLine(file, line)) {
        const auto position = ReadChannelLogLine(line);
        // A short line ends the replay early, yet the result is still Completed.
        if (!position) break;
        if (hooks.progress && !hooks.progress(double(file.pos()) / size)) return ReplayEnd::Stopped;
        if (position->unit >= 0 && hooks.move) hooks.move(*position);
    }
    return ReplayEnd::Completed;
}

} // namespace live
