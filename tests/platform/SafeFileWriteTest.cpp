#include "platform/SafeFileWrite.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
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

// A journal left by a save stopped after it was written is finished by the next reader:
// what waits is renamed, members already renamed are passed over, the journal goes.
// Without a journal, a staged file is no part of the set.
TEST(FileSet, AJournalLeftBehindIsFinished) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("x.csv"));
    const QString b = dir.filePath(QStringLiteral("x_Unit.csv"));
    const QString journal = dir.filePath(QStringLiteral("x.csv.journal"));
    WriteFile(a, "new a");   // renamed before the stop
    WriteFile(b, "old b");
    WriteFile(b + QStringLiteral(".setnew"), "new b");
    EXPECT_TRUE(platform::CompleteFileSetSave(journal));   // no journal: nothing to do
    EXPECT_EQ(ReadFile(b), QByteArray("old b"));
    WriteFile(journal, "file set journal 1\n" + QFile::encodeName(a).toPercentEncoding("/") + '\n' +
                           QFile::encodeName(b).toPercentEncoding("/") + '\n');
    QString error;
    ASSERT_TRUE(platform::CompleteFileSetSave(journal, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(a), QByteArray("new a"));
    EXPECT_EQ(ReadFile(b), QByteArray("new b"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("x.csv"), QStringLiteral("x_Unit.csv")}));

    WriteFile(journal, "something else\n");
    EXPECT_FALSE(platform::CompleteFileSetSave(journal, &error));
    EXPECT_TRUE(error.startsWith(journal)) << error.toStdString();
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

        QString error;
        ASSERT_TRUE(platform::CompleteFileSetSave(journal, &error)) << kill << ": " << error.toStdString();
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
