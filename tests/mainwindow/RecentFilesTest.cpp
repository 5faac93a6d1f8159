/*
 * Checks the recent-files list: how opened paths enter it through UpdateMruList, how it is read
 * from and written to the settings, and how its entries become menu and window captions. The list
 * is one object shared by the whole process, so the fixture empties it around each test that uses
 * it. The start-up tests first put settings or a settings file in place, then call
 * loadFromSettings and compare the entries with the names it returns as gone. Two of them also
 * switch LC_ALL and the settings file path for the load and put both back before they compare
 * results.
 */
#include "mainwindow/RecentFiles.h"

#include "core/Settings.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/SettingsText.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace mainwindow;

namespace {

// The caption tests further down call plain functions that take a path, so they do without this
// fixture.
class RecentFilesList : public ::testing::Test {
protected:
    void SetUp() override { RecentFiles::instance().clear(); }
    void TearDown() override { RecentFiles::instance().clear(); }
    // UpdateMruList trims the caller's variable in place, so a literal or a temporary needs a
    // named copy to pass in.
    static void open(const QString& path) {
        QString p = path;
        UpdateMruList(p);
    }
    // Unused slots come back as empty strings. The tests below use an "" after the last expected
    // entry to prove that the list ends there.
    static QStringList entries() {
        QStringList list;
        for (const QString& e : RecentFiles::instance().entries()) list << e;
        return list;
    }
};

// The ninth open pushes net1 off the end, leaving net9 down to net2. The whole list is compared,
// so a ninth slot would fail the test as well.
TEST_F(RecentFilesList, NineOpensKeepEightEntriesMostRecentFirst) {
    for (int i = 1; i <= 9; ++i) open(QStringLiteral("/data/nets/net%1.net").arg(i));
    EXPECT_EQ(entries(), (QStringList{"/data/nets/net9.net", "/data/nets/net8.net", "/data/nets/net7.net",
                                      "/data/nets/net6.net", "/data/nets/net5.net", "/data/nets/net4.net",
                                      "/data/nets/net3.net", "/data/nets/net2.net"}));
}

TEST_F(RecentFilesList, ReopeningAnEntryMovesItToTheTop) {
    for (const char* p : {"/a/one.net", "/a/two.net", "/a/three.net", "/a/four.net"}) open(QString::fromLatin1(p));
    // The list reads four, three, two, one at this point. Reopening "two" lifts it from third
    // place to first and the others close up; the "" in fifth place shows that no second copy
    // stayed behind.
    open(QStringLiteral("/a/two.net"));
    EXPECT_EQ(entries().mid(0, 5), (QStringList{"/a/two.net", "/a/four.net", "/a/three.net", "/a/one.net", ""}));
    open(QStringLiteral("/a/two.net"));   // already first: order unchanged
    EXPECT_EQ(entries().mid(0, 4), (QStringList{"/a/two.net", "/a/four.net", "/a/three.net", "/a/one.net"}));
}

// Entries are matched by file name alone, without the folder. The third open therefore takes out
// /home/ann/radio/Net1.net, although that is a different file, and three opens leave two entries.
TEST_F(RecentFilesList, ASameNamedFileInAnotherFolderReplacesTheEntry) {
    open(QStringLiteral("/home/ann/radio/Net1.net"));
    open(QStringLiteral("/home/ann/other.net"));
    open(QStringLiteral("/srv/b/Net1.net"));
    EXPECT_EQ(entries().mid(0, 3), (QStringList{"/srv/b/Net1.net", "/home/ann/other.net", ""}));
    // Names that differ in letter case are other files: both stay listed.
    open(QStringLiteral("/srv/b/net1.NET"));
    EXPECT_EQ(entries().mid(0, 4),
              (QStringList{"/srv/b/net1.NET", "/srv/b/Net1.net", "/home/ann/other.net", ""}));
}

TEST_F(RecentFilesList, PathsAreTrimmedButKeepTheirLetterCase) {
    // Two blanks in front and a blank and a tab behind go; the blank inside "Radio Nets" stays.
    QString project = QStringLiteral("  /Home/Ann/Radio Nets/Mountain.NET \t");
    UpdateMruList(project);
    EXPECT_EQ(project, "/Home/Ann/Radio Nets/Mountain.NET");   // the caller's variable too
    EXPECT_EQ(RecentFiles::instance().entry(0), "/Home/Ann/Radio Nets/Mountain.NET");
}

TEST_F(RecentFilesList, EveryUpdateIsAnnounced) {
    // The spy counts from here on, so the clearing in SetUp does not add to the one signal
    // expected.
    QSignalSpy spy(&RecentFiles::instance(), &RecentFiles::changed);
    open(QStringLiteral("/x/a.net"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(RecentFilesCaptions, MenuCaptionsNumberTheFileNames) {
    // The number shown is the index plus one, and the "&" before it makes the digit the access
    // key.
    EXPECT_EQ(MruMenuCaption(0, QStringLiteral("/data/net1.net")), "&1 net1.net");
    // An "&" in a file name is doubled, as Qt would otherwise take it for an access key mark and
    // not show it.
    EXPECT_EQ(MruMenuCaption(7, QStringLiteral("/data/Hills & Vales.net")), "&8 Hills && Vales.net");
    EXPECT_EQ(MruMenuCaption(2, QString()), "");
}

TEST(RecentFilesCaptions, WindowCaptionNamesOnlyTheFile) {
    EXPECT_EQ(NetworkWindowCaption(QStringLiteral("/deep/folder/tree/net1.net")), "net1.net - Velatra");
    EXPECT_EQ(NetworkWindowCaption(QString()), "Velatra");
}

TEST_F(RecentFilesList, StartupKeepsTheStoredOrderAndDropsFilesThatAreGone) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("Alpha.net"));
    const QString c = dir.filePath(QStringLiteral("Gamma.csv"));
    testsupport::WriteFile(a, "x");
    testsupport::WriteFile(c, "x");
    WriteSetting(QStringLiteral("Previous0"), a);
    // The missing file sits between two that exist, so Gamma.csv has to move up from slot 2 to
    // slot 1 without leaving a gap.
    WriteSetting(QStringLiteral("Previous1"), dir.filePath(QStringLiteral("gone.net")));
    WriteSetting(QStringLiteral("Previous2"), c);
    // The remaining slots are emptied so that values stored earlier cannot slip into the list.
    for (int i = 3; i < 8; ++i) WriteSetting(QStringLiteral("Previous%1").arg(i), QString());
    const QStringList gone = RecentFiles::instance().loadFromSettings();
    EXPECT_EQ(entries().mid(0, 3), (QStringList{a, c, ""}));
    EXPECT_EQ(gone, QStringList{dir.filePath(QStringLiteral("gone.net"))});

    RecentFiles::instance().saveToSettings();
    EXPECT_EQ(ReadSetting(QStringLiteral("Previous0"), QString()), a);
    EXPECT_EQ(ReadSetting(QStringLiteral("Previous1"), QString()), c);
    // Slot 2 held Gamma.csv before the load, so saving has to overwrite it. The default "unset"
    // tells a stored empty value from a key that is not there.
    EXPECT_EQ(ReadSetting(QStringLiteral("Previous2"), QStringLiteral("unset")), "");
}

// Entries whose names were read by a guessed code page (a settings file of
// an earlier version that does not name its page) and are not found stay
// listed only when another common code page reads them as a file that
// exists, and say which; one no page finds is gone like any other. One of
// the same file name as an entry above it gives way to it, as any entry
// does, and is not named as staying.
TEST_F(RecentFilesList, GuessedEntriesStayOnlyWhereOtherRegionalSettingsFindThem) {
    QTemporaryDir dir;
    const QString polish = dir.filePath(QStringLiteral("użytkownik/sieć.net"));
    const QString sameName = dir.filePath(QStringLiteral("plain/sieć.net"));
    const QString deleted = dir.filePath(QStringLiteral("plain/łódź.net"));
    const QString cyrillic = dir.filePath(QStringLiteral("иван/сеть.net"));
    // The deleted path is not created, so no reading of its bytes finds a file. The one of the
    // same name does exist and can only drop out by the same-name rule.
    for (const QString& path : {polish, sameName, cyrillic}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        testsupport::WriteFile(path, "x");
    }
    const auto in = [](const QString& path, int codePage) {
        bool fits = false;
        const QByteArray bytes = platform::EncodeCodePage(path, codePage, &fits);
        EXPECT_TRUE(fits) << path.toStdString();
        return bytes;
    };
    const QString ini = dir.filePath(QStringLiteral("vlt.ini"));
    // The lines mix bytes of pages 1250 and 1251, so no single page reads the whole file correctly
    // and each entry has to be looked up by itself.
    testsupport::WriteFile(ini, "Previous0\t" + in(polish, 1250) + "\r\nPrevious1\t" + in(sameName, 1250) +
                                    "\r\nPrevious2\t" + in(deleted, 1250) + "\r\nPrevious3\t" +
                                    in(cyrillic, 1251) + "\r\n");
    const QByteArray hadLocale = qgetenv("LC_ALL");
    // Kept apart from the value so that a variable that was not set is removed again, not left
    // behind empty.
    const bool hadIt = qEnvironmentVariableIsSet("LC_ALL");
    // The expected texts below are the bytes read as page 1252, so the load must not depend on the
    // locale the tests are started in.
    qputenv("LC_ALL", "C");
    SetSettingsFilePath(ini);
    QList<RecentFiles::FoundElsewhere> elsewhere;
    const QStringList gone = RecentFiles::instance().loadFromSettings(&elsewhere);
    const QStringList listed = entries().mid(0, 3);
    SetSettingsFilePath(QString());
    if (hadIt) qputenv("LC_ALL", hadLocale);
    else qunsetenv("LC_ALL");

    // A kept entry is listed in its misread form; the real name is given only in foundAs.
    const auto misread = [&in](const QString& path, int codePage) {
        return platform::DecodeCodePage(in(path, codePage), 1252);
    };
    EXPECT_EQ(gone, QStringList{misread(deleted, 1250)});
    EXPECT_EQ(listed, (QStringList{misread(polish, 1250), misread(cyrillic, 1251), QString()}));
    ASSERT_EQ(elsewhere.size(), 2);
    EXPECT_EQ(elsewhere[0].path, listed[0]);
    EXPECT_EQ(elsewhere[0].codePage, 1250);
    EXPECT_EQ(elsewhere[0].foundAs, polish);
    EXPECT_EQ(elsewhere[1].path, listed[1]);
    EXPECT_EQ(elsewhere[1].codePage, 1251);
    EXPECT_EQ(elsewhere[1].foundAs, cyrillic);
}

// Files an older system named in its code page: the name on disk is the
// settings line's own bytes, which no reading of this run spells. They stay
// on the menu without a word, and each entry opens its own file.
TEST_F(RecentFilesList, EntriesWhoseBytesNameAFileStayAndOpenIt) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const struct {
        const char* what;
        QString name;
        int codePage;
    } cases[] = {
        {"Cyrillic, 1251", QStringLiteral("вышка.net"), 1251},
        {"a name reading alike under a multi-byte page, 1251", QStringLiteral("вышки.net"), 1251},
        {"Central European, 1250", QStringLiteral("sieć.net"), 1250},
        {"Japanese, 932", QStringLiteral("東京.net"), 932},
    };
    QByteArray ini;
    std::vector<QByteArray> natives;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bool fits = false;
        const QByteArray native =
            folder + '/' + platform::EncodeCodePage(cases[i].name, cases[i].codePage, &fits);
        ASSERT_TRUE(fits) << cases[i].what;
        // If Qt could spell the name, the file would be found the ordinary way and the case would
        // prove nothing.
        ASSERT_FALSE(platform::IsSpellableName(native.mid(native.lastIndexOf('/') + 1))) << cases[i].what;
        // The file is made with fopen because it takes the name's bytes as they are, where QFile
        // would encode a QString.
        FILE* made = std::fopen(native.constData(), "w");
        ASSERT_NE(made, nullptr) << cases[i].what;
        std::fclose(made);
        natives.push_back(native);
        ini += "Previous" + QByteArray::number(qsizetype(i)) + '\t' + native + "\r\n";
    }
    const QString iniPath = dir.filePath(QStringLiteral("vlt.ini"));
    testsupport::WriteFile(iniPath, ini);
    const QByteArray hadLocale = qgetenv("LC_ALL");
    const bool hadIt = qEnvironmentVariableIsSet("LC_ALL");
    qputenv("LC_ALL", "C");
    SetSettingsFilePath(iniPath);
    QList<RecentFiles::FoundElsewhere> elsewhere;
    const QStringList gone = RecentFiles::instance().loadFromSettings(&elsewhere);
    std::vector<QString> opened;
    for (std::size_t i = 0; i < std::size(cases); ++i) opened.push_back(RecentFiles::instance().opens(int(i)));
    // Has to run while the settings path still names this ini file, which is compared byte for
    // byte at the end.
    RecentFiles::instance().saveToSettings();
    SetSettingsFilePath(QString());
    if (hadIt) qputenv("LC_ALL", hadLocale);
    else qunsetenv("LC_ALL");

    EXPECT_TRUE(gone.isEmpty()) << gone.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(elsewhere.isEmpty());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FALSE(RecentFiles::instance().entry(int(i)).isEmpty());
        EXPECT_TRUE(QFileInfo(opened[i]).isFile()) << opened[i].toStdString();
        // The opened path is turned back into the bytes on disk, which shows that each entry leads
        // to its own file and not just to some file that exists.
        EXPECT_EQ(platform::NativePath(opened[i]), natives[i]);
    }
    // Written back at the exit, every line keeps its bytes.
    EXPECT_EQ(testsupport::ReadFile(iniPath), ini);
    // Names Qt cannot list are removed by their bytes.
    for (const QByteArray& native : natives) std::remove(native.constData());
}

} // namespace
