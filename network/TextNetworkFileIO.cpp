#include "network/TextNetworkFileIO.h"

#include "core/Language.h"
#include "core/PathText.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "network/NetworkFileSettingsNow.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "platform/NativeNames.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <QList>
#include <QPair>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace network {
namespace {

// The largest file of a text set read: as the binary network file.
constexpr qint64 kMaxSetFile_bytes = 512 << 20;


void install(NetworkFileContent& c, const TextSetReadResult& read) {
    NetworkState& s = state();
    static_cast<NetworkTables&>(s) = std::move(c.tables);
    s.style = c.settings.style;
    if (read.mapFileSet) CurrentMapFile() = c.settings.mapFile;
    if (read.coverageSet) {
        s.coverage = c.settings.coverage;
        if (s.coverage.ColorArea > 0 && neighbours().setCombinedCoverageColor)
            neighbours().setCombinedCoverageColor(s.coverage.ColorArea);
    }
    // As the binary file: a clutter-height file that is not here is passed
    // over, one that is replaces the clutter heights.
    const QString& land = c.settings.landHeightFile;
    if (read.landHeightFileSet && QFileInfo(land).isFile() && neighbours().useLandHeightFile)
        neighbours().useLandHeightFile(land);
}

// The wait for another save of a set, as the user sees it. A short wait
// shows nothing; a longer one becomes a task of its own (or, inside a task
// already running, its status text): the status line says what is waited
// for, the window keeps painting, and Stop ends the wait with nothing
// changed.
class SetLockWait {
public:
    explicit SetLockWait(const QString& what) : m_text(what) {
        m_clock.start();
        const QCoreApplication* app = QCoreApplication::instance();
        m_mainThread = app && QThread::currentThread() == app->thread();
    }
    ~SetLockWait() { done(); }
    SetLockWait(const SetLockWait&) = delete;
    SetLockWait& operator=(const SetLockWait&) = delete;

    platform::FileSetWaiter waiter() {
        return [this] { return step(); };
    }
    bool stopped() const { return m_stopped; }
    // The lock came (or the wait ended): the task of the wait ends.
    void done() {
        if (m_ownTask) {
            m_ownTask = false;
            EndTask();
        } else if (m_insideTask) {
            m_insideTask = false;
            SetStatusText(m_stopped ? TaskStoppedText() : m_statusBefore);
        }
    }

private:
    // A wait shorter than this shows nothing: the other save is about done.
    static constexpr qint64 kShowAfter_ms = 250;

    bool step() {
        if (!m_mainThread) return true;
        if (!m_shown) {
            if (m_clock.elapsed() < kShowAfter_ms) return true;
            show();
        }
        if (!m_ownTask && !m_insideTask) return true;
        if (TaskGoesOn()) JobYield(false);
        m_stopped = StopAsked();
        return !m_stopped;
    }
    void show() {
        m_shown = true;
        if (StopAsked()) {
            // A quiet task, as the start-up's: the commands are locked down
            // to Stop and nothing drawn is cleared; how long the other save
            // takes is not known, so no bar. Its code only marks a task as
            // running.
            BeginQuietTask(Task::Draw2DMap);
            m_ownTask = true;
        } else if (TaskGoesOn()) {
            m_insideTask = true;
            m_statusBefore = taskState().StatusText;
        } else {
            return;   // a window's own use of the task code: the wait stays quiet
        }
        SetStatusText(m_text);
    }

