// Files whose names are not UTF-8: read, listed and saved through the alias
// folders, with the real files changed and nothing else.
#include "platform/NativeNames.h"
#include "platform/SafeFileWrite.h"
#include "tests/support/OddFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Files are made and read by their bytes: Qt cannot name them.
void writeNative(const QByteArray& path, const QByteArray& bytes) {
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr) << path.toStdString();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
}

QByteArray readNative(const QByteArray& path) {
    QByteArray bytes;
    FILE* f = std::fopen(path.constData(), "rb");
    if (!f) return "<missing>";
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, qsizetype(n));
    std::fclose(f);
    return bytes;
}

QList<QByteArray> nativeEntries(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(dir))
            if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..") names << e->d_name;
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readQt(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : "<cannot open " + path.toUtf8() + ">";
}

// The alias folders of this test program live in a runtime folder of its
// own, set before the first one is made.
class NativeNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        s_runtime = runtime.path();
        leaveAliasesOfAKilledRun();
    }

    // What a killed run leaves: its alias root, named by its (now unused)
    // process number, with a link to a file of the user's.
    static void leaveAliasesOfAKilledRun() {
        static QTemporaryDir users;
        s_usersFile = QFile::encodeName(users.filePath("kept.txt"));
        writeNative(s_usersFile, "the user's");
        QProcess gone;
        gone.start("true");
        gone.waitForStarted();
        const qint64 pid = gone.processId();
        gone.waitForFinished();
        s_staleRoot = QFile::encodeName(s_runtime) + "/velatra-names-" + QByteArray::number(pid);
        ::mkdir(s_staleRoot.constData(), 0700);
        ::mkdir((s_staleRoot + "/1").constData(), 0700);
        ::symlink(s_usersFile.constData(), (s_staleRoot + "/1/kept.txt").constData());
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path());
    }
    // Qt cannot see the files it should remove.
    void TearDown() override { QProcess::execute("rm", {"-rf", dir.path()}); }
    static inline QString s_runtime;
    static inline QByteArray s_staleRoot, s_usersFile;
    QTemporaryDir dir;
    QByteArray folder;
};

}   // namespace

// ------------------------------------------------------------- spellings

TEST(SpelledNames, ForeignBytesReadAsCodePage1252) {
    struct Case {
        QByteArray native;
        QString spelled;
        bool spellable;
    };
    for (const Case& c : {
             Case{"plain.net", "plain.net", true},
             Case{"caf\xc3\xa9.net", QString::fromUtf8("caf\xc3\xa9.net"), true},   // UTF-8 already
             Case{"caf\xe9.net", QString::fromUtf8("caf\xc3\xa9.net"), false},      // code page 1252
             Case{"\x80uro \xc3\xa9t\xe9",
                  QString::fromUtf8("\xe2\x82\xac"
                                    "uro \xc3\xa9t\xc3\xa9"),
                  false},
             Case{"\xc3(", QString::fromUtf8("\xc3\x83("), false},             // cut sequence
             Case{"\xc0\xaf", QString::fromUtf8("\xc3\x80\xc2\xaf"), false},   // overlong "/" stays no slash
             Case{"\xed\xa0\x80", QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac"), false},   // surrogate
         }) {
        EXPECT_EQ(IsSpellableName(c.native), c.spellable) << c.native.toHex().toStdString();
        EXPECT_EQ(SpelledName(c.native), c.spelled) << c.native.toHex().toStdString();
        EXPECT_FALSE(SpelledName(c.native).contains(QLatin1Char('/')));
    }
}

// ------------------------------------------------------- open and save

TEST_F(NativeNames, AFileNamedInCodePage1252OpensAndSavesInPlace) {
    const QByteArray native = folder + "/caf\xe9.net";
    writeNative(native, "old network");
    writeNative(folder + "/companion.txt", "beside it");

    const QString path = SpellablePath(native);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8("caf\xc3\xa9.net"));
    EXPECT_TRUE(IsInAliasFolder(path));
    EXPECT_EQ(NativePath(path), native);
    EXPECT_EQ(readQt(path), "old network");
    // Files beside it are found by their plain names, as the network's own
    // files are.
    EXPECT_EQ(readQt(QFileInfo(path).dir().filePath("companion.txt")), "beside it");

    QString error;
    ASSERT_TRUE(WriteFileSafely(path, "saved network", &error)) << error.toStdString();
    EXPECT_EQ(readNative(native), "saved network");
    EXPECT_TRUE(testsupport::IsLink(path)) << "the save replaced the alias, not the file";
    EXPECT_EQ(readQt(path), "saved network");
    EXPECT_EQ(nativeEntries(folder), (QList<QByteArray>{"caf\xe9.net", "companion.txt"}));
}

