#include "core/Settings.h"

#include "core/Language.h"
#include "core/SettingReadings.h"
#include "core/UserMessages.h"
#include "platform/KeptFile.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/RegistryStore.h"
#include "platform/SafeFileWrite.h"
#include "platform/SettingsText.h"
#include "platform/UrlLogins.h"
#include "tests/support/LoginGenerator.h"
#include "tests/support/EarlierRegions.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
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
        // An 8-bit line this run did not write: its code page is unknown,
        // the file is not labelled with a guess, and the new line is UTF-8.
        FileCase{"unmarked_code_page_line_kept_new_line_utf8", "Name\tCaf\xe9\r\n", "Deg", "\xb0",
                 "Name\tCaf\xe9\r\nDeg\t\xc2\xb0\r\n"},
        // Only lines this run writes: their code page is known and named.
        FileCase{"code_page_1252_named_for_own_line", "Name\tCafe\r\n", "Deg", "\xb0",
                 ";CodePage=1252\r\nName\tCafe\r\nDeg\t\xb0\r\n"}),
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

// A settings file an editor saved as UTF-16 ("Unicode" in Notepad), with
// its mark, in either byte order and with either line end: every value
// reads, and a write leaves a UTF-16 file of the same form in which only
// the written lines changed. No 8-bit section is appended after the UTF-16
// text and no byte CR is put into it.
struct Utf16Case {
    const char* name;
    QStringConverter::Encoding encoding;
    const char* lineEnd;
};

class Utf16SettingsFile : public EitherStore {
protected:
    static QByteArray utf16(const QString& text, QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
};

TEST_P(Utf16SettingsFile, IsReadAndKeepsItsFormThroughWrites) {
    const QString section = GetParam() == Store::File ? QString() : QStringLiteral("[Settings]%1");
    for (const Utf16Case& c : {Utf16Case{"little endian, CR LF", QStringConverter::Utf16LE, "\r\n"},
                               Utf16Case{"big endian, CR LF", QStringConverter::Utf16BE, "\r\n"},
                               Utf16Case{"little endian, LF", QStringConverter::Utf16LE, "\n"}}) {
        SCOPED_TRACE(c.name);
        const QString end = QString::fromLatin1(c.lineEnd);
        const QString untouched = QStringLiteral("Journal\tЖурнал-日本.TXT") + end;
        const QString before = section.arg(end) + QStringLiteral("GPStx\t33") + end + untouched +
                               QStringLiteral("HomeLat\t45.5") + end;
        const QString path = useStore(utf16(before, c.encoding));
        EXPECT_EQ(ReadSettingInt(QStringLiteral("GPStx"), 60), 33);
        EXPECT_EQ(ReadSetting(QStringLiteral("Journal"), QString()), QStringLiteral("Журнал-日本.TXT"));
        EXPECT_EQ(ReadSetting(QStringLiteral("homelat"), QString()), QStringLiteral("45.5"));

        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
        WriteSetting(QStringLiteral("LastProject"), QStringLiteral("/home/użytkownik/sieci/łódź.net"));
        const QByteArray after = ReadFile(path);
        const QByteArray mark = utf16(QString(), c.encoding);
        ASSERT_TRUE(after.startsWith(mark)) << "the byte-order mark stays";
        QStringDecoder decoder(c.encoding);
        const QString text = decoder.decode(after);
        EXPECT_FALSE(decoder.hasError());
        EXPECT_EQ(text, section.arg(end) + QStringLiteral("GPStx\t34") + end + untouched + QStringLiteral("HomeLat\t45.5") +
                            end + QStringLiteral("LastProject\t/home/użytkownik/sieci/łódź.net") + end);
        // The line no write touched keeps its bytes.
        EXPECT_TRUE(after.contains(utf16(untouched, c.encoding).mid(mark.size())));
        EXPECT_EQ(ReadSetting(QStringLiteral("LastProject"), QString()), QStringLiteral("/home/użytkownik/sieci/łódź.net"));
        EXPECT_EQ(ReadSetting(QStringLiteral("Journal"), QString()), QStringLiteral("Журнал-日本.TXT"));
    }
}

// A line of a UTF-16 file that no write touches keeps its bytes, also one
// holding a surrogate without its partner (no character; a decoder gives
// U+FFFD for it, which must not be written back).
TEST_P(Utf16SettingsFile, AnUntouchedLineWithALoneSurrogateKeepsItsBytes) {
    const QString section = GetParam() == Store::File ? QString() : QStringLiteral("[Settings]\r\n");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const QStringConverter::Encoding encoding = bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        const auto unit = [bigEndian](char16_t u) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            return bigEndian ? QByteArray(1, hi) + lo : QByteArray(1, lo) + hi;
        };
        const QByteArray mark = utf16(QString(), encoding);
        const QByteArray body = [&] {
            QStringEncoder encoder(encoding);
            return QByteArray(encoder.encode(QStringLiteral("Odd\tx")));
        }();
        // "Odd<TAB>x", a high surrogate alone, a low one alone, "y".
        const QByteArray oddLine = body + unit(0xD800) + unit(0xDC00) + unit(u'y') + unit(u'\r') + unit(u'\n');
        QStringEncoder encoder(encoding);
        const QByteArray before = mark + QByteArray(encoder.encode(section + QStringLiteral("GPStx\t33\r\n"))) + oddLine +
                                  QByteArray(encoder.encode(QStringLiteral("HomeLat\t45.5\r\n")));
        const QString path = useStore(before);
        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
        const QByteArray after = ReadFile(path);
        EXPECT_TRUE(after.contains(oddLine)) << after.toHex(' ').toStdString();
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(ReadSetting(QStringLiteral("HomeLat"), QString()), QStringLiteral("45.5"));
    }
}

