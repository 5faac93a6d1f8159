#include "core/Settings.h"

#include "core/Language.h"
#include "platform/KeptFile.h"
#include "platform/RegistryStore.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>


using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Each test gets its own program folder; with `withFile` it holds vlt.ini.
class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("vlt.ini")); }
    void useFile(const QByteArray& content) {
        WriteFile(iniPath(), content);
        ASSERT_EQ(ChooseSettingsStore(dir.path()), iniPath());
    }
    void useRegistry() { ASSERT_EQ(ChooseSettingsStore(dir.path()), QString()); }
    void TearDown() override {
        SetSettingsFilePath(QString());
        SetSettingsErrorHandler({});
    }
};

struct FileCase {
    const char* name;
    QByteArray before;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileWrite : public SettingsStore, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileWrite, RewritesTheFileAsExpected) {
    const FileCase& c = GetParam();
    useFile(c.before);
    WriteSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    EXPECT_EQ(ReadFile(iniPath()), c.after);
    EXPECT_FALSE(QFile::exists(iniPath() + QStringLiteral(".tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileWrite,
    ::testing::Values(
        FileCase{"replaces_in_place", "A\t1\r\nB\t2\r\nC\t3\r\n", "B", "9", "A\t1\r\nB\t9\r\nC\t3\r\n"},
        FileCase{"appends_new_key", "A\t1\r\n", "Z", "x", "A\t1\r\nZ\tx\r\n"},
        FileCase{"drops_duplicates", "K\t1\r\nA\t2\r\nk\t3\r\n", "K", "5", "K\t5\r\nA\t2\r\n"},
        FileCase{"caller_spelling_wins", "APRSserverFilter\tr/1\r\n", "AprsServerFilter", "r/2",
                 "AprsServerFilter\tr/2\r\n"},
        FileCase{"empty_value_removes_all", "K\t1\r\nA\t2\r\nK\t3\r\n", "k", "", "A\t2\r\n"},
        FileCase{"true_stored_as_1", "", "Flag", "True", "Flag\t1\r\n"},
        FileCase{"false_stored_as_0", "", "Flag", "False", "Flag\t0\r\n"},
        FileCase{"lower_true_unchanged", "", "Flag", "true", "Flag\ttrue\r\n"},
        FileCase{"tabless_lines_kept", "A\t1\r\n\r\nnote\r\nB\t2\r\n", "B", "3",
                 "A\t1\r\n\r\nnote\r\nB\t3\r\n"},
        FileCase{"lf_only_file_read", "A\t1\nB\t2\n", "A", "0", "A\t0\r\nB\t2\r\n"},
        FileCase{"code_page_1252_kept", "Name\tCaf\xe9\r\n", "Deg", "\xb0", "Name\tCaf\xe9\r\nDeg\t\xb0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStore, FileReadMatchesKeysInAnyCaseAndTakesTheFirstLine) {
    useFile("homelat\t12.5\r\nHomeLat\t99\r\nValue\ta\tb\r\n");
    EXPECT_EQ(ReadSetting(QStringLiteral("HOMELAT"), QStringLiteral("0")), QStringLiteral("12.5"));
    // Only the first TAB separates key and value.
    EXPECT_EQ(ReadSetting(QStringLiteral("Value"), QString()), QStringLiteral("a\tb"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST_F(SettingsStore, FileRemovedKeyReadsAsDefault) {
    useFile("K\t1\r\n");
    WriteSetting(QStringLiteral("K"), QString());
    EXPECT_EQ(ReadSetting(QStringLiteral("K"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST_F(SettingsStore, SettingsFileDeletedAfterStartUpIsCreatedAnew) {
    useFile("A\t1\r\n");
    QFile::remove(iniPath());
    WriteSetting(QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(ReadFile(iniPath()), QByteArray("B\t2\r\n"));
}

TEST_F(SettingsStore, UnreadableSettingsFileIsReportedAndLeftAlone) {
    useFile("A\t1\r\n");
    // Replace the file by a folder: it exists but cannot be read as a file.
    QFile::remove(iniPath());
    ASSERT_TRUE(QDir().mkdir(iniPath()));
    QStringList reports;
    SetSettingsErrorHandler([&](const QString& m) { reports << m; });
    WriteSetting(QStringLiteral("B"), QStringLiteral("2"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(iniPath()));
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(SettingsStore, FailedWriteLeavesEveryOtherSettingIntact) {
    QByteArray content;
    for (int i = 0; i < 50; ++i) content += "Key" + QByteArray::number(i) + "\tvalue number " + QByteArray::number(i) + "\r\n";
    useFile(content);
    QStringList reports;
    SetSettingsErrorHandler([&](const QString& m) { reports << m; });

    // A file-size limit makes the rewrite fail part-way, even for root.
    testsupport::WithFileSizeLimit(200, [] { WriteSetting(QStringLiteral("Key3"), QStringLiteral("changed")); });

    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(ReadFile(iniPath()), content);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vlt.ini")});
}

// A store that cannot be written is told once, naming the file, however
// many keys fail after it (the exit writes some seventy).
TEST_F(SettingsStore, AStoreThatCannotBeWrittenIsToldOncePerRun) {
    QByteArray content;
    for (int i = 0; i < 50; ++i) content += "Key" + QByteArray::number(i) + "\tvalue number " + QByteArray::number(i) + "\r\n";
    useFile(content);
    QStringList reports;
    SetSettingsErrorHandler([&](const QString& m) { reports << m; });
    testsupport::WithFileSizeLimit(200, [] {
        for (int i = 0; i < 70; ++i) WriteSetting(QStringLiteral("Key%1").arg(i), QStringLiteral("changed"));
    });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(iniPath())) << reports[0].toStdString();
    EXPECT_EQ(ReadFile(iniPath()), content);
}

TEST_F(SettingsStore, RegistryRoundTripWithKeysInAnyCase) {
    useRegistry();
    WriteSetting(QStringLiteral("HomeLat"), QStringLiteral("45.5"));
    WriteSetting(QStringLiteral("DrawFontbold"), QStringLiteral("True"));
    WriteSetting(QStringLiteral("DrawFontBold"), QStringLiteral("False"));
    EXPECT_EQ(ReadSetting(QStringLiteral("homelat"), QString()), QStringLiteral("45.5"));
    // The registry keeps booleans as given.
    EXPECT_EQ(ReadSetting(QStringLiteral("DRAWFONTBOLD"), QString()), QStringLiteral("False"));
    EXPECT_TRUE(platform::RegistryFilePath(ProductTitle()).contains(QStringLiteral("/Velatra/")));
}

// A key or a value that opens with U+FEFF (the byte-order mark's
// character) keeps it: only a mark before the file's first line is the
// file's own.
TEST_F(SettingsStore, RegistryKeyAndValueOpeningWithAByteOrderMarkReadBack) {
    useRegistry();
    const QString app = QStringLiteral("MarkStore");
    const QString mark(QChar(0xFEFF));
    ASSERT_TRUE(platform::RegistryWrite(app, QStringLiteral("Settings"), QStringLiteral("First"), QStringLiteral("1")));
    ASSERT_TRUE(platform::RegistryWrite(app, QStringLiteral("Settings"), mark + QStringLiteral("Key"), QStringLiteral("a")));
    ASSERT_TRUE(platform::RegistryWrite(app, QStringLiteral("Settings"), QStringLiteral("Value"), mark + QStringLiteral("b")));
    EXPECT_EQ(platform::RegistryRead(app, QStringLiteral("Settings"), mark + QStringLiteral("Key")), QStringLiteral("a"));
    EXPECT_EQ(platform::RegistryRead(app, QStringLiteral("Settings"), QStringLiteral("Key")), std::nullopt);
    EXPECT_EQ(platform::RegistryRead(app, QStringLiteral("Settings"), QStringLiteral("Value")), mark + QStringLiteral("b"));
    // Written again, the key keeps one line.
    ASSERT_TRUE(platform::RegistryWrite(app, QStringLiteral("Settings"), mark + QStringLiteral("Key"), QStringLiteral("c")));
    EXPECT_EQ(ReadFile(platform::RegistryFilePath(app)).count("Key"), 1);
    EXPECT_EQ(platform::RegistryRead(app, QStringLiteral("Settings"), QStringLiteral("First")), QStringLiteral("1"));
}

TEST_F(SettingsStore, RegistryEmptyValueReadsBackEmpty) {
    useRegistry();
    WriteSetting(QStringLiteral("K"), QString());
    EXPECT_EQ(ReadSetting(QStringLiteral("K"), QStringLiteral("dflt")), QString());
    EXPECT_EQ(ReadSetting(QStringLiteral("Other"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST_F(SettingsStore, RegistryValuesWithLineBreaksAndBackslashes) {
    useRegistry();
    const QString value = QStringLiteral("a\\b\nc\td\\n");
    WriteSetting(QStringLiteral("Odd"), value);
    WriteSetting(QStringLiteral("After"), QStringLiteral("x"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Odd"), QString()), value);
    EXPECT_EQ(ReadSetting(QStringLiteral("After"), QString()), QStringLiteral("x"));
}

// Both stores, as the tests below take them: the settings file of the
// program folder, or the per-user store.
enum class Store { File, PerUser };

class EitherStore : public SettingsStore, public ::testing::WithParamInterface<Store> {
protected:
    // The store in use, its file removed first: a clean start.
    QString useStore(const QByteArray& content) {
        const QString path = storePath();
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!content.isNull()) WriteFile(path, content);
        if (GetParam() == Store::File) {
            WriteFile(iniPath(), content);
            SetSettingsFilePath(iniPath());
        } else {
            SetSettingsFilePath(QString());
        }
        return path;
    }
    QString storePath() const {
        return GetParam() == Store::File ? iniPath() : platform::RegistryFilePath(ProductTitle());
    }
    void TearDown() override {
        QFile::remove(platform::RegistryFilePath(ProductTitle()));
        QDir(platform::RegistryFilePath(ProductTitle())).removeRecursively();
        SettingsStore::TearDown();
    }
};

// A file an editor saved with a byte-order mark and CR LF lines reads as
// written, and a write keeps one section (no second "[Settings]").
TEST_P(EitherStore, AByteOrderMarkAndCrLfLinesAreRead) {
    const QByteArray lines = GetParam() == Store::File ? QByteArray("GPStx\t33\r\nHomeLat\t45.5\r\n")
                                                       : QByteArray("[Settings]\r\nGPStx\t33\r\nHomeLat\t45.5\r\n");
    const QString path = useStore(QByteArray("\xEF\xBB\xBF") + lines);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("GPStx"), 60), 33);
    EXPECT_EQ(ReadSetting(QStringLiteral("HomeLat"), QString()), QStringLiteral("45.5"));
    WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
    WriteSetting(QStringLiteral("GPSrx"), QStringLiteral("12"));
    const QByteArray after = ReadFile(path);
    EXPECT_EQ(after.count("GPStx"), 1) << after.toStdString();
    EXPECT_EQ(after.count("[Settings]"), GetParam() == Store::File ? 0 : 1) << after.toStdString();
    EXPECT_EQ(after.count("\n"), after.count("\r\n")) << "every line keeps CR LF";
    EXPECT_EQ(ReadSettingInt(QStringLiteral("GPStx"), 60), 34);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("GPSrx"), 60), 12);
    EXPECT_EQ(ReadSetting(QStringLiteral("HomeLat"), QString()), QStringLiteral("45.5"));
}

// A line break, a CR, ESC and other control characters inside a value come
// back as they went in, and the keys after it are untouched.
TEST_P(EitherStore, ControlCharactersInAValueSurviveAWriteAndARead) {
    useStore(QByteArray());
    const QString values[] = {
        QStringLiteral("/home/ana/maps\nsecond line"),
        QStringLiteral("C:\\Maps\\new\\\r\n"),
        QString(QChar(0x1B)) + QStringLiteral("J and ") + QChar(0x1B) + QChar(0x01) + QChar(0x1F) +
            QStringLiteral("\tend"),
        QStringLiteral("\n"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        WriteSetting(QStringLiteral("DataFolder"), value);
        WriteSetting(QStringLiteral("After"), QStringLiteral("kept"));
        EXPECT_EQ(ReadSetting(QStringLiteral("DataFolder"), QString()), value);
        EXPECT_EQ(ReadSetting(QStringLiteral("After"), QString()), QStringLiteral("kept"));
        // Each key is one line of the file.
        EXPECT_EQ(ReadFile(storePath()).count("DataFolder"), 1);
    }
}

// What is not a regular file is named once, naming the file and its kind;
// every key reads as its default, nothing waits, and a write leaves the
// name as it was.
class OddSettingsFile : public EitherStore {};

TEST_P(OddSettingsFile, IsNamedOnceAndTheDefaultsAreUsed) {
    for (const testsupport::OddName kind :
         {testsupport::OddName::Fifo, testsupport::OddName::Folder, testsupport::OddName::DevZeroLink}) {
        SCOPED_TRACE(testsupport::OddNameText(kind));
        const QString path = useStore(QByteArray());
        testsupport::MakeOddName(path, kind);
        QStringList reports;
        SetSettingsErrorHandler([&](const QString& m) { reports << m; });
        int gpsTx = 0;
        QString home;
        const bool ended = testsupport::EndsWithoutWaiting(
            [&] {
                gpsTx = ReadSettingInt(QStringLiteral("GPStx"), 60);
                home = ReadSetting(QStringLiteral("HomeLat"), QStringLiteral("45.5"));
                WriteSetting(QStringLiteral("GPStx"), QStringLiteral("33"));
            },
            {path});
        ASSERT_TRUE(ended);
        EXPECT_EQ(gpsTx, 60);
        EXPECT_EQ(home, QStringLiteral("45.5"));
        ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(reports[0].contains(path)) << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains(testsupport::OddNameWords(kind))) << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains(QStringLiteral("defaults are used"))) << reports[0].toStdString();
        const QFileInfo after(path);
        EXPECT_FALSE(after.isFile() && !after.isSymLink()) << "the odd name was replaced by a file";
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, EitherStore, ::testing::Values(Store::File, Store::PerUser),
                         [](const auto& info) { return std::string(info.param == Store::File ? "File" : "PerUser"); });
INSTANTIATE_TEST_SUITE_P(Stores, OddSettingsFile, ::testing::Values(Store::File, Store::PerUser),
                         [](const auto& info) { return std::string(info.param == Store::File ? "File" : "PerUser"); });

// Values written by earlier versions hold backslashes (Windows folders),
// never ESC: they read as they always did.
TEST_F(SettingsStore, FileValuesOfEarlierVersionsReadAsBefore) {
    useFile("Folder\tC:\\new\\maps\\\r\nEscaped\tC:\\n\r\n");
    EXPECT_EQ(ReadSetting(QStringLiteral("Folder"), QString()), QStringLiteral("C:\\new\\maps\\"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Escaped"), QString()), QStringLiteral("C:\\n"));
}

TEST_F(SettingsStore, TypedReadsAcceptBothFormsAndFallBack) {
    useFile("B1\tTrue\r\nB2\t0\r\nB3\tfalse\r\nN1\t12.5\r\nN2\tabc\r\nI1\t7\r\n");
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("B1"), false));
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("B2"), true));
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("B3"), true));
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("Absent"), true));
    EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("N1"), 0), 12.5);
    EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("N2"), 3), 3);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("I1"), 0), 7);
}

TEST_F(SettingsStore, NumbersRoundTripUnderADecimalCommaLocale) {
    useFile("");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    WriteSettingDouble(QStringLiteral("HomeLat"), 45.25);
    WriteSettingInt(QStringLiteral("GPSspeed"), 4800);
    EXPECT_EQ(ReadSetting(QStringLiteral("HomeLat"), QString()), QStringLiteral("45.25"));
    EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("HomeLat"), 0), 45.25);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("GPSspeed"), 0), 4800);
    QLocale::setDefault(QLocale::c());
}

