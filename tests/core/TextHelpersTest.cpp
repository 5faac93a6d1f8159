#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/ReadableText.h"
#include "core/SystemText.h"
#include "core/TempFiles.h"
#include "core/XmlText.h"

#include "core/NumberBox.h"
#include "core/TextBoxHelpers.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <set>

namespace {

struct SplitCase {
    const char* name;
    QString line;
    int mode;
    int tableSize;
    int expectedCount;
    QStringList expectedFields;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class DelimitedLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DelimitedLine, SplitsAsTheFileFormatsNeed) {
    const SplitCase& c = GetParam();
    QStringList fields(c.tableSize);
    EXPECT_EQ(SplitDelimitedLine(c.line, fields, c.mode), c.expectedCount);
    EXPECT_EQ(fields, c.expectedFields);
}

const QString q = QStringLiteral("\"");

INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedLine,
    ::testing::Values(
        SplitCase{"comma_quoted_separator", "a,\"b,c\",d", kDelimComma, 4, 3, {"a", "b,c", "d", ""}},
        SplitCase{"comma_two_quotes_empty", "\"\",x", kDelimComma, 2, 2, {"", "x"}},
        SplitCase{"comma_doubled_quote", "\"a\"\"b\"", kDelimComma, 1, 1, {"a\"b"}},
        SplitCase{"comma_quote_mid_field_kept", "x\"y,z\"", kDelimComma, 2, 1, {"x\"y,z\"", ""}},
        SplitCase{"semicolon", "1;2;;4", kDelimSemicolon, 4, 4, {"1", "2", "", "4"}},
        SplitCase{"semicolon_ignores_commas", "1,5;\"2;3\"", kDelimSemicolon, 2, 2, {"1,5", "2;3"}},
        SplitCase{"tab_keeps_quotes", "\"a\"\t\"b\tc", kDelimTab, 3, 3, {"\"a\"", "\"b", "c"}},
        SplitCase{"tab_empty_line", "", kDelimTab, 2, 1, {"", ""}},
        SplitCase{"trailing_empty_field", "a,b,", kDelimComma, 3, 3, {"a", "b", ""}},
        SplitCase{"more_fields_than_table", "1,2,3,4,5", kDelimComma, 2, 5, {"1", "2"}},
        SplitCase{"lone_quote_field_empty", "\",x", kDelimComma, 2, 1, {"\",x", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadDelimitedLineFile, ReadsLinesOfAnyLineEndAndStopsEmptyAtTheEnd) {
    QByteArray bytes("a\tb\r\nc\nd\re\xb0\r\n");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList fields(2);
    EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab), 2);
    EXPECT_EQ(fields, (QStringList{"a", "b"}));
    EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab), 1);
    EXPECT_EQ(fields[0], "c");
    EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab), 1);
    EXPECT_EQ(fields[0], "d");
    EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab), 1);
    EXPECT_EQ(fields[0], QString::fromUtf8("e\u00b0"));   // code page 1252 degree sign
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab), 1);
    EXPECT_EQ(fields, (QStringList{"", ""}));
}

// Each line's end as the file holds it (CR LF, LF, a lone CR before text,
// none on a last line without one), with the line's own bytes, in 8-bit
// text and in UTF-16 units, so that a writer can give both back.
TEST(ReadDelimitedLineFile, EachLineTellsItsBytesAndItsEnd) {
    auto utf16le = [](const QByteArray& latin1) {
        QByteArray out;
        for (const char c : latin1) out += QByteArray(1, c) + QByteArray(1, '\0');
        return out;
    };
    const QByteArray lines[] = {"a b ", "c", "", "d", "\xE9"};
    const QByteArray ends[] = {"\r\n", "\n", "\r", "\r\n", ""};
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16 LE" : "8-bit");
        QByteArray bytes = utf16 ? QByteArray("\xFF\xFE") : QByteArray();
        for (std::size_t i = 0; i < std::size(lines); ++i)
            bytes += utf16 ? utf16le(lines[i] + ends[i]) : lines[i] + ends[i];
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            QByteArray lineBytes, lineEnd("x");
            ReadTextLine(buffer, TextEncoding::Outside, nullptr, &lineBytes, &lineEnd);
            EXPECT_EQ(lineBytes, utf16 ? utf16le(lines[i]) : lines[i]) << "line " << i + 1;
            EXPECT_EQ(lineEnd, utf16 ? utf16le(ends[i]) : ends[i]) << "line " << i + 1;
        }
        EXPECT_TRUE(buffer.atEnd());
    }
}