// A line added to a UTF-16 file by a tool that writes bytes (echo ... >>),
// in UTF-8 or in the code page, is read by the per-line rule, and the next
// write makes it a UTF-16 line of the file with the file's own line ends:
// no 8-bit byte and no line end of another form stays in the file. A file
// without such lines keeps its last line as it was.
TEST_P(Utf16SettingsFile, EightBitLinesAppendedByHandAreReadAndBecomeUtf16Lines) {
    const QString section = GetParam() == Store::File ? QString() : QStringLiteral("[Settings]%1");
    for (const Utf16Case& c : {Utf16Case{"little endian, CR LF", QStringConverter::Utf16LE, "\r\n"},
                               Utf16Case{"big endian, LF", QStringConverter::Utf16BE, "\n"}}) {
        SCOPED_TRACE(c.name);
        const QString end = QString::fromLatin1(c.lineEnd);
        const QByteArray wide = utf16(section.arg(end) + QStringLiteral("GPStx\t33") + end, c.encoding);
        const QByteArray appended = "Added\tcaf\xC3\xA9 \xE2\x9C\x93\nOld\tZ\xfcrich\n";
        const QString path = useStore(wide + appended);
        EXPECT_EQ(ReadSetting(QStringLiteral("Added"), QString()), QStringLiteral("café ✓"));
        EXPECT_EQ(ReadSetting(QStringLiteral("Old"), QString()), QStringLiteral("Zürich"));
        EXPECT_EQ(ReadSettingInt(QStringLiteral("GPStx"), 60), 33);

        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
        const QByteArray after = ReadFile(path);
        QStringDecoder decoder(c.encoding);
        const QString text = decoder.decode(after);
        EXPECT_FALSE(decoder.hasError());
        EXPECT_EQ(text, section.arg(end) + QStringLiteral("GPStx\t34") + end + QStringLiteral("Added\tcafé ✓") + end +
                            QStringLiteral("Old\tZürich") + end);
        EXPECT_EQ(ReadSetting(QStringLiteral("Added"), QString()), QStringLiteral("café ✓"));
        EXPECT_EQ(ReadSetting(QStringLiteral("Old"), QString()), QStringLiteral("Zürich"));

        // Without an appended line: the UTF-16 text alone, as it was.
        useStore(wide);
        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("33"));
        EXPECT_EQ(ReadFile(path), wide);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, Utf16SettingsFile, ::testing::Values(Store::File, Store::PerUser),
                         [](const auto& info) { return std::string(info.param == Store::File ? "File" : "PerUser"); });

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
// the link leads to, which becomes its owner's alone as every settings store does, and
// the link stays a link. Both stores.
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
                  QFileDevice::Permissions{});
        EXPECT_EQ(ReadSetting(QStringLiteral("GPStx"), QString()), QStringLiteral("33"));
        EXPECT_EQ(QDir(QFileInfo(link).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".tmp-"),
                  QStringList());
        QFile::remove(link);   // the next test gets a store of its own again
        SetSettingsFilePath(QString());
    }
}

// vlt.ini saved by an editor as UTF-8, with or without its byte-order mark:
// read as UTF-8 (not as "cafÃ©"), and a write keeps the mark and writes UTF-8,
// also a value the code page could hold.
TEST_F(SettingsStore, AUtf8SettingsFileIsReadAsUtf8AndKeepsItsMark) {
    for (const QByteArray mark : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(mark.isEmpty() ? "without a mark" : "with a mark");
        useFile(mark + "File\tcaf\xC3\xA9-Z\xC3\xBCrich.TXT\r\nGPStx\t33\r\n");
        EXPECT_EQ(ReadSetting(QStringLiteral("File"), QString()), QStringLiteral("café-Zürich.TXT"));
        WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
        WriteSetting(QStringLiteral("Operator"), QStringLiteral("José Müller"));
        EXPECT_EQ(ReadFile(iniPath()), mark + "File\tcaf\xC3\xA9-Z\xC3\xBCrich.TXT\r\nGPStx\t34\r\n"
                                              "Operator\tJos\xC3\xA9 M\xC3\xBCller\r\n");
        EXPECT_EQ(ReadSetting(QStringLiteral("Operator"), QString()), QStringLiteral("José Müller"));
    }
}

// What a second start of the program reads: a process of its own, under
// the regional settings of `locale`.
QString ChildRead(const QString& folder, const QString& key, const QString& locale) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(SETTINGS_CHILD), {QStringLiteral("read"), folder, key});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("<no answer>");
    }
    return QString::fromUtf8(child.readAllStandardOutput());
}

class RegionalSettings {
public:
    explicit RegionalSettings(const char* locale) : m_all(qgetenv("LC_ALL")), m_had(qEnvironmentVariableIsSet("LC_ALL")) {
        qputenv("LC_ALL", locale);
    }
    ~RegionalSettings() {
        if (m_had) qputenv("LC_ALL", m_all);
        else qunsetenv("LC_ALL");
    }

private:
    QByteArray m_all;
    bool m_had;
};

// A path reached through an alias folder of this run (a folder whose name
// is not UTF-8, or a UTF-8 folder that holds such a name) is kept by the
// store as the real path, in either store: the file holds the real path's
// own bytes and nothing of the alias folder, and a later read under any
// regional settings gives a path that opens the same file or folder.
class RealPathSetting : public EitherStore {};

