#pragma once
// Saving without losing data, the one way the program writes a named file:
// the new content goes to a temporary file beside the target, every byte is
// checked as it is written and flushed to disk, and only then is the
// temporary renamed over the target; the folder is flushed
// too, so that the new name survives a power loss. A failure at any step, or
// a save killed at any moment, leaves the old file exactly as it was.
//
// A target that is a symbolic link stays one: the chain of links is followed
// and the file at its end is the one replaced (its temporary file is made
// beside it), as a dotfile manager or a shared folder of networks expects.
// The new file keeps the old one's permissions (and owner, where the process
// may give it). A folder, pipe or device at the end of the chain is refused
// by name, never replaced.
//
// (QSaveFile is not enough: a write cut short by the file-size limit or a full
// disk is reported as success by its buffered writer and the short file is
// committed.)
//
// Temporary files are named "<target>.tmp-<pid>-XXXXXX" (XXXXXX: six random
// characters). A save killed part-way leaves one behind; the next save into
// that folder removes every such file that no running save owns, and
// RemoveStrayTempFiles does the same for a folder at start-up. A file is owned
// while its save runs; it is taken as stray only when both hold:
//   - the process named in it is not alive on this machine (a save of our own
//     process is never touched; a recycled pid only delays the removal), and
//   - an exclusive flock on it can be taken: every save holds one on its
//     temporary file until the rename, and the kernel drops it when the
//     process dies. This also protects the save of another machine writing
//     into a shared folder, whose pid means nothing here.
// The pid closes the moment between creating the file and locking it; the
// lock covers what the pid cannot see.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDevice;

namespace platform {

// Whose file a write replaces.
enum class WriteMode {
    // The user's own file (a network, a set, the settings, a picture, an
    // export): a link under its name stays a link and the file at the end of
    // its chain is replaced, as described above.
    UserFile,
    // A file of the program's own folders (tile caches, downloads, unpacked
    // archives, temporary folders): the program chose the name, not the user,
    // so a link standing under it (dangling or not) was put there by someone
    // else and leads where the program has no business writing. The new file
    // takes the link's place (the link itself is renamed over, what it led
    // to is left alone); a folder, pipe or device under the name is refused
    // by name, as in the user's case.
    OwnFile,
};

// Who may read the new file.
enum class Readers {
    // Whoever could read the file it replaces (a new file: the usual 0666
    // less the process's umask).
    AsBefore,
    // Its owner only (0600 at most), from the moment the temporary file is
    // made: a file about to hold a password is never readable by others,
    // not even while it is written.
    OwnerOnly,
};

// Writes the bytes to `path` as described above. On failure returns false
// with "<path>: <reason>" in *error.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     WriteMode mode = WriteMode::UserFile, Readers readers = Readers::AsBefore);

// Called at every step of a save with the path of the file that holds the
// new bytes then: the temporary file once made, once its permissions are
// set, once written and once flushed, then the target once renamed (tests
// look at who may read it at each step). An empty function removes it.
void SetSaveStepWatcher(std::function<void(const QString& path)> watcher);

// Removes the temporary files of saves into `folder` that were killed before
// they finished (see above); returns how many were removed.
int RemoveStrayTempFiles(const QString& folder);

// True when the file name has the form of a temporary file of a save.
bool IsSaveTempFileName(const QString& fileName);

// For writers that need a file name of their own (streamed writers, several
// files replaced together): they write to tempPath(), then commit() renames
// it over the target. Without a commit the temporary file is removed.
//
// commit() takes the number of bytes the writer handed over and refuses a
// temporary file of any other length: a stream that buffers may lose its
// tail at a full disk or the file-size limit without the writer hearing of
// it, and a short file must never replace a good one.
class PendingFile {
public:
    explicit PendingFile(const QString& target, WriteMode mode = WriteMode::UserFile,
                         Readers readers = Readers::AsBefore);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // "" when no temporary file could be made beside the target (see error()).
    QString tempPath() const { return m_temp; }
    // Writes the bytes to the temporary file after what was written before.
    // On failure returns false with "<target>: <the system's reason>" in
    // *error ("No space left on device"), as commit() does.
    // After a failed write the file takes nothing more and cannot be committed.
    bool write(const char* data, qint64 size, QString* error = nullptr);
    bool write(const QByteArray& bytes, QString* error = nullptr) {
        return write(bytes.constData(), bytes.size(), error);
    }
    QString error() const { return m_error; }
    // Checks that the temporary file holds `expected_bytes`, flushes it to
    // disk and renames it over the target.
    bool commit(qint64 expected_bytes, QString* error = nullptr);

private:
    bool commitTo(qint64 expected_bytes, const QByteArray& destination, QString* error);