// A text file an editor saved as UTF-8 with a byte-order mark: the mark is
// passed over and every line read as UTF-8; without the mark a line that is
// not UTF-8 is in the code page, and a mark later in the file (two files
// joined) is UTF-8's own and shows as nothing.
TEST(ReadDelimitedLineFile, AByteOrderMarkMakesTheFileUtf8) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBFVelatra Labels\r\nFF,1,2,Z\xC3\xBCrich \xE2\x9C\x93\r\n",
         {"Velatra Labels", QStringLiteral("FF,1,2,Z\u00FCrich \u2713")}},
        {"Velatra Labels\r\nFF,1,2,Z\xFCrich\r\n", {"Velatra Labels", QStringLiteral("FF,1,2,Z\u00FCrich")}},
        {"a\n\xEF\xBB\xBF" "b\n", {"a", QStringLiteral("b")}},
        {"\xEF\xBB\xBF", {""}},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QStringList read;
        do read << ReadTextLine(buffer);
        while (!buffer.atEnd());
        EXPECT_EQ(read, c.lines);
        // Read again from the start: the same lines.
        buffer.seek(0);
        EXPECT_EQ(ReadTextLine(buffer), c.lines.front());
        // The whole file at once reads alike.
        EXPECT_EQ(DecodeTextFile(c.bytes).split(QStringLiteral("\r\n")).front().split('\n').front(),
                  c.lines.front());
    }
}

// The regional settings of one case (LC_ALL, which the program asks first),
// put back afterwards.
class RegionalSettings {
public:
    explicit RegionalSettings(const char* locale) {
        if (const char* kept = std::getenv("LC_ALL")) m_kept = kept;
        m_had = std::getenv("LC_ALL") != nullptr;
        setenv("LC_ALL", locale, 1);
    }
    ~RegionalSettings() {
        if (m_had) setenv("LC_ALL", m_kept.c_str(), 1);
        else unsetenv("LC_ALL");
    }
    RegionalSettings(const RegionalSettings&) = delete;
    RegionalSettings& operator=(const RegionalSettings&) = delete;

private:
    std::string m_kept;
    bool m_had = false;
};

struct MarkedFileCase {
    const char* name;
    const char* locale;   // the user's regional settings
    QByteArray line;      // a line typed in an editor of their code page
    QString letters;      // what it says
};

void PrintTo(const MarkedFileCase& c, std::ostream* os) { *os << c.name; }

class MarkedFileWithAn8BitLine : public ::testing::TestWithParam<MarkedFileCase> {};