TEST_P(RealPathSetting, AnAliasPathIsKeptAsTheRealPathByItsBytes) {
    // One runtime folder for the test program: this run's alias folders stay there to its end.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const struct {
        const char* what;
        QByteArray folder;
    } cases[] = {
        {"Latin-1 folder", "Cartes \xE9t\xE9"},
        {"1251 folder", "\xE2\xFB\xF8\xEA\xE0"},
        {"Shift-JIS folder with a trail byte 5C", "\x95\x5C\x8E\xA6"},
        {"UTF-8 folder beside a Latin-1 name", "Donn\xC3\xA9" "es"},
    };
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const auto removeAll = qScopeGuard([&root] {
        for (const QByteArray& name : {QByteArray("Cartes \xE9t\xE9"), QByteArray("\xE2\xFB\xF8\xEA\xE0"),
                                       QByteArray("\x95\x5C\x8E\xA6"), QByteArray("Donn\xC3\xA9" "es")})
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root + '/' + name)});
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = root + '/' + c.folder;
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        const QByteArray map = folder + "/m.map";
        {
            const int fd = ::open(map.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            // A name Qt cannot spell beside it, so that even a UTF-8 folder
            // is listed through an alias folder.
            const int odd = ::open((folder + "/note \xFF.txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(odd, 0);
            ::close(odd);
        }
        QString aliasFolder = platform::AliasFolderFor(platform::SpellablePath(folder));
        if (aliasFolder.isEmpty()) aliasFolder = QFileInfo(platform::SpellablePath(map)).path();
        const QString aliasMap = aliasFolder + QStringLiteral("/m.map");
        ASSERT_TRUE(platform::IsInAliasFolder(aliasMap));
        ASSERT_TRUE(QFileInfo(aliasMap).isFile());

        const QString path = useStore("[Settings]\r\nGPSspeed\t4800\r\n");
        WriteSetting(QStringLiteral("MapFile"), aliasMap);
        WriteSetting(QStringLiteral("ObjectDrive"), aliasFolder + QLatin1Char('/'));
        const QByteArray stored = ReadFile(path);
        EXPECT_FALSE(stored.contains("velatra-names-")) << stored.toStdString();
        // The per-user store marks a backslash (a Shift-JIS trail byte too) by doubling it.
        const QByteArray line = GetParam() == Store::PerUser ? QByteArray(map).replace("\\", "\\\\") : map;
        // A path whose bytes are UTF-8 is text as any other value (vlt.ini
        // may hold it in its code page); the others are their own bytes.
        if (!platform::IsValidUtf8(map)) EXPECT_TRUE(stored.contains("\nMapFile\t" + line + "\r\n")) << stored.toStdString();
        for (const char* locale : {"C", "pl_PL.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8"}) {
            SCOPED_TRACE(locale);
            RegionalSettings regional(locale);
            const QString mapRead = ReadSetting(QStringLiteral("MapFile"), QString());
            EXPECT_TRUE(QFileInfo(mapRead).isFile()) << mapRead.toStdString();
            EXPECT_EQ(platform::NativePath(mapRead), folder + "/m.map");
            const QString folderRead = ReadSetting(QStringLiteral("ObjectDrive"), QString());
            EXPECT_TRUE(QFileInfo(folderRead).isDir()) << folderRead.toStdString();
            QByteArray folderBytes = platform::NativePath(folderRead);
            if (folderBytes.endsWith('/')) folderBytes.chop(1);
            EXPECT_EQ(folderBytes, folder);
        }
        // Written back unchanged (as the exit writes every setting), it keeps its bytes.
        const QByteArray before = ReadFile(path);
        WriteSetting(QStringLiteral("MapFile"), ReadSetting(QStringLiteral("MapFile"), QString()));
        EXPECT_EQ(ReadFile(path), before);
    }
}

// A store its owner made read-only (0444) is left as it is, however many
// settings the run writes, and named once, at the end; a store he may
// write is written as always.
TEST_P(RealPathSetting, AStoreItsOwnerMadeReadOnlyIsLeftUnwrittenAndNamedOnceAtTheEnd) {
    const QByteArray content = "[Settings]\r\nGPSspeed\t4800\r\nAprsPort\t8000\r\n";
    const QString path = useStore(content);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    KeepSettingsStoresPrivate();
    const QFileDevice::Permissions narrowed = QFile::permissions(path);
    EXPECT_TRUE(narrowed & QFile::ReadOwner);
    EXPECT_FALSE(narrowed & (QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QStringList reports;
    SetSettingsErrorHandler([&](const QString& m) { reports << m; });
    for (int i = 0; i < 70; ++i) WriteSetting(QStringLiteral("Key%1").arg(i), QStringLiteral("changed"));
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
    TellSettingsNotKept();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(path)) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("read-only"))) << reports[0].toStdString();
    TellSettingsNotKept();
    EXPECT_EQ(reports.size(), 1);

    // Made writable again, the next run's writes go in, and nothing is named.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    WriteSetting(QStringLiteral("Key1"), QStringLiteral("changed"));
    TellSettingsNotKept();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(ReadFile(path).contains("Key1\tchanged")) << ReadFile(path).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, RealPathSetting, ::testing::Values(Store::File, Store::PerUser),
                         [](const auto& info) { return std::string(info.param == Store::File ? "File" : "PerUser"); });

// No value of vlt.ini is turned into "?": a path the system's code page
// holds is written in it (code page 1250 under Polish regional settings, as
// that system's editors read it), one it cannot hold is a UTF-8 line, and a
// second start reads every value back as it was written, whatever else the
// file held.
struct KeptValueCase {
    const char* name;
    const char* locale;
    QByteArray before;        // the file before the write
    const char* value;        // UTF-8
    QByteArray storedLine;    // what the file holds for it
    const char* kept;         // the value of the line "Kept" before (UTF-8)
};

class KeptValue : public SettingsStore, public ::testing::WithParamInterface<KeptValueCase> {};

