#include "platform/KeptFile.h"

#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::WriteFile;

namespace {

TEST(KeptFile, LinesAreTheFilesBytesSplitAtLineFeeds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    WriteFile(path, "a\tCaf\xe9\r\n\nlast");
    const platform::KeptLines kept = platform::ReadKeptLines(path);
    ASSERT_EQ(kept.status, platform::KeptLines::Status::Ok);
    const QList<QByteArray> expected{"a\tCaf\xe9\r", "", "last"};
    EXPECT_EQ(kept.lines, expected);
    EXPECT_EQ(platform::SplitKeptLines("x\n"), QList<QByteArray>{"x"});
    EXPECT_TRUE(platform::SplitKeptLines("").isEmpty());
}

TEST(KeptFile, IsReadAgainOnlyWhenItChangedOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    EXPECT_EQ(platform::ReadKeptLines(path).status, platform::KeptLines::Status::Missing);
    WriteFile(path, "one\n");
    const int before = platform::KeptFileDiskReads();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(platform::ReadKeptLines(path).lines, QList<QByteArray>{"one"});
    EXPECT_EQ(platform::KeptFileDiskReads(), before + 1);

    // Replaced by another program with the same length: a new file, read again.
    WriteFile(dir.filePath(QStringLiteral("other")), "two\n");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("other")), path));
    EXPECT_EQ(platform::ReadKeptLines(path).lines, QList<QByteArray>{"two"});

    // Our own write is kept as written.
    ASSERT_TRUE(platform::WriteKeptFile(path, "three\r\nfour\n"));
    const int afterWrite = platform::KeptFileDiskReads();
    EXPECT_EQ(platform::ReadKeptLines(path).lines, (QList<QByteArray>{"three\r", "four"}));
    EXPECT_EQ(platform::KeptFileDiskReads(), afterWrite);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(platform::ReadKeptLines(path).status, platform::KeptLines::Status::Missing);
}

} // namespace