// Restores the default locale and LC_NUMERIC however the test ends.
class GermanNumbers {
public:
    GermanNumbers() : m_numeric(std::setlocale(LC_NUMERIC, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The C library's decimal comma too, where the machine has the locale.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanNumbers() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
    }

private:
    std::string m_numeric;
};

TEST_F(SettingsStore, NumbersAreWrittenWithAPointUnderADecimalCommaLocale) {
    for (const bool file : {true, false}) {
        if (file) useFile("");
        else SetSettingsFilePath(QString());   // the per-user store
        {
            const GermanNumbers german;
            WriteSettingDouble(QStringLiteral("PointLat"), 1.5);
            WriteSettingDouble(QStringLiteral("PointBig"), 1234567.25);
            EXPECT_EQ(ReadSetting(QStringLiteral("PointLat"), QString()), QStringLiteral("1.5")) << file;
            EXPECT_EQ(ReadSetting(QStringLiteral("PointBig"), QString()), QStringLiteral("1234567.25")) << file;
            EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("PointLat"), 0), 1.5) << file;
        }
        // ... and read back the same under the C locale.
        EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("PointBig"), 0), 1234567.25) << file;
    }
}

struct NumberText {
    const char* text;
    double expected;
};

TEST_F(SettingsStore, NumbersReadWithAPointOrAComma) {
    const NumberText cases[] = {{"1.5", 1.5}, {"1,5", 1.5}, {" -2,25 ", -2.25}, {"1e3", 1000},
                                {"45.25", 45.25}, {"0,001", 0.001}};
    QByteArray content;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        content += "N" + QByteArray::number(qulonglong(i)) + '\t' + cases[i].text + "\r\n";
    useFile(content);
    for (const bool german : {false, true}) {
        std::optional<GermanNumbers> locale;
        if (german) locale.emplace();
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("N%1").arg(i), -99), cases[i].expected)
                << cases[i].text << (german ? " (German)" : "");
    }
}

