#pragma once
// Opening and saving network files: the only ways in and out of them. The
// format follows the path's ending: ".net" the binary file, ".csv" the text
// file set (any letter case).
#include <QString>
#include <QStringList>

#include <functional>

namespace network {

// What LoadNetwork says about a file that does not exist. The start-up
// reopening the last network may prefer silence for a file that has gone.
enum class MissingFile { Report, Quiet };

// Opens the network file at `path` (one pair of surrounding double quotes
// and surrounding blanks removed; letter case kept). After a successful read
// the file becomes the current network (ProjectFile, setting LastProject,
// recent files), the map it names is opened, its pictures are reopened and
// the network is drawn. A file that is missing, unreadable or not a network
// changes nothing and is reported with its name and the reason. A path
// shorter than 5 characters, without "." as its fourth character from the
// end, or with another ending than net or csv is ignored.
//
// makeRoom runs once the file has been read whole and before anything
// changes: the File menu offers to save and closes the open windows there,
// so that a file that cannot be read leaves them open. When it answers
// false (the user cancelled) nothing changes.
void LoadNetwork(const QString& path, MissingFile missing = MissingFile::Report,
                 const std::function<bool()>& makeRoom = {});

// The one message after opening a network that was read with notes: the
// units left unplaced (each "<file>: <place>: unit <n> ...: <field and
// value>"), the rows of a text set that were skipped and the values read
// other than they stand (a number cell holding text, a name made one line,
// a system beyond the list).
QString OpeningNotesMessage(const QString& path, const QStringList& unplaced, const QStringList& skipped,
                            const QStringList& changed = {});

// The one message after opening a network that names pictures found
// nowhere on disk (neither at their path, beside the network nor in the
// program folder): each is named, and none of them was opened.
QString MissingPicturesMessage(const QString& path, const QStringList& pictures);

// Writes the current network to `path`; returns true when it was saved.
// The old file stays untouched unless the whole new file was written.
// Failures are reported ("Unable to save " + path); a cancelled separator
// dialog of the text set sets TaskCode to 0 and reports nothing.
bool SaveNetwork(const QString& path);

// Writes the current network to `path` as a binary network file (".net")
// that only its owner may read, without a question and without making it
// the network's file: ProjectFile, NetworkModified, LastProject and the
// recent files stay. A copy kept aside; false with the reason in *error.
bool WriteNetworkCopy(const QString& path, QString* error = nullptr);

// False when a text of the network (a name, a description, a file name)
// holds characters a ".net" file cannot: written there, they would be lost.
bool NetworkFitsBinaryFile();

// Opens such a copy as the network of `networkFile` (the file it was taken
// from): the network bears that file's name, counts as changed, and its next
// save writes that file; the copy's own name is kept nowhere (LastProject,
// recent files). Otherwise as LoadNetwork, the missing copy reported.
void LoadNetworkCopy(const QString& copyPath, const QString& networkFile, const std::function<bool()>& makeRoom = {});

} // namespace network