// A file an editor saved as UTF-8 with a byte-order mark, and one line added to it
// in an editor of the regional code page: the line reader reads the same letters as
// the whole file read at once, whatever encoding the reader asks for (one that asks
// for UTF-8, as the unit import and the language file do, included); the file's other
// lines stay UTF-8.
TEST_P(MarkedFileWithAn8BitLine, ReadsTheSameLettersLineByLineAndWhole) {
    const MarkedFileCase& c = GetParam();
    const RegionalSettings regional(c.locale);
    const QByteArray bytes = "\xEF\xBB\xBFName\tPlace\r\n" + c.line + "\t1\r\nZ\xC3\xBCrich\t2\r\n";
    const struct {
        const char* name;
        TextEncoding encoding;
    } readers[] = {{"outside", TextEncoding::Outside}, {"UTF-8", TextEncoding::Utf8}, {"1252", TextEncoding::Cp1252}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QStringList byLine;
        std::vector<bool> inCodePage;
        while (!buffer.atEnd()) {
            bool codePage = false;
            byLine << ReadTextLine(buffer, reader.encoding, &codePage);
            inCodePage.push_back(codePage);
        }
        QStringList whole = DecodeTextFile(bytes, reader.encoding).split(QStringLiteral("\r\n"));
        ASSERT_EQ(whole.takeLast(), QString());
        EXPECT_EQ(byLine, whole);
        ASSERT_EQ(byLine.size(), 3);
        EXPECT_EQ(byLine[0], QStringLiteral("Name\tPlace"));
        EXPECT_EQ(byLine[2], QStringLiteral("Z\u00FCrich\t2"));
        EXPECT_EQ(inCodePage, (std::vector<bool>{false, true, false}));
        // A format fixed to 1252 reads 1252; the others the user's code page.
        if (reader.encoding != TextEncoding::Cp1252) EXPECT_EQ(byLine[1], c.letters + QStringLiteral("\t1"));
        // Split into fields, the same.
        buffer.seek(0);
        QStringList fields(2);
        ReadDelimitedLine(buffer, fields, kDelimTab, reader.encoding);
        EXPECT_EQ(ReadDelimitedLine(buffer, fields, kDelimTab, reader.encoding), 2);
        EXPECT_EQ(fields[0] + QStringLiteral("\t1"), byLine[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, MarkedFileWithAn8BitLine,
    ::testing::Values(MarkedFileCase{"cp1252", "fr_FR.UTF-8", "Z\xFCrich", QStringLiteral("Z\u00FCrich")},
                      MarkedFileCase{"cp1250", "pl_PL.UTF-8", "\xA3\xF3\x64\x9F", QStringLiteral("\u0141\u00F3d\u017A")},
                      MarkedFileCase{"cp1251", "ru_RU.UTF-8", "\xCC\xEE\xF1\xEA\xE2\xE0",
                                     QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430")},
                      MarkedFileCase{"cp1253", "el_GR.UTF-8", "\xC1\xE8\xDE\xED\xE1",
                                     QStringLiteral("\u0391\u03B8\u03AE\u03BD\u03B1")},
                      MarkedFileCase{"cp1254", "tr_TR.UTF-8", "\xDDzmir", QStringLiteral("\u0130zmir")},
                      MarkedFileCase{"cp1255", "he_IL.UTF-8", "\xF9\xEC\xE5\xED",
                                     QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
                      MarkedFileCase{"cp932", "ja_JP.UTF-8", "\x93\x8C\x8B\x9E", QStringLiteral("\u6771\u4EAC")}),
    [](const auto& info) { return std::string(info.param.name); });

// A file reached through a device that hands over one byte a read (a slow
// link, a decompressing stream): its byte-order mark still decides.
class ByteByByteDevice : public QIODevice {
public:
    explicit ByteByByteDevice(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool seek(qint64 pos) override {
        if (pos < 0 || pos > bytes_.size()) return false;
        at_ = pos;
        return QIODevice::seek(pos);
    }
    qint64 size() const override { return bytes_.size(); }
    bool atEnd() const override { return QIODevice::atEnd() && at_ >= bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (maxSize <= 0) return 0;
        if (at_ >= bytes_.size()) return -1;
        *data = bytes_[at_++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

TEST(ReadDelimitedLineFile, TheMarkIsFoundWhenEachReadHandsOverOneByte) {
    const QString accented = QStringLiteral("Z\u00FCrich \u6771\u4EAC");
    auto utf16 = [&](bool bigEndian) {
        QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : QStringLiteral("Velatra Labels\r\n") + accented + QStringLiteral("\r\n")) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"UTF-16 LE", utf16(false), {"Velatra Labels", accented}},
        {"UTF-16 BE", utf16(true), {"Velatra Labels", accented}},
        {"UTF-8 mark", "\xEF\xBB\xBFVelatra Labels\r\n" + accented.toUtf8() + "\r\n", {"Velatra Labels", accented}},
        // No mark: the first bytes are read as the line's own.
        {"no mark", "Ve\r\nab\r\n", {"Ve", "ab"}},
        {"two bytes", "ab", {"ab"}},
    };
    for (const auto& c : cases) {
        for (const auto mode : {QIODevice::ReadOnly | QIODevice::Unbuffered, QIODevice::OpenMode(QIODevice::ReadOnly)}) {
            ByteByByteDevice device(c.bytes);
            ASSERT_TRUE(device.open(mode));
            QStringList read;
            while (!device.atEnd()) read << ReadTextLine(device);
            EXPECT_EQ(read, c.lines) << c.name << (mode & QIODevice::Unbuffered ? " unbuffered" : " buffered");
        }
    }
}

// A loop asking TextLinesLeft reads a file that holds only its mark as the
// empty file it is, and every other file as a loop on atEnd() would.
TEST(ReadDelimitedLineFile, AFileOfNothingButItsMarkHasNoLines) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"empty", "", {}},
        {"UTF-8 mark", "\xEF\xBB\xBF", {}},
        {"UTF-16 LE mark", "\xFF\xFE", {}},
        {"UTF-16 BE mark", "\xFE\xFF", {}},
        {"mark and a line end", "\xEF\xBB\xBF\r\n", {""}},
        {"mark and a letter", "\xEF\xBB\xBFx", {"x"}},
        {"no mark", "a\r\nb", {"a", "b"}},
        {"a mark after the first line", "\r\n\xEF\xBB\xBF", {"", ""}},
    };
    for (const auto& c : cases) {
        for (const auto mode : {QIODevice::ReadOnly | QIODevice::Unbuffered, QIODevice::OpenMode(QIODevice::ReadOnly)}) {
            ByteByByteDevice device(c.bytes);
            ASSERT_TRUE(device.open(mode));
            QStringList read;
            while (TextLinesLeft(device)) read << ReadTextLine(device);
            EXPECT_EQ(read, c.lines) << c.name << (mode & QIODevice::Unbuffered ? " unbuffered" : " buffered");
        }
    }
}

TEST(PathParts, DirectoryAndFileName) {
    struct Case {
        QString path, directory, file;
    };
    const Case cases[] = {
        {"/home/u/net/Demo.NET", "/home/u/net/", "Demo.NET"},
        {"  /tmp/x.map  ", "/tmp/", "x.map"},
        {"Demo.net", "", "Demo.net"},
        {"/home/u/", "/home/u/", ""},
        {"C:\\maps\\a.map", "C:\\maps\\", "a.map"},
        {"/srv/a:b.net", "/srv/", "a:b.net"},   // a colon is part of a Linux name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path.toStdString();
        EXPECT_EQ(FileNameOf(c.path), c.file) << c.path.toStdString();
    }
}

TEST(TextHelpers, FixDecimalPointUnderADecimalCommaLocale) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QString text = QLocale().toString(45.5);
    ASSERT_EQ(text, QStringLiteral("45,5"));
    FixDecimalPoint(text);
    EXPECT_EQ(text, QStringLiteral("45.5"));
    EXPECT_EQ(FormatNumber(3.14159, QStringLiteral("0.00")), QStringLiteral("3,14"));
    QLocale::setDefault(QLocale::c());
}

// The writers of requests and files that must hold "." take the mark the
// program's own number texts carry under every language back to ".".
TEST(TextHelpers, FixDecimalPointTakesEveryLanguagesMark) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
    };
    for (const Case& c : {Case{QLocale::French, QLocale::France}, Case{QLocale::German, QLocale::Switzerland},
                          Case{QLocale::Arabic, QLocale::Egypt}, Case{QLocale::Persian, QLocale::Iran},
                          Case{QLocale::English, QLocale::UnitedStates}}) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        SCOPED_TRACE(QLocale().name().toStdString());
        QString text = FormatSigned(-73.25, QStringLiteral("000.00000"));
        FixDecimalPoint(text);
        EXPECT_EQ(text, QStringLiteral("-073.25000"));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(TextHelpers, XmlEscapeAllFiveEntities) {
    EXPECT_EQ(XmlEscape(QStringLiteral("a&b<c>d'e\"f")),
              QStringLiteral("a&amp;b&lt;c&gt;d&apos;e&quot;f"));
}

TEST(TextHelpers, HexToInt) {
    EXPECT_EQ(HexToInt(QStringLiteral("ff")), 255);
    EXPECT_EQ(HexToInt(QStringLiteral("FF")), 255);
    EXPECT_EQ(HexToInt(QString()), 0);
    EXPECT_EQ(HexToInt(QStringLiteral("FFFFFFFF")), -1);
    EXPECT_EQ(HexToInt(QStringLiteral("7fffffff")), 2147483647);
}

TEST(TextHelpers, NumberFormats) {
    struct Case {
        double x;
        QString pattern, expected;
    };
    const Case cases[] = {
        {3.14159, "0.0", "3.1"},      {2.25, "0.0", "2.3"},       {5, "000.00000", "005.00000"},
        {-7.25, "0.0dBm", "-7.3dBm"}, {12.3456, "0.000km", "12.346km"}, {1234.5, "0", "1235"},
        {-0.04, "0.0", "0.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.x, c.pattern), c.expected) << c.x;
    // The sign follows the value, not the rounded digits.
    EXPECT_EQ(FormatSigned(-0.04, QStringLiteral("0.0")), QStringLiteral("-0.0"));
    EXPECT_EQ(FormatSigned(2.5, QStringLiteral("0.0")), QStringLiteral("2.5"));
}

TEST(TextHelpers, TempFileNamesAreUniqueAndCreatedPrivately) {
    std::set<QString> names;
    for (int i = 0; i < 20; ++i) {
        const QString name = TempFileName(QStringLiteral("bmp"));
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(names.insert(name).second);
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists());   // created, so nobody else can take the name
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("vltmp")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".bmp")));
        EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    }
    for (const QString& n : names) QFile::remove(n);
}

