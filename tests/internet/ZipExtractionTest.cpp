// UnzipFile on archives made by the zip tool and, for names the tool will
// not write, by Python's zipfile.
#include "core/TaskControl.h"
#include "internet/ZipAesAuthentication.h"
#include "internet/ZipExtraction.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <zip.h>

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::WriteFile;

// Runs the zip tool in `folder`.
void zipIn(const QString& folder, const QStringList& args) {
    QByteArray output;
    QStringList all{"-q"};
    all += args;
    const QString here = QDir::currentPath();
    QDir::setCurrent(folder);
    const int code = RunProgram("zip", all, &output);
    QDir::setCurrent(here);
    ASSERT_EQ(code, 0) << output.toStdString();
}

// Writes an archive whose entries have exactly the given names and contents.
void pythonZip(const QString& zipPath, const QList<QPair<QString, QByteArray>>& entries) {
    QString script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (const auto& [name, data] : entries)
        script += QString("z.writestr(%1, bytes.fromhex('%2'))\n")
                      .arg("'" + QString(name).replace("\\", "\\\\") + "'", QString::fromLatin1(data.toHex()));
    script += "z.close()\n";
    QByteArray output;
    ASSERT_EQ(RunProgram(testsupport::TestPython(), {"-c", script, zipPath}, &output), 0) << output.toStdString();
}

class UnzipFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_work.path()).mkpath("out"));
        m_out = m_work.filePath("out");
    }
    void TearDown() override {
        internet::SetUnzipPasswordPrompt({});
        internet::UnzipPasswordRefused() = false;
    }
    QStringList extracted() const { return QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir m_work;
    QString m_out;
};

TEST_F(UnzipFileTest, EveryEntryLandsFlatInTheFolder) {
    const QString src = m_work.filePath("src");
    QDir().mkpath(src + "/a/b");
    QDir().mkpath(src + "/c");
    WriteFile(src + "/a/b/N45W074.hgt", "deep");
    WriteFile(src + "/N46W074.hgt", "top");
    zipIn(src, {"-r", m_work.filePath("tiles.zip"), "."});

    QString error;
    ASSERT_TRUE(UnzipFile(m_work.filePath("tiles.zip"), m_out, &error)) << error.toStdString();
    QStringList names = extracted();
    names.sort();
    EXPECT_EQ(names, (QStringList{"N45W074.hgt", "N46W074.hgt"}));
    EXPECT_EQ(ReadFile(m_out + "/N45W074.hgt"), QByteArray("deep"));
    EXPECT_EQ(ReadFile(m_out + "/N46W074.hgt"), QByteArray("top"));
}

TEST_F(UnzipFileTest, ExistingFileIsReplacedWithoutAQuestion) {
    WriteFile(m_work.filePath("N45W074.hgt"), "new content");
    zipIn(m_work.path(), {m_work.filePath("t.zip"), "N45W074.hgt"});
    WriteFile(m_out + "/N45W074.hgt", "old");
    testsupport::MessageCapture capture;
    ASSERT_TRUE(UnzipFile(m_work.filePath("t.zip"), m_out));
    EXPECT_EQ(ReadFile(m_out + "/N45W074.hgt"), QByteArray("new content"));
    EXPECT_TRUE(capture.messages().empty());
}

struct TraversalCase {
    const char* name;
    const char* entry;
};

class UnzipTraversal : public UnzipFileTest, public ::testing::WithParamInterface<TraversalCase> {};

// An entry made to climb out of the folder refuses the whole archive before
// anything is written, inside the folder or out of it.
TEST_P(UnzipTraversal, ArchiveIsRefused) {
    const QString zip = m_work.filePath("evil.zip");
    pythonZip(zip, {{"N45W074.hgt", "fine"}, {QString::fromLatin1(GetParam().entry), "evil"}});
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, &error));
    EXPECT_TRUE(error.startsWith(zip)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().entry))) << error.toStdString();
    EXPECT_TRUE(extracted().isEmpty()) << extracted().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(m_work.filePath("evil.hgt")));
    EXPECT_FALSE(QFile::exists(m_work.filePath("../evil.hgt")));
}

