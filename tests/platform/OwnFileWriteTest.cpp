// Writes into the program's own folders (tile caches, downloads, unpacked
// archives): a link standing under the name is replaced by the file and what
// it led to is left as it was; what is no file nor link is refused by name.
// The user's own files keep being saved through their links (see
// SafeFileWriteTest.cpp), and the same table is run in that mode to show the
// two apart.
#include "platform/SafeFileWrite.h"

#include "tests/support/OddFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

QStringList everythingIn(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

void makeLink(const QByteArray& to, const QString& at) {
    ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// What stands under the tile's name in the cache before the write, and what
// lies outside the cache that it leads to.
struct LinkUnderTheName {
    const char* name;
    // Makes the entry `tile` in the cache; `outside` is a folder elsewhere.
    std::function<void(const QString& tile, const QString& outside)> make;
};

const LinkUnderTheName kLinks[] = {
    {"a dangling link to a file not made yet",
     [](const QString& tile, const QString& outside) {
         makeLink(QFile::encodeName(outside + "/newfile"), tile);
     }},
    {"a link to a file of the user's",
     [](const QString& tile, const QString& outside) {
         WriteFile(outside + "/notes.txt", "the user's notes");
         makeLink(QFile::encodeName(outside + "/notes.txt"), tile);
     }},
    {"a relative link climbing out of the cache",
     [](const QString& tile, const QString& outside) {
         WriteFile(outside + "/notes.txt", "the user's notes");
         makeLink("../" + QFile::encodeName(QFileInfo(outside).fileName()) + "/notes.txt", tile);
     }},
    {"a chain of two links",
     [](const QString& tile, const QString& outside) {
         WriteFile(outside + "/notes.txt", "the user's notes");
         makeLink("notes.txt", outside + "/middle");
         makeLink(QFile::encodeName(outside + "/middle"), tile);
     }},
    {"a link to itself (a loop)", [](const QString& tile, const QString&) { makeLink("N45W074.hgt", tile); }},
    {"a link to a folder", [](const QString& tile, const QString& outside) {
         makeLink(QFile::encodeName(outside), tile);
     }},
    {"a link to a device", [](const QString& tile, const QString&) { makeLink("/dev/null", tile); }},
};

// The cache and the folder outside it side by side in one parent, so that a
// relative link can climb from one into the other.
struct Folders {
    QTemporaryDir parent;
    QString cache, outside;
    Folders() {
        cache = parent.filePath("cache");
        outside = parent.filePath("outside");
        QDir().mkpath(cache);
        QDir().mkpath(outside);
    }
    // What the folder outside holds, each file with its bytes.
    QStringList outsideState() const {
        QStringList state;
        for (const QString& name : everythingIn(outside)) {
            const QString path = outside + "/" + name;
            state << name + (testsupport::IsLink(path) ? QStringLiteral(" -> ") + QFile::symLinkTarget(path)
                                          : QStringLiteral(" = ") + QString::fromLatin1(ReadFile(path)));
        }
        return state;
    }
};

using Writer = std::function<bool(const QString& target, const QByteArray& bytes, QString* error,
                                  platform::WriteMode mode)>;

const std::pair<const char*, Writer> kWriters[] = {
    {"WriteFileSafely", [](const QString& target, const QByteArray& bytes, QString* error,
                           platform::WriteMode mode) { return platform::WriteFileSafely(target, bytes, error, mode); }},
    {"PendingFile",
     [](const QString& target, const QByteArray& bytes, QString* error, platform::WriteMode mode) {
         platform::PendingFile pending(target, mode);
         return pending.write(bytes, error) && pending.commit(bytes.size(), error);
     }},
    {"CopyFileSafely",
     [](const QString& target, const QByteArray& bytes, QString* error, platform::WriteMode mode) {
         QTemporaryDir source;
         const QString from = source.filePath("unpacked.hgt");
         WriteFile(from, bytes);
         return platform::CopyFileSafely(from, target, error, mode);
     }},
};

} // namespace

TEST(OwnFileWrite, ALinkUnderTheNameIsReplacedAndWhatItLedToIsLeftAlone) {
    const QByteArray tileBytes(2 * 1201, '\x07');
    for (const auto& [writerName, write] : kWriters) {
        for (const LinkUnderTheName& c : kLinks) {
            SCOPED_TRACE(std::string(writerName) + ": " + c.name);
            Folders f;
            const QString tile = f.cache + "/N45W074.hgt";
            c.make(tile, f.outside);
            const QStringList before = f.outsideState();
            QString error;
            ASSERT_TRUE(write(tile, tileBytes, &error, platform::WriteMode::OwnFile)) << error.toStdString();
            EXPECT_TRUE(testsupport::IsRegularFile(tile)) << "the link was not replaced";
            EXPECT_EQ(ReadFile(tile), tileBytes);
            EXPECT_EQ(f.outsideState(), before) << "something was written outside the cache";
            EXPECT_EQ(everythingIn(f.cache), QStringList{"N45W074.hgt"}) << "no temporary file is left";
        }
    }
}

// The same links under a user's own file are followed, as a dotfile manager
// or a shared folder of networks expects: the two modes differ exactly there.
TEST(OwnFileWrite, TheUsersOwnFilesAreStillSavedThroughTheirLinks) {
    Folders f;
    const QString network = f.cache + "/Demo.net";
    WriteFile(f.outside + "/Demo.net", "old network");
    makeLink(QFile::encodeName(f.outside + "/Demo.net"), network);
    QString error;
    ASSERT_TRUE(platform::WriteFileSafely(network, "new network", &error)) << error.toStdString();
    EXPECT_TRUE(testsupport::IsLink(network));
    EXPECT_EQ(ReadFile(f.outside + "/Demo.net"), "new network");
}

// What is neither a file nor a link under the name is not the program's to
// replace: refused by name, left as it was.
TEST(OwnFileWrite, AFolderOrPipeUnderTheNameIsRefusedByName) {
    const struct {
        const char* name;
        int (*make)(const char* path);
        const char* says;
    } cases[] = {
        {"folder", [](const char* path) { return ::mkdir(path, 0700); }, "folder"},
        {"pipe", [](const char* path) { return ::mkfifo(path, 0600); }, "FIFO"},
    };
    for (const auto& c : cases) {
        for (const auto& [writerName, write] : kWriters) {
            SCOPED_TRACE(std::string(writerName) + ": " + c.name);
            Folders f;
            const QString tile = f.cache + "/N45W074.hgt";
            ASSERT_EQ(c.make(QFile::encodeName(tile).constData()), 0);
            QString error;
            EXPECT_FALSE(write(tile, "tile", &error, platform::WriteMode::OwnFile));
            EXPECT_TRUE(error.startsWith(tile + ": ")) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
            EXPECT_FALSE(testsupport::IsRegularFile(tile));
            EXPECT_EQ(everythingIn(f.cache), QStringList{"N45W074.hgt"});
        }
    }
}
