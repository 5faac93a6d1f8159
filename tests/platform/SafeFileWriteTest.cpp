#include "platform/SafeFileWrite.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <map>
#include <pwd.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

TEST(SafeFileWrite, ReplacesTheFileAndKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo.net"));
    WriteFile(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    ASSERT_TRUE(platform::WriteFileSafely(path, "new content", &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(path), QByteArray("new content"));
    const auto perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms & QFile::WriteOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Demo.net")});
}

TEST(SafeFileWrite, AWriteCutShortLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.map"));
    const QByteArray old(300, 'o');
    WriteFile(path, old);
    QString error;
    bool ok = true;
    testsupport::WithFileSizeLimit(1000, [&] { ok = platform::WriteFileSafely(path, QByteArray(5000, 'n'), &error); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.map")});
}

TEST(SafeFileWrite, AMissingFolderIsAnErrorNamingThePath) {
    QString error;
    EXPECT_FALSE(platform::WriteFileSafely(QStringLiteral("/nonexistent-folder/x.ini"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/x.ini")));
}

// On a full disk every writer names the system's reason: the disk first
// takes what fits and the write reports that part without a reason, which
// once came out as "Unknown error".
TEST(PendingFile, AFullDiskIsNamedWithTheSystemsReasonByEveryWriter) {
    testsupport::SmallDisk disk(64);
    if (!disk.ready()) GTEST_SKIP() << disk.whyNot().toStdString();
    const QByteArray bytes(200 * 1024, 'b');
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const struct {
        const char* name;
        std::function<bool(platform::PendingFile&, const QString& target, QString* error)> write;
    } writers[] = {
        {"PendingFile::write", [&](platform::PendingFile& p, const QString&, QString* error) { return p.write(bytes, error); }},
        {"WriteWholeFile, buffered",
         [&](platform::PendingFile& p, const QString& target, QString* error) {
             QFile out(p.tempPath());
             return out.open(QIODevice::WriteOnly) && platform::WriteWholeFile(out, bytes, target, error);
         }},
        {"WriteWholeFile, unbuffered",
         [&](platform::PendingFile& p, const QString& target, QString* error) {
             QFile out(p.tempPath());
             return out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                    platform::WriteWholeFile(out, bytes, target, error);
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const QString target = disk.filePath(QStringLiteral("Club%2C2024_Unit.csv"));
        platform::PendingFile pending(target);
        ASSERT_FALSE(pending.tempPath().isEmpty()) << pending.error().toStdString();
        QString error;
        EXPECT_FALSE(w.write(pending, target, &error));
        EXPECT_EQ(error, target + QStringLiteral(": ") + noSpace);
    }
    // Nothing is left behind: every temporary file went with its writer.
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files).isEmpty());
}

TEST(PendingFile, CommitRenamesAndNoCommitRemoves) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("pic.png"));
    WriteFile(target, "old");
    {
        platform::PendingFile pending(target);
        ASSERT_FALSE(pending.tempPath().isEmpty());
        WriteFile(pending.tempPath(), "abandoned");
    }
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    {
        platform::PendingFile pending(target);
        WriteFile(pending.tempPath(), "fresh");
        ASSERT_TRUE(pending.commit(5));
    }
    EXPECT_EQ(ReadFile(target), QByteArray("fresh"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A writer whose stream lost its tail (a buffered writer at a full disk does
// not always hear of it): the commit sees the length and keeps the old file.
TEST(PendingFile, ATemporaryFileShorterThanWrittenIsNotCommitted) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("route.txt"));
    WriteFile(target, "old route");
    QString error;
    {
        platform::PendingFile pending(target);
        WriteFile(pending.tempPath(), "half");
        EXPECT_FALSE(pending.commit(9, &error));
    }
    EXPECT_TRUE(error.startsWith(target)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("4 of 9"))) << error.toStdString();
    EXPECT_EQ(ReadFile(target), QByteArray("old route"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("route.txt")});
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// A save killed at random moments: the target always reads whole (one generation of
// equal bytes, full length), and the temporary files the killed saves left are gone after
// the next save into the folder.
TEST(SafeFileWrite, KilledSavesLeaveTheTargetWholeAndTheNextSaveRemovesTheirTemporaryFiles) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("large.net"));
    constexpr qsizetype kSize = 4 << 20;
    ASSERT_TRUE(platform::WriteFileSafely(target, QByteArray(kSize, 'A')));
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delay_ms(0, 120);
    for (int run = 0; run < 20; ++run) {
        QProcess child;
        child.start(QStringLiteral(SAFE_SAVE_CHILD), {QStringLiteral("loop"), target, QString::number(kSize)});
        ASSERT_TRUE(child.waitForStarted()) << run;
        QThread::msleep(static_cast<unsigned long>(delay_ms(random)));
        child.kill();   // SIGKILL
        ASSERT_TRUE(child.waitForFinished()) << run;
        ASSERT_NE(child.exitCode(), 1) << run << ": " << child.readAllStandardError().toStdString();
        const QByteArray bytes = ReadFile(target);
        ASSERT_EQ(bytes.size(), kSize) << "run " << run;
        ASSERT_EQ(bytes, QByteArray(kSize, bytes.front())) << "run " << run;
        // At most the killed save's own: each save first removes those of earlier killed ones.
        const QStringList temps = filesIn(dir.path()).filter(QStringLiteral(".tmp-"));
        ASSERT_LE(temps.size(), 1) << temps.join(' ').toStdString();
    }
    ASSERT_TRUE(platform::WriteFileSafely(target, "after"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("large.net")});
}

// A save still running owns its temporary file: neither another save nor the start-up
// clean-up touches it; once its process is gone, the file is stray.
TEST(SafeFileWrite, TheTemporaryFileOfARunningSaveIsKept) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Demo.net"));
    QProcess child;
    child.start(QStringLiteral(SAFE_SAVE_CHILD), {QStringLiteral("hold"), target});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead());
    const QString temp = QString::fromLocal8Bit(child.readLine().trimmed());
    ASSERT_TRUE(QFileInfo(temp).isFile()) << temp.toStdString();
    ASSERT_TRUE(platform::IsSaveTempFileName(QFileInfo(temp).fileName()));

    ASSERT_TRUE(platform::WriteFileSafely(target, "saved meanwhile"));
    EXPECT_EQ(platform::RemoveStrayTempFiles(dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(temp));

    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(platform::RemoveStrayTempFiles(dir.path()), 1);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("Demo.net")});
}

// A temporary file whose pid is dead here but whose lock is held (the save of another
// machine in a shared folder) is kept until the lock goes.
TEST(SafeFileWrite, ALockedTemporaryFileIsKeptWhateverItsPid) {
    QTemporaryDir dir;
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    ASSERT_TRUE(finished.waitForFinished());
    const qint64 deadPid = finished.processId() > 0 ? finished.processId() : 999'999'999;
    const QString temp = dir.filePath(QStringLiteral("Demo.net.tmp-%1-a1B2c3").arg(deadPid));
    WriteFile(temp, "half a save");
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(platform::RemoveStrayTempFiles(dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(temp));
    ::close(fd);
    EXPECT_EQ(platform::RemoveStrayTempFiles(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(SafeFileWrite, OnlyNamesOfTheSavesOwnPatternAreTemporaryFiles) {
    struct Name {
        const char* name;
        bool temporary;
    };
    const Name names[] = {{"Demo.net.tmp-4242-a1B2c3", true},  {"vlt.ini.tmp-1-XXXXXX", true},
                          {"Demo.net.tmpa1B2c3", false},       {"Demo.net.tmp-4242-a1B2c", false},
                          {"Demo.net.tmp-4242-a1B2c3d", false}, {"Demo.net.tmp-abc-a1B2c3", false},
                          {"notes.tmp", false},                {".tmp-4242-a1B2c3", false}};
    QTemporaryDir dir;
    for (const Name& n : names) {
        EXPECT_EQ(platform::IsSaveTempFileName(QString::fromLatin1(n.name)), n.temporary) << n.name;
        WriteFile(dir.filePath(QString::fromLatin1(n.name)), "x");
    }
    // pid 4242 and 1 may be alive; the others are not temporary files at all.
    platform::RemoveStrayTempFiles(dir.path());
    for (const Name& n : names)
        if (!n.temporary) {
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(n.name)))) << n.name;
        }
}

// A target reached through links: the links stay as they were, the file at the end of the
// chain gets the new content and keeps its permissions, and no temporary file is left
// beside the link or beside the file.
TEST(SafeFileWrite, ASaveThroughLinksReplacesTheFileAtTheirEnd) {
    struct LinkCase {
        const char* name;
        // Makes the links in `home` (the folder the user saves in) towards `store` (a folder
        // elsewhere); returns the file at the end of the chain.
        std::function<QString(const QString& home, const QString& store)> make;
        bool targetExists;
    };
    const LinkCase cases[] = {
        {"absolute link into another folder",
         [](const QString& home, const QString& store) {
             QFile::link(store + QStringLiteral("/real.ini"), home + QStringLiteral("/Velatra.ini"));
             return store + QStringLiteral("/real.ini");
         },
         true},
        {"relative link",
         [](const QString& home, const QString&) {
             QDir(home).mkdir(QStringLiteral("dotfiles"));
             ::symlink("dotfiles/real.ini", QFile::encodeName(home + QStringLiteral("/Velatra.ini")).constData());
             return home + QStringLiteral("/dotfiles/real.ini");
         },
         true},
        {"chain of two links, the second relative",
         [](const QString& home, const QString& store) {
             ::symlink("real.ini", QFile::encodeName(store + QStringLiteral("/middle.ini")).constData());
             QFile::link(store + QStringLiteral("/middle.ini"), home + QStringLiteral("/Velatra.ini"));
             return store + QStringLiteral("/real.ini");
         },
         true},
        {"link to a file not made yet",
         [](const QString& home, const QString& store) {
             QFile::link(store + QStringLiteral("/real.ini"), home + QStringLiteral("/Velatra.ini"));
             return store + QStringLiteral("/real.ini");
         },
         false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QTemporaryDir store;
        const QString link = home.filePath(QStringLiteral("Velatra.ini"));
        const QString real = c.make(home.path(), store.path());
        if (c.targetExists) {
            WriteFile(real, "old");
            QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        const QString linkText = QFileInfo(link).symLinkTarget();
        QString error;
        ASSERT_TRUE(platform::WriteFileSafely(link, "new content", &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), linkText);
        EXPECT_EQ(ReadFile(real), QByteArray("new content"));
        EXPECT_FALSE(QFileInfo(real).isSymLink());
        if (c.targetExists)
            EXPECT_EQ(QFileInfo(real).permissions(),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        EXPECT_TRUE(filesIn(home.path()).filter(QStringLiteral(".tmp-")).isEmpty());
        EXPECT_TRUE(filesIn(QFileInfo(real).absolutePath()).filter(QStringLiteral(".tmp-")).isEmpty());
    }
}

// A link that ends in a folder, a pipe or a device is refused by name, and neither the link
// nor what it leads to is replaced: a rename would have put a file over /dev/zero.
TEST(SafeFileWrite, ALinkToWhatIsNoFileIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* to;
        const char* says;
    } cases[] = {{"/dev/zero", "device"}, {"pipe", "FIFO"}, {"/tmp", "folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const QString link = dir.filePath(QStringLiteral("Velatra.ini"));
        QFile::remove(link);
        ASSERT_EQ(::symlink(c.to, QFile::encodeName(link).constData()), 0);
        QString error;
        EXPECT_FALSE(platform::WriteFileSafely(link, "x", &error));
        EXPECT_TRUE(error.startsWith(link + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists() && !QFileInfo(QStringLiteral("/dev/zero")).isFile());
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Velatra.ini"), QStringLiteral("pipe")}));
}

// A set of files saved together: every member replaced (a linked member through its link),
// the journal gone; a failing member leaves the whole old set and no staged file.
TEST(FileSet, IsSavedWholeOrNotAtAll) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString a = dir.filePath(QStringLiteral("x.csv"));
    const QString b = dir.filePath(QStringLiteral("x_Unit.csv"));
    const QString realB = elsewhere.filePath(QStringLiteral("units.csv"));
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    WriteFile(a, "old a");
    WriteFile(realB, "old b");
    QFile::setPermissions(realB, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(realB, b));
    QString error;
    ASSERT_TRUE(platform::WriteFileSetSafely(journal, {{a, "new a"}, {b, "new b"}}, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(a), QByteArray("new a"));
    EXPECT_EQ(ReadFile(realB), QByteArray("new b"));
    EXPECT_TRUE(QFileInfo(b).isSymLink());
    EXPECT_EQ(QFileInfo(realB).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv")}));
    EXPECT_EQ(filesIn(elsewhere.path()), QStringList{QStringLiteral("units.csv")});

    // The second member cannot be written (its folder is gone): nothing changes.
    const QString missing = dir.filePath(QStringLiteral("gone/x_System.csv"));
    EXPECT_FALSE(platform::WriteFileSetSafely(journal, {{a, "newer a"}, {missing, "s"}}, &error));
    EXPECT_TRUE(error.startsWith(missing)) << error.toStdString();
    EXPECT_EQ(ReadFile(a), QByteArray("new a"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv")}));
}

// The journal a save writes for a set of x.csv and x_Unit.csv, with what each member held
// before and what its staged file holds.
platform::FileSetJournalEntry journalEntry(const QByteArray& name, const QByteArray* before, const QByteArray& after) {
    const auto digest = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); };
    return {name, before ? before->size() : -1, before ? digest(*before) : QByteArray(), after.size(), digest(after)};
}

const QStringList kSetNames{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv")};

// Every file under a folder, links not followed, with what it holds (or where it leads).
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink()) files[path] = "link to " + QFile::encodeName(info.symLinkTarget());
        else if (info.isFile()) files[path] = ReadFile(path);
        else files[path] = info.isDir() ? "folder" : "other";
    }
    return files;
}

// A set save stopped once its journal was written: old members, new staged files, and
// when `renamed` the main file already replaced.
void leaveStoppedSave(const QString& folder, bool renamed) {
    const QByteArray oldA = "old a", oldB = "old b";
    WriteFile(folder + QStringLiteral("/x.csv"), renamed ? "new a" : oldA);
    if (!renamed) WriteFile(folder + QStringLiteral("/x.csv.setnew"), "new a");
    WriteFile(folder + QStringLiteral("/x_Unit.csv"), oldB);
    WriteFile(folder + QStringLiteral("/x_Unit.csv.setnew"), "new b");
    WriteFile(folder + QStringLiteral("/x.csv.journal"),
              platform::FileSetJournalText({journalEntry("x.csv", &oldA, "new a"), journalEntry("x_Unit.csv", &oldB, "new b")}));
}

// A journal left by a save stopped after it was written is finished by the next reader:
// what waits is renamed, members already renamed are passed over, the journal and the
// staged files go. Without a journal, the set's own staged files are of a save stopped
// before it counted: they go, and nothing else does.
TEST(FileSet, AJournalLeftBehindIsFinished) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    WriteFile(dir.filePath(QStringLiteral("x.csv")), "old a");
    WriteFile(dir.filePath(QStringLiteral("x_Unit.csv.setnew")), "new b");
    WriteFile(dir.filePath(QStringLiteral("y_Unit.csv.setnew")), "another set's");
    WriteFile(outside.filePath(QStringLiteral("notes.txt")), "the user's");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("x.csv.setnew"))));
    platform::FileSetState state = platform::FinishFileSetSave(journal, kSetNames);
    EXPECT_TRUE(state.whole) << state.problem.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("x.csv"), QStringLiteral("y_Unit.csv.setnew")}));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("x.csv"))), QByteArray("old a"));
    EXPECT_EQ(ReadFile(outside.filePath(QStringLiteral("notes.txt"))), QByteArray("the user's"));

    leaveStoppedSave(dir.path(), true);
    state = platform::FinishFileSetSave(journal, kSetNames);
    ASSERT_TRUE(state.whole) << state.problem.toStdString();
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("x.csv"))), QByteArray("new a"));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("x_Unit.csv"))), QByteArray("new b"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv"),
                                                QStringLiteral("y_Unit.csv.setnew")}));
}