TEST_P(KeptValue, ReadsBackInASecondRun) {
    const KeptValueCase& c = GetParam();
    useFile(c.before);
    const QString value = QString::fromUtf8(c.value);
    {
        RegionalSettings regional(c.locale);
        WriteSetting(QStringLiteral("LastProject"), value);
    }
    const QByteArray file = ReadFile(iniPath());
    EXPECT_TRUE(file.contains("LastProject\t" + c.storedLine + "\r\n")) << file.toStdString();
    EXPECT_FALSE(file.contains('?')) << file.toStdString();
    EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("lastproject"), QString::fromLatin1(c.locale)), value);
    // What the file held before reads as it did.
    EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Kept"), QString::fromLatin1(c.locale)), QString::fromUtf8(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Values, KeptValue,
    ::testing::Values(
        KeptValueCase{"polish_path_in_code_page_1250", "pl_PL.UTF-8", "Kept\tyes\r\n",
                      "/home/u\xC5\xBCytkownik/sieci/\xC5\x82\xC3\xB3" "d\xC5\xBA.net",
                      "/home/u\xBFytkownik/sieci/\xB3\xF3\x64\x9F.net", "yes"},
        KeptValueCase{"cyrillic_and_japanese_under_polish", "pl_PL.UTF-8", "Kept\tyes\r\n",
                      "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xE6\x97\xA5\xE6\x9C\xAC.TXT",
                      "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xE6\x97\xA5\xE6\x9C\xAC.TXT", "yes"},
        KeptValueCase{"cyrillic_in_a_western_file", "C", "Kept\tCaf\xE9\r\n",
                      "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB",
                      "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", "Caf\xC3\xA9"},
        KeptValueCase{"polish_path_in_a_utf8_file", "pl_PL.UTF-8", "Kept\tyes \xE2\x9C\x93\r\n",
                      "/home/u\xC5\xBCytkownik", "/home/u\xC5\xBCytkownik", "yes \xE2\x9C\x93"},
        KeptValueCase{"western_value_in_code_page_1252", "en_US.UTF-8", "Kept\tyes\r\n", "Caf\xC3\xA9", "Caf\xE9", "yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// vlt.ini says in which code page its 8-bit lines are written, and a run
// under any regional settings reads them by it: paths written under Polish
// settings read the same under Russian, C and Japanese ones, a run under
// other settings writes that file's code page too, and a file naming
// another code page by hand is read by it.
TEST_F(SettingsStore, TheSettingsFileIsReadByItsOwnCodePageUnderAnyRegionalSettings) {
    const QString network = QString::fromUtf8("/home/u\xC5\xBCytkownik/sie\xC4\x87.net");
    const QString recent = QString::fromUtf8("/home/u\xC5\xBCytkownik/\xC5\x82\xC3\xB3" "d\xC5\xBA.net");
    useFile("GPStx\t33\r\n");
    {
        RegionalSettings polish("pl_PL.UTF-8");
        WriteSetting(QStringLiteral("LastProject"), network);
        WriteSetting(QStringLiteral("Previous0"), recent);
    }
    const QByteArray file = ReadFile(iniPath());
    EXPECT_TRUE(file.startsWith(";CodePage=1250\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("LastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n")) << file.toStdString();
    for (const char* locale : {"ru_RU.UTF-8", "C", "ja_JP.UTF-8", "pl_PL.UTF-8", "en_US.ISO-8859-1"}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("LastProject"), QString::fromLatin1(locale)), network);
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Previous0"), QString::fromLatin1(locale)), recent);
    }

    // A run under Russian settings writes a Polish path in the file's code
    // page, a Cyrillic one as UTF-8, and keeps the other lines' bytes.
    const QString cyrillic = QString::fromUtf8("/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD/\xD1\x81\xD0\xB5\xD1\x82\xD1\x8C.net");
    {
        RegionalSettings russian("ru_RU.UTF-8");
        WriteSetting(QStringLiteral("Previous1"), recent);
        WriteSetting(QStringLiteral("Previous2"), cyrillic);
    }
    const QByteArray later = ReadFile(iniPath());
    EXPECT_TRUE(later.contains("LastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n")) << later.toStdString();
    EXPECT_TRUE(later.contains("Previous1\t/home/u\xBFytkownik/\xB3\xF3" "d\x9F.net\r\n")) << later.toStdString();
    EXPECT_TRUE(later.contains("Previous2\t" + cyrillic.toUtf8() + "\r\n")) << later.toStdString();
    EXPECT_EQ(later.count(";CodePage="), 1);
    for (const char* locale : {"C", "ja_JP.UTF-8"}) {
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Previous1"), QString::fromLatin1(locale)), recent) << locale;
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Previous2"), QString::fromLatin1(locale)), cyrillic) << locale;
    }

    // A file without the line (an earlier version's) is read by the
    // regional settings, as it always was; one naming a code page by hand
    // is read by that one.
    const struct {
        QByteArray file;
        const char* locale;
        QString expected;
    } cases[] = {
        {"LastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n", "pl_PL.UTF-8", network},
        {"LastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n", "C", QString::fromLatin1("/home/u\xBFytkownik/sie\xE6.net")},
        {";codepage=1251\r\nLastProject\t/home/\xE8\xE2\xE0\xED/\xF1\xE5\xF2\xFC.net\r\n", "pl_PL.UTF-8", cyrillic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        WriteFile(iniPath(), c.file);
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("LastProject"), QString::fromLatin1(c.locale)), c.expected);
    }
}

// A code-page line that names no page the program reads 8-bit lines in (a
// hand edit: a Unicode form, a number no converter knows, no number) is
// left as the user wrote it: the file is read by the regional settings, as
// one without the line, and a write under other settings labels nothing
// with a page its bytes were never written in.
TEST_F(SettingsStore, ACodePageLineTheProgramCannotUseLabelsNothing) {
    const QString network = QString::fromUtf8("/home/u\xC5\xBCytkownik/sie\xC4\x87.net");
    for (const char* mark : {";CodePage=65001", ";CodePage=99999", ";CodePage=abc", ";CodePage=1200"}) {
        SCOPED_TRACE(mark);
        const QByteArray original = QByteArray(mark) + "\r\nLastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n";
        WriteFile(iniPath(), original);
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("LastProject"), QStringLiteral("pl_PL.UTF-8")), network);
        useFile(original);
        {
            RegionalSettings russian("ru_RU.UTF-8");
            WriteSetting(QStringLiteral("GPStx"), QStringLiteral("33"));
        }
        const QByteArray later = ReadFile(iniPath());
        EXPECT_EQ(later.count(";CodePage="), 1) << later.toStdString();
        EXPECT_TRUE(later.startsWith(QByteArray(mark) + "\r\n")) << later.toStdString();
        EXPECT_TRUE(later.contains("LastProject\t/home/u\xBFytkownik/sie\xE6.net\r\n")) << later.toStdString();
        EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("LastProject"), QStringLiteral("pl_PL.UTF-8")), network);
    }
}