// What the user reads names the file by its own path, never by the alias
// folder that vanishes with the run.
TEST_F(NativeNames, MessagesNameTheRealFileNotTheAlias) {
    const QByteArray native = folder + "/caf\xe9.net";
    writeNative(native, "network");
    const QString path = SpellablePath(native);
    ASSERT_TRUE(IsInAliasFolder(path));
    const QString real = QFile::decodeName(folder) + QString::fromUtf8("/caf\xc3\xa9.net");
    EXPECT_EQ(UserPath(path), real);
    EXPECT_EQ(UserPath(QFileInfo(path).path()), QFile::decodeName(folder));
    EXPECT_EQ(WithUserPaths(QStringLiteral("Unable to save ") + path + QStringLiteral("\r\n") + path +
                            QStringLiteral(": No space left on device")),
              QStringLiteral("Unable to save ") + real + QStringLiteral("\r\n") + real +
                  QStringLiteral(": No space left on device"));
    // Paths outside the alias folders, and the runtime folder itself, stay.
    EXPECT_EQ(UserPath(QFile::decodeName(folder)), QFile::decodeName(folder));
    const QString other = QStringLiteral("kept: ") + s_runtime + QStringLiteral("/elsewhere");
    EXPECT_EQ(WithUserPaths(other), other);
}