// Messages about a temporary file name what it stands for instead, whether
// they quote its whole path or its bare name.
TEST(TextHelpers, TempFileNamesInMessagesBecomeTheShownName) {
    const QString temp = QStringLiteral("/tmp/vltmpAbC123.png");
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"/tmp/vltmpAbC123.png: the data received is not a png file", "7/66/44.png: the data received is not a png file"},
        {"vltmpAbC123.png: cut short", "7/66/44.png: cut short"},
        {"http://host/7/66/44.png: the server answered with status 404",
         "http://host/7/66/44.png: the server answered with status 404"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameTempFileAs(QString::fromUtf8(c.message), temp, QStringLiteral("7/66/44.png")),
                  QString::fromUtf8(c.shown))
            << c.message;
    EXPECT_EQ(NameTempFileAs(QStringLiteral("a: b"), QString(), QStringLiteral("x")), QStringLiteral("a: b"));
}

TEST(TextHelpers, ListFilesSortedIgnoresLetterCase) {
    QTemporaryDir dir;
    for (const char* name : {"b.ico", "A.ICO", "c.txt", "a2.ico"})
        testsupport::WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    QStringList names{"untouched"};
    EXPECT_EQ(ListFilesSorted(dir.path(), QStringLiteral("*.ico"), names, false), 3);
    EXPECT_EQ(names, (QStringList{"A.ICO", "a2.ico", "b.ico"}));
    EXPECT_EQ(ListFilesSorted(dir.path(), QStringLiteral("*.ico"), names, true), 3);
    EXPECT_EQ(names[0], dir.path() + QStringLiteral("/A.ICO"));
    QStringList kept{"kept"};
    EXPECT_EQ(ListFilesSorted(dir.path(), QStringLiteral("*.none"), kept, false), 0);
    EXPECT_EQ(kept, QStringList{"kept"});
}