INSTANTIATE_TEST_SUITE_P(Names, UnzipTraversal,
                         ::testing::Values(TraversalCase{"parent", "../evil.hgt"},
                                           TraversalCase{"grandparent", "../../evil.hgt"},
                                           TraversalCase{"inside_then_out", "a/../../evil.hgt"},
                                           TraversalCase{"backslashes", "..\\evil.hgt"},
                                           TraversalCase{"bare_dotdot", ".."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnzipFileTest, AbsoluteNamesStayInsideTheFolder) {
    const QString zip = m_work.filePath("abs.zip");
    pythonZip(zip, {{"/tmp/N45W074.hgt", "abs"}});
    ASSERT_TRUE(UnzipFile(zip, m_out));
    EXPECT_EQ(extracted(), QStringList{"N45W074.hgt"});
}

// Two wrong passwords for the archive's first entry, found by trying
// "wrong0", "wrong1", ... with the zip library: one that the entry's
// one-byte password check refuses, and one that it takes (about one in
// 256), after which the entry decrypts to bytes that fail.
struct WrongPasswords {
    QByteArray refusedByCheck, takenByCheck;
};

WrongPasswords findWrongPasswords(const QString& zipPath) {
    WrongPasswords out;
    int openError = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &openError);
    if (!z) return out;
    for (int k = 0; k < 100000 && (out.refusedByCheck.isEmpty() || out.takenByCheck.isEmpty()); ++k) {
        const QByteArray candidate = "wrong" + QByteArray::number(k);
        if (zip_file_t* f = zip_fopen_index_encrypted(z, 0, 0, candidate.constData())) {
            zip_fclose(f);
            if (out.takenByCheck.isEmpty()) out.takenByCheck = candidate;
        } else if (out.refusedByCheck.isEmpty()) {
            out.refusedByCheck = candidate;
        }
    }
    zip_discard(z);
    return out;
}

// An encrypted tile, stored or deflated, and a wrong password first: one the
// check refuses and one it takes are both asked again, and the right one
// then extracts the tile whole. Nothing is left to chance: the wrong
// passwords are chosen by what the check does with them.
TEST_F(UnzipFileTest, EncryptedArchiveWithThePasswordGiven) {
    for (const bool deflated : {false, true}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        const QByteArray tile = deflated ? QByteArray("secret tile ").repeated(2000) : QByteArray("secret tile");
        WriteFile(m_work.filePath("N45W074.hgt"), tile);
        const QString zip = m_work.filePath(deflated ? "deflated.zip" : "stored.zip");
        zipIn(m_work.path(), {deflated ? "-9" : "-0", "-P", "opensesame", zip, "N45W074.hgt"});
        const WrongPasswords wrong = findWrongPasswords(zip);
        ASSERT_FALSE(wrong.refusedByCheck.isEmpty());
        ASSERT_FALSE(wrong.takenByCheck.isEmpty());
        for (const QByteArray& first : {wrong.refusedByCheck, wrong.takenByCheck, QByteArray("opensesame")}) {
            SCOPED_TRACE(first.toStdString());
            QFile::remove(m_out + "/N45W074.hgt");
            QStringList answers;
            std::vector<bool> saidWrong;
            internet::SetUnzipPasswordPrompt([&](const QString&, bool lastWasWrong) -> std::optional<QString> {
                saidWrong.push_back(lastWasWrong);
                answers << (answers.isEmpty() ? QString::fromLatin1(first) : QString("opensesame"));
                return answers.last();
            });
            QString error;
            ASSERT_TRUE(UnzipFile(zip, m_out, &error)) << error.toStdString();
            EXPECT_EQ(answers.size(), first == "opensesame" ? 1 : 2);
            // The re-ask says the password given was wrong, whatever kind it was.
            EXPECT_EQ(saidWrong, (first == "opensesame" ? std::vector<bool>{false} : std::vector<bool>{false, true}));
            EXPECT_EQ(ReadFile(m_out + "/N45W074.hgt"), tile);
            EXPECT_EQ(extracted(), QStringList{"N45W074.hgt"});
        }
    }
}

// Wrong passwords of every kind, then none: the one the quick check
// refuses, the one it takes, a mix, the same one twice. Each is asked for
// the same number of times, every re-ask says the last one was wrong, and
// the end names a wrong password with the hint, never a damaged archive.
TEST_F(UnzipFileTest, EveryKindOfWrongPasswordIsAskedTheSameNumberOfTimes) {
    WriteFile(m_work.filePath("N45W074.hgt"), QByteArray("secret tile ").repeated(500));
    const QString zip = m_work.filePath("enc.zip");
    zipIn(m_work.path(), {"-9", "-P", "opensesame", zip, "N45W074.hgt"});
    const WrongPasswords wrong = findWrongPasswords(zip);
    ASSERT_FALSE(wrong.refusedByCheck.isEmpty());
    ASSERT_FALSE(wrong.takenByCheck.isEmpty());
    const QByteArray refused = wrong.refusedByCheck, taken = wrong.takenByCheck;
    const struct {
        const char* name;
        QList<QByteArray> given;   // the answers in turn, the last one repeated
    } cases[] = {{"refused by the check", {refused}},
                 {"taken by the check", {taken}},
                 {"taken, then refused", {taken, refused}},
                 {"refused, then taken", {refused, taken}},
                 {"the same taken one twice", {taken, taken, refused}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> saidWrong;
        internet::SetUnzipPasswordPrompt([&](const QString& entry, bool lastWasWrong) -> std::optional<QString> {
            EXPECT_EQ(entry, "N45W074.hgt");
            saidWrong.push_back(lastWasWrong);
            const qsizetype k = std::min<qsizetype>(qsizetype(saidWrong.size()) - 1, c.given.size() - 1);
            return QString::fromLatin1(c.given[k]);
        });
        QString error;
        EXPECT_FALSE(UnzipFile(zip, m_out, &error));
        EXPECT_EQ(saidWrong.size(), std::size_t(internet::kPasswordAsks));
        EXPECT_EQ(saidWrong, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(error, zip + ": N45W074.hgt: the password is wrong (3 were tried; a wrong password, or a damaged "
                               "archive)");
        EXPECT_TRUE(extracted().isEmpty()) << extracted().join(' ').toStdString();

        // Then the right one: extracted whole.
        saidWrong.clear();
        internet::SetUnzipPasswordPrompt([&](const QString&, bool lastWasWrong) -> std::optional<QString> {
            saidWrong.push_back(lastWasWrong);
            return saidWrong.size() == 1 ? QString::fromLatin1(c.given[0]) : QString("opensesame");
        });
        ASSERT_TRUE(UnzipFile(zip, m_out, &error)) << error.toStdString();
        EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
        EXPECT_EQ(ReadFile(m_out + "/N45W074.hgt"), QByteArray("secret tile ").repeated(500));
        QFile::remove(m_out + "/N45W074.hgt");
    }
}

// An entry that fails with the password that extracted the entry before it
// is damaged: named so, at once, and nothing of it is left.
TEST_F(UnzipFileTest, AnEntryThePasswordOfTheOthersGarblesIsNamedAsDamaged) {
    WriteFile(m_work.filePath("N45W073.hgt"), "the first tile, whole");
    WriteFile(m_work.filePath("N45W074.hgt"), "secret tile, long enough to be damaged");
    const QString zip = m_work.filePath("enc.zip");
    zipIn(m_work.path(), {"-0", "-P", "opensesame", zip, "N45W073.hgt", "N45W074.hgt"});
    QByteArray bytes = ReadFile(zip);
    // The second local header: its name and extra field, the 12-byte
    // encryption header, then the stored bytes, of which one is changed.
    const qsizetype second = bytes.indexOf(QByteArray("PK\x03\x04", 4), 4);
    ASSERT_GT(second, 0);
    const qsizetype data = second + 30 + qFromLittleEndian<quint16>(bytes.constData() + second + 26) +
                           qFromLittleEndian<quint16>(bytes.constData() + second + 28) + 12;
    ASSERT_LT(data + 5, bytes.size());
    bytes[data + 5] = char(bytes[data + 5] ^ 0x5A);
    WriteFile(zip, bytes);
    int asked = 0;
    internet::SetUnzipPasswordPrompt([&](const QString&, bool) -> std::optional<QString> {
        ++asked;
        return QString("opensesame");
    });
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, &error));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(error.startsWith(zip + ": N45W074.hgt: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("the entry is damaged")) << error.toStdString();
    EXPECT_EQ(extracted(), QStringList{"N45W073.hgt"});
}

// A lone encrypted entry whose bytes are damaged fails with the right
// password too; nothing tells it from a wrong password that passes the
// check, so it ends as wrong passwords do, with the hint, and nothing of
// the entry is left.
TEST_F(UnzipFileTest, ADamagedEncryptedEntryIsNamedAsDamaged) {
    WriteFile(m_work.filePath("N45W074.hgt"), "secret tile, long enough to be damaged");
    const QString zip = m_work.filePath("enc.zip");
    zipIn(m_work.path(), {"-0", "-P", "opensesame", zip, "N45W074.hgt"});
    QByteArray bytes = ReadFile(zip);
    // The local header, its name and extra field, the 12-byte encryption
    // header, then the stored bytes: one of those is changed.
    const qsizetype data = 30 + qFromLittleEndian<quint16>(bytes.constData() + 26) +
                           qFromLittleEndian<quint16>(bytes.constData() + 28) + 12;
    ASSERT_LT(data + 5, bytes.size());
    bytes[data + 5] = char(bytes[data + 5] ^ 0x5A);
    WriteFile(zip, bytes);
    int asked = 0;
    internet::SetUnzipPasswordPrompt([&](const QString&, bool) -> std::optional<QString> {
        ++asked;
        return QString("opensesame");
    });
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, &error));
    EXPECT_EQ(asked, internet::kPasswordAsks);
    EXPECT_TRUE(error.startsWith(zip + ": N45W074.hgt: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_TRUE(extracted().isEmpty()) << extracted().join(' ').toStdString();
}

// After one empty answer no password is asked for again in this run.
TEST_F(UnzipFileTest, DeclinedPasswordIsNotAskedAgain) {
    WriteFile(m_work.filePath("N45W074.hgt"), "secret tile");
    zipIn(m_work.path(), {"-P", "opensesame", m_work.filePath("enc.zip"), "N45W074.hgt"});
    int asked = 0;
    internet::SetUnzipPasswordPrompt([&](const QString&, bool) -> std::optional<QString> {
        ++asked;
        return QString();
    });
    QString error;
    EXPECT_FALSE(UnzipFile(m_work.filePath("enc.zip"), m_out, &error));
    EXPECT_TRUE(error.contains("password")) << error.toStdString();
    EXPECT_FALSE(UnzipFile(m_work.filePath("enc.zip"), m_out));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(internet::UnzipPasswordRefused());
}

TEST_F(UnzipFileTest, NotAnArchiveNamesTheFile) {
    WriteFile(m_work.filePath("page.zip"), "<html><body>404 Not Found</body></html>");
    QString error;
    EXPECT_FALSE(UnzipFile(m_work.filePath("page.zip"), m_out, &error));
    EXPECT_TRUE(error.startsWith(m_work.filePath("page.zip"))) << error.toStdString();
    EXPECT_EQ(internet::UnzipMessages(), error);
}

TEST_F(UnzipFileTest, TruncatedArchiveFails) {
    const QString zip = m_work.filePath("t.zip");
    pythonZip(zip, {{"N45W074.hgt", QByteArray(5000, 'x')}});
    QByteArray bytes = ReadFile(zip);
    WriteFile(zip, bytes.left(bytes.size() / 2));
    EXPECT_FALSE(UnzipFile(zip, m_out));
    EXPECT_TRUE(extracted().isEmpty());
}

// Damaged data in the second entry: the first stays, the second is not
// left half written, and the failure is reported.
TEST_F(UnzipFileTest, DamagedEntryFailsAndKeepsWhatWasWritten) {
    const QString zip = m_work.filePath("d.zip");
    pythonZip(zip, {{"good.hgt", "good"}, {"bad.hgt", QByteArray(4000, 'y')}});
    QByteArray bytes = ReadFile(zip);
    const qsizetype at = bytes.indexOf(QByteArray(64, 'y'));
    ASSERT_GT(at, 0);
    bytes[at + 10] = 'Z';   // stored entry: the CRC no longer matches
    WriteFile(zip, bytes);
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, &error));
    EXPECT_TRUE(error.contains("bad.hgt")) << error.toStdString();
    EXPECT_EQ(extracted(), QStringList{"good.hgt"});
}

TEST_F(UnzipFileTest, MissingFolderFails) {
    const QString zip = m_work.filePath("t.zip");
    pythonZip(zip, {{"N45W074.hgt", "x"}});
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_work.filePath("nowhere"), &error));
    EXPECT_TRUE(error.contains("nowhere")) << error.toStdString();
}

