#pragma once
// covlog.txt in the program folder: the plots of one run of the program (the
// start-up deletes it). Each entry is two CR LF lines:
//   <ProductTitle> <MM-dd-yyyy> <HH:mm:ss>
//   <text>
// where the text may itself hold CR LF (a title line and the area line).
#include <QDateTime>
#include <QString>

namespace coverage {

inline constexpr char kCoverageLogFileName[] = "covlog.txt";

// Appends an entry stamped with the time of day. A log that cannot be read
// or written is left as it is: the log never stops a plot.
void WriteCoverageLog(const QString& text);
// The same with the given time (tests).
void WriteCoverageLog(const QString& text, const QDateTime& when);

} // namespace coverage
