#pragma once
// The text network file set on disk: reading a set into the network in use
// and writing the network as a set, the way LoadNetwork and SaveNetwork take
// them for a ".csv" path.
#include "network/NetworkNeighbours.h"
#include "network/TextNetworkFile.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace network {

// The file names of the set of `mainPath` in its folder: the main file and
// its four companions, each in the letter case its folder holds it in when
// no file bears the set's own name as spelled.
QStringList TextSetMemberNames(const QString& mainPath);

// Makes the set whole before it is read: a save that stopped is finished
// when it can be; when it cannot be finished as it was left, the user is
// told what happened (which files come from which save) and chooses among
// the ways out that leave one whole set (the set as that save wrote it, the
// set as it was, or nothing changed). False when the set is not to be read.
bool MakeTextSetWhole(const QString& mainPath);

// Reads files from disk; the include chain follows canonical paths.
TextSetSource DiskTextSetSource();

// Reads the set into a copy of the network and installs it only when the
// whole set was read; otherwise shows why ("<file>: line <n>: ...") and
// leaves the network, its name and NetworkModified as they were. makeRoom
// runs between the read and the install (see LoadNetwork).
// The set is read under its lock (shared with other opens, never during a
// save of it), and a file listed from another folder under that folder's;
// a file there whose own set's save was stopped unfinished is refused.
// A wait for a lock shows on the status line and Stop ends it (no message,
// nothing changed).
TextNetworkRead LoadTextNetworkSet(const QString& mainPath, const std::function<bool()>& makeRoom = {});

// Writes the network in use as the set of `mainPath` with the separator.
// The five files are saved whole or not at all (platform::WriteFileSetSafely):
// a failure, or a kill at any moment, leaves the old set, or the new one once
// the next open or save has finished it; a failure says why in `error`. A
// wait for another save of the set shows on the status line; Stop ends it,
// writes nothing and sets *stopped.
// `members` are the companions to write, in TextSetFile order; an empty
// one is the set's own name beside the main file. The main file lists them
// by the paths they keep (never an alias folder of this run).
bool WriteTextNetworkSet(const QString& mainPath, QChar separator, QString& error, bool* stopped = nullptr,
                         const std::array<QString, 4>& members = {});

// Asks the separator before a save: "," or ";", or "" when cancelled.
using SeparatorQuestion = std::function<QString()>;

// Sets the hooks loadTextNetwork and saveTextNetwork of the network files.
void ConnectTextNetworkFiles(SeparatorQuestion askSeparator);

} // namespace network