TEST(TextHelpers, MachineIdIsUpperCaseHex) {
    const QString id = MachineIdHex();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(id, id.toUpper());
    bool ok = false;
    id.toULongLong(&ok, 16);
    EXPECT_TRUE(ok);
}

// Either decimal point reads as one: a number is never silently another.
TEST(ParseUserNumber, EitherDecimalPointAndNothingElse) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale c = QLocale::c();
    const struct {
        const char* text;
        const QLocale* locale;
        std::optional<double> value;
    } cases[] = {
        {"0.005", &german, 0.005},  // German grouping once made this 5
        {"1,5", &c, 1.5},           // a "." locale once made this 0
        {"9,5", &german, 9.5},
        {" -12.25 ", &c, -12.25},
        {"+3", &c, 3.0},
        {"1e-3", &german, 0.001},
        {"2E5", &c, 2e5},
        {".5", &c, 0.5},
        {"5.", &c, 5.0},
        {"1.234,5", &german, 1234.5},   // the locale's own grouping, in its places
        {"1,234.5", &english, 1234.5},
        {"0,0,5", &german, std::nullopt},
        {"1.2.3", &c, std::nullopt},
        {"", &c, std::nullopt},
        {"-", &c, std::nullopt},
        {"12abc", &c, std::nullopt},
        {"1e", &c, std::nullopt},
        {"1e999", &c, std::nullopt},
        {"1e-999", &c, 0.0},
        {"nan", &c, std::nullopt},
        {"inf", &c, std::nullopt},
    };
    for (const auto& k : cases) {
        const std::optional<double> v = ParseUserNumber(QString::fromLatin1(k.text), *k.locale);
        ASSERT_EQ(v.has_value(), k.value.has_value()) << k.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *k.value) << k.text;
        }
    }
}

// What a user of Arabic or Persian types, and what their language writes:
// its own digits, its decimal mark, its signs with the direction marks
// around them, its grouping in its places. "." and "," stay decimal points.
TEST(ParseUserNumber, TheLanguagesOwnDigitsSignsAndMarks) {
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char* name;
        const char16_t* text;
        const QLocale* locale;
        std::optional<double> value;
    } cases[] = {
        {"arabic digits and mark", u"\u0663\u0667\u066B\u0665", &arabic, 37.5},
        {"arabic minus", u"\u061C-\u0665", &arabic, -5.0},
        {"arabic plus", u"\u061C+\u0665", &arabic, 5.0},
        {"ascii digits, arabic mark", u"37\u066B5", &arabic, 37.5},
        {"ascii point under arabic", u"37.5", &arabic, 37.5},
        {"ascii comma under arabic", u"37,5", &arabic, 37.5},
        {"arabic grouping", u"\u0661\u066C\u0662\u0663\u0664\u066B\u0665", &arabic, 1234.5},
        {"arabic grouping, minus", u"\u061C-1\u066C234", &arabic, -1234.0},
        {"arabic grouping out of place", u"\u0661\u066C\u0662\u0663\u066B\u0665", &arabic, std::nullopt},
        {"arabic exponent", u"\u0661\u0627\u0633\u061C-\u0663", &arabic, 0.001},
        {"persian digits and mark", u"\u06F3\u06F7\u066B\u06F5", &persian, 37.5},
        {"persian minus", u"\u200E\u2212\u06F5", &persian, -5.0},
        {"persian exponent", u"\u06F1\u00D7\u06F1\u06F0^\u06F3", &persian, 1000.0},
        {"persian grouping", u"\u06F1\u066C\u06F2\u06F3\u06F4", &persian, 1234.0},
        {"a paste with direction marks", u"\u200F12.5\u200F", &german, 12.5},
        {"the arabic mark in any language", u"2\u066B5", &german, 2.5},
        {"two marks", u"1\u066B2\u066B3", &arabic, std::nullopt},
        {"a mark and a point", u"1\u066B2.3", &arabic, std::nullopt},
        {"direction marks alone", u"\u200E\u200F", &persian, std::nullopt},
        {"a sign alone", u"\u061C-", &arabic, std::nullopt},
        {"letters after", u"\u0665x", &arabic, std::nullopt},
    };
    for (const auto& k : cases) {
        const std::optional<double> v = ParseUserNumber(QString::fromUtf16(k.text), *k.locale);
        ASSERT_EQ(v.has_value(), k.value.has_value()) << k.name;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *k.value) << k.name;
        }
    }
}