    QString m_target;
    QByteArray m_real;     // the file a save replaces: the end of the target's links
    QString m_temp;
    QString m_error;
    int m_lockFd = -1;     // holds the flock that marks the temporary file as owned
    int m_folderFd = -1;   // the real folder, for a target in an alias folder
    bool m_committed = false;
};

// Told again and again (every few milliseconds) while a save or an open of a
// set waits for another save of the same set to let go of the set's lock;
// answers false to stop waiting. The window passes one that keeps painting
// and offers Stop; without one the wait is plain. Either way it ends after
// the same time with the reason.
using FileSetWaiter = std::function<bool()>;

// Saves several files together, whole or not at all: after a kill at any
// moment the files are either all old or all new, once FinishFileSetSave has
// run. All members lie in one folder, the set's; the journal (a small file in
// that folder, present only while a save finishes) names them by their file
// names there and says what each staged file and each member must hold; see
// the .cpp for the steps. Each member is saved as WriteFileSafely saves it
// (through its links, keeping its permissions); the journal and the staged
// files are the set's own and never follow a link. Every rename is checked
// before the journal is written, and a rename that fails all the same is
// taken back: a failed save leaves the old set. A second save of the same set
// waits for the first (a lock on the set's folder), and says why when it
// waits too long; a save whose wait was stopped (the waiter answered false)
// changes nothing and sets *stopped. On failure returns false with
// "<path>: <reason>".
bool WriteFileSetSafely(const QString& journalPath, const QList<QPair<QString, QByteArray>>& files,
                        QString* error = nullptr, const FileSetWaiter& wait = {}, bool* stopped = nullptr);

// The largest member a set may have: a member is read whole for its digest,
// and the set's reader takes no larger file either. A file over it under a
// member's name is refused by its size alone, without being read.
inline constexpr qint64 kLargestFileSetMember_bytes = qint64(512) << 20;

// What to do with a save of a set that cannot be finished as it was left.
enum class UnfinishedSetSave {
    Leave,     // touch nothing
    TakeNew,   // the saved members wherever they are whole (an edit is kept as "<member>.kept")
    KeepOld,   // the members as they are (possible while no member was replaced)
};

struct FileSetState {
    bool whole = false;        // the set on disk is one generation now
    QString problem;           // when not whole: "<file>: <what happened>"
    bool journalFound = false;     // a journal was there (else the folder could not be opened or locked)
    bool journalRefused = false;   // the journal is not one of this set's (nothing it says is used)
    bool canTakeNew = false;   // every saved member is there and checked
    bool canKeepOld = false;   // no member was replaced yet
    QStringList edited;        // members changed since the journal was written
    // Where each member's bytes come from, when the set is not whole (paths
    // as shown). With a journal that is read: the members the stopped save
    // put in place, those still as before it, and `edited`. With a refused
    // journal nothing it says is used: `waiting` are the members whose
    // staged file still stands beside them (so they were not replaced),
    // `fromStoppedSave` the others, which the stopped save may have replaced.
    QStringList fromStoppedSave;
    QStringList fromSaveBefore;
    QStringList waiting;
    bool stopped = false;      // the wait for the set's lock was stopped: nothing was looked at
};

// Makes the set of `memberNames` (file names in the journal's folder) whole
// before it is read or saved: a journal left by a save that stopped is
// finished when every file is as that save left it, and the staged files of
// a save stopped before its journal are removed. Anything else (a journal of
// another set or naming anything but these members, a cut or damaged
// journal, a staged file missing or changed, a member changed since) is not
// finished in part: the state says what happened and which way out there is,
// and `choice` takes one of them. Holds the set's lock while it works.
FileSetState FinishFileSetSave(const QString& journalPath, const QStringList& memberNames,
                               UnfinishedSetSave choice = UnfinishedSetSave::Leave, const FileSetWaiter& wait = {});

// True when a save of the set of `memberNames` stopped before its journal
// left files beside the set: a member's staged file, or a temporary file of
// one. FinishFileSetSave removes them. Names given in an alias folder stand
// for the real files' own bytes.
bool FileSetSaveLeftFiles(const QString& journalPath, const QStringList& memberNames);

// True when the journal at `journalPath` is a whole journal none of whose
// entries names a file of `memberNames` in its bytes: another set's (whose
// name reads alike), which FinishFileSetSave leaves to that set.
bool IsOtherSetsJournal(const QString& journalPath, const QStringList& memberNames);

// A set's journal bears its main file's own bytes and ".journal". An earlier
// version named the journal of a main file whose name Qt cannot spell by
// the UTF-8 of how its alias spells it: the native path of such a journal,
// when none bears the main file's bytes and it names that main file (so it
// is that set's), else "".
QByteArray EarlierFileSetJournal(const QByteArray& mainNative);

// Holds the lock of the set whose journal is `journalPath` while the set is
// read: shared with other reads, never while a save of the set runs (saves
// take it alone), so that what is read is the set before or after a save,
// never part of each. Waits for a running save as a save does.
class FileSetReadLock {
public:
    explicit FileSetReadLock(const QString& journalPath, const FileSetWaiter& wait = {});
    ~FileSetReadLock();
    FileSetReadLock(const FileSetReadLock&) = delete;
    FileSetReadLock& operator=(const FileSetReadLock&) = delete;
    // Why the set may not be read now ("<folder>: <reason>"), "" when the
    // lock is held (or the file system keeps no locks).
    QString error() const { return m_error; }
    bool stopped() const { return m_stopped; }
    // A journal stands: a save of the set was stopped and must be finished
    // (FinishFileSetSave) before the set is read.
    bool unfinished() const { return m_unfinished; }

private:
    int m_fd = -1;
    QString m_error;
    bool m_stopped = false;
    bool m_unfinished = false;
};

// Called by a set save once its journal is written (step 0) and after each
// member it puts in place (steps 1, 2, ...): the kill tests stop a save at
// an exact moment there. Unset (the program): nothing is called.
void SetFileSetSaveStepHook(std::function<void(int step)> hook);

// One member in a journal: its file name in the set's folder, what it held
// before the save (size -1: no file) and what its staged file holds, each as
// a size and a SHA-256 digest (hexadecimal).
struct FileSetJournalEntry {
    QByteArray name;
    qint64 oldSize = -1;
    QByteArray oldDigest;
    qint64 newSize = 0;
    QByteArray newDigest;
    bool operator==(const FileSetJournalEntry&) const = default;
};

// The journal's text, and the entries read back from such a text; false for
// any other text (a cut one, one naming a path or "..", one of an earlier
// version).
QByteArray FileSetJournalText(const QList<FileSetJournalEntry>& entries);
bool ParseFileSetJournal(const QByteArray& text, QList<FileSetJournalEntry>& entries);

// Adds the bytes at the end of a log (created when missing, reached through
// its links). The one write that does not replace a file: rewriting a long
// log for every line it gains would cost more and more. A pipe, device or
// folder is refused by name without waiting for a reader; a write cut short
// is taken back, so that no half line stays. On failure returns false with
// "<path>: <reason>" in *error.
bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies a regular file to `to` as WriteFileSafely saves (whole or not at
// all), in the given mode. On failure returns false with "<path>: <reason>"
// (either path).
bool CopyFileSafely(const QString& from, const QString& to, QString* error = nullptr,
                    WriteMode mode = WriteMode::UserFile);

// Writes every byte to an open file. A full disk first takes what fits and
// the write reports that part as done, without a reason (QFile's text is then
// "Unknown error"); the rest is written again, so that the write that gets
// nothing tells the system's reason. On failure returns false with
// "<shownPath>: <reason>" in *error.
bool WriteWholeFile(QFileDevice& file, const char* data, qint64 size, const QString& shownPath, QString* error);
inline bool WriteWholeFile(QFileDevice& file, const QByteArray& bytes, const QString& shownPath, QString* error) {
    return WriteWholeFile(file, bytes.constData(), bytes.size(), shownPath, error);
}

} // namespace platform