// Settings hold only numbers the program wrote: a value edited by hand that
// is not wholly a number, or lies outside the reader's range, is its default.
TEST_F(SettingsStore, AHandEditedNumberThatIsNoneOrOutOfRangeIsTheDefault) {
    useFile("Elev\t37,5\r\nRed\t25.5x\r\nFar\t95\r\nGrouped\t1 000\r\nPort\t8080\r\nBigPort\t70000\r\n");
    for (const bool german : {false, true}) {
        std::optional<GermanNumbers> locale;
        if (german) locale.emplace();
        EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("Elev"), 15, 0, 90), 37.5);
        EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("Red"), 30, 0, 100), 30);   // once 25.5
        EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("Far"), 15, 0, 90), 15);
        EXPECT_DOUBLE_EQ(ReadSettingDouble(QStringLiteral("Grouped"), 2, 0, 1e6), 2);
        EXPECT_EQ(ReadSettingInt(QStringLiteral("Port"), 1, 1, 65535), 8080);
        EXPECT_EQ(ReadSettingInt(QStringLiteral("BigPort"), 1, 1, 65535), 1);
        EXPECT_EQ(ReadSettingInt(QStringLiteral("Absent"), 3500, 1, 65535), 3500);
    }
}

TEST_F(SettingsStore, RegistryKeepsAHandEditedLatin1ValueThroughAnUnrelatedWrite) {
    useRegistry();
    WriteSetting(QStringLiteral("Latin1First"), QStringLiteral("x"));
    const QString path = platform::RegistryFilePath(ProductTitle());
    // Typed into the file by hand in Latin-1: no UTF-8.
    const QByteArray handEdited = "Operator\tJos\xe9 M\xfcller \xb0\n";
    const QByteArray before = ReadFile(path) + handEdited;
    WriteFile(path, before);
    EXPECT_EQ(ReadSetting(QStringLiteral("Operator"), QString()), QString::fromLatin1("Jos\xe9 M\xfcller \xb0"));

    WriteSetting(QStringLiteral("Latin1After"), QStringLiteral("y"));
    const QByteArray after = ReadFile(path);
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    EXPECT_EQ(after.mid(before.size()), QByteArray("Latin1After\ty\n"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Operator"), QString()), QString::fromLatin1("Jos\xe9 M\xfcller \xb0"));
}

TEST_F(SettingsStore, EitherStoreIsReadOnceUntilTheFileChanges) {
    QByteArray content;
    for (int i = 0; i < 100; ++i) content += "Key" + QByteArray::number(i) + "\tv" + QByteArray::number(i) + "\r\n";
    useFile(content);
    const int before = platform::KeptFileDiskReads();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ReadSetting(QStringLiteral("key%1").arg(i), QString()), QStringLiteral("v%1").arg(i));
    EXPECT_LE(platform::KeptFileDiskReads() - before, 1);

    // Our own write is kept as written: no read from disk either.
    const int afterReads = platform::KeptFileDiskReads();
    WriteSetting(QStringLiteral("Key5"), QStringLiteral("five"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Key5"), QString()), QStringLiteral("five"));
    EXPECT_EQ(platform::KeptFileDiskReads(), afterReads);

    // A change made by someone else is seen at the next read.
    WriteFile(iniPath(), "Key5\tedited by hand\r\n");
    EXPECT_EQ(ReadSetting(QStringLiteral("Key5"), QString()), QStringLiteral("edited by hand"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Key6"), QStringLiteral("gone")), QStringLiteral("gone"));

    SetSettingsFilePath(QString());   // the per-user store
    WriteSetting(QStringLiteral("RegistryKept"), QStringLiteral("1"));
    const int registryReads = platform::KeptFileDiskReads();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ReadSetting(QStringLiteral("registrykept"), QString()), QStringLiteral("1"));
    EXPECT_EQ(platform::KeptFileDiskReads(), registryReads);
}

struct LeadingCase {
    const char* text;
    double expected;
};
class LeadingNumberCases : public ::testing::TestWithParam<LeadingCase> {};
TEST_P(LeadingNumberCases, ReadsTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(GetParam().text)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumberCases,
                         ::testing::Values(LeadingCase{"  2500 m", 2500}, LeadingCase{"0", 0},
                                           LeadingCase{"", 0}, LeadingCase{"abc", 0},
                                           LeadingCase{"-12.5x", -12.5}, LeadingCase{"1 2.5", 12.5},
                                           LeadingCase{"3e2", 300}, LeadingCase{".5", 0.5}));

// A settings file linked into place (as dotfile managers keep it): a write goes to the file
// the link leads to, which keeps its permissions, and the link stays a link. Both stores.
TEST_F(SettingsStore, ALinkedSettingsFileIsWrittenThroughItsLink) {
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "per-user store" : "program folder file");
        QTemporaryDir dotfiles;
        const QString real = dotfiles.filePath(QStringLiteral("settings.ini"));
        WriteFile(real, registry ? QByteArray("[Settings]\nKept\tyes\n") : QByteArray("Kept\tyes\r\n"));
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QString link = registry ? platform::RegistryFilePath(ProductTitle()) : iniPath();
        QDir().mkpath(QFileInfo(link).absolutePath());
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(real, link));
        if (registry) useRegistry();
        else ASSERT_EQ(ChooseSettingsStore(dir.path()), iniPath());

        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("33"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_TRUE(ReadFile(real).contains("GPStx\t33")) << ReadFile(real).toStdString();
        EXPECT_TRUE(ReadFile(real).contains("Kept\tyes"));
        EXPECT_EQ(QFileInfo(real).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                  QFile::ReadGroup);
        EXPECT_EQ(ReadSetting(QStringLiteral("GPStx"), QString()), QStringLiteral("33"));
        EXPECT_EQ(QDir(QFileInfo(link).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".tmp-"),
                  QStringList());
        QFile::remove(link);   // the next test gets a store of its own again
        SetSettingsFilePath(QString());
    }
}

} // namespace