    QString m_text;
    QElapsedTimer m_clock;
    bool m_mainThread = false;
    bool m_shown = false;
    bool m_ownTask = false;
    bool m_insideTask = false;
    bool m_stopped = false;
    QString m_statusBefore;
};

QString waitText(const QString& mainPath) {
    return QStringLiteral("%1: waiting for another save in its folder to finish... (Stop: leave it)").arg(FileNameOf(mainPath));
}

// The set's own companions of `mainPath`. A main file reached through an
// alias folder of this run has its name in bytes Qt cannot spell: its
// companions are its name's own bytes followed by their endings, never the
// UTF-8 of how the alias spells it ("R\xE9seau_Unit.csv" beside
// "R\xE9seau.csv", not "R\xC3\xA9seau_Unit.csv").
std::array<QString, 4> companionPaths(const QString& mainPath) {
    std::array<QString, 4> paths = {TextSetFilePath(mainPath, TextSetFile::Network),
                                    TextSetFilePath(mainPath, TextSetFile::Unit),
                                    TextSetFilePath(mainPath, TextSetFile::System),
                                    TextSetFilePath(mainPath, TextSetFile::NetData)};
    if (!platform::IsInAliasFolder(mainPath)) return paths;
    const QByteArray native = platform::NativePath(QFileInfo(mainPath).absoluteFilePath());
    if (native.size() < 4) return paths;
    const QByteArray base = native.chopped(4);
    for (QString& path : paths) {
        const QString spelled = platform::SpellablePath(base + path.mid(mainPath.size() - 4).toUtf8());
        if (!spelled.isEmpty()) path = spelled;
    }
    return paths;
}

} // namespace

QStringList TextSetMemberNames(const QString& mainPath) {
    const QFileInfo main(mainPath);
    QStringList names{main.fileName()};
    // A companion is the set's own in any letter case ("PLAN_NETWORK.CSV")
    // where no file bears the name as spelled, as the open reads it and a
    // save writes it. Through an alias folder the companions are named
    // first, which brings the folder's listing up to date.
    const std::array<QString, 4> companions = companionPaths(mainPath);
    QStringList entries =
        main.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    for (const QString& companion : companions) {
        QString name = QFileInfo(companion).fileName();
        if (!entries.contains(name))
            for (const QString& entry : entries)
                if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
        names << name;
    }
    return names;
}