// A journal that is not exactly what a save of this set left, or files that are no longer
// as it says, are never finished in part: the set stays as it is (all old, or the main
// file new and the unit file old, as the save was stopped) until the user chooses, the
// problem names the file and what happened, and nothing outside the set's folder changes.
// When a way out is offered, taking it leaves one whole generation.
TEST(FileSet, AJournalIsFinishedOnlyWhenEverythingIsAsItSays) {
    using Way = platform::UnfinishedSetSave;
    struct Case {
        const char* what;
        bool renamed;                                      // the main file was replaced before the stop
        std::function<void(const QString& set, const QString& outside)> spoil;
        const char* problem;                               // in the text, after the file's path
        const char* file;                                  // the file the problem names
        bool refused;                                      // nothing the journal says is used
        bool canTakeNew;
        bool canKeepOld;
    };
    const QByteArray oldA = "old a", oldB = "old b";
    const auto journalText = [&](const QList<platform::FileSetJournalEntry>& entries) {
        return platform::FileSetJournalText(entries);
    };
    const auto rewriteJournal = [](const QString& set, const QByteArray& text) {
        WriteFile(set + QStringLiteral("/x.csv.journal"), text);
    };
    const QByteArray full = platform::FileSetJournalText(
        {journalEntry("x.csv", &oldA, "new a"), journalEntry("x_Unit.csv", &oldB, "new b")});
    const std::vector<Case> cases = {
        {"a foreign absolute path", false,
         [&](const QString& set, const QString& outside) {
             WriteFile(outside + QStringLiteral("/notes.txt.setnew"), "new b");
             QByteArray text = full;
             text.replace("x_Unit.csv ", QFile::encodeName(outside + QStringLiteral("/notes.txt")).toPercentEncoding() + ' ');
             rewriteJournal(set, text);
         },
         "which is not a file in the set's folder", "x.csv.journal", true, false, false},
        {"a journal of the earlier kind naming an outside file", false,
         [&](const QString& set, const QString& outside) {
             WriteFile(outside + QStringLiteral("/notes.txt.setnew"), "new b");
             rewriteJournal(set, "file set journal 1\n" + QFile::encodeName(outside + QStringLiteral("/notes.txt")) + '\n');
         },
         "earlier version", "x.csv.journal", true, false, false},
        {"a name with ..", false,
         [&](const QString& set, const QString&) {
             QByteArray text = full;
             text.replace("x_Unit.csv ", QByteArray("../victim/notes.txt").toPercentEncoding() + ' ');
             rewriteJournal(set, text);
         },
         "which is not a file in the set's folder", "x.csv.journal", true, false, false},
        {"a name through a linked folder", false,
         [&](const QString& set, const QString& outside) {
             ASSERT_TRUE(QFile::link(outside, set + QStringLiteral("/linked")));
             WriteFile(outside + QStringLiteral("/notes.txt.setnew"), "new b");
             QByteArray text = full;
             text.replace("x_Unit.csv ", QByteArray("linked/notes.txt").toPercentEncoding() + ' ');
             rewriteJournal(set, text);
         },
         "which is not a file in the set's folder", "x.csv.journal", true, false, false},
        {"the journal of another set", false,
         [&](const QString& set, const QString&) {
             QByteArray text = full;
             text.replace("x_Unit.csv ", "y_Unit.csv ");
             rewriteJournal(set, text);
         },
         "it names \"y_Unit.csv\", which is not a file of this set", "x.csv.journal", true, false, false},
        {"a journal of one member only", true,
         [&](const QString& set, const QString&) { rewriteJournal(set, journalText({journalEntry("x_Unit.csv", &oldB, "new b")})); },
         "it does not name \"x.csv\"", "x.csv.journal", true, false, false},
        {"cut inside a name", true,
         [&](const QString& set, const QString&) { rewriteJournal(set, full.left(full.indexOf("x_Unit.csv") + 5)); },
         "its end mark is missing", "x.csv.journal", true, false, false},
        {"empty", false, [&](const QString& set, const QString&) { rewriteJournal(set, ""); }, "it is empty",
         "x.csv.journal", true, false, false},
        {"a pipe", false,
         [&](const QString& set, const QString&) {
             QFile::remove(set + QStringLiteral("/x.csv.journal"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(set + QStringLiteral("/x.csv.journal")).constData(), 0600), 0);
         },
         "pipe", "x.csv.journal", true, false, false},
        {"a link to a journal", false,
         [&](const QString& set, const QString& outside) {
             WriteFile(outside + QStringLiteral("/journal"), full);
             QFile::remove(set + QStringLiteral("/x.csv.journal"));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/journal"), set + QStringLiteral("/x.csv.journal")));
         },
         "it is a link", "x.csv.journal", true, false, false},
        {"a staged file missing", false,
         [&](const QString& set, const QString&) { QFile::remove(set + QStringLiteral("/x_Unit.csv.setnew")); },
         "the file the save wrote is missing", "x_Unit.csv.setnew", false, false, true},
        {"a staged file changed", true,
         [&](const QString& set, const QString&) { WriteFile(set + QStringLiteral("/x_Unit.csv.setnew"), "new B"); },
         "changed since", "x_Unit.csv.setnew", false, false, false},
        {"a staged file that is a link to the right bytes", false,
         [&](const QString& set, const QString& outside) {
             WriteFile(outside + QStringLiteral("/staged"), "new b");
             QFile::remove(set + QStringLiteral("/x_Unit.csv.setnew"));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/staged"), set + QStringLiteral("/x_Unit.csv.setnew")));
         },
         "it is a link", "x_Unit.csv.setnew", false, false, true},
        {"a member edited in place after the stop", false,
         [&](const QString& set, const QString&) {
             QFile f(set + QStringLiteral("/x_Unit.csv"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("OLD");   // same size, in place
         },
         "it was changed after the save was stopped", "x_Unit.csv", false, true, true},
        {"a member saved by rename after the stop", true,
         [&](const QString& set, const QString&) {
             WriteFile(set + QStringLiteral("/edit.tmp"), "edited b");
             ASSERT_EQ(std::rename(QFile::encodeName(set + QStringLiteral("/edit.tmp")).constData(),
                                   QFile::encodeName(set + QStringLiteral("/x_Unit.csv")).constData()),
                       0);
         },
         "it was changed after the save was stopped", "x_Unit.csv", false, true, false},
        {"a replaced member edited after the stop", true,
         [&](const QString& set, const QString&) { WriteFile(set + QStringLiteral("/x.csv"), "edited a"); },
         "it was changed after the save was stopped", "x.csv", false, false, false},
    };
    for (const Case& c : cases) {
        for (const Way way : {Way::Leave, Way::TakeNew, Way::KeepOld}) {
            SCOPED_TRACE(std::string(c.what) + (way == Way::Leave ? "" : way == Way::TakeNew ? ", taking the new" : ", keeping the old"));
            QTemporaryDir root;
            const QString set = root.filePath(QStringLiteral("set"));
            const QString outside = root.filePath(QStringLiteral("victim"));
            ASSERT_TRUE(QDir().mkpath(set) && QDir().mkpath(outside));
            WriteFile(outside + QStringLiteral("/notes.txt"), "the user's notes");
            leaveStoppedSave(set, c.renamed);
            c.spoil(set, outside);
            const QString journal = set + QStringLiteral("/x.csv.journal");
            const auto before = snapshot(root.path());

            const platform::FileSetState state = platform::FinishFileSetSave(journal, kSetNames);
            ASSERT_FALSE(state.whole);
            EXPECT_TRUE(state.problem.contains(set + QLatin1Char('/') + QLatin1String(c.file) + QLatin1String(": ")))
                << state.problem.toStdString();
            EXPECT_TRUE(state.problem.contains(QLatin1String(c.problem))) << state.problem.toStdString();
            EXPECT_EQ(state.journalRefused, c.refused);
            EXPECT_EQ(state.canTakeNew, c.canTakeNew);
            EXPECT_EQ(state.canKeepOld, c.canKeepOld);
            EXPECT_EQ(snapshot(root.path()), before);

            const platform::FileSetState after = platform::FinishFileSetSave(journal, kSetNames, way);
            const bool offered = (way == Way::TakeNew && c.canTakeNew) || (way == Way::KeepOld && c.canKeepOld);
            ASSERT_EQ(after.whole, offered) << after.problem.toStdString();
            std::map<QString, QByteArray> now = snapshot(root.path());
            for (const auto& [path, bytes] : before)
                if (!path.startsWith(set + QLatin1Char('/'))) EXPECT_EQ(now[path], bytes) << path.toStdString();
            if (!offered) {
                EXPECT_EQ(now, before);
                continue;
            }
            const QByteArray a = ReadFile(set + QStringLiteral("/x.csv"));
            const QByteArray b = ReadFile(set + QStringLiteral("/x_Unit.csv"));
            if (way == Way::TakeNew) {
                EXPECT_EQ(a, QByteArray("new a"));
                EXPECT_EQ(b, QByteArray("new b"));
                // The edit is kept beside the set.
                EXPECT_EQ(before.at(set + QStringLiteral("/") + QLatin1String(c.file)),
                          ReadFile(set + QStringLiteral("/") + QLatin1String(c.file) + QStringLiteral(".kept")));
            } else {
                EXPECT_EQ(a.left(3).toLower(), QByteArray("old"));
                EXPECT_EQ(b.left(3).toLower(), QByteArray("old"));
            }
            EXPECT_FALSE(QFileInfo::exists(journal));
            EXPECT_TRUE(QDir(set).entryList({QStringLiteral("*.setnew")}, QDir::AllEntries | QDir::System).isEmpty());
        }
    }
}

// A set save killed at moments spread over its saves: once the journal is finished, every
// member is of one generation, and the generations never go back.
TEST(FileSet, KilledSavesLeaveTheOldSetOrTheNew) {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    const QStringList members = {dir.filePath(QStringLiteral("x.csv")), dir.filePath(QStringLiteral("x_Unit.csv")),
                                 dir.filePath(QStringLiteral("x_System.csv"))};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay_us(0, 5000);
    long last = 0;
    for (int kill = 1; kill <= 60; ++kill) {
        QProcess child;
        child.start(QStringLiteral(SAFE_SAVE_CHILD), {QStringLiteral("set"), dir.path(), QString::number(kill * 100000)});
        ASSERT_TRUE(child.waitForStarted()) << kill;
        // After a first whole save for two kills in three, so that the set changes however
        // slow the machine, then at a moment spread over the next saves.
        QByteArray said;
        while (said.count("saved") < (kill % 3 ? 1 : 0) && child.waitForReadyRead(60000)) said += child.readAllStandardOutput();
        QThread::usleep(static_cast<unsigned long>(delay_us(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished()) << kill;
        ASSERT_NE(child.exitCode(), 1) << kill << ": " << child.readAllStandardError().toStdString();

        const platform::FileSetState state = platform::FinishFileSetSave(
            journal, {QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv"), QStringLiteral("x_System.csv")});
        ASSERT_TRUE(state.whole) << kill << ": " << state.problem.toStdString();
        if (!QFileInfo::exists(members[0])) {
            ASSERT_EQ(last, 0) << kill << ": the set went";   // killed before the first save
            continue;
        }
        const QByteArray tag = ReadFile(members[0]);
        const long generation = tag.mid(11).trimmed().toLong();
        const int units = generation % 2 ? 11 : 14;
        ASSERT_EQ(ReadFile(members[1]), tag.repeated(units)) << kill;
        ASSERT_EQ(ReadFile(members[2]), tag.repeated(units * 100)) << kill;
        ASSERT_GE(generation, last) << kill;
        if (kill % 3) ASSERT_GE(generation, kill * 100000L) << kill;
        last = generation;
    }
}

// A save writes the set's own files (the journal, the staged members) in the set's
// folder whatever stands under their names: a link there, dangling or not, is replaced,
// never written through; the members themselves still are saved through their links.
TEST(FileSet, TheJournalAndStagedFilesNeverFollowALink) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("notes.txt"));
    WriteFile(victim, "the user's notes");
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("x.csv.journal"))));
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("x.csv.setnew"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("new")), dir.filePath(QStringLiteral("x_Unit.csv.setnew"))));
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    QString error;
    // The journal is a link: it is no journal of this set, and the save replaces it.
    ASSERT_TRUE(platform::WriteFileSetSafely(
        journal, {{dir.filePath(QStringLiteral("x.csv")), "a"}, {dir.filePath(QStringLiteral("x_Unit.csv")), "b"}}, &error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(victim), QByteArray("the user's notes"));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(filesIn(dir.path()), kSetNames);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), kSetNames);

    // A member in another folder is no member of the set.
    EXPECT_FALSE(platform::WriteFileSetSafely(journal, {{victim, "x"}}, &error));
    EXPECT_TRUE(error.startsWith(victim + QStringLiteral(": it is not in the folder of the set"))) << error.toStdString();
    EXPECT_EQ(ReadFile(victim), QByteArray("the user's notes"));
}