// A settings file of an earlier version names no code page: its 8-bit lines
// were written in the regional code page of whoever ran it, which this run
// can only guess at (it reads them by its own). Whatever this run writes, it
// never labels the file with its guess; a value it read and writes back
// unchanged keeps its bytes, under its own key or another (the recent list
// moving down); a new value goes as a UTF-8 line; and the run under the
// regional settings that wrote the file still reads every path as written.
TEST_F(SettingsStore, AnUnmarkedFileOfAnEarlierRunIsNeverLabelledWithAGuess) {
    for (const testsupport::EarlierRegion& f : testsupport::kEarlierRegions) {
        const QString path = QStringLiteral("/home/") + f.folder + QStringLiteral(".net");
        for (const char* locale : {"C", "pl_PL.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8"}) {
            SCOPED_TRACE(std::string(f.name) + " under " + locale);
            const QByteArray written = testsupport::WrittenBy(f, path);
            useFile("GPStx\t33\r\nLastProject\t" + written + "\r\nPrevious0\t" + written + "\r\n");
            {
                RegionalSettings regional(locale);
                const QString read = ReadSetting(QStringLiteral("Previous0"), QString());
                EXPECT_EQ(SettingReadByGuess(QStringLiteral("Previous0")), true);
                EXPECT_FALSE(SettingReadByGuess(QStringLiteral("GPStx")));
                // The exit writes every setting back: the same values, the
                // recent list one place down, a new value.
                WriteSetting(QStringLiteral("GPStx"), QStringLiteral("34"));
                WriteSetting(QStringLiteral("LastProject"), ReadSetting(QStringLiteral("LastProject"), QString()));
                WriteSetting(QStringLiteral("Previous1"), read);
                WriteSetting(QStringLiteral("Previous0"), read);
                WriteSetting(QStringLiteral("Operator"), QStringLiteral("Zoë"));
            }
            const QByteArray after = ReadFile(iniPath());
            EXPECT_EQ(after, "GPStx\t34\r\nLastProject\t" + written + "\r\nPrevious0\t" + written + "\r\nPrevious1\t" +
                                 written + "\r\nOperator\tZo\xC3\xAB\r\n");
            for (const char* key : {"LastProject", "Previous0", "Previous1"})
                EXPECT_EQ(ChildRead(dir.path(), QString::fromLatin1(key), QString::fromLatin1(f.locale)), path) << key;
            EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Operator"), QStringLiteral("C")), QStringLiteral("Zoë"));
        }
    }
}

// The per-user store written by an editor in a code page keeps the same
// rule as vlt.ini: under C as under the regional settings that wrote it,
// the exit writes every value back in its own bytes, the recent list moving
// one place down included, and drops nothing; a new value goes as a UTF-8
// line; and the run under the settings that wrote it reads every path as
// written. The UTF-8 of a misreading ("u\u00BFytkownik") was once written
// back and read so from then on.
TEST_F(SettingsStore, ThePerUserStoreKeepsValuesReadByAGuessInTheirBytes) {
    useRegistry();
    const QString store = platform::RegistryFilePath(ProductTitle());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    for (const testsupport::EarlierRegion& f : testsupport::kEarlierRegions) {
        const QString path = QStringLiteral("/home/") + f.folder + QStringLiteral(".net");
        const QString log = QStringLiteral("/home/") + f.folder + QStringLiteral("/GPS.TXT");
        const QString opened = QStringLiteral("/home/") + f.folder + QStringLiteral("/nowa.net");
        for (const char* locale : {"C", f.locale}) {
            SCOPED_TRACE(std::string(f.name) + " under " + locale);
            const QByteArray written = testsupport::WrittenBy(f, path);
            const QByteArray logBytes = testsupport::WrittenBy(f, log);
            WriteFile(store, "[Settings]\r\nLastProject\t" + written + "\r\nPrevious0\t" + written +
                                 "\r\nGPSlog\t" + logBytes + "\r\n");
            useRegistry();
            {
                RegionalSettings regional(locale);
                const QString recent = ReadSetting(QStringLiteral("Previous0"), QString());
                const QString gpsLog = ReadSetting(QStringLiteral("GPSlog"), QString());
                EXPECT_TRUE(SettingReadByGuess(QStringLiteral("Previous0")));
                EXPECT_TRUE(SettingReadByGuess(QStringLiteral("GPSlog")));
                EXPECT_FALSE(SettingReadByGuess(QStringLiteral("Absent")));
                WriteSetting(QStringLiteral("LastProject"), opened);
                WriteSetting(QStringLiteral("Previous0"), opened);
                WriteSetting(QStringLiteral("Previous1"), recent);
                WriteSetting(QStringLiteral("GPSlog"), gpsLog);
                WriteSetting(QStringLiteral("Operator"), QStringLiteral("Zoë"));
            }
            EXPECT_EQ(ReadFile(store), "[Settings]\r\nLastProject\t" + opened.toUtf8() + "\r\nPrevious0\t" +
                                           opened.toUtf8() + "\r\nGPSlog\t" + logBytes + "\r\nPrevious1\t" +
                                           written + "\r\nOperator\tZo\xC3\xAB\r\n");
            useRegistry();
            RegionalSettings own(f.locale);
            EXPECT_EQ(ReadSetting(QStringLiteral("Previous1"), QString()), path);
            EXPECT_EQ(ReadSetting(QStringLiteral("GPSlog"), QString()), log);
        }
    }
}