// The two rules every reader of the program uses, over one table: the
// whole text (files and settings, no locale) and the leading number (the
// few foreign formats listed beside the rule).
TEST(NumberRules, WholeTextAndLeadingNumber) {
    const struct {
        const char* name;
        QString text;
        std::optional<double> whole;
        double leading;
    } cases[] = {
        {"point", QStringLiteral("45.123"), 45.123, 45.123},
        {"comma", QStringLiteral("45,123"), 45.123, 45},   // the leading rule knows only "."
        {"blanks around", QStringLiteral("  -73.500 "), -73.5, -73.5},
        {"tab and no-break blanks around", QStringLiteral("\t\u00a012\u00a0"), 12.0, 0},   // the leading rule skips " " only
        {"plus", QStringLiteral("+7"), 7.0, 7},
        {"minus sign", QStringLiteral("\u22123.5"), -3.5, 0},
        {"exponent", QStringLiteral("1.5E-3"), 0.0015, 0.0015},
        {"exponent sign only", QStringLiteral("2e+"), std::nullopt, 2},
        {"arabic-indic digits", QStringLiteral("\u0663\u0667.\u0665"), 37.5, 0},
        {"fullwidth digits", QStringLiteral("\uff11\uff12"), 12.0, 0},
        {"superscript is no digit", QStringLiteral("2\u00b2"), std::nullopt, 2},
        {"unit after", QStringLiteral("25.5x"), std::nullopt, 25.5},
        {"blank inside", QStringLiteral("1 000"), std::nullopt, 1000},
        {"two points", QStringLiteral("1.000.000"), std::nullopt, 1},
        {"grouped", QStringLiteral("1,000.5"), std::nullopt, 1},
        {"empty", QString(), std::nullopt, 0},
        {"sign alone", QStringLiteral("-"), std::nullopt, 0},
        {"nan", QStringLiteral("nan"), std::nullopt, 0},
        {"inf", QStringLiteral("inf"), std::nullopt, 0},
        {"beyond double", QStringLiteral("1e400"), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> whole = ReadNumber(c.text, NumberRule::WholeText);
        ASSERT_EQ(whole.has_value(), c.whole.has_value()) << c.name;
        if (whole) EXPECT_DOUBLE_EQ(*whole, *c.whole) << c.name;
        EXPECT_EQ(ParseFileNumber(c.text).has_value(), c.whole.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(ReadNumber(c.text, NumberRule::LeadingNumber).value_or(-999), c.leading) << c.name;
    }
}

// A typed text two readings would make a thousand times apart is no number;
// the box names both readings.
TEST(ParseUserNumber, ThousandsApartIsNoNumber) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale c = QLocale::c();
    const struct {
        const char* text;
        const QLocale* locale;
        std::optional<double> value;
        std::optional<std::pair<double, double>> readings;
    } cases[] = {
        {"1,000", &c, std::nullopt, std::pair{1.0, 1000.0}},        // C groups with ","
        {"1,000", &english, std::nullopt, std::pair{1.0, 1000.0}},
        {"-12,500", &english, std::nullopt, std::pair{-12.5, -12500.0}},
        {"1.000", &german, std::nullopt, std::pair{1.0, 1000.0}},   // German groups with "."
        {"1.000", &c, 1.0, std::nullopt},                           // "." is only a point here
        {"1,000", &german, 1.0, std::nullopt},                      // "," is German's point
        {"1 000", &c, std::nullopt, std::pair{1.0, 1000.0}},
        {"1\u00a0000", &german, std::nullopt, std::pair{1.0, 1000.0}},
        {"0,005", &c, 0.005, std::nullopt},                         // no grouping starts with 0
        {"0.005", &german, 0.005, std::nullopt},
        {"1,0000", &c, 1.0, std::nullopt},                          // four digits: no grouping
        {"1234,567", &c, 1234.567, std::nullopt},                   // four before: no grouping
        {"1.234,5", &german, 1234.5, std::nullopt},                 // both marks in their places
        {"1,234.5", &english, 1234.5, std::nullopt},
        {"1,234,567", &english, 1234567.0, std::nullopt},
    };
    for (const auto& k : cases) {
        const QString text = QString::fromUtf8(k.text);
        const std::optional<double> v = ParseUserNumber(text, *k.locale);
        ASSERT_EQ(v.has_value(), k.value.has_value()) << k.text << " " << k.locale->name().toStdString();
        if (v) EXPECT_DOUBLE_EQ(*v, *k.value) << k.text;
        const std::optional<NumberReadings> two = AmbiguousNumber(text, *k.locale);
        ASSERT_EQ(two.has_value(), k.readings.has_value()) << k.text << " " << k.locale->name().toStdString();
        if (two) {
            EXPECT_DOUBLE_EQ(two->asDecimal, k.readings->first) << k.text;
            EXPECT_DOUBLE_EQ(two->asGrouped, k.readings->second) << k.text;
        }
    }
}

TEST(TextBoxHelpers, ClampTextValueColoursAndClamps) {
    QLineEdit box;
    box.setText(QStringLiteral("300"));
    EXPECT_EQ(ClampTextValue(0, 255, &box), 255);
    EXPECT_EQ(box.palette().color(QPalette::Text), RefusedTextColour(&box));
    // An emptied box is no number: it keeps the number it held, red.
    box.setText(QString());
    EXPECT_EQ(ClampTextValue(0, 255, &box), 255);
    EXPECT_EQ(box.palette().color(QPalette::Text), RefusedTextColour(&box));
    EXPECT_EQ(box.toolTip(), QStringLiteral("Empty: type a number from 0 to 255"));
    SetTextSelectAll(QStringLiteral("  12 "), &box);
    EXPECT_EQ(box.text(), QStringLiteral("12"));
    EXPECT_EQ(box.selectedText(), QStringLiteral("12"));
}

// A text that is not wholly one number stores nothing: the box goes back
// to the value it held before the user began to type, and is red. Under C
// and under a decimal-comma locale alike.
TEST(TextBoxHelpers, ATextThatIsNotWhollyANumberStoresNothing) {
    const QLocale saved;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        const struct {
            const char* text;
            std::optional<double> stored;   // none: the value before stays
            bool red;
        } cases[] = {
            {"1,5", 1.5, false},    {"0.005", 0.005, false}, {"300", 255, true},  // clamped, as ever
            {"1.5x", {}, true},     {"37.5 dBm", {}, true},  {"nan", {}, true},
            {"inf", {}, true},      {"1e400", {}, true},     {"", {}, true},      {" ", {}, true},   // emptied: no number
        };
        for (const auto& c : cases) {
            QLineEdit box;
            box.setText(QStringLiteral("12"));
            ASSERT_EQ(ClampTextValue(0, 255, &box), 12);   // shown by the window: held
            box.setText(QString::fromLatin1(c.text));
            const double v = ClampTextValue(0, 255, &box);
            EXPECT_DOUBLE_EQ(v, c.stored.value_or(12)) << c.text << " " << locale.name().toStdString();
            EXPECT_EQ(NumberBoxValue(&box), c.stored.value_or(12)) << c.text;
            EXPECT_EQ(box.palette().color(QPalette::Text) == RefusedTextColour(&box), c.red) << c.text;
            EXPECT_EQ(box.property(kBoxKindProperty).toString(), QLatin1String(kNumberBoxKind));
        }
    }
    QLocale::setDefault(saved);
}