namespace {

QString listed(const QStringList& paths) {
    QString text;
    for (const QString& path : paths) text += QStringLiteral("\r\n    ") + path;
    return text;
}

// Which files of the set come from which save, as far as the disk tells,
// and the ways to one whole set that are left. Never the advice to delete
// the journal where that would open files of two saves.
QString originsOf(const QString& journal, const platform::FileSetState& set) {
    const QString restore = QStringLiteral("Put the set back from a copy you keep elsewhere, or save the network "
                                           "again from the program that still has it open: a save replaces every "
                                           "file of the set.");
    if (set.journalRefused) {
        if (set.fromStoppedSave.isEmpty())
            return QStringLiteral("Every file of the set still has the file the stopped save wrote for it waiting "
                                  "beside it (\".setnew\"): no file was replaced, so the set's files are all from the "
                                  "save before. To open them, delete %1 and open the set again.")
                .arg(journal);
        if (set.waiting.isEmpty())
            return QStringLiteral("No file a stopped save wrote waits beside the set: its files are all from one save "
                                  "(unless such files were removed by hand). To open them, delete %1 and open the "
                                  "set again.")
                .arg(journal);
        return QStringLiteral("The set's files come from two saves. These still wait for the file the stopped save "
                              "wrote for them (\".setnew\"), so they are from the save before it:%1\r\nthese may have "
                              "been replaced by the stopped save:%2\r\nDeleting %3 would open them mixed. %4")
            .arg(listed(set.waiting), listed(set.fromStoppedSave), journal, restore);
    }
    QString origins;
    if (!set.fromStoppedSave.isEmpty())
        origins += QStringLiteral("\r\nFrom the stopped save:") + listed(set.fromStoppedSave);
    if (!set.fromSaveBefore.isEmpty())
        origins += QStringLiteral("\r\nFrom the save before it:") + listed(set.fromSaveBefore);
    if (!set.edited.isEmpty()) origins += QStringLiteral("\r\nChanged or removed since:") + listed(set.edited);
    return QStringLiteral("The set's files are no longer all from one save:%1\r\n\r\n%2").arg(origins, restore);
}

// Asks the way out of a save that cannot be finished as it was left; what
// the user may do depends on what is still on disk.
platform::UnfinishedSetSave askUnfinishedSave(const QString& journal, const platform::FileSetState& set) {
    const QString notOpened = QStringLiteral("The network was not opened and no file was changed.");
    if (set.journalRefused || (!set.canTakeNew && !set.canKeepOld)) {
        const QString what = set.journalRefused
                                 ? QStringLiteral("%1\r\n\r\nThis is not the journal of an unfinished save of this set, so "
                                                  "nothing it says was used. %2\r\n\r\n%3")
                                 : QStringLiteral("%1\r\n\r\nThe last save of this set was stopped, and it cannot be "
                                                  "finished. %2\r\n\r\n%3");
        ShowMessage(what.arg(set.problem, notOpened, originsOf(journal, set)), MsgStyle::Critical);
        return platform::UnfinishedSetSave::Leave;
    }
    QString kept;
    for (const QString& edited : set.edited) kept += QStringLiteral("\r\n    ") + edited + QStringLiteral(".kept");
    const QString keptNote = kept.isEmpty() ? QString()
                                            : QStringLiteral(" The files changed since are kept beside the set as:") + kept;
    const QString head = QStringLiteral("%1\r\n\r\nThe last save of this set was stopped before it was finished, and "
                                        "the set is no longer as that save left it.\r\n\r\n");
    if (set.canTakeNew && set.canKeepOld) {
        const int answer = ShowMessage(
            (head + QStringLiteral("Yes: open the set as that save wrote it.%2\r\nNo: open the set as it was before "
                                   "that save; what that save wrote is discarded.\r\nCancel: %3"))
                .arg(set.problem, keptNote, notOpened),
            MsgStyle::YesNoCancel | MsgStyle::Question | MsgStyle::DefaultButton3);
        if (answer == MsgResult::Yes) return platform::UnfinishedSetSave::TakeNew;
        if (answer == MsgResult::No) return platform::UnfinishedSetSave::KeepOld;
        return platform::UnfinishedSetSave::Leave;
    }
    if (set.canTakeNew) {
        const int answer = ShowMessage(
            (head + QStringLiteral("Open the set as that save wrote it?%2\r\n(No: %3)")).arg(set.problem, keptNote, notOpened),
            MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
        return answer == MsgResult::Yes ? platform::UnfinishedSetSave::TakeNew : platform::UnfinishedSetSave::Leave;
    }
    const int answer = ShowMessage(
        (head + QStringLiteral("Open the set as it was before that save? What that save wrote is discarded.\r\n(No: %2)"))
            .arg(set.problem, notOpened),
        MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
    return answer == MsgResult::Yes ? platform::UnfinishedSetSave::KeepOld : platform::UnfinishedSetSave::Leave;
}

// The journal of the set a file belongs to when that set's save was stopped
// and its journal still stands, else "". A file named like a companion
// ("<base>_Unit.csv") belongs to "<base>.csv"; any other to itself as a main
// file.
QString unfinishedSetOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString name = info.fileName();
    QStringList mains{name};
    for (const char* suffix : {"_Network.csv", "_Unit.csv", "_System.csv", "_NetData.csv"})
        if (name.endsWith(QLatin1String(suffix)) && name.size() > qsizetype(std::strlen(suffix)))
            mains << name.chopped(qsizetype(std::strlen(suffix))) + QStringLiteral(".csv");
    for (const QString& main : mains) {
        const QFileInfo journal(TextSetJournalPath(folder + main));
        if (journal.exists() || journal.isSymLink()) return journal.filePath();
    }
    return QString();
}

// What the disk source of one open holds: the locks of the other folders
// its files are read from, taken as it reaches them and kept to the end.
struct OpenLocks {
    QString mainFolder;   // canonical
    QStringList ownNames;
    std::map<QString, std::unique_ptr<platform::FileSetReadLock>> folders;
    bool stopped = false;
};

QString canonicalFolderOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? info.absolutePath() : canonical;
}

// "" when the file may be read as part of the set being opened.
QString mayRead(OpenLocks& locks, const QString& path) {
    const QString folder = canonicalFolderOf(path);
    const QString name = QFileInfo(path).fileName();
    if (folder == locks.mainFolder && locks.ownNames.contains(name, Qt::CaseInsensitive)) return QString();
    // A file of another folder is read under that folder's lock too, so that
    // a save running there is never read half done.
    if (folder != locks.mainFolder && locks.folders.count(folder) == 0) {
        SetLockWait wait(waitText(path));
        // The lock of the file's folder; its set's journal is looked for below.
        auto lock = std::make_unique<platform::FileSetReadLock>(path, wait.waiter());
        if (!lock->error().isEmpty()) {
            locks.stopped = lock->stopped();
            return lock->error();
        }
        locks.folders[folder] = std::move(lock);
    }
    if (const QString journal = unfinishedSetOf(path); !journal.isEmpty())
        return QStringLiteral("%1: the last save of the set it belongs to was stopped before it was finished (%2 "
                              "is still there), so it may be half of one save and half of another; open that set "
                              "first, so that its save is finished, then open this one again")
            .arg(path, journal);
    return QString();
}

TextSetSource diskSource(const std::shared_ptr<OpenLocks>& locks) {
    TextSetSource source;
    source.read = [locks](const QString& path, QByteArray& bytes, QString& error) {
        if (locks) {
            if (const QString refused = mayRead(*locks, path); !refused.isEmpty()) {
                error = refused;
                return false;
            }
        }
        if (const QString refused = platform::ReadWholeFile(path, kMaxSetFile_bytes, bytes); !refused.isEmpty()) {
            error = QStringLiteral("%1: %2").arg(path, refused);
            return false;
        }
        return true;
    };
    // Whatever is there counts: a FIFO or a folder under a listed name is
    // named for what it is when it is read, not called missing.
    source.exists = [](const QString& path) { return QFileInfo::exists(path); };
    source.identity = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
    };
    // A listed path in bytes Qt cannot spell is reached through this run's
    // alias folder of its folder.
    source.listedPath = [](const QString& mainFolder, const QByteArray& listed) {
        QByteArray native = listed;
        if (!native.startsWith('/')) {
            QByteArray folder = platform::NativePath(QFileInfo(mainFolder).absoluteFilePath());
            if (!folder.endsWith('/')) folder += '/';
            native = folder + native;
        }
        return platform::SpellablePath(native);
    };
    source.list = [](const QString& folder) {
        return QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    return source;
}

// What the network in use was read from, when it came from a set: the
// set's main file and every file read for it (as canonical paths), or, after
// a save of the set, the files that save wrote. A later save of that set
// replaces without a question only files that are in it.
struct SetRecordOfNetwork {
    QString main;
    QStringList read;
    // The set's own companions as read or last written, in TextSetFile
    // order ("" where the set's own name is to be written): a save writes
    // these, so a set whose files bear another letter case keeps them.
    std::array<QString, 4> members;
};

SetRecordOfNetwork& networkSetRecord() {
    static SetRecordOfNetwork record;
    return record;
}

QString identityOnDisk(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A file an alias folder has no entry for yet (a save's new file) is
    // the real file it leads to, as the entry made for it later leads.
    if (platform::IsInAliasFolder(path)) return QFile::decodeName(platform::NativePath(QFileInfo(path).absoluteFilePath()));
    return QFileInfo(path).absoluteFilePath();
}

void rememberSetFiles(const QString& mainPath, const QStringList& files, const std::array<QString, 4>& members) {
    SetRecordOfNetwork& record = networkSetRecord();
    record.main = identityOnDisk(mainPath);
    record.read.clear();
    for (const QString& file : files) record.read << identityOnDisk(file);
    record.members = members;
}

// The set by its folder and base name: "NET1.CSV" opened is saved as
// "NET1.csv", with the same companions.
QString setKey(const QString& path) {
    const QFileInfo info(path);
    return identityOnDisk(info.absolutePath()) + QLatin1Char('/') + info.fileName().chopped(4);
}

// True when the network in use was read from the set of `mainPath` (or
// last saved as it).
bool openedFromSet(const QString& mainPath) {
    const SetRecordOfNetwork& record = networkSetRecord();
    const QString& project = state().ProjectFile;
    return !record.main.isEmpty() && project.size() > 4 && identityOnDisk(project) == record.main &&
           setKey(project) == setKey(mainPath);
}

// The companions a save of `mainPath` writes: the set's own files as the
// network was read from them (in their letter case), else its own names.
std::array<QString, 4> saveTargets(const QString& mainPath) {
    std::array<QString, 4> targets = companionPaths(mainPath);
    if (!openedFromSet(mainPath)) return targets;
    const auto folderOf = [](const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); };
    const QString folder = folderOf(mainPath);
    const std::array<QString, 4>& members = networkSetRecord().members;
    for (std::size_t k = 0; k < targets.size(); ++k)
        if (!members[k].isEmpty() && folderOf(members[k]) == folder &&
            members[k].mid(folder.size()).compare(targets[k].mid(folder.size()), Qt::CaseInsensitive) == 0)
            targets[k] = members[k];
    return targets;
}

// The note after opening a set that was not read from the files its list
// names alone: the files read in place of listed ones, and the files beside
// it under a name of the set's that were not read, parted by whether a save
// of the set replaces them.
QString otherFilesNote(const QString& mainPath, const TextSetReadResult& read) {
    const std::array<QString, 4> targets = [&] {
        std::array<QString, 4> t = companionPaths(mainPath);
        for (std::size_t k = 0; k < t.size(); ++k)
            if (!read.ownMembers[k].isEmpty()) t[k] = read.ownMembers[k];
        return t;
    }();
    QStringList parts;
    if (!read.readInPlaceOfListed.empty()) {
        QString part = QStringLiteral("%1 was read from files other than those its list names:").arg(mainPath);
        for (const TextSetReadResult::InPlaceOf& pair : read.readInPlaceOfListed)
            part += QStringLiteral("\r\n    %1 (listed: %2)").arg(pair.read, pair.listed);
        parts << part;
    }
    QStringList replaced, left;
    for (const QString& path : read.ownFilesNotRead)
        (std::find(targets.begin(), targets.end(), path) != targets.end() ? replaced : left) << path;
    if (!replaced.isEmpty())
        parts << QStringLiteral("%1: these files beside it bear the name of one of its files and were not read; a "
                                "save of the set replaces them with the network as it is open (it asks first):")
                         .arg(mainPath) +
                     listed(replaced);
    if (!left.isEmpty())
        parts << QStringLiteral("%1: these files beside it bear the name of one of its files and were not read; a "
                                "save of the set leaves them as they are:")
                         .arg(mainPath) +
                     listed(left);
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// The set's files that a save of `mainPath` would replace although the
// network in use was not read from them; the user says whether they go.
// False: keep them, nothing is saved.
bool mayReplaceFilesNotRead(const QString& mainPath, const std::array<QString, 4>& targets) {
    const SetRecordOfNetwork& record = networkSetRecord();
    const bool openedFromThisSet = openedFromSet(mainPath);
    // Saved over another set (Save As asked about its main file), the set
    // goes whole; files named like the set's own with no main file beside
    // them (and no save of it under way) belong to no set the user chose.
    const QFileInfo journal(TextSetJournalPath(mainPath));
    const bool strays = !openedFromThisSet && !QFileInfo::exists(mainPath) && !journal.exists() && !journal.isSymLink();
    if (!openedFromThisSet && !strays) return true;
    QStringList notRead;
    for (const QString& path : targets) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) continue;
        if (strays || !record.read.contains(identityOnDisk(path))) notRead << path;
    }
    if (notRead.isEmpty()) return true;
    const QString why = openedFromThisSet ? QStringLiteral("the open network was not read from them (its list "
                                                           "names other files)")
                                          : QStringLiteral("they stand there without the set's main file");
    const int answer = ShowMessage(
        QStringLiteral("%1: saving the set replaces these files beside it, but %2:%3\r\n\r\nReplace them with the "
                       "network as it is open?\r\n(No: nothing is saved and they stay as they are; File > Save As "
                       "saves the network under another name.)")
            .arg(mainPath, why, listed(notRead)),
        MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
    return answer == MsgResult::Yes;
}

TextNetworkRead failedOpen() {
    TextNetworkRead out;
    out.outcome = LoadOutcome::Failed;
    return out;
}

} // namespace