// A value read by a guess reads under the other common code pages as their
// regional settings read it, each reading once; the one this run made is
// not among them, and a value that was no guess has none.
TEST_F(SettingsStore, AGuessedValueTellsHowOtherRegionalSettingsReadIt) {
    const testsupport::EarlierRegion& cyrillic = testsupport::kEarlierRegions[1];
    const QString path = QStringLiteral("/home/") + cyrillic.folder + QStringLiteral(".net");
    useFile("Previous0\t" + testsupport::WrittenBy(cyrillic, path) + "\r\nPlain\t/home/a.net\r\n");
    RegionalSettings western("C");
    const QList<SettingReading> readings = SettingOtherReadings(QStringLiteral("Previous0"));
    const QString here = ReadSetting(QStringLiteral("Previous0"), QString());
    QStringList values;
    bool sawCyrillic = false;
    for (const SettingReading& r : readings) {
        EXPECT_NE(r.codePage, 1252);
        EXPECT_NE(r.value, here);
        EXPECT_FALSE(values.contains(r.value)) << r.codePage;
        values << r.value;
        if (r.codePage == 1251) sawCyrillic = r.value == path;
    }
    EXPECT_TRUE(sawCyrillic);
    EXPECT_TRUE(SettingOtherReadings(QStringLiteral("Plain")).isEmpty());
}

// The exit after a network was opened: the recent list moves one place
// down, so the path read from the last 8-bit line of an unmarked file is
// written under the next key after its own line was replaced, and the new
// path goes first. The old path keeps its bytes, the new one goes as UTF-8,
// and the file gains no mark, under the regional settings that wrote it as
// under others. The old path was once written in this run's code page and
// the file marked with it, though this run only guessed that page.
TEST_F(SettingsStore, AGuessedPathMovedDownTheRecentListKeepsItsBytesAndMarksNothing) {
    for (const testsupport::EarlierRegion& f : testsupport::kEarlierRegions) {
        const QString path = QStringLiteral("/home/") + f.folder + QStringLiteral(".net");
        const QString opened = QStringLiteral("/home/") + f.folder + QStringLiteral("/nowa.net");
        for (const char* locale : {"C", f.locale}) {
            SCOPED_TRACE(std::string(f.name) + " under " + locale);
            const QByteArray written = testsupport::WrittenBy(f, path);
            useFile("GPStx\t33\r\nLastProject\t" + written + "\r\nPrevious0\t" + written + "\r\n");
            {
                RegionalSettings regional(locale);
                const QString last = ReadSetting(QStringLiteral("LastProject"), QString());
                const QString recent = ReadSetting(QStringLiteral("Previous0"), QString());
                WriteSetting(QStringLiteral("LastProject"), opened);
                WriteSetting(QStringLiteral("Previous0"), opened);
                WriteSetting(QStringLiteral("Previous1"), recent);
                EXPECT_EQ(ReadSetting(QStringLiteral("Previous1"), QString()), last);
            }
            EXPECT_EQ(ReadFile(iniPath()), "GPStx\t33\r\nLastProject\t" + opened.toUtf8() + "\r\nPrevious0\t" +
                                               opened.toUtf8() + "\r\nPrevious1\t" + written + "\r\n");
            EXPECT_EQ(ChildRead(dir.path(), QStringLiteral("Previous1"), QString::fromLatin1(f.locale)), path);
        }
    }
}

// Two values of an unmarked file whose readings by this run's guessed code
// page coincide: under Japanese settings every lower-case Cyrillic letter
// of code page 1251 before "." is no Shift-JIS character, so ".../вышка.txt"
// and ".../вышки.txt" read the same there. Each is a value of its own: the
// exit writes each back under its own key in its own bytes, and the recent
// list moving one place down (a new network first) keeps each entry's
// bytes, in either store. Under the other settings the readings differ, and
// the same holds.
TEST_F(SettingsStore, TwoGuessedValuesThatReadAlikeKeepTheirOwnBytes) {
    const struct {
        const char* name;
        int codePage;          // the file's
        const char* locale;    // this run's
        bool readAlike;
        QString first, second;
    } cases[] = {
        {"1251 under ja_JP", 1251, "ja_JP.UTF-8", true, QStringLiteral("/home/иван/вышка.txt"),
         QStringLiteral("/home/иван/вышки.txt")},
        {"1250 under ja_JP", 1250, "ja_JP.UTF-8", true, QStringLiteral("/home/sieć.txt"), QStringLiteral("/home/sieč.txt")},
        {"1250 under ru_RU", 1250, "ru_RU.UTF-8", false, QStringLiteral("/home/sieć.txt"), QStringLiteral("/home/sieč.txt")},
        {"932 under pl_PL", 932, "pl_PL.UTF-8", false, QStringLiteral("/home/、.txt"), QStringLiteral("/home/ァ.txt")},
        {"1251 under C", 1251, "C", false, QStringLiteral("/home/иван/вышка.txt"), QStringLiteral("/home/иван/вышки.txt")},
        {"1250 under C", 1250, "C", false, QStringLiteral("/home/sieć.txt"), QStringLiteral("/home/sieč.txt")},
        {"932 under C", 932, "C", false, QStringLiteral("/home/、.txt"), QStringLiteral("/home/ァ.txt")},
    };
    const QString opened = QStringLiteral("/home/nowa.net");
    for (const bool perUser : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (perUser ? " per user" : " vlt.ini"));
            bool fits = false;
            const QByteArray a = platform::EncodeCodePage(c.first, c.codePage, &fits);
            ASSERT_TRUE(fits);
            const QByteArray b = platform::EncodeCodePage(c.second, c.codePage, &fits);
            ASSERT_TRUE(fits);
            const QByteArray head = perUser ? "[Settings]\r\n" : "";
            const QByteArray lines = "GPSlog\t" + a + "\r\nAdrgDrive\t" + b + "\r\nPrevious0\t" + a +
                                     "\r\nPrevious1\t" + b + "\r\n";
            QString store;
            if (perUser) {
                QFile::remove(iniPath());
                useRegistry();
                store = platform::RegistryFilePath(ProductTitle());
                ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
                WriteFile(store, head + lines);
                useRegistry();
            } else {
                useFile(lines);
                store = iniPath();
            }
            {
                RegionalSettings regional(c.locale);
                const QString gps = ReadSetting(QStringLiteral("GPSlog"), QString());
                const QString adrg = ReadSetting(QStringLiteral("AdrgDrive"), QString());
                const QString recent0 = ReadSetting(QStringLiteral("Previous0"), QString());
                const QString recent1 = ReadSetting(QStringLiteral("Previous1"), QString());
                EXPECT_EQ(gps == adrg, c.readAlike);
                EXPECT_EQ(recent0 == recent1, c.readAlike);
                // The exit: every setting under its key, the recent list
                // one place down.
                WriteSetting(QStringLiteral("GPSlog"), gps);
                WriteSetting(QStringLiteral("AdrgDrive"), adrg);
                WriteSettingReadUnder(QStringLiteral("Previous0"), opened, QString());
                WriteSettingReadUnder(QStringLiteral("Previous1"), recent0, QStringLiteral("Previous0"));
                WriteSettingReadUnder(QStringLiteral("Previous2"), recent1, QStringLiteral("Previous1"));
            }
            EXPECT_EQ(ReadFile(store), head + "GPSlog\t" + a + "\r\nAdrgDrive\t" + b + "\r\nPrevious0\t" +
                                           opened.toUtf8() + "\r\nPrevious1\t" + a + "\r\nPrevious2\t" + b +
                                           "\r\n");
        }
    }
}