// Typed key by key, "1e11" passes "1e1", a number: refused at the end, the
// box goes back to the value before the typing, not to 10.
TEST(TextBoxHelpers, APrefixOnTheWayIsNotKept) {
    QLineEdit box;
    std::vector<std::optional<double>> seen;
    QObject::connect(&box, &QLineEdit::textChanged, [&] { seen.push_back(ReadNumberBox(-500, 9000, &box)); });
    box.setText(QStringLiteral("250"));
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &in);
    box.selectAll();
    for (const QChar c : QStringLiteral("1e11")) box.insert(QString(c));   // as keys
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3], 10.0) << "\"1e1\" is a number while typed";
    EXPECT_FALSE(seen[4].has_value());
    EXPECT_EQ(NumberBoxValue(&box), 250.0);
    EXPECT_EQ(box.palette().color(QPalette::Text), RefusedTextColour(&box));
    // Out of range: nothing stored either.
    box.setText(QStringLiteral("-501"));
    EXPECT_FALSE(seen.back().has_value());
    EXPECT_EQ(NumberBoxValue(&box), 250.0);
}

// A refused box says why in its tool-tip and gives the window's tool-tip
// back once the text is good; its normal colours are the palette's, so a
// dark palette stays readable.
TEST(NumberBox, SaysWhyAndWearsThePalette) {
    const QLocale saved;
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window.setPalette(dark);
    auto* box = new QLineEdit(&window);
    box->setToolTip(QStringLiteral("Light elevation"));
    box->setText(QStringLiteral("15"));
    BindNumberBox(box, 0, 90);
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(230, 230, 230));
    const struct {
        const char* locale;
        const char* text;
        const char* tip;   // none: the window's own
    } cases[] = {
        {"C", "91", "91 is outside the range: a number from 0 to 90"},
        {"C", "25.5x", "\"25.5x\" is not a number from 0 to 90"},
        {"C", "1,000", "\"1,000\" reads as 1 or as 1000: type 1 or 1000 without the mark"},
        {"de_DE", "1.000", "\"1.000\" reads as 1 or as 1000: type 1 or 1000 without the mark"},
        {"C", "1 000", "\"1 000\" reads as 1 or as 1000: type 1 or 1000 without the mark"},
        {"C", "37,5", nullptr},
        {"de_DE", "37.5", nullptr},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLatin1String(c.locale) == QLatin1String("C") ? QLocale::c()
                                                                           : QLocale(QLocale::German, QLocale::Germany));
        box->setText(QString::fromLatin1(c.text));
        if (c.tip) {
            EXPECT_EQ(box->toolTip(), QString::fromLatin1(c.tip)) << c.text;
            EXPECT_EQ(box->palette().color(QPalette::Text), RefusedTextColour(box)) << c.text;
            EXPECT_EQ(NumberBoxValue(box), 15.0) << c.text << ": nothing stored";
        } else {
            EXPECT_EQ(box->toolTip(), QStringLiteral("Light elevation")) << c.text;
            EXPECT_EQ(box->palette().color(QPalette::Text), QColor(230, 230, 230)) << c.text;
            EXPECT_EQ(NumberBoxValue(box), 37.5) << c.text;
            HoldNumberBoxValue(box, 15);
        }
    }
    QLocale::setDefault(saved);
}

