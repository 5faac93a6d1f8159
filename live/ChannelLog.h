#pragma once
// The daily channel log (every line received on the UDP position channel,
// with its mark) and its replay, which moves the units the lines name.
#include <QDate>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace live {

// <program folder>/Log_<name part>_<mm>_<dd>_<yyyy>.txt. The name part is
// "Multicast" without my unit (empty myUnitName), else my unit's trimmed
// name with "-" as "_". The name may come from another station, so every
// character other than a letter, a digit, "_" or a blank becomes "_": the
// file always stays in the program folder.
QString ChannelLogPath(const QString& programFolder, const QString& myUnitName, const QDate& date);

// Appends one line (CR LF ended). False when the file cannot be opened or
// written; the line is then not recorded.
bool AppendChannelLogLine(const QString& path, const QString& line);

// Longest line a reader of the channel log or GPS log keeps; the rest of a
// longer line is skipped, so a file of garbage cannot fill the memory.
inline constexpr qsizetype kMaxLogLine = 4096;

// One line of a text file without its end (CR LF, LF or CR), at most
// kMaxLogLine characters kept. False at the end of the file.
bool ReadBoundedLine(QIODevice& file, QString& line);

struct ReplayedPosition {
    int unit = 0;
    float longitude_deg = 0;
    float latitude_deg = 0;
};

// The position a channel log line gives: nullopt ends the replay (fewer than
// 9 TAB fields: a relayed "$" line, an empty line, the end). A line whose
// position reads 0, 0 gives unit -1 (skip, go on). Seconds count whole, the
// tenths are ignored, as the log was always replayed.
std::optional<ReplayedPosition> ReadChannelLogLine(const QString& line);

enum class ReplayEnd { Completed, Stopped, CannotOpen };

struct ReplayHooks {
    // A unit number and position from the log; the caller checks the number
    // against its table and moves the unit.
    std::function<void(const ReplayedPosition&)> move;
    // Fraction of the file read; false stops the replay.
    std::function<bool(double fraction)> progress;
};

ReplayEnd ReplayChannelLog(const QString& path, const ReplayHooks& hooks);

} // namespace live