// A key of other characters than ASCII (a hand edit) whose 8-bit line is
// written back with the value read from it keeps the line's own key bytes:
// the line is still read by the guessed page, in which the key's UTF-8
// bytes would name another key. A value moved under such a key from
// another line goes as a UTF-8 line instead, and so does one whose old
// bytes would read as UTF-8 under its new key.
TEST_F(SettingsStore, AGuessedLineUnderAKeyOfOtherCharactersReadsBackUnderItsKey) {
    const QByteArray file = "\xFF%Key\t\xE9t\xE9\r\n";
    useFile(file);
    RegionalSettings western("C");
    const QString key = QString::fromUtf8("\xC3\xBF%Key");
    const QString value = ReadSetting(key, QString());
    ASSERT_EQ(value, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    WriteSetting(key, value);
    EXPECT_EQ(ReadFile(iniPath()), file);
    EXPECT_EQ(ReadSetting(key, QString()), value);

    const QString other = QString::fromUtf8("Cl\xC3\xA9");
    WriteSetting(other, value);
    EXPECT_EQ(ReadSetting(other, QString()), value);
    EXPECT_EQ(ReadSetting(key, QString()), value);

    // The old key held the line's only byte that is no UTF-8: under another
    // key its value's bytes would read as UTF-8, as other characters.
    useFile("\xFF%Key\t[Se\xEF\xBB\xBFtC\r\n");
    const QString read = ReadSetting(key, QString());
    ASSERT_EQ(read, QString::fromUtf8("[Se\xC3\xAF\xC2\xBB\xC2\xBFtC"));
    WriteSetting(QStringLiteral("Plain"), read);
    EXPECT_EQ(ReadSetting(QStringLiteral("Plain"), QString()), read);
    EXPECT_EQ(ReadSetting(key, QString()), read);
}

// A file that names its code page, or holds no 8-bit line, is the run's to
// write in: its values read the same under any regional settings, so none
// is a guess.
TEST_F(SettingsStore, AValueOfAMarkedOrUtf8FileIsNoGuess) {
    for (const QByteArray& file : {QByteArray(";CodePage=1250\r\nLastProject\t/home/u\xBFytkownik\r\n"),
                                   QByteArray("LastProject\t/home/u\xC5\xBCytkownik\r\n")}) {
        useFile(file);
        RegionalSettings regional("ru_RU.UTF-8");
        EXPECT_EQ(ReadSetting(QStringLiteral("LastProject"), QString()), QStringLiteral("/home/użytkownik"));
        EXPECT_FALSE(SettingReadByGuess(QStringLiteral("LastProject")));
    }
    // The per-user store: no vlt.ini in the program folder.
    ASSERT_TRUE(QFile::remove(iniPath()));
    useRegistry();
    EXPECT_FALSE(SettingReadByGuess(QStringLiteral("LastProject")));
}

// Logins drawn at random with passwords of every class (digits first, "#",
// "?", "/", "@", ":", quotes, blanks, escapes, CJK), in download sites and
// proxy settings: the settings file is for its owner only from the first
// byte on whatever it holds, the start-up narrows one an editor left
// readable, and once the value is read no 3-character piece of the password
// reaches a message about it.
TEST_F(SettingsStore, EveryStoredLoginIsPrivateAndNeverShown) {
    testsupport::LoginGenerator generator(1217);
    constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther;
    constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const char* const keys[] = {"SRTMinternetPath", "LCVinternetPath", "Proxyname"};
    QString boxed;
    SetMessageResponder([&boxed](const QString& text, int) {
        boxed = text;
        return MsgResult::Ok;
    });
    for (int n = 0; n < 300; ++n) {
        const bool login = n % 3 != 0;
        const testsupport::DrawnAddress d = generator.next(login);
        const QString key = QString::fromLatin1(keys[n % 3]);
        SCOPED_TRACE(d.address.toStdString());
        platform::ForgetSecrets();
        useFile("GPStx\t33\r\n");
        QFile::setPermissions(iniPath(), kShared);
        WriteSetting(key, d.address);
        EXPECT_EQ(QFile::permissions(iniPath()) & kShared, kPrivate);
        // A later run: the file as an editor left it, made private by the
        // start-up, its value read.
        platform::ForgetSecrets();
        QFile::setPermissions(iniPath(), kShared);
        KeepSettingsStoresPrivate();
        EXPECT_EQ(QFile::permissions(iniPath()) & kShared, kPrivate);
        ASSERT_EQ(ReadSetting(key, QString()), d.address);
        const QString text = generator.sentence(d.address);
        ShowMessage(text);
        if (!login) {
            EXPECT_EQ(boxed, text);
            continue;
        }
        QString expected = text;
        expected.replace(d.address, d.shown);
        for (const QString& password : {d.password, QUrl::fromPercentEncoding(d.password.toUtf8())})
            for (qsizetype i = 0; i + 3 <= password.size(); ++i) {
                const QString piece = password.mid(i, 3);
                if (!expected.contains(piece)) {
                    ASSERT_FALSE(boxed.contains(piece)) << boxed.toStdString();
                }
            }
    }
    SetMessageResponder({});
    platform::ForgetSecrets();
}

// Whatever a setting holds (an address with a password, a download site of
// either tile kind, a proxy, or no password at all), a write leaves its
// store readable by its owner only, in either store; a file an editor left
// readable is closed by the start-up, before any value is read. Nothing
// about privacy is guessed from the values.
TEST_F(SettingsStore, AStoredPasswordMakesTheStorePrivate) {
    const struct {
        const char* key;
        const char* value;
        bool secret;
    } cases[] = {
        {"SRTMinternetPath", "http://tiles:TopSecret@127.0.0.1/srtm/", true},
        {"SRTMinternetPath", "http://tiles:Top/Secret@127.0.0.1/srtm/", true},
        {"LCVinternetPath", "ftp://cover:pw@ftp.example/land/", true},
        {"Proxyname", "club:s3cret@proxy.lan:3128", true},
        {"Proxyname", "http://club:s%40cret@proxy.lan:3128", true},
        {"SRTMinternetPath", "bob:Top/Secret@host/path", true},
        {"SRTMinternetPath", "http://host:8080/files/", false},
        {"Operator", "someone@example.org", false},
        {"LCVinternetPath", "http://host/files/a@b.zip", false},
        // A password holding a blank, ": " or "@" and then "?", with or
        // without a scheme; a port and an "@" in the path hold none.
        {"SRTMinternetPath", "bob:Top Secret@host/x", true},
        {"SRTMinternetPath", "http://bob:pa: ss@host/x", true},
        {"SRTMinternetPath", "https://anna:Summer@2024?x@maps.example.org/tiles/", true},
        {"SRTMinternetPath", "http://127.0.0.1:18950/tiles@2x/", false},
    };
    constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther;
    constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const bool registry : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(registry ? "per-user: " : "vlt.ini: ") + c.key + " " + c.value);
            const QString path = registry ? platform::RegistryFilePath(ProductTitle()) : iniPath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            WriteFile(path, registry ? QByteArray("[Settings]\nGPStx\t33\n") : QByteArray("GPStx\t33\r\n"));
            QFile::setPermissions(path, kShared);
            if (registry) useRegistry();
            else ASSERT_EQ(ChooseSettingsStore(dir.path()), iniPath());
            WriteSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
            EXPECT_EQ(QFile::permissions(path) & (kShared | others), kPrivate);

            // The same value put there by an editor, the file left readable:
            // the start-up closes the file.
            QFile::setPermissions(path, kShared);
            KeepSettingsStoresPrivate();
            EXPECT_EQ(QFile::permissions(path) & kShared, kPrivate);
            EXPECT_EQ(ReadSetting(QString::fromLatin1(c.key), QString()), QString::fromLatin1(c.value));
            QFile::remove(path);
            SetSettingsFilePath(QString());
        }
    }
}