TEST(NumberBox, WholeNumbersOnlyWhereTheWindowSaysSo) {
    QLineEdit port;
    port.setText(QStringLiteral("8080"));
    BindWholeNumberBox(&port, 1, 65535);
    port.setText(QStringLiteral("1.5"));
    EXPECT_EQ(NumberBoxValue(&port), 8080.0);
    EXPECT_EQ(port.toolTip(), QStringLiteral("1.5 is not a whole number from 1 to 65535"));
    port.setText(QStringLiteral("3128"));
    EXPECT_EQ(NumberBoxValue(&port), 3128.0);
    EXPECT_EQ(NumberBox::of(&port)->state(), NumberBox::State::Good);
    EXPECT_TRUE(port.toolTip().isEmpty());
}

TEST(TextBoxHelpers, BoxesSayTheirKind) {
    QLineEdit number, text, bound;
    MarkNumberBox(&number, 0, 10);
    MarkTextBox(&text);
    bound.setText(QStringLiteral("3"));
    BindNumberBox(&bound, 1, 5);
    EXPECT_EQ(number.property(kBoxKindProperty).toString(), QLatin1String(kNumberBoxKind));
    EXPECT_EQ(text.property(kBoxKindProperty).toString(), QLatin1String(kTextBoxKind));
    EXPECT_EQ(NumberBoxValue(&bound), 3.0);
    bound.setText(QStringLiteral("4,5"));
    EXPECT_EQ(NumberBoxValue(&bound), 4.5);
    bound.setText(QStringLiteral("6"));
    EXPECT_EQ(NumberBoxValue(&bound), 4.5);
    EXPECT_EQ(bound.palette().color(QPalette::Text), RefusedTextColour(&bound));
    HoldNumberBoxValue(&bound, 2);
    bound.setText(QStringLiteral("x"));
    EXPECT_EQ(NumberBoxValue(&bound), 2.0);
}

// What a box shows is what it reads back, in every language the program is
// used in: the language's decimal mark, no grouping. Values of up to 15
// significant digits, from a fixed seed so that a failure repeats.
TEST(NumberBox, ShowsWhatItReadsBackInEveryLanguage) {
    const QLocale saved;
    const struct {
        const char* name;
        QLocale locale;
    } languages[] = {{"de_DE", QLocale(QLocale::German, QLocale::Germany)},
                     {"fr_FR", QLocale(QLocale::French, QLocale::France)},
                     {"de_CH", QLocale(QLocale::German, QLocale::Switzerland)},
                     {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
                     {"ar_EG", QLocale(QLocale::Arabic, QLocale::Egypt)},
                     {"fa_IR", QLocale(QLocale::Persian, QLocale::Iran)},
                     {"C", QLocale::c()}};
    std::vector<double> values = {12.345, 37.5, 49.999, 1234.5, 1234567.125, -0.005, 1e20, 1e-7, 0, 7.125,
                                  123456789012345, 0.000123456789012345, -98765.4321};
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 3000; ++i) {
        const int digits = 1 + int(random() % 15);
        long long mantissa = 0;
        for (int d = 0; d < digits; ++d) mantissa = mantissa * 10 + static_cast<long long>(random() % 10);
        const int exponent = int(random() % 41) - 20;
        const std::string text = (random() % 2 ? "-" : "") + std::to_string(mantissa) + 'e' + std::to_string(exponent);
        values.push_back(std::stod(text));
    }
    QLineEdit box;
    NumberBox* number = NumberBox::attach(&box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    for (const auto& language : languages) {
        QLocale::setDefault(language.locale);
        int faults = 0;
        for (const double v : values) {
            number->show(v);
            const QString shown = box.text();
            EXPECT_FALSE(shown.contains(language.locale.groupSeparator())) << language.name << ": " << shown.toStdString();
            // Read as the user's retyping of it would be.
            box.setText(shown);
            const std::optional<double> read = number->check(false);
            if (!read || *read != v) {
                ADD_FAILURE() << language.name << ": " << std::to_string(v) << " shown as \"" << shown.toStdString()
                              << "\" reads as " << (read ? std::to_string(*read) : std::string("nothing"));
                if (++faults > 5) break;
            }
            // A window that fills the box through SetTextSelectAll shows the same.
            SetTextSelectAll(v, &box);
            EXPECT_EQ(ParseUserNumber(box.text()), v) << language.name << ": \"" << box.text().toStdString() << '"';
            // Every writer of numbers shows them as the box does: the
            // language's mark and ASCII digits.
            const QString formatted = FormatNumber(v, QStringLiteral("0.000"));
            EXPECT_TRUE(ParseUserNumber(formatted).has_value()) << language.name << ": \"" << formatted.toStdString() << '"';
        }
    }
    QLocale::setDefault(saved);
}

} // namespace