// Entries beyond the bound of what a tile can be. The bound is made small (1 MiB) so that
// the archives stay small; the default is checked apart below.
constexpr qint64 kTestBound_bytes = qint64(1) << 20;

// Files in the folder, with their sizes.
QMap<QString, qint64> sizesIn(const QString& folder) {
    QMap<QString, qint64> sizes;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        sizes.insert(f.fileName(), f.size());
    return sizes;
}

TEST_F(UnzipFileTest, AnEntryDeclaredBeyondTheBoundIsNotExtracted) {
    // A 4 MiB file of zeros compresses to a few kilobytes; a tile goes before it.
    WriteFile(m_work.filePath("N45W074.hgt"), QByteArray(1000, 'a'));
    WriteFile(m_work.filePath("zeros.hgt"), QByteArray(4 << 20, '\0'));
    zipIn(m_work.path(), {m_work.filePath("bomb.zip"), "N45W074.hgt", "zeros.hgt"});
    ASSERT_LT(QFileInfo(m_work.filePath("bomb.zip")).size(), 100'000);

    QString error;
    EXPECT_FALSE(UnzipFile(m_work.filePath("bomb.zip"), m_out, &error, kTestBound_bytes));
    EXPECT_TRUE(error.contains("zeros.hgt") && error.contains("declares 4194304 bytes")) << error.toStdString();
    EXPECT_EQ(internet::UnzipMessages(), error);
    // The archive is refused whole, before the tile in front of it is written.
    EXPECT_TRUE(sizesIn(m_out).isEmpty()) << QStringList(sizesIn(m_out).keys()).join(' ').toStdString();

    // At the bound itself it is a tile.
    EXPECT_TRUE(UnzipFile(m_work.filePath("bomb.zip"), m_out, &error, qint64(4) << 20));
    EXPECT_EQ(sizesIn(m_out).value("zeros.hgt"), qint64(4) << 20);
}

TEST_F(UnzipFileTest, AnEntryWhoseHeaderUnderstatesItsSizeStopsAtTheBound) {
    // 3 MiB of zeros whose local and central headers claim 1000 bytes.
    const QString zip = m_work.filePath("liar.zip");
    const QString script = QStringLiteral(
        "import struct,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
        "z.writestr('N45W074.hgt', bytes(3<<20))\n"
        "z.close()\n"
        "b=bytearray(open(sys.argv[1],'rb').read())\n"
        "i=b.find(b'PK\\x03\\x04'); b[i+22:i+26]=struct.pack('<I',1000)\n"
        "i=b.find(b'PK\\x01\\x02'); b[i+24:i+28]=struct.pack('<I',1000)\n"
        "open(sys.argv[1],'wb').write(b)\n");
    QByteArray output;
    ASSERT_EQ(RunProgram(testsupport::TestPython(), {"-c", script, zip}, &output), 0) << output.toStdString();

    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, &error, kTestBound_bytes));
    EXPECT_TRUE(error.contains("N45W074.hgt") && error.contains("expands beyond 1048576 bytes")) << error.toStdString();
    // Nothing of it stays: neither the tile nor a temporary file beside it.
    EXPECT_TRUE(sizesIn(m_out).isEmpty()) << QStringList(sizesIn(m_out).keys()).join(' ').toStdString();
}