TEST_F(NativeNames, StreamedSavesCommitToTheRealFileOrLeaveItAlone) {
    const QByteArray native = folder + "/r\xe9seau.txt";
    writeNative(native, "old");
    const QString path = SpellablePath(native);
    ASSERT_FALSE(path.isEmpty());
    {
        PendingFile pending(path);
        ASSERT_FALSE(pending.tempPath().isEmpty()) << pending.error().toStdString();
        QFile out(pending.tempPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("streamed");
        out.close();
        QString error;
        ASSERT_TRUE(pending.commit(8, &error)) << error.toStdString();
    }
    EXPECT_EQ(readNative(native), "streamed");
    {
        PendingFile pending(path);
        QFile out(pending.tempPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("cut");
        out.close();
        EXPECT_FALSE(pending.commit(100));   // short: refused
    }
    EXPECT_EQ(readNative(native), "streamed");
    EXPECT_EQ(nativeEntries(folder), (QList<QByteArray>{"r\xe9seau.txt"})) << "no temporary file left";
}

TEST_F(NativeNames, ANewFileNamedInAnAliasFolderIsMadeInTheRealFolder) {
    writeNative(folder + "/caf\xe9.net", "x");
    const QString alias = QFileInfo(SpellablePath(folder + "/caf\xe9.net")).absolutePath();
    ASSERT_TRUE(WriteFileSafely(alias + "/fresh.txt", "new"));
    EXPECT_EQ(readNative(folder + "/fresh.txt"), "new");
    // It shows in the alias folder the next time the folder is looked at.
    EXPECT_TRUE(AliasFolderFor(alias).isEmpty());
    EXPECT_TRUE(QDir(alias).entryList(QDir::Files).contains("fresh.txt"));
}

TEST_F(NativeNames, AFolderWhoseOwnNameIsNotUtf8) {
    const QByteArray sub = folder + "/D\xf6rfer";
    ASSERT_EQ(::mkdir(sub.constData(), 0700), 0);
    writeNative(sub + "/karte.bmp", "picture");
    const QString path = SpellablePath(sub + "/karte.bmp");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readQt(path), "picture");
    QString error;
    ASSERT_TRUE(WriteFileSafely(path, "new picture", &error)) << error.toStdString();
    EXPECT_EQ(readNative(sub + "/karte.bmp"), "new picture");
    EXPECT_EQ(nativeEntries(sub), (QList<QByteArray>{"karte.bmp"}));
}

TEST_F(NativeNames, TwoNamesThatSpellAlikeBothOpen) {
    writeNative(folder + "/caf\xc3\xa9.net", "utf-8 one");   // keeps its own name
    writeNative(folder + "/caf\xe9.net", "1252 one");
    const QString utf8 = dir.filePath(QString::fromUtf8("caf\xc3\xa9.net"));
    const QString other = SpellablePath(folder + "/caf\xe9.net");
    EXPECT_EQ(QFileInfo(other).fileName(), QString::fromUtf8("caf\xc3\xa9~2.net"));
    EXPECT_EQ(readQt(other), "1252 one");
    EXPECT_EQ(readQt(utf8), "utf-8 one");
    const QString alias = AliasFolderFor(dir.path());
    EXPECT_EQ(alias, QFileInfo(other).absolutePath());
    EXPECT_EQ(readQt(QDir(alias).filePath(QString::fromUtf8("caf\xc3\xa9.net"))), "utf-8 one");
}

// Each byte of code page 1252 takes two or three in UTF-8: a long name's
// spelling would pass the file system's limit on a name. It is shortened,
// keeping its extension, and the file still opens.
TEST_F(NativeNames, ALongNameIsShortenedToFitAndStillOpens) {
    const QByteArray longName = QByteArray(200, '\x82') + ".net";
    writeNative(folder + '/' + longName, "long");
    writeNative(folder + '/' + QByteArray(200, '\x82') + "X.net", "longer");
    const QString first = SpellablePath(folder + '/' + longName);
    const QString second = SpellablePath(folder + '/' + QByteArray(200, '\x82') + "X.net");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        EXPECT_LE(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
        EXPECT_TRUE(path.endsWith(".net"));
    }
    EXPECT_EQ(readQt(first), "long");
    EXPECT_EQ(readQt(second), "longer");
}

TEST_F(NativeNames, OnlyFoldersWithForeignNamesGetAnAlias) {
    writeNative(folder + "/plain.net", "x");
    EXPECT_TRUE(AliasFolderFor(dir.path()).isEmpty());
    EXPECT_EQ(SpellablePath(folder + "/plain.net"), dir.filePath("plain.net"));
    EXPECT_EQ(NativePath(dir.filePath("plain.net")), folder + "/plain.net");

    writeNative(folder + "/\xe9t\xe9.net", "y");
    const QString alias = AliasFolderFor(dir.path());
    ASSERT_FALSE(alias.isEmpty());
    EXPECT_EQ(QDir(alias).entryList(QDir::Files),
              (QStringList{"plain.net", QString::fromUtf8("\xc3\xa9t\xc3\xa9.net")}));
    // A file removed from the real folder leaves the alias folder too.
    ASSERT_EQ(::unlink((folder + "/plain.net").constData()), 0);
    EXPECT_TRUE(AliasFolderFor(alias).isEmpty());
    EXPECT_EQ(QDir(alias).entryList(QDir::Files), (QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9.net")}));
}

TEST_F(NativeNames, AliasesOfARunThatWasKilledGoWhenTheFirstIsMade) {
    writeNative(folder + "/caf\xe9.net", "x");
    ASSERT_FALSE(SpellablePath(folder + "/caf\xe9.net").isEmpty());
    EXPECT_NE(::access(s_staleRoot.constData(), F_OK), 0) << "the killed run's aliases are still there";
    EXPECT_EQ(readNative(s_usersFile), "the user's") << "what its links led to is kept";
}

// ------------------------------------------------------- command line

TEST_F(NativeNames, CommandLineArgumentsKeepTheirBytes) {
    const QByteArray native = folder + "/caf\xe9.net";
    writeNative(native, "from the command line");
    const QByteArray plain = folder + "/plain name.net";
    writeNative(plain, "plain");
    const char* argv[] = {"vlteng", native.constData(), plain.constData(), "-x\xe9"};
    KeepNativeArguments(4, argv);
    const QStringList arguments = SpellableArguments();
    KeepNativeArguments(0, nullptr);
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(readQt(arguments[0]), "from the command line");
    EXPECT_EQ(arguments[1], QFile::decodeName(plain));
    EXPECT_EQ(arguments[2],
              QFile::decodeName("-x\xe9"));   // names no file: as Qt reads it
}

// A loop of links named on the command line cannot be looked at: the system's
// reason is kept for the message, never "the file does not exist".
TEST_F(NativeNames, ALoopOfLinksOnTheCommandLineKeepsTheSystemsReason) {
    const QByteArray loop = folder + "/boucl\xe9.net";
    ASSERT_EQ(::symlink("boucl\xe9.net", loop.constData()), 0);
    const char* argv[] = {"vlteng", loop.constData()};
    KeepNativeArguments(2, argv);
    const QStringList arguments = SpellableArguments();
    const QStringList problems = ArgumentProblems();
    KeepNativeArguments(0, nullptr);
    ASSERT_EQ(arguments.size(), 1);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(SpelledName(loop) + ": ")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains("Too many levels of symbolic links")) << problems[0].toStdString();
}

// ------------------------------------------------------- alias roots

namespace {

// A process number that is alive nowhere here: that of a program that ended.
qint64 deadPid() {
    QProcess gone;
    gone.start("true");
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

// A second copy of the program's file-name layer (AliasRootChild.cpp),
// ended on every path.
class Copy {
public:
    Copy(const QString& runtime, const QStringList& arguments, const QString& program = SpellingChild()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        m_process.setProcessEnvironment(env);
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~Copy() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    static QString SpellingChild() { return QStringLiteral(ALIAS_ROOT_CHILD); }

    // Its report lines, once it has made its aliases ("hold" keeps running).
    QStringList report() {
        QElapsedTimer waited;
        waited.start();
        m_out += m_process.readAllStandardOutput();
        while (!m_out.contains('\n') && m_process.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            m_process.waitForReadyRead(200);
            m_out += m_process.readAllStandardOutput();
        }
        return QString::fromUtf8(m_out).split('\n', Qt::SkipEmptyParts);
    }
    QStringList finish() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        return QString::fromUtf8(m_out).split('\n', Qt::SkipEmptyParts);
    }
    QString errors() const { return QString::fromUtf8(m_err); }
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The alias root its first spelling lies in: <root>/<n>/<name>.
    QString root() {
        for (const QString& line : report())
            if (line.startsWith("SPELLED ")) return QFileInfo(QFileInfo(line.mid(8)).absolutePath()).absolutePath();
        return {};
    }

private:
    QProcess m_process;
    QByteArray m_out, m_err;
};

QString spelledLine(const QStringList& report) {
    for (const QString& line : report)
        if (line.startsWith("SPELLED ")) return line.mid(8);
    return {};
}

QString problemLine(const QStringList& report) {
    for (const QString& line : report)
        if (line.startsWith("PROBLEM ")) return line.mid(8);
    return {};
}

// Each test has a runtime folder of its own, shared by the copies it starts
// as two PID namespaces share one.
class AliasRoots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && files.isValid() && victim.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The user's files that a followed link would reach.
        writeNative(QFile::encodeName(victim.filePath("thesis.txt")), "years of work");
        ASSERT_TRUE(QDir(victim.path()).mkdir("photos"));
        writeNative(QFile::encodeName(victim.filePath("photos/one.jpg")), "a photo");
    }
    void TearDown() override { QProcess::execute("rm", {"-rf", runtime.path(), files.path()}); }

    void expectVictimWhole() {
        EXPECT_EQ(readNative(QFile::encodeName(victim.filePath("thesis.txt"))), "years of work");
        EXPECT_EQ(readNative(QFile::encodeName(victim.filePath("photos/one.jpg"))), "a photo");
    }
    QByteArray runtimeNative() const { return QFile::encodeName(runtime.path()); }

    QTemporaryDir runtime, files, victim;
};

}   // namespace

// A link in the runtime folder with a root's name is never entered: neither
// as a stale root of a run that ended (its number is alive nowhere) nor as
// the root of this run, which is refused by name.
TEST_F(AliasRoots, ALinkedRootIsNeverFollowed) {
    const QByteArray linked = runtimeNative() + "/velatra-names-" + QByteArray::number(deadPid());
    ASSERT_EQ(::symlink(QFile::encodeName(victim.path()).constData(), linked.constData()), 0);
    {
        Copy copy(runtime.path(), {"open", files.path()});
        const QStringList report = copy.finish();
        EXPECT_FALSE(spelledLine(report).isEmpty()) << report.join('\n').toStdString() << copy.errors().toStdString();
    }
    expectVictimWhole();
    EXPECT_TRUE(testsupport::IsLink(QFile::decodeName(linked))) << "the link is not ours to remove";

    Copy planted(runtime.path(), {"plant-link", files.path(), victim.path()});
    const QStringList report = planted.finish();
    const QString problem = problemLine(report);
    EXPECT_TRUE(spelledLine(report).isEmpty());
    EXPECT_TRUE(problem.contains(QString::fromUtf8("caf\xc3\xa9.net"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(runtime.path() + "/velatra-names-")) << problem.toStdString();
    EXPECT_TRUE(problem.contains("symbolic link")) << problem.toStdString();
    expectVictimWhole();
    EXPECT_EQ(QDir(victim.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"photos", "thesis.txt"}))
        << "nothing was made in what the link led to";
}

// What stands under the name of this run's root and is no root of ours is
// refused by name, whatever it is.
TEST_F(AliasRoots, WhatIsNoRootOfOursUnderTheNameIsRefusedByName) {
    const struct {
        const char* mode;
        const char* says;
    } cases[] = {{"plant-file", "not a folder"}, {"plant-folder", "permissions 755"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Copy copy(runtime.path(), {c.mode, files.path()});
        const QString problem = problemLine(copy.finish());
        EXPECT_TRUE(problem.contains(runtime.path() + "/velatra-names-")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
    }
}

// Two copies of the program share the runtime folder from two PID
// namespaces: the first one's number means nothing to the second (here: it
// is a number alive nowhere). Its root is held by its lock, and the second
// copy leaves it alone and makes one of its own.
TEST_F(AliasRoots, ARootHeldByALiveCopyIsLeftToIt) {
    Copy first(runtime.path(), {"hold", files.path()});
    const QString firstRoot = first.root();
    ASSERT_FALSE(firstRoot.isEmpty()) << first.errors().toStdString();
    const QString otherNamespace = runtime.path() + "/velatra-names-" + QString::number(deadPid());
    ASSERT_TRUE(QDir().rename(firstRoot, otherNamespace));
    const QString firstAlias = otherNamespace + QString::fromUtf8("/1/caf\xc3\xa9.net");
    ASSERT_TRUE(testsupport::IsLink(firstAlias));

    Copy second(runtime.path(), {"open", files.path()});
    const QString secondSpelled = spelledLine(second.finish());
    EXPECT_FALSE(secondSpelled.isEmpty()) << second.errors().toStdString();
    EXPECT_FALSE(secondSpelled.startsWith(otherNamespace + "/"));
    EXPECT_TRUE(testsupport::IsLink(firstAlias)) << "the live copy's alias folder was removed";
    EXPECT_EQ(readQt(firstAlias), "network\n");

    // Once the first copy is killed, its lock goes with it: its root is
    // stale, and the next run removes it (and nothing its links led to).
    first.kill();
    ASSERT_TRUE(QDir(otherNamespace).exists());
    Copy third(runtime.path(), {"open", files.path()});
    EXPECT_FALSE(spelledLine(third.finish()).isEmpty());
    EXPECT_FALSE(QDir(otherNamespace).exists()) << "the killed copy's root stays";
    EXPECT_EQ(readNative(QFile::encodeName(files.path()) + "/caf\xe9.net"), "network\n");
}

// A runtime folder where nothing can be made: the message says why, with the
// system's words. Running as root, permission bits are no obstacle, so the
// folder is a file system mounted read-only, in a mount namespace of the
// copy's own (unshare(1)); where no namespace can be made the test is
// skipped.
TEST_F(AliasRoots, AReadOnlyRuntimeFolderIsNamedWithTheSystemsReason) {
    QStringList arguments{"--mount", "--propagation", "private"};
    if (::geteuid() != 0) arguments << "--map-root-user";
    arguments << "sh" << "-c"
              << "mount -t tmpfs -o ro,mode=0700 velatra-test \"$0\" || exit 97; exec \"$1\" open \"$2\""
              << runtime.path() << Copy::SpellingChild() << files.path();
    Copy copy(runtime.path(), arguments, QStringLiteral("unshare"));
    const QStringList report = copy.finish();
    if (report.isEmpty()) GTEST_SKIP() << "no mount namespace here: " << copy.errors().toStdString();
    const QString problem = problemLine(report);
    EXPECT_TRUE(spelledLine(report).isEmpty());
    EXPECT_TRUE(problem.contains(QString::fromUtf8("caf\xc3\xa9.net"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(runtime.path() + "/velatra-names-")) << problem.toStdString();
    EXPECT_TRUE(problem.contains("Read-only file system")) << problem.toStdString();
    EXPECT_FALSE(problem.contains("does not exist")) << problem.toStdString();
}

namespace {

// The runtime folder's entries whose names a root or a root being made takes.
QStringList rootEntries(const QString& runtime) {
    return QDir(runtime).entryList({"velatra-names-*", ".velatra-names-new-*"},
                                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

}   // namespace

// On a file system that refuses the exclusive rename (NFS answers EINVAL)
// the roots are made all the same: five copies started at once, some of
// them on a file system that has the rename, each get a fresh root of their
// own, private (0700, this user's, a real folder), whose aliases open the
// file; nothing of the way a root is made stays behind, and every root goes
// with its copy.
TEST_F(AliasRoots, WithoutTheExclusiveRenameEveryCopyGetsAFreshPrivateRoot) {
    const char* modes[] = {"refused-hold", "refused-hold", "hold", "refused-hold", "refused-hold"};
    std::vector<std::unique_ptr<Copy>> copies;
    for (const char* mode : modes) copies.push_back(std::make_unique<Copy>(runtime.path(), QStringList{mode, files.path()}));
    QStringList roots;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(modes[i]);
        const QStringList report = copies[i]->report();
        const QString spelled = spelledLine(report);
        ASSERT_FALSE(spelled.isEmpty()) << report.join('\n').toStdString() << copies[i]->errors().toStdString();
        const QString root = copies[i]->root();
        EXPECT_FALSE(roots.contains(root)) << "two copies share " << root.toStdString();
        roots << root;
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(root).constData(), &st), 0) << root.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(readQt(spelled), "network\n");
    }
    EXPECT_EQ(rootEntries(runtime.path()).size(), copies.size()) << rootEntries(runtime.path()).join(' ').toStdString();
    for (auto& copy : copies) copy->finish();
    EXPECT_EQ(rootEntries(runtime.path()), QStringList()) << "a root stayed after its copy ended";
    EXPECT_EQ(readNative(QFile::encodeName(files.path()) + "/caf\xe9.net"), "network\n");
}

// Made the other way, a root is still made only where nothing stands: what
// is no root of ours under the name is refused by name, and a link there is
// never followed.
TEST_F(AliasRoots, WithoutTheExclusiveRenameWhatStandsUnderTheNameIsRefused) {
    const struct {
        const char* mode;
        const char* says;
    } cases[] = {{"refused-plant-link", "symbolic link"},
                 {"refused-plant-file", "not a folder"},
                 {"refused-plant-folder", "permissions 755"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Copy copy(runtime.path(), {c.mode, files.path(), victim.path()});
        const QStringList report = copy.finish();
        const QString problem = problemLine(report);
        EXPECT_TRUE(spelledLine(report).isEmpty()) << report.join('\n').toStdString();
        EXPECT_TRUE(problem.contains(runtime.path() + "/velatra-names-")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
        expectVictimWhole();
        EXPECT_EQ(QDir(victim.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{"photos", "thesis.txt"}));
    }
}
