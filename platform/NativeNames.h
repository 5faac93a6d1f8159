#pragma once
// File names that are not UTF-8.
//
// Linux file names are bytes. A name written by an older system in another
// code page ("caf\xe9.net" in code page 1252) is not valid UTF-8, and Qt can
// neither list nor open it: its directory listings skip such entries and its
// file paths are text, which has no spelling for those bytes.
//
// This layer gives such files a spelling. For a folder that holds one, it
// makes an alias folder for this run in the runtime folder (XDG_RUNTIME_DIR):
// one symbolic link per entry of the real folder, each named so that Qt can
// spell it (the UTF-8 parts as they are, every other byte read as code page
// 1252: "café.net"). Everything Qt does through an alias path reaches the real
// file: reading, listing, moving into the folder in the file dialog.
//
// Writing goes through NativePath(): the safe writer saves to the real file
// behind a link (the link stays a link), and a new file named in an alias
// folder is made in the real folder. The alias folders are removed when the
// program ends; those of a run that was killed go at the next run.
//
// The alias folders live under one root per run, "velatra-names-<pid>" in the
// runtime folder, made fresh and private (0700) and holding a lock for the
// life of the program. A root is stale only when its lock can be taken (the
// program that held it has ended, in whatever PID namespace); what is no
// root of ours (a link, a file, another user's folder) is never entered,
// and removal never follows a link. Where the runtime folder's file system
// refuses the exclusive rename (NFS), the root is made directly under its
// name, which mkdir does only where nothing stands, then locked and checked.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// True when Qt keeps the name's bytes through text and back.
bool IsSpellableName(const QByteArray& nativeName);

// The name a file gets in an alias folder: valid UTF-8 kept, each other byte
// read as code page 1252.
QString SpelledName(const QByteArray& nativeName);

// A path Qt can use for the file at the native path: the path itself when Qt
// can spell it, else the file's link in the alias folder of its folder.
// "" with *error set when no alias folder could be made.
QString SpellablePath(const QByteArray& nativePath, QString* error = nullptr);

// For a folder Qt can spell: the alias folder that lists every entry, when
// the folder holds names Qt cannot spell (refreshed on each call); "" when it
// needs none. An alias folder itself needs none.
QString AliasFolderFor(const QString& folder);

// The native bytes of a path: a path into an alias folder leads back to the
// real file or folder; any other path is simply encoded.
// This is the one door from an alias path to the real one: every writer of
// a path (a network file and its set, a picture's side file, a setting, a
// message) stores what it gives, never the alias path, which names nothing
// once the run ends (scripts/check-path-writes.py keeps writers on it).
QByteArray NativePath(const QString& path);

// A path Qt can use for whatever stands at the native path (a file, a
// folder): the path itself when Qt can spell it, else through an alias
// folder (SpellablePath); "" when nothing stands there or no alias could be
// made. The way back from bytes a file or setting stored (NativePath).
QString PathOfNativeBytes(const QByteArray& nativePath);

// True when the path lies in one of this run's alias folders.
bool IsInAliasFolder(const QString& path);

// The path as the user knows it: a path into an alias folder is the real
// file's path spelled as SpelledName() spells names; any other path as it
// is. It opens the real file when the real folder's own name is spellable,
// and it outlives the run, which the alias folder does not.
QString UserPath(const QString& path);

// The text with every path into one of this run's alias folders given as
// UserPath() gives it: what the user reads (a message, a caption) never
// names a folder that vanishes with the run.
QString WithUserPaths(const QString& text);

// The program's command line, kept as bytes before Qt turns it into text.
// Call once, right after the application object is made (it removes the
// arguments it consumed).
void KeepNativeArguments(int argc, const char* const* argv);

// The kept arguments after the program name, each spelled as SpellablePath()
// does. Without kept arguments: Qt's own.
QStringList SpellableArguments();

// What the last SpellableArguments() could not do, one text per argument,
// "<the name as SpelledName() spells it>: <the reason>": an argument naming
// a file whose name Qt cannot spell, for which no alias could be made ("...:
// Read-only file system"), or one that cannot be looked at ("Too many
// levels of symbolic links"). Such an argument comes back as Qt reads it,
// which names no file.
QStringList ArgumentProblems();

// Makes the exclusive rename of a new alias root fail as a file system
// without it fails (EINVAL), so that the other way is taken (tests).
void SetExclusiveRenameRefused(bool refused);

}   // namespace platform