bool MakeTextSetWhole(const QString& mainPath) {
    const QString journal = TextSetJournalPath(mainPath);
    const QStringList names = TextSetMemberNames(mainPath);
    platform::FileSetState set;
    {
        SetLockWait wait(waitText(mainPath));
        set = platform::FinishFileSetSave(journal, names, platform::UnfinishedSetSave::Leave, wait.waiter());
    }
    if (set.whole || set.stopped) return set.whole;
    if (!set.journalFound) {
        // The folder could not be opened or locked: nothing to choose.
        ShowMessage(set.problem + QStringLiteral("\r\nThe network was not opened."), MsgStyle::Critical);
        return false;
    }
    const platform::UnfinishedSetSave choice = askUnfinishedSave(journal, set);
    if (choice == platform::UnfinishedSetSave::Leave) return false;
    {
        SetLockWait wait(waitText(mainPath));
        set = platform::FinishFileSetSave(journal, names, choice, wait.waiter());
    }
    if (set.whole || set.stopped) return set.whole;
    ShowMessage(set.problem + QStringLiteral("\r\nThe network was not opened."), MsgStyle::Critical);
    return false;
}

TextSetSource DiskTextSetSource() { return diskSource(nullptr); }

TextNetworkRead LoadTextNetworkSet(const QString& mainPath, const std::function<bool()>& makeRoom) {
    const NetworkState& s = state();
    NetworkFileContent content;
    content.tables = static_cast<const NetworkTables&>(s);
    content.settings = NetworkFileSettingsNow();
    content.hasCoverage = false;
    // The set is read under its lock, shared with other opens and never
    // held during a save, so what is read is the set before or after a
    // save, never part of each. A save of this set that was stopped once its
    // journal was written is finished first (under the lock alone), so the
    // set read is the one saved last; one that cannot be finished as it was
    // left is never finished in part. A save stopped again between the two
    // (another program's) is finished again.
    constexpr int kMostFinishes = 5;
    const QString journal = TextSetJournalPath(mainPath);
    std::optional<TextSetReadResult> done;
    std::shared_ptr<OpenLocks> locks;
    for (int finishes = 0; !done; ++finishes) {
        std::optional<platform::FileSetReadLock> lock;
        {
            SetLockWait wait(waitText(mainPath));
            lock.emplace(journal, wait.waiter());
        }
        if (lock->stopped()) return failedOpen();
        if (!lock->error().isEmpty()) {
            ShowMessage(lock->error() + QStringLiteral("\r\nThe network was not opened; the open network stays as it was."),
                        MsgStyle::Critical);
            return failedOpen();
        }
        // Files a save stopped before its journal left beside the set are
        // removed by the first finish (they are no part of the set, and
        // the reading goes on if they cannot be removed).
        // So are the temporary files of a staged file it was writing.
        // They are looked for by the bytes of the members' names, which an
        // alias folder's listing may not show yet.
        const bool strays = finishes == 0 && platform::FileSetSaveLeftFiles(journal, TextSetMemberNames(mainPath));
        // Another set's journal under this set's journal name is no stopped
        // save of this set (platform::IsOtherSetsJournal).
        const bool unfinished =
            lock->unfinished() && !platform::IsOtherSetsJournal(journal, TextSetMemberNames(mainPath));
        if (!unfinished && !strays) {
            locks = std::make_shared<OpenLocks>();
            locks->mainFolder = canonicalFolderOf(mainPath);
            locks->ownNames = TextSetMemberNames(mainPath);
            done = ReadTextNetworkSet(mainPath, diskSource(locks), content);
            break;
        }
        if (finishes == kMostFinishes) {
            ShowMessage(QStringLiteral("%1: the set's save keeps being stopped before it is finished; try again when "
                                       "no other program saves it.\r\nThe network was not opened; the open network "
                                       "stays as it was.")
                            .arg(journal),
                        MsgStyle::Critical);
            return failedOpen();
        }
        // Released before the set is finished, which needs the lock alone.
        lock.reset();
        if (!MakeTextSetWhole(mainPath)) return failedOpen();
    }
    const TextSetReadResult& read = *done;
    // The other folders' locks go with the read.
    const bool stoppedInOtherFolder = locks && locks->stopped;
    locks.reset();
    if (stoppedInOtherFolder) return failedOpen();
    TextNetworkRead out;
    out.outcome = read.outcome;
    if (read.outcome != LoadOutcome::Loaded) {
        ShowMessage(read.error + QStringLiteral("\r\nThe network was not opened; the open network stays as it was."),
                    MsgStyle::Critical);
        return out;
    }
    if (makeRoom && !makeRoom()) {
        out.outcome = LoadOutcome::QuietStop;
        return out;
    }
    install(content, read);
    rememberSetFiles(mainPath, read.filesRead, read.ownMembers);
    out.pictures = read.pictures;
    // Units without a usable elevation take the ground of the set's own map,
    // so they wait until it is opened; a set that names no map gives none.
    const bool namesMap = read.mapFileSet && !content.settings.mapFile.trimmed().isEmpty();
    out.afterMap = [mainPath, read, namesMap](const QString& mapProblem) -> QString {
        QStringList changed = read.changedValues;
        const bool mapOpened = namesMap && mapProblem.isEmpty();
        QString noMap;
        if (namesMap && !mapOpened) noMap = QStringLiteral("The set's map was not opened (%1)").arg(mapProblem);
        changed << ResolveUnitGround(state(), read.groundWanted,
                                     mapOpened ? std::function<std::optional<float>(float, float)>(GroundElevationAt)
                                               : nullptr,
                                     noMap);
        // No unit waited for its ground: a map that is there but did not
        // open is named all the same, once. A missing one is not: a network
        // saved before any map was extracted names the default map, which
        // no one made.
        const bool mapMissing = mapProblem.endsWith(QLatin1String(": the file does not exist"));
        if (!noMap.isEmpty() && read.groundWanted.empty() && !mapMissing) changed << noMap + QLatin1Char('.');
        QStringList notes;
        if (!read.unplacedUnits.isEmpty() || !read.skippedRows.isEmpty() || !changed.isEmpty())
            notes << OpeningNotesMessage(mainPath, read.unplacedUnits, read.skippedRows, changed);
        if (!read.ownFilesNotRead.isEmpty() || !read.readInPlaceOfListed.empty())
            notes << otherFilesNote(mainPath, read);
        return notes.join(QStringLiteral("\r\n\r\n"));
    };
    return out;
}