// Writes a zip archive with Python: `count` entries named e0000.bin, ...,
// each of `entryBytes` zeros, deflated. With `claimedBytes` > 0 every local
// and central header claims that size instead of the true one.
void zeroEntriesZip(const QString& zipPath, int count, qint64 entryBytes, qint64 claimedBytes = 0) {
    const QString script = QStringLiteral(
        "import struct,sys,zipfile\n"
        "count,size,claim=int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4])\n"
        "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
        "for k in range(count): z.writestr('e%04d.bin'%k, bytes(size))\n"
        "z.close()\n"
        "if claim:\n"
        "  b=bytearray(open(sys.argv[1],'rb').read())\n"
        "  for sig,at in ((b'PK\\x03\\x04',22),(b'PK\\x01\\x02',24)):\n"
        "    i=b.find(sig)\n"
        "    while i>=0:\n"
        "      b[i+at:i+at+4]=struct.pack('<I',claim); i=b.find(sig,i+4)\n"
        "  open(sys.argv[1],'wb').write(b)\n");
    QByteArray output;
    ASSERT_EQ(RunProgram(testsupport::TestPython(),
                         {"-c", script, zipPath, QString::number(count), QString::number(entryBytes),
                          QString::number(claimedBytes)},
                         &output),
              0)
        << output.toStdString();
}