// The first save of a password never lets others read it, not for a
// moment: at every step of the save (the temporary file made, its
// permissions set, written, flushed, renamed into place) the file holding
// the new bytes is for its owner only, in either store, whether the store
// was there (readable by all) or is made by this save; so is a save without
// a password.
TEST_F(SettingsStore, AFirstPasswordIsNeverReadableByOthersWhileItIsSaved) {
    const struct {
        const char* name;
        bool registry;
        bool existing;
        const char* value;
        bool secret;
    } cases[] = {
        {"vlt.ini readable by all", false, true, "http://tiles:TopSecret@127.0.0.1/srtm/", true},
        {"vlt.ini made by the save", false, false, "ftp://cover:pw@ftp.example/land/", true},
        {"per-user store readable by all", true, true, "club:s3cret@proxy.lan:3128", true},
        {"per-user store made by the save", true, false, "http://tiles:TopSecret@127.0.0.1/srtm/", true},
        {"vlt.ini, no password", false, true, "http://127.0.0.1:8080/srtm/", false},
        {"per-user store, no password", true, true, "http://host/files/", false},
    };
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther;
    constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const mode_t umaskBefore = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.registry ? platform::RegistryFilePath(ProductTitle()) : iniPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (c.registry) {
            if (c.existing) WriteFile(path, "[Settings]\nGPStx\t33\n");
            useRegistry();
        } else {
            WriteFile(path, "GPStx\t33\r\n");
            ASSERT_EQ(ChooseSettingsStore(dir.path()), iniPath());
            if (!c.existing) QFile::remove(path);
        }
        if (c.existing) QFile::setPermissions(path, kShared);

        QStringList seen;   // "<step>: <who may read it>"
        platform::SetSaveStepWatcher([&seen](const QString& step) {
            seen << QStringLiteral("%1: %2").arg(QFileInfo(step).fileName()).arg(int(QFile::permissions(step) & kOthers), 0, 16);
        });
        WriteSetting(QStringLiteral("SRTMinternetPath"), QString::fromLatin1(c.value));
        platform::SetSaveStepWatcher({});

        // Made, permissions set, written, flushed, renamed.
        ASSERT_EQ(seen.size(), 5) << seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(seen.last().startsWith(QFileInfo(path).fileName() + QLatin1Char(':')));
        for (qsizetype i = 1; i < seen.size(); ++i) {
            SCOPED_TRACE(seen[i].toStdString());
            // The first step is mkstemp's own 0600, whatever the file becomes.
            EXPECT_TRUE(seen[i].endsWith(QStringLiteral(": 0")));
        }
        EXPECT_TRUE(seen.first().endsWith(QStringLiteral(": 0"))) << seen.first().toStdString();
        EXPECT_EQ(ReadSetting(QStringLiteral("SRTMinternetPath"), QString()), QString::fromLatin1(c.value));
        QFile::remove(path);
        SetSettingsFilePath(QString());
    }
    ::umask(umaskBefore);
}

} // namespace