bool WriteTextNetworkSet(const QString& mainPath, QChar separator, QString& error, bool* stopped,
                         const std::array<QString, 4>& members) {
    std::array<QString, 4> targets = companionPaths(mainPath);
    for (std::size_t k = 0; k < targets.size(); ++k)
        if (!members[k].isEmpty()) targets[k] = members[k];
    TextSetWriteInput input;
    input.mainPath = mainPath;
    // The list names the files by the paths they keep: a set reached
    // through an alias folder of this run lists its real files.
    // They are listed in the bytes the file system holds them by, which the
    // reader follows as they stand: a folder and a name in two encodings
    // have no one spelling in any code page.
    for (std::size_t k = 0; k < targets.size(); ++k) {
        input.listedPaths[k] = platform::UserPath(targets[k]);
        input.listedNativePaths[k] = platform::NativePath(QFileInfo(targets[k]).absoluteFilePath());
    }
    input.separator = separator == QLatin1Char(';') ? QLatin1Char(';') : QLatin1Char(',');
    input.title = ProductTitle();
    // The user's mark where the set's readers take it; a language whose mark
    // is neither ("\u066B" in Arabic and Persian) writes ".", or the set would
    // not read back.
    input.decimalPoint = UserDecimalMark() == QLatin1String(",") ? QStringLiteral(",") : QStringLiteral(".");
    const TextSetBytes bytes = EncodeTextNetworkSet(state(), NetworkFileSettingsNow(), input);

    const std::array<QString, 5> paths = {mainPath, targets[0], targets[1], targets[2], targets[3]};
    QList<QPair<QString, QByteArray>> files;
    for (std::size_t i = 0; i < paths.size(); ++i) files.append({paths[i], bytes[i]});
    // Whole or not at all: the set is read as one, and a unit count that
    // changed between an old and a new member would not open. The message
    // names the file and the system's reason ("No space left on device").
    SetLockWait wait(waitText(mainPath));
    return platform::WriteFileSetSafely(TextSetJournalPath(mainPath), files, &error, wait.waiter(), stopped);
}