// Archives made to fill the disk are refused before anything is written:
// one of more entries than any tile archive lists, and one of a few entries
// each within the bound of an entry but beyond the bound of an archive in
// all. The bounds are made small (the defaults are constants) so that the
// archives stay small.
TEST_F(UnzipFileTest, BombsAreRefusedWithNothingWritten) {
    const QString many = m_work.filePath("many.zip");
    zeroEntriesZip(many, internet::kMostZipEntries + 1, 1000);
    const QString few = m_work.filePath("few.zip");
    zeroEntriesZip(few, 4, qint64(1) << 20);
    internet::UnzipOptions small;
    small.largestEntry_bytes = qint64(2) << 20;
    small.largestArchive_bytes = qint64(3) << 20;
    const struct {
        const char* name;
        QString zip;
        internet::UnzipOptions options;
        QString says;
    } cases[] = {
        {"many entries", many, {}, QStringLiteral(": lists 1001 entries, more than the 1000 any tile archive holds")},
        {"a few huge entries", few, small,
         QStringLiteral(": its entries declare 4194304 bytes in all, more than the 3145728 any tile archive holds")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(UnzipFile(c.zip, m_out, c.options, &error));
        EXPECT_EQ(error, c.zip + c.says + "; the archive is refused, nothing was extracted");
        EXPECT_TRUE(extracted().isEmpty()) << extracted().join(' ').toStdString();
    }
}

// Headers that understate what a few entries hold: the bytes that come out
// are held to the bound of the archive in all, and the entry that passes it
// is not left behind.
TEST_F(UnzipFileTest, EntriesThatUnderstateTheirSizesStopAtTheBoundOfTheArchive) {
    const QString zip = m_work.filePath("liars.zip");
    zeroEntriesZip(zip, 4, qint64(1) << 20, 1000);
    internet::UnzipOptions small;
    small.largestEntry_bytes = qint64(2) << 20;
    small.largestArchive_bytes = (qint64(5) << 20) / 2;
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, small, &error));
    EXPECT_TRUE(error.startsWith(zip + ": e0002.bin: the archive expands beyond 2621440 bytes in all"))
        << error.toStdString();
    const QMap<QString, qint64> whole{{"e0000.bin", qint64(1) << 20}, {"e0001.bin", qint64(1) << 20}};
    EXPECT_EQ(sizesIn(m_out), whole);
}

