#pragma once
// Replays APRS_log.txt, the record of stations heard: each line moves the
// unit of its call (or the next unit of the APRS range) and leaves a trace.
// Lines are read with a length limit; a line that cannot be taken ends the
// replay with a message naming the file and the line.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace live {

// Longest line taken; the program writes lines of about 50 bytes.
inline constexpr int kAprsLogMaxLine = 1024;

struct AprsLogEntry {
    QString call;
    float latitude_deg = 0;
    float longitude_deg = 0;
    std::int16_t icon = 0;   // -1: leave the unit's icon
};

enum class AprsLogLineKind { Entry, Skip, Error };

// One line without its end. Lines with fewer than 4 TAB-separated fields
// are skipped; an icon that is neither -1 nor 0..255, or a position that is
// not a number, is an error (described in `error`).
AprsLogLineKind ParseAprsLogLine(const QByteArray& line, AprsLogEntry& entry, QString& error);

// Replays the file as long task 20; stops at the main window's Stop. The
// map filter (AprsFilter) drops positions off the current map. Returns ""
// when the file was read to its end, else the message shown.
QString ReplayAprsLog(const QString& path);

} // namespace live