void ConnectTextNetworkFiles(SeparatorQuestion askSeparator) {
    Neighbours& n = neighbours();
    n.loadTextNetwork = [](const QString& path, const std::function<bool()>& makeRoom) {
        return LoadTextNetworkSet(path, makeRoom);
    };
    n.saveTextNetwork = [ask = std::move(askSeparator)](const QString& path, QString& error) {
        // The set is named by its main file with a lower-case ending, the
        // name the network is known by afterwards.
        // A set saved under the name it was opened by keeps it ("PLAN.CSV").
        const QString mainPath = TextSetMainPathForSave(path, state().ProjectFile);
        // A name the main file's list cannot carry would save a set that
        // never opens again: refused before anything is asked or written.
        if (const QString problem = TextSetNameProblem(platform::UserPath(mainPath)); !problem.isEmpty()) {
            error = problem;
            return SaveOutcome::Failed;
        }
        const std::array<QString, 4> targets = saveTargets(mainPath);
        if (!mayReplaceFilesNotRead(mainPath, targets)) return SaveOutcome::Cancelled;
        const QString separator = ask ? ask() : QStringLiteral(",");
        if (separator.isEmpty()) return SaveOutcome::Cancelled;
        bool stopped = false;
        if (WriteTextNetworkSet(mainPath, separator == QLatin1String(";") ? QLatin1Char(';') : QLatin1Char(','),
                                error, &stopped, targets)) {
            // The set is now what the network holds: its next save replaces
            // what this one wrote.
            rememberSetFiles(mainPath, QStringList{mainPath} + QStringList(targets.begin(), targets.end()), targets);
            return SaveOutcome::Saved;
        }
        // Stop while the save waited for another one: as a cancel, the
        // network stays as the user has it and nothing was written.
        return stopped ? SaveOutcome::Cancelled : SaveOutcome::Failed;
    };
}

} // namespace network
