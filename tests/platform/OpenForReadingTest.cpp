// The one way into a named file: a regular file (or a link to one) is read,
// everything else is named for what it is before anything could wait on it,
// and a whole-file read stops at the caller's bound.
#include "platform/OpenForReading.h"

#include "tests/support/OddFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::CheckFileKind;
using platform::FileTakes;
using platform::OpenForReading;
using platform::ReadWholeFile;
using testsupport::EndsWithoutWaiting;
using testsupport::OddName;

namespace {

// One mebibyte, 1,048,576 bytes, far above the few bytes these tests write, so a failure under
// this bound comes from the kind of file and not from its size.
constexpr qint64 kBound_bytes = 1 << 20;

struct OddCase {
    OddName kind;
};

class OddNames : public ::testing::TestWithParam<OddName> {};

// Each odd name goes through all three entry points, and each answer must contain the words for
// that kind. A FIFO without a writer would block a plain open, and /dev/zero has no end, which is
// why the calls run under a guard against waiting.
TEST_P(OddNames, AreNamedAndNeverOpened) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cities.dat"));
    testsupport::MakeOddName(path, GetParam());
    const QString words = testsupport::OddNameWords(GetParam());
    QString opened, whole, looked;
    // Filled beforehand so that the empty check at the end shows that a refused read clears the
    // caller's buffer instead of leaving old data in it.
    QByteArray bytes("old");
    const bool ended = EndsWithoutWaiting(
        [&] {
            QFile file;
            opened = OpenForReading(path, file);
            EXPECT_FALSE(file.isOpen());
            // The name is set on the file object even though the open was refused.
            EXPECT_EQ(file.fileName(), path);
            whole = ReadWholeFile(path, kBound_bytes, bytes);
            looked = CheckFileKind(path, FileTakes::RegularFile);
        },
        {path});
    // Checked first, because the three answers mean something only once the calls have run to
    // their end.
    ASSERT_TRUE(ended);
    EXPECT_TRUE(opened.contains(words)) << opened.toStdString();
    EXPECT_TRUE(whole.contains(words)) << whole.toStdString();
    EXPECT_TRUE(looked.contains(words)) << looked.toStdString();
    EXPECT_TRUE(bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddNames,
                         ::testing::Values(OddName::Fifo, OddName::Folder, OddName::DevZeroLink),
                         [](const auto& info) {
                             switch (info.param) {
                             case OddName::Fifo: return std::string("Fifo");
                             case OddName::Folder: return std::string("Folder");
                             case OddName::DevZeroLink: return std::string("DevZeroLink");
                             }
                             // Reached only by a kind without a case above. Test names must be
                             // unique within a suite, so give each added kind its own case.
                             return std::string("Other");
                         });

TEST(OpenForReading, ASocketIsNamed) {
    QTemporaryDir dir;
    // A one-letter name keeps the path short, since sun_path holds only about a hundred bytes.
    const QString path = dir.filePath(QStringLiteral("s"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Strictly less, so that at least one zero byte of the zeroed address remains after the copy
    // and ends the path.
    ASSERT_LT(native.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    // Binding alone creates the socket's name in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QFile file;
    EXPECT_EQ(OpenForReading(path, file), QStringLiteral("it is not a regular file but a socket"));
    ::close(fd);
}

TEST(OpenForReading, ARegularFileAndALinkToOneAreRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.txt"));
    // The line ends in CR LF on purpose: a file opened in Qt's text mode would give back only LF,
    // and the readLine comparison below would fail.
    const QByteArray text("46.5;7.25;Bern\r\n");
    testsupport::WriteFile(path, text);
    const QString link = dir.filePath(QStringLiteral("linked.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& name : {path, link}) {
        SCOPED_TRACE(name.toStdString());
        QFile file;
        ASSERT_EQ(OpenForReading(name, file), QString());
        // Through the link the file keeps the name it was asked for, while the size and the
        // contents are those of the target.
        EXPECT_EQ(file.fileName(), name);
        EXPECT_EQ(file.size(), text.size());
        EXPECT_EQ(file.readLine(), text);
        EXPECT_TRUE(file.atEnd());
        QByteArray bytes;
        EXPECT_EQ(ReadWholeFile(name, kBound_bytes, bytes), QString());
        EXPECT_EQ(bytes, text);
        EXPECT_EQ(CheckFileKind(name, FileTakes::RegularFile), QString());
    }
}

TEST(OpenForReading, MissingAndUnreadableFilesGiveTheSystemsReason) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.net"));
    QFile file;
    EXPECT_EQ(OpenForReading(missing, file), QStringLiteral("No such file or directory"));
    QByteArray bytes;
    // An empty name gives the same reason as a missing file.
    EXPECT_EQ(ReadWholeFile(QString(), kBound_bytes, bytes), QStringLiteral("No such file or directory"));
    if (::geteuid() != 0) {   // root reads whatever the mode says
        const QString locked = dir.filePath(QStringLiteral("locked.net"));
        testsupport::WriteFile(locked, "x");
        // Write permission alone leaves the file present and regular but not readable, so the
        // refusal has to come from opening it.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        EXPECT_EQ(ReadWholeFile(locked, kBound_bytes, bytes), QStringLiteral("Permission denied"));
    }
}

TEST(ReadWholeFile, StopsAtTheCallersBound) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    testsupport::WriteFile(path, QByteArray(1000, 'a'));
    struct Case {
        qint64 bound;
        bool read;
    };
    // The bound is inclusive: 1000 bytes pass at 1000 and 1001 but fail at 999. A bound of 0 is a
    // real limit and does not mean unlimited.
    for (const Case c : {Case{999, false}, Case{1000, true}, Case{1001, true}, Case{0, false}}) {
        SCOPED_TRACE(c.bound);
        QByteArray bytes("old");
        const QString why = ReadWholeFile(path, c.bound, bytes);
        if (c.read) {
            EXPECT_EQ(why, QString());
            EXPECT_EQ(bytes.size(), 1000);
        } else {
            // The message gives the caller's bound, not the file's size: 999 yields "it is larger
            // than 999 bytes".
            EXPECT_EQ(why, QStringLiteral("it is larger than %1 bytes").arg(c.bound));
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

TEST(ReadWholeFile, ReadsASystemFileThatSaysItIsEmpty) {
    // /proc files say 0 bytes and hold a line.
    QByteArray bytes;
    ASSERT_EQ(ReadWholeFile(QStringLiteral("/proc/self/stat"), kBound_bytes, bytes), QString());
    // The line in stat begins with the process's own id, so finding it shows that real content was
    // read despite the reported size of 0.
    EXPECT_TRUE(bytes.contains(QByteArray::number(qint64(::getpid())))) << bytes.toStdString();
    // The bound must hold for the bytes actually read; a check of the reported size alone would
    // let this file through, as 0 is below 4.
    EXPECT_EQ(ReadWholeFile(QStringLiteral("/proc/self/stat"), 4, bytes), QStringLiteral("it is larger than 4 bytes"));
}

TEST(CheckFileKind, ADeviceIsTakenOnlyWhereTheCallerSaysSo) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("gps"));
    testsupport::MakeOddName(fifo, OddName::Fifo);
    const QString file = dir.filePath(QStringLiteral("track.txt"));
    testsupport::WriteFile(file, "x");
    struct Case {
        QString path;
        FileTakes takes;
        QString expected;
    };
    const QString device = QStringLiteral("/dev/null");
    // The same device passes or fails by what the caller takes, while a pipe, a folder and a
    // missing name are refused even where a device is welcome. A default expected string means the
    // kind is accepted.
    for (const Case& c : {
             Case{device, FileTakes::CharacterDevice, {}},
             Case{device, FileTakes::RegularFile, QStringLiteral("it is not a regular file but a character device")},
             Case{file, FileTakes::CharacterDevice, QStringLiteral("it is a file, not a device")},
             Case{fifo, FileTakes::CharacterDevice, QStringLiteral("it is not a regular file but a pipe (FIFO)")},
             Case{dir.path(), FileTakes::CharacterDevice, QStringLiteral("it is a folder, not a file")},
             Case{dir.filePath(QStringLiteral("none")), FileTakes::CharacterDevice,
                  QStringLiteral("No such file or directory")},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        // The pipe is checked here without a guard against waiting, so a check that opened it for
        // reading would hang the test.
        EXPECT_EQ(CheckFileKind(c.path, c.takes), c.expected);
    }
}

} // namespace