// Only the entries the caller needs are written; the others, however
// large, are neither written nor held against the bounds.
TEST_F(UnzipFileTest, OnlyTheEntriesWantedAreWritten) {
    const QString zip = m_work.filePath("mixed.zip");
    pythonZip(zip, {{"N45W074.hgt", "tile"},
                    {"docs/readme.txt", "read me"},
                    {"sub/N45W074T34.hgt", "ninth"},
                    {"big.bin", QByteArray(40'000, '\0')}});
    internet::UnzipOptions tilesOnly;
    tilesOnly.wanted = [](const QString& name) { return name.endsWith(".hgt"); };
    tilesOnly.largestEntry_bytes = 16 << 10;
    QString error;
    ASSERT_TRUE(UnzipFile(zip, m_out, tilesOnly, &error)) << error.toStdString();
    const QMap<QString, qint64> tiles{{"N45W074.hgt", 4}, {"N45W074T34.hgt", 5}};
    EXPECT_EQ(sizesIn(m_out), tiles);
}

// Stop pressed while a large entry comes out: the extraction lets the
// window system run, sees the stop at once and leaves neither the entry
// nor a temporary file beside it.
TEST_F(UnzipFileTest, StopDuringALargeExtractionLeavesNoPartialFile) {
    const QString zip = m_work.filePath("large.zip");
    zeroEntriesZip(zip, 1, qint64(64) << 20);
    BeginTask(Task::ExtractSrtm);
    // Waits in the event queue, as the Stop command does.
    QTimer::singleShot(0, [] { StopTask(); });
    internet::UnzipOptions options;
    options.progress = internet::UnzipProgressOfTask();
    QString error;
    EXPECT_FALSE(UnzipFile(zip, m_out, options, &error));
    EXPECT_EQ(error, zip + ": stopped by user");
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(sizesIn(m_out).isEmpty()) << QStringList(sizesIn(m_out).keys()).join(' ').toStdString();
    EndTask();
}

// Outside a task nothing stops an extraction: the progress of a task is
// then no progress at all.
TEST(UnzipProgressOfTask, OutsideATaskThereIsNothingToStop) {
    ASSERT_FALSE(TaskGoesOn());
    EXPECT_FALSE(internet::UnzipProgressOfTask());
}

// Archives written by 7-Zip with AES.
void sevenZip(const QString& zipPath, const QStringList& options, const QString& file) {
    QByteArray output;
    QStringList args{"a", "-tzip", "-bd", "-y"};
    args += options;
    args << zipPath << file;
    ASSERT_EQ(RunProgram("7z", args, &output), 0) << output.toStdString();
}

// The vendor version of the AES extra field (0x9901) of the archive's one
// entry, in its local and its central header (1 or 2 each; 0 without one).
std::pair<int, int> aesKinds(const QByteArray& zip) {
    auto kindAt = [&](qsizetype header, int nameAt, int extraLengthAt, int extraAt) {
        if (header < 0) return 0;
        const auto* b = reinterpret_cast<const uchar*>(zip.constData());
        qsizetype at = header + extraAt + qFromLittleEndian<quint16>(b + header + nameAt);
        const qsizetype end = at + qFromLittleEndian<quint16>(b + header + extraLengthAt);
        while (at + 4 <= end && end <= zip.size()) {
            const quint16 id = qFromLittleEndian<quint16>(b + at), length = qFromLittleEndian<quint16>(b + at + 2);
            if (id == 0x9901 && length >= 2) return int(qFromLittleEndian<quint16>(b + at + 4));
            at += 4 + length;
        }
        return 0;
    };
    return {kindAt(zip.indexOf(QByteArray("PK\x03\x04", 4)), 26, 28, 30),
            kindAt(zip.indexOf(QByteArray("PK\x01\x02", 4)), 28, 30, 46)};
}

// Marks the one entry of an archive of the second AES kind as the first
// kind, with the CRC of its content in both headers, as a writer of that
// kind stores it.
void markAsFirstAesKind(const QString& zipPath, const QString& contentPath) {
    const QString script = QStringLiteral(
        "import struct,sys,zlib\n"
        "b=bytearray(open(sys.argv[1],'rb').read())\n"
        "crc=struct.pack('<I',zlib.crc32(open(sys.argv[2],'rb').read()))\n"
        "for sig,crcAt,nameAt,extraAt in ((b'PK\\x03\\x04',14,26,30),(b'PK\\x01\\x02',16,28,46)):\n"
        "  i=b.find(sig); n,e=struct.unpack('<HH',b[i+nameAt:i+nameAt+4]); b[i+crcAt:i+crcAt+4]=crc\n"
        "  a=i+extraAt+n\n"
        "  while a<i+extraAt+n+e:\n"
        "    id,l=struct.unpack('<HH',b[a:a+4])\n"
        "    if id==0x9901: b[a+4:a+6]=struct.pack('<H',1)\n"
        "    a+=4+l\n"
        "open(sys.argv[1],'wb').write(b)\n");
    QByteArray output;
    ASSERT_EQ(RunProgram(testsupport::TestPython(), {"-c", script, zipPath, contentPath}, &output),
              0)
        << output.toStdString();
}

// A password the archive's check refuses for its first entry (for AES the
// check has two bytes: the first candidate almost always serves).
QByteArray passwordRefusedByTheCheck(const QString& zipPath) {
    int openError = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &openError);
    if (!z) return {};
    QByteArray refused;
    for (int k = 0; k < 100 && refused.isEmpty(); ++k) {
        const QByteArray candidate = "wrong" + QByteArray::number(k);
        if (zip_file_t* f = zip_fopen_index_encrypted(z, 0, 0, candidate.constData())) zip_fclose(f);
        else refused = candidate;
    }
    zip_discard(z);
    return refused;
}

// AES archives of 7-Zip, of both kinds: a wrong password is asked again,
// and the right one extracts the tile whole. The second kind stores no CRC,
// which the zip library takes for a CRC of 0 and complains of; the entry's
// authentication code decides.
TEST_F(UnzipFileTest, AesArchivesOf7ZipExtractWithTheRightPassword) {
    REQUIRE_TOOL("7z");
    // Tiles are posts of slowly changing heights: they deflate. A stored
    // entry gets bytes that do not.
    QByteArray deflating, storing;
    for (int k = 0; k < 100'000; ++k) deflating += char(k / 700), storing += char((k * 7919) >> 3);
    const struct {
        const char* name;
        QStringList options;
        const QByteArray& content;
        bool firstKind;
    } cases[] = {
        {"AES-256, deflated, second kind", {"-mem=AES256", "-mx5"}, deflating, false},
        {"AES-128, stored, second kind", {"-mem=AES128", "-mx0"}, storing, false},
        {"AES-256, deflated, first kind", {"-mem=AES256", "-mx5"}, deflating, true},
        {"AES-128, stored, first kind", {"-mem=AES128", "-mx0"}, storing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tile = m_work.filePath("N45W074.hgt");
        WriteFile(tile, c.content);
        const QString zip = m_work.filePath("aes.zip");
        QFile::remove(zip);
        sevenZip(zip, QStringList(c.options) << "-pPASS", tile);
        if (c.firstKind) markAsFirstAesKind(zip, tile);
        const int kind = c.firstKind ? 1 : 2;
        ASSERT_EQ(aesKinds(ReadFile(zip)), std::make_pair(kind, kind));
        const QByteArray wrong = passwordRefusedByTheCheck(zip);
        ASSERT_FALSE(wrong.isEmpty());

        QFile::remove(m_out + "/N45W074.hgt");
        std::vector<bool> saidWrong;
        internet::SetUnzipPasswordPrompt([&](const QString& entry, bool lastWasWrong) -> std::optional<QString> {
            EXPECT_EQ(entry, "N45W074.hgt");
            saidWrong.push_back(lastWasWrong);
            return saidWrong.size() == 1 ? QString::fromLatin1(wrong) : QString("PASS");
        });
        QString error;
        ASSERT_TRUE(UnzipFile(zip, m_out, &error)) << error.toStdString();
        EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
        EXPECT_EQ(ReadFile(m_out + "/N45W074.hgt"), c.content);
        EXPECT_EQ(extracted(), QStringList{"N45W074.hgt"});
    }
}

// An AES entry whose bytes were changed, with the right password: the
// archive accepted the password, so the entry is damaged, said at once and
// never asked again as a wrong password; nothing of it is left. The same
// for a mark of the first kind, whose CRC then fails too.
TEST_F(UnzipFileTest, AnAesEntryWithChangedBytesIsDamagedNeverAWrongPassword) {
    REQUIRE_TOOL("7z");
    QByteArray content;
    for (int k = 0; k < 50'000; ++k) content += char((k * 7919) >> 3);
    const QString tile = m_work.filePath("N45W074.hgt");
    WriteFile(tile, content);
    for (const bool firstKind : {false, true}) {
        SCOPED_TRACE(firstKind ? "first kind" : "second kind");
        const QString zip = m_work.filePath("aes.zip");
        QFile::remove(zip);
        sevenZip(zip, {"-mem=AES256", "-mx0", "-pPASS"}, tile);
        if (firstKind) markAsFirstAesKind(zip, tile);
        QByteArray bytes = ReadFile(zip);
        const qsizetype middle = bytes.indexOf(QByteArray("PK\x01\x02", 4)) / 2;
        bytes[middle] = char(bytes[middle] ^ 0x5A);
        WriteFile(zip, bytes);
        int asked = 0;
        internet::SetUnzipPasswordPrompt([&](const QString&, bool) -> std::optional<QString> {
            ++asked;
            return QString("PASS");
        });
        QString error;
        EXPECT_FALSE(UnzipFile(zip, m_out, &error));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(error.startsWith(zip + ": N45W074.hgt: the entry is damaged")) << error.toStdString();
        EXPECT_FALSE(error.contains("password is wrong")) << error.toStdString();
        EXPECT_TRUE(extracted().isEmpty()) << extracted().join(' ').toStdString();
    }
}

// The key derivation of AES entries against the published test vectors of
// PBKDF2 with HMAC-SHA1 (RFC 6070).
TEST(Pbkdf2HmacSha1, PublishedVectors) {
    const struct {
        QByteArray password, salt;
        int iterations, length;
        const char* hex;
    } cases[] = {
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(internet::Pbkdf2HmacSha1(c.password, c.salt, c.iterations, c.length).toHex(), QByteArray(c.hex))
            << c.password.toStdString() << " " << c.iterations;
}

TEST(CheckUnzipDll, LibraryIsThere) { EXPECT_TRUE(CheckUnzipDll()); }

// An entry that does not fit: on a full disk, and under the file-size limit, the message
// names the entry and the system's reason, and neither a part of the entry nor a temporary
// file stays; a file the entry was to replace keeps its old content.
TEST_F(UnzipFileTest, AnEntryThatDoesNotFitIsNamedWithTheSystemsReasonAndLeavesNothing) {
    QByteArray tile(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < tile.size(); ++i) tile[i] = char((i * 7919) >> 3);
    WriteFile(m_work.filePath("N45W074.hgt"), tile);
    zipIn(m_work.path(), {m_work.filePath("tile.zip"), "N45W074.hgt"});
    testsupport::SmallDisk disk(64);
    const struct {
        const char* name;
        QString folder;
        int errorNumber;
        std::function<void(const std::function<void()>&)> around;
    } cases[] = {
        {"full disk", disk.path(), ENOSPC, [](const std::function<void()>& body) { body(); }},
        {"file-size limit", m_out, EFBIG,
         [](const std::function<void()>& body) { testsupport::WithFileSizeLimit(100 * 1024, body); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.errorNumber == ENOSPC && !disk.ready()) {
            std::printf("skipped the full disk: %s\n", qPrintable(disk.whyNot()));
            continue;
        }
        const QString target = QDir(c.folder).filePath("N45W074.hgt");
        WriteFile(target, "old tile");
        testsupport::MessageCapture capture;
        QString error;
        bool ok = true;
        c.around([&] { ok = UnzipFile(m_work.filePath("tile.zip"), c.folder, &error); });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.endsWith(target + ": " + QString::fromLocal8Bit(std::strerror(c.errorNumber))))
            << error.toStdString();
        EXPECT_EQ(ReadFile(target), QByteArray("old tile"));
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"N45W074.hgt"});
    }
}

// A link stored in an archive ("zip --symlinks": its bytes are the link's
// target text) is no tile: it is passed over and named, wherever it stands
// among the entries, and neither a file of its text nor a link comes out
// under the tile's name. A link already in the folder under an entry's name
// is replaced by the entry, never written through.
TEST_F(UnzipFileTest, LinksInTheArchiveOrInTheFolderNeverTakeTheTilesPlace) {
    const QString src = m_work.filePath("src");
    QDir().mkpath(src + "/real");
    QDir().mkpath(src + "/link");
    QDir().mkpath(m_work.filePath("outside"));
    const QString outside = m_work.filePath("outside/newfile");
    WriteFile(src + "/real/N45W074.hgt", "the tile's posts");
    ASSERT_TRUE(QFile::link(outside, src + "/link/N45W074.hgt"));
    const struct {
        const char* name;
        QStringList entries;
        const char* inFolder;   // what stands under the name before: "", "dangling", "file"
    } cases[] = {
        {"link after the tile", {"real/N45W074.hgt", "link/N45W074.hgt"}, ""},
        {"link before the tile", {"link/N45W074.hgt", "real/N45W074.hgt"}, ""},
        {"tile over a dangling link in the folder", {"real/N45W074.hgt"}, "dangling"},
        {"tile over a link to a file of the user's", {"real/N45W074.hgt"}, "file"},
        {"link after the tile, over a dangling link", {"real/N45W074.hgt", "link/N45W074.hgt"}, "dangling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_work.filePath("t.zip"));
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        QDir(m_work.filePath("outside")).removeRecursively();
        QDir().mkpath(m_work.filePath("outside"));
        zipIn(src, QStringList{"--symlinks", m_work.filePath("t.zip")} + c.entries);
        const QString tile = m_out + "/N45W074.hgt";
        if (QByteArray(c.inFolder) == "dangling") QFile::link(outside, tile);
        if (QByteArray(c.inFolder) == "file") {
            WriteFile(m_work.filePath("outside/notes.txt"), "the user's notes");
            QFile::link(m_work.filePath("outside/notes.txt"), tile);
        }
        QString error;
        ASSERT_TRUE(UnzipFile(m_work.filePath("t.zip"), m_out, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(tile).isSymLink());
        EXPECT_EQ(ReadFile(tile), "the tile's posts");
        EXPECT_EQ(extracted(), QStringList{"N45W074.hgt"});
        EXPECT_FALSE(QFileInfo::exists(outside)) << "written through a link";
        if (QByteArray(c.inFolder) == "file") {
            EXPECT_EQ(ReadFile(m_work.filePath("outside/notes.txt")), "the user's notes");
        }
        const bool archivedLink = c.entries.contains("link/N45W074.hgt");
        EXPECT_EQ(internet::UnzipMessages().contains("link/N45W074.hgt: it is a symbolic link, not a file; "
                                                     "not extracted"),
                  archivedLink)
            << internet::UnzipMessages().toStdString();
    }
}

} // namespace
