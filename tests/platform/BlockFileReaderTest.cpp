// Reading a file the program does not own: every byte as the file holds it,
// wherever it is asked for; a file that shrinks or changes while it is read,
// or cannot be read at all, is an error saying so, never a fault.
#include "platform/BlockFileReader.h"

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

using platform::BlockFileReader;

namespace {

QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

// Sets the file's modification time, so that a rewrite within one clock
// tick still shows.
void setModified(const QString& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Calls `change` once, when a block at `from` or after is first read.
struct ChangeWhileRead {
    ChangeWhileRead(const QString& path, qint64 from, std::function<void()> change) {
        auto done = std::make_shared<bool>(false);
        BlockFileReader::SetBlockReadHook([path, from, change, done](const QString& read, qint64 offset) {
            if (*done || read != path || offset < from) return;
            *done = true;
            change();
        });
    }
    ~ChangeWhileRead() { BlockFileReader::SetBlockReadHook({}); }
};

TEST(BlockFileReader, GivesEveryByteAsTheFileHoldsIt) {
    QTemporaryDir dir;
    // Sizes around the blocks' edges, and one past all the blocks held at once.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(4095), qsizetype(4096), qsizetype(4097),
                                 qsizetype(300'000)}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
        const QByteArray bytes = randomBytes(size, unsigned(size));
        testsupport::WriteFile(path, bytes);
        BlockFileReader file(path);
        ASSERT_TRUE(file.isOpen()) << file.problem().toStdString();
        EXPECT_EQ(file.size(), size);
        EXPECT_EQ(file.read(0, size), bytes);
        // Back and forth across the file, as a reader following offsets does.
        std::mt19937 random(7);
        for (int k = 0; k < 2000 && size > 0; ++k) {
            const qint64 at = qint64(random() % std::uint32_t(size));
            ASSERT_EQ(file.byte(at), std::uint8_t(bytes[qsizetype(at)])) << at;
        }
        // A read past the end gives what lies in the file.
        EXPECT_EQ(file.read(size - 1, 10), bytes.right(size > 0 ? 1 : 0));
        EXPECT_EQ(file.finish(), QString());
        EXPECT_TRUE(file.intact());
    }
}

TEST(BlockFileReader, AFileShortenedWhileItIsReadIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.bmp"));
    const QByteArray bytes = randomBytes(200'000, 1);
    testsupport::WriteFile(path, bytes);
    BlockFileReader file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.byte(10), std::uint8_t(bytes[10]));
    // Rewritten in place by another program, as a save that truncates first does.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 50'000), 0);
    EXPECT_EQ(file.byte(150'000), 0);
    EXPECT_FALSE(file.intact());
    EXPECT_EQ(file.problem(), QStringLiteral("changed while it was read"));
    // Nothing read before the cut is handed out after it.
    EXPECT_EQ(file.byte(10), 0);
    EXPECT_TRUE(file.read(0, 100).isEmpty());
    EXPECT_EQ(file.finish(), QStringLiteral("changed while it was read"));
}

// A file that keeps its size but was written again, or grew, while it was
// read is no longer the file that was read.
TEST(BlockFileReader, AFileChangedWhileItIsReadIsAnErrorAtTheEnd) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
    };
    const std::vector<Case> cases{
        {"rewritten", [](const QString& path) {
             testsupport::WriteFile(path, randomBytes(100'000, 3));
             setModified(path, 2'000'000'000);
         }},
        {"grown", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, randomBytes(100'000, 2));
        setModified(path, 1'000'000'000);
        BlockFileReader file(path);
        ASSERT_TRUE(file.isOpen());
        {
            const ChangeWhileRead change(path, 50'000, [&] { c.change(path); });
            file.read(0, file.size());
        }
        EXPECT_EQ(file.finish(), QStringLiteral("changed while it was read"));
    }
}

TEST(BlockFileReader, WhatCannotBeReadIsNamedWithoutWaiting) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("x.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    struct Case {
        QString path, problem;
    };
    const std::vector<Case> cases{
        // Opening a FIFO for reading would wait for a writer that never comes.
        {fifo, QStringLiteral("not a regular file")},
        {dir.path(), QStringLiteral("not a regular file")},
        {missing, QStringLiteral("cannot be read: No such file or directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        BlockFileReader file(c.path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.problem(), c.problem);
        EXPECT_EQ(file.size(), 0);
        EXPECT_EQ(file.finish(), c.problem);
    }
}

} // namespace