// Runs `work` in a child process as the user nobody; its exit code, or -1 when the
// child could not become nobody.
int runAsNobody(const std::function<int()>& work) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 99 ? -1 : WEXITSTATUS(status);
}

// In a shared folder (sticky, writable by all) where the unit file belongs to another
// user, a save cannot replace that file. The save says so before anything is replaced
// (no "two members new, then Operation not permitted"): the old set stays whole, opens,
// and the next save fails the same clean way until the file is the user's; then it saves.
// Root passes over the sticky folder's rule, so the saves run in a child that is nobody.
TEST(FileSet, ASaveThatCannotReplaceAMemberLeavesTheOldSetOpenableAndSavable) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    // In /tmp itself: the test's own temporary folder may be closed to other users.
    QTemporaryDir root(QStringLiteral("/tmp/vlt-shared-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString main = shared + QStringLiteral("/x.csv");
    const QString units = shared + QStringLiteral("/x_Unit.csv");
    const QString journal = main + QStringLiteral(".journal");
    WriteFile(main, "old a");
    WriteFile(units, "old b");
    ASSERT_EQ(::chown(QFile::encodeName(main).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(units).constData(), 0666), 0);   // root's, writable by all
    const auto save = [&](const QByteArray& a, const QByteArray& b) {
        QString error;
        const bool saved = platform::WriteFileSetSafely(journal, {{main, a}, {units, b}}, &error);
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return saved ? 0 : 1;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int code = runAsNobody([&] {
            if (save("new a", "new b") != 1) return 2;
            if (!platform::FinishFileSetSave(journal, kSetNames).whole) return 3;
            return 0;
        });
        if (code < 0) GTEST_SKIP() << "cannot act as nobody here";
        ASSERT_EQ(code, 0);
        EXPECT_EQ(ReadFile(main), QByteArray("old a"));
        EXPECT_EQ(ReadFile(units), QByteArray("old b"));
        EXPECT_EQ(filesIn(shared), kSetNames);
    }
    // The message names the file and why.
    const QString error = [&] {
        QString why;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return why;
        const int code = runAsNobody([&] {
            ::close(pipeFds[0]);
            QString e;
            platform::WriteFileSetSafely(journal, {{main, "c"}, {units, "d"}}, &e);
            const QByteArray bytes = e.toUtf8();
            return ::write(pipeFds[1], bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 1;
        });
        ::close(pipeFds[1]);
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        ::close(pipeFds[0]);
        if (code == 0 && n > 0) why = QString::fromUtf8(buffer, int(n));
        return why;
    }();
    EXPECT_TRUE(error.startsWith(units + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EPERM))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();

    // Once the file is the user's, the same save goes through.
    ASSERT_EQ(::chown(QFile::encodeName(units).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(runAsNobody([&] { return save("new a", "new b"); }), 0);
    EXPECT_EQ(ReadFile(main), QByteArray("new a"));
    EXPECT_EQ(ReadFile(units), QByteArray("new b"));
    EXPECT_EQ(filesIn(shared), kSetNames);
}

// A member marked immutable cannot be replaced even by root: the save says so before
// anything is replaced, the old set stays whole and openable, and once the mark is gone
// the next save goes through.
TEST(FileSet, AnImmutableMemberIsNamedBeforeAnythingIsReplaced) {
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("x.csv"));
    const QString units = dir.filePath(QStringLiteral("x_Unit.csv"));
    const QString journal = main + QStringLiteral(".journal");
    WriteFile(main, "old a");
    WriteFile(units, "old b");
    const auto mark = [&units](bool on) {
        const int fd = ::open(QFile::encodeName(units).constData(), O_RDONLY);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return done;
    };
    if (!mark(true)) GTEST_SKIP() << "the immutable mark cannot be set here";
    QString error;
    const bool saved = platform::WriteFileSetSafely(journal, {{main, "new a"}, {units, "new b"}}, &error);
    mark(false);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(error.startsWith(units + QStringLiteral(": "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("immutable"))) << error.toStdString();
    EXPECT_EQ(ReadFile(main), QByteArray("old a"));
    EXPECT_EQ(filesIn(dir.path()), kSetNames);
    EXPECT_TRUE(platform::FinishFileSetSave(journal, kSetNames).whole);
    ASSERT_TRUE(platform::WriteFileSetSafely(journal, {{main, "new a"}, {units, "new b"}}, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(units), QByteArray("new b"));
}

// Two processes saving one set at once, many rounds: the saves take turns (the second
// waits for the first), both say saved, and the set on disk is always of one generation.
TEST(FileSet, TwoSavesOfOneSetAtOnceNeverMix) {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    const QStringList names{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv"), QStringLiteral("x_System.csv")};
    constexpr int kSaves = 15;
    for (int round = 1; round <= 8; ++round) {
        QProcess first, second;
        first.start(QStringLiteral(SAFE_SAVE_CHILD),
                    {QStringLiteral("set"), dir.path(), QString::number(round * 1000), QString::number(kSaves)});
        second.start(QStringLiteral(SAFE_SAVE_CHILD),
                     {QStringLiteral("set"), dir.path(), QString::number(round * 1000 + 501), QString::number(kSaves)});
        ASSERT_TRUE(first.waitForFinished(120000) && second.waitForFinished(120000)) << round;
        ASSERT_EQ(first.exitCode(), 0) << round << ": " << first.readAllStandardError().toStdString();
        ASSERT_EQ(second.exitCode(), 0) << round << ": " << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.readAllStandardOutput().count("saved"), kSaves);
        EXPECT_EQ(second.readAllStandardOutput().count("saved"), kSaves);
        const platform::FileSetState state = platform::FinishFileSetSave(journal, names);
        ASSERT_TRUE(state.whole) << round << ": " << state.problem.toStdString();
        const QByteArray tag = ReadFile(dir.filePath(names[0]));
        const long generation = tag.mid(11).trimmed().toLong();
        ASSERT_TRUE(generation == round * 1000 + kSaves - 1 || generation == round * 1000 + 501 + kSaves - 1)
            << round << ": " << tag.constData();
        const int units = generation % 2 ? 11 : 14;
        ASSERT_EQ(ReadFile(dir.filePath(names[1])), tag.repeated(units)) << round;
        ASSERT_EQ(ReadFile(dir.filePath(names[2])), tag.repeated(units * 100)) << round;
        ASSERT_EQ(filesIn(dir.path()), (QStringList{names[0], names[2], names[1]})) << round;
    }
}

// A save waits while another holds the set's lock, and goes on once it is free.
TEST(FileSet, ASaveWaitsForTheSetsLock) {
    QTemporaryDir dir;
    // Not handed down to the saver, which would hold the lock through it.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    QProcess saver;
    saver.start(QStringLiteral(SAFE_SAVE_CHILD), {QStringLiteral("set"), dir.path(), QStringLiteral("7"), QStringLiteral("1")});
    ASSERT_TRUE(saver.waitForStarted());
    EXPECT_FALSE(saver.waitForFinished(700));   // still waiting
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.csv"))));
    ::close(folder);
    ASSERT_TRUE(saver.waitForFinished(60000));
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("x.csv"))), QByteArray("generation 7\n"));
}

// The journal reads back every name a set may have, in the one spelling the writer
// gives it, and a set of such names is saved and, stopped after its journal, finished.
// Other spellings of a name, and names that leave the folder, are refused.
TEST(FileSet, TheJournalReadsBackEveryOrdinaryNameInOneSpelling) {
    const QByteArray digest(64, 'a');
    const std::vector<QByteArray> names = {
        "x.csv", "My net.csv", "R\xC3\xA9seau.csv", "net(1).csv", "A&B, v2.csv", "100%.csv",
        "\xE6\x97\xA5\xE6\x9C\xAC.csv", "-d'Arc.csv", "x%20.csv", "tab\tand~tilde.csv", "%.csv", "\xFF\xFE.csv",
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<platform::FileSetJournalEntry> entries{{name, 3, digest, 4, digest}, {name + "_Unit.csv", -1, {}, 1, digest}};
        const QByteArray text = platform::FileSetJournalText(entries);
        QList<platform::FileSetJournalEntry> read;
        ASSERT_TRUE(platform::ParseFileSetJournal(text, read)) << text.constData();
        EXPECT_EQ(read, entries);
    }
    // Hostile or other spellings: a name that leaves the folder, a "%" left bare, digits
    // in lower case, a letter written as "%XX", a blank written as itself.
    const std::vector<QByteArray> refused = {"..%2Fx.csv", "%2E%2E", "%2Ftmp%2Fx", "100%.csv", "My%2fnet.csv",
                                             "R%c3%a9seau.csv", "%78.csv", "a%", "%2", "My net.csv"};
    for (const QByteArray& field : refused) {
        SCOPED_TRACE(field.toStdString());
        const QByteArray text = "file set journal 2\n" + field + " - - 1 " + digest + "\nend of journal 1\n";
        QList<platform::FileSetJournalEntry> read;
        EXPECT_FALSE(platform::ParseFileSetJournal(text, read));
        EXPECT_TRUE(read.isEmpty());
    }

    // On disk: the save of such a set, stopped after its journal, is finished.
    for (const QByteArray& name : names) {
        if (QFile::encodeName(QFile::decodeName(name)) != name) continue;   // not a name Qt spells
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString main = QFile::decodeName(name);
        const QStringList members{main, main + QStringLiteral("_Unit.csv")};
        const QString journal = dir.filePath(main + QStringLiteral(".journal"));
        QString error;
        ASSERT_TRUE(platform::WriteFileSetSafely(journal, {{dir.filePath(members[0]), "old a"}, {dir.filePath(members[1]), "old b"}},
                                                 &error))
            << error.toStdString();
        const QByteArray oldA = "old a", oldB = "old b";
        WriteFile(dir.filePath(members[0] + QStringLiteral(".setnew")), "new a");
        WriteFile(dir.filePath(members[1] + QStringLiteral(".setnew")), "new b");
        WriteFile(journal, platform::FileSetJournalText({journalEntry(QFile::encodeName(members[0]), &oldA, "new a"),
                                                         journalEntry(QFile::encodeName(members[1]), &oldB, "new b")}));
        const platform::FileSetState state = platform::FinishFileSetSave(journal, members);
        ASSERT_TRUE(state.whole) << state.problem.toStdString();
        EXPECT_EQ(ReadFile(dir.filePath(members[0])), QByteArray("new a"));
        EXPECT_EQ(ReadFile(dir.filePath(members[1])), QByteArray("new b"));
        EXPECT_EQ(filesIn(dir.path()).size(), 2);
    }
}

// A file under a member's name far larger than any member a set has (a disk image, a
// video) is refused by its size, without being read, with what to do; the set stays as
// it was, and a member of an ordinary size is saved.
TEST(FileSet, AHugeFileUnderAMembersNameIsNamedWithWhatToDo) {
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("My net.csv"));
    const QString units = dir.filePath(QStringLiteral("My net_Unit.csv"));
    const QString journal = main + QStringLiteral(".journal");
    WriteFile(main, "old a");
    {
        QFile huge(units);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(platform::kLargestFileSetMember_bytes + 1));   // sparse: takes no room on disk
    }
    QString error;
    EXPECT_FALSE(platform::WriteFileSetSafely(journal, {{main, "new a"}, {units, "new b"}}, &error));
    EXPECT_TRUE(error.startsWith(units + QStringLiteral(": it is larger than a file of a set can be"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("move it out of the set's folder"))) << error.toStdString();
    EXPECT_EQ(ReadFile(main), QByteArray("old a"));
    EXPECT_EQ(QFileInfo(units).size(), platform::kLargestFileSetMember_bytes + 1);
    EXPECT_EQ(filesIn(dir.path()).size(), 2);

    ASSERT_TRUE(QFile::resize(units, 5));
    ASSERT_TRUE(platform::WriteFileSetSafely(journal, {{main, "new a"}, {units, "new b"}}, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(units), QByteArray("new b"));
}

// An open's lock is shared with other opens and never held during a save: a read lock
// waits for a save's lock, two read locks are held at once, a save waits for a read
// lock; a waiter that answers false stops the wait with nothing changed.
TEST(FileSet, AReadLockIsSharedWithReadsAndKeptFromSaves) {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("A&B, v2.csv.journal"));
    const QString main = dir.filePath(QStringLiteral("A&B, v2.csv"));
    {
        const platform::FileSetReadLock first(journal);
        const platform::FileSetReadLock second(journal);
        EXPECT_TRUE(first.error().isEmpty() && second.error().isEmpty());
        EXPECT_FALSE(first.unfinished());
        int asked = 0;
        bool stopped = false;
        QString error;
        EXPECT_FALSE(platform::WriteFileSetSafely(journal, {{main, "a"}}, &error,
                                                  [&asked] { return ++asked < 5; }, &stopped));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(asked, 5);
        EXPECT_TRUE(error.contains(QStringLiteral("stopped while waiting"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(main));
        const platform::FileSetState state =
            platform::FinishFileSetSave(journal, {QStringLiteral("A&B, v2.csv")}, platform::UnfinishedSetSave::Leave,
                                        [] { return false; });
        EXPECT_TRUE(state.stopped);
        EXPECT_FALSE(state.whole);
    }
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    {
        int asked = 0;
        const platform::FileSetReadLock waiting(journal, [&asked] { return ++asked < 3; });
        EXPECT_TRUE(waiting.stopped());
        EXPECT_FALSE(waiting.error().isEmpty());
    }
    ::close(folder);
    WriteFile(journal, "left by a stopped save");
    const platform::FileSetReadLock after(journal);
    EXPECT_TRUE(after.error().isEmpty());
    EXPECT_TRUE(after.unfinished());
}

// A log gains its lines at its end, through a link to the log; a pipe is named at once
// (nothing waits for a reader), and a line cut short by the file-size limit is taken back.
TEST(AppendToFile, AddsWholeLinesOrNoneAndNamesWhatIsNoFile) {
    QTemporaryDir dir;
    QTemporaryDir logs;
    const QString real = logs.filePath(QStringLiteral("aprs.log"));
    const QString link = dir.filePath(QStringLiteral("aprs.log"));
    ASSERT_TRUE(QFile::link(real, link));
    QString error;
    ASSERT_TRUE(platform::AppendToFile(link, "first\r\n", &error)) << error.toStdString();
    ASSERT_TRUE(platform::AppendToFile(link, "second\r\n", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), QByteArray("first\r\nsecond\r\n"));

    bool ok = true;
    testsupport::WithFileSizeLimit(20, [&] { ok = platform::AppendToFile(link, "a line too long to fit\r\n", &error); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, link + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ReadFile(real), QByteArray("first\r\nsecond\r\n"));

    const QString fifo = dir.filePath(QStringLiteral("gps.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(platform::AppendToFile(fifo, "x\r\n", &error));
    EXPECT_TRUE(error.startsWith(fifo + QStringLiteral(": ")) && error.contains(QStringLiteral("FIFO")))
        << error.toStdString();
}

} // namespace
