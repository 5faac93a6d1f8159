#pragma once
// Reading a radio path file, the text file the main program's link export
// writes: lines are skipped up to the first one that begins with "start" (any
// letter case); the next six lines are the left site's name and antenna
// height, the right site's name and antenna height, the frequency in GHz and
// the earth-radius factor; then one record per point whose first four
// TAB-separated fields are the distance (km), the elevation (m, or "NODATA"),
// the land-cover class and the land-cover height (m).
//
// The reader never shows anything: it answers the new profile or the reason
// it was refused, naming the file.
#include "pathviewer/PathViewerData.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace pathviewer {

struct RadioPathReadResult {
    bool ok = false;
    // The whole new profile when ok; untouched copy of the current one else.
    PathViewerProfile profile;
    // Some record has a land-cover height above 0.
    bool hasLandCover = false;
    int recordsRead = 0;
    // "<file>: <what is wrong>" when !ok.
    QString error;
};

// Reads the file over `current`: the points are replaced whole, the header
// values line by line (a frequency of 0 is the export's "no net": the
// profile then holds kNoFrequency). "NODATA" points are marked and take the
// ground bridged from the points with data either side of them
// (BridgeNoDataRuns), as the main program's link window lays it. The records end at the end of the file,
// at an empty line or after the last point the viewer keeps; nothing after
// them is read, and no more than a bounded number of bytes before them.
// Text is read by the rule for outside text, line by line: a line of valid
// UTF-8 is UTF-8, any other is in the code page older files were written in
// (PathFileCodePage); a byte-order mark names UTF-8 or UTF-16 for the whole
// file. A number too large to hold is named as out of the field's
// range, like any other value beyond it. A file is refused whole,
// naming its line and value, when any value is not a number or is one no
// radio path has: a height beyond +-20000 m, a distance outside 0 to
// 20000 km or not beyond the distance before it, a land-cover class outside
// 0 to 15, a frequency other than 0 outside 1 MHz to 300 GHz, an earth
// curvature factor outside 0.1 to 100. Fewer than two records is a failure
// too; a refused file leaves `current` as the result carries it.
RadioPathReadResult ReadRadioPathFile(const QString& path, const PathViewerProfile& current);

// The code page of lines that are not UTF-8: that of the language the
// programs run in when it has its own, else the one a Windows machine with
// this run's regional settings writes (1251 under ru_RU, 1252 under en_US),
// the machine the viewer's older files come from.
int PathFileCodePage();

// The same from an open device, read from where it stands; `fileName` names
// it in errors.
RadioPathReadResult ReadRadioPath(QIODevice& device, const QString& fileName, const PathViewerProfile& current);

// The same over bytes already read; `fileName` only names them in errors.
RadioPathReadResult ParseRadioPath(const QByteArray& bytes, const QString& fileName,
                                   const PathViewerProfile& current);

// A number as the export writes it: "." as the decimal point, else the
// user's own decimal separator (never a grouping character); blanks around it
// are accepted. Nothing for text that is not a number ("inf" and "nan"
// included); a number too large for a double is +-infinity and one too
// small 0, for the caller's range check to judge.
std::optional<double> ReadPathNumber(const QString& text);

// The command tail as a path: one pair of double quotes around it is removed.
QString PathFromCommandTail(const QString& tail);

} // namespace pathviewer
