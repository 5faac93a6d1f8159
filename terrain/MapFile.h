#pragma once
// Opening and saving the current map as a .map file (format in
// MapFileFormat.h). These are commands: they report failures to the user
// themselves.
#include <QString>

namespace terrain {

// Makes the .map file the current map. The path may come in double quotes.
// A name not ending in "map" (any letter case) is refused at once, changing
// nothing. Otherwise the file is looked for at the path, then under its file
// name in the network file's folder, then in the program folder; in each
// place the file name may differ in letter case. A missing file or one
// without the map marker gives false quietly; a damaged or unreadable file
// is reported (the reason, a line break, the path as given). Only a file read
// completely becomes the current map; otherwise the current map and its
// modified flag stay as they were. Ends the running task and, when land
// cover is in use and the file held none for this map, loads it.
//
// With `error` (the Open map command), nothing is shown: every failure,
// the missing file and the file without the marker too, is described there
// as "<path>: <reason>" for the caller's one message. A failure leaves the
// reason on the status line instead of the task's "Stopped by user.".
bool OpenMapFile(const QString& path, QString* error = nullptr);

// Writes the current map to the path. The previous file of that name is
// replaced only once the new one is completely written. On success MapFile
// becomes the path and the map counts as saved; a failure is reported and
// changes nothing. True when saved.
bool SaveMapFile(const QString& path);

// Where OpenMapFile finds a map: `path` itself, else its file name in
// `networkFolder`, else in `programFolder`, each looked up exactly and then
// ignoring letter case. "" when none exists.
QString ResolveMapFilePath(const QString& path, const QString& networkFolder, const QString& programFolder);

// The existing file in `folder` named `name`, ignoring letter case when no
// exact match exists; "" when none.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

} // namespace terrain
