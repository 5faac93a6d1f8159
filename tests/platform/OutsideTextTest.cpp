#include "platform/OutsideText.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct LineCase {
    const char* name;
    QByteArray bytes;
    int codePage;
    QString expected;
};

class OutsideLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(OutsideLine, DecodesByTheRule) {
    const LineCase& c = GetParam();
    EXPECT_EQ(platform::DecodeOutsideLine(c.bytes, c.codePage), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideLine,
    ::testing::Values(
        LineCase{"ascii", "FF,45.5,-73.6,Montreal", 1252, QStringLiteral("FF,45.5,-73.6,Montreal")},
        LineCase{"utf8", "Statut: tr\xC3\xA8s bien \xE2\x9C\x93", 1252, QStringLiteral("Statut: très bien ✓")},
        LineCase{"latin1", "Statut: tr\xE8s bien", 1252, QStringLiteral("Statut: très bien")},
        // The bytes 0x80..0x9F are the code page's, not control characters.
        LineCase{"cp1252_block", "\x80 5 \x93ok\x94", 1252, QStringLiteral("€ 5 “ok”")},
        LineCase{"cp1251", "\xCC\xEE\xF1\xEA\xE2\xE0", 1251, QStringLiteral("Москва")},
        LineCase{"cp1250", "\xA3\xF3" "d\x9F", 1250, QStringLiteral("Łódź")},
        // The multi-byte pages: Shift-JIS, and 936 read as GB18030 (which
        // also has four-byte characters), with ASCII between.
        LineCase{"cp932", "FF,35.7,139.7,\x93\x8C\x8B\x9E", 932, QStringLiteral("FF,35.7,139.7,東京")},
        LineCase{"cp932_halfwidth", "\xB6\xC0\xB6\xC5", 932, QStringLiteral("ｶﾀｶﾅ")},
        LineCase{"cp936", "\xB1\xB1\xBE\xA9,\xC9\xCF\xBA\xA3", 936, QStringLiteral("北京,上海")},
        LineCase{"gb18030_four_bytes", "\x81\x30\x81\x30 \x95\x32\x82\x36", 936, QStringLiteral("\u0080 \U00020000")},
        // Not UTF-8: an overlong "/", a surrogate, a cut sequence.
        LineCase{"overlong", "a\xC0\xAF", 1252, QStringLiteral("aÀ¯")},
        LineCase{"surrogate", "\xED\xA0\x80", 1252, QStringLiteral("í\u00A0€")},
        LineCase{"cut", "Z\xC3", 1252, QStringLiteral("ZÃ")},
        LineCase{"unknown_code_page", "\xE9", 99999, QStringLiteral("é")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutsideText, EachLineIsJudgedByItself) {
    // One Latin-1 line among UTF-8 lines spoils none of them.
    const QByteArray bytes = "Z\xC3\xBCrich\r\nK\xF6ln\r\nM\xC3\xBCnchen";
    EXPECT_EQ(platform::DecodeOutsideText(bytes), QStringLiteral("Zürich\r\nKöln\r\nMünchen"));
}

// A whole file decoded gives the lines the line reader gives, also where a
// byte-order mark opens a line after a lone CR (two files joined): the
// mark goes and the line stays an empty line, never half of a CR LF.
TEST(OutsideText, AMarkAfterALoneCrLeavesAnEmptyLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"mark_after_cr", "a\r\xEF\xBB\xBF\nb", QStringLiteral("a\n\nb")},
        {"two_crs_then_mark", "a\r\r\xEF\xBB\xBF\nb", QStringLiteral("a\n\n\nb")},
        {"crlf_kept", "a\r\nb\r\n", QStringLiteral("a\r\nb\r\n")},
        {"lone_cr_at_end", "a\rb\r", QStringLiteral("a\nb\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::DecodeOutsideText(c.bytes), c.expected);
    }
}

// A lead byte of a multi-byte code page at the end of a line is a line's
// last byte, whatever line end follows it: the whole file decoded keeps
// the line end and gives each line as the line itself decoded.
TEST(OutsideText, ALeadByteBeforeALineEndStaysInItsLine) {
    const struct {
        const char* name;
        QByteArray first;   // the first line, without its end
        QByteArray end;
    } cases[] = {
        {"lead_then_lf", "FF,35.7,139.7,\x93\x8C\x82", "\n"},
        {"lead_then_crlf", "FF,35.7,139.7,\x93\x8C\x82", "\r\n"},
        {"lead_then_cr", "FF,35.7,139.7,\x93\x8C\x82", "\r"},
        {"lone_lead_then_lf", "\xE0", "\n"},
    };
    const QByteArray second = "FF,34.7,135.5,\x91\xE5";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = platform::DecodeOutsideText(c.first + c.end + second, 932);
        const QString lines = platform::DecodeOutsideLine(c.first, 932) + QString::fromLatin1(c.end) +
                              platform::DecodeOutsideLine(second, 932);
        EXPECT_EQ(whole, c.end == "\r" ? QString(lines).replace(QLatin1Char('\r'), QLatin1Char('\n')) : lines);
    }
}

struct FileCase {
    const char* name;
    QByteArray bytes;
};

class OutsideFile : public ::testing::TestWithParam<FileCase> {};

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

const QString kLabels = QStringLiteral("Velatra Labels\r\nFF,45.50000,-73.60000,Zürich ✓,0,-1\r\n");

TEST_P(OutsideFile, AByteOrderMarkNamesTheEncoding) {
    EXPECT_EQ(platform::DecodeOutsideText(GetParam().bytes), kLabels);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, OutsideFile,
    ::testing::Values(FileCase{"utf8_mark", "\xEF\xBB\xBF" + kLabels.toUtf8()},
                      FileCase{"utf16_le", "\xFF\xFE" + utf16(kLabels, false)},
                      FileCase{"utf16_be", "\xFE\xFF" + utf16(kLabels, true)},
                      FileCase{"no_mark", kLabels.toUtf8()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutsideText, TheUtf8TestAgreesWithAStrictDecoder) {
    // Qt's decoder is the oracle: short random byte strings, biased towards
    // the bytes that start and continue sequences.
    QRandomGenerator random(20261215);
    const unsigned char pool[] = {'a', 0x80, 0x8F, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                  0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int i = 0; i < 200000; ++i) {
        QByteArray bytes;
        const int n = int(random.bounded(6));
        for (int k = 0; k < n; ++k) bytes += char(pool[random.bounded(int(sizeof pool))]);
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = strict(bytes);
        ASSERT_EQ(platform::IsValidUtf8(bytes), !strict.hasError()) << bytes.toHex().constData();
    }
}

// The code page of the user's language is the one a line that is not UTF-8
// is read in, also after a UTF-8 byte-order mark; UTF-8 lines stay UTF-8.
TEST(OutsideText, LinesThatAreNotUtf8AreInTheUsersCodePage) {
    const char* kept = std::getenv("LC_ALL");
    const std::string before = kept ? kept : "";
    const struct {
        const char* locale;
        QByteArray line;
        QString expected;
    } cases[] = {
        {"ja_JP.UTF-8", "\x93\x8C\x8B\x9E", QStringLiteral("東京")},
        {"zh_CN.UTF-8", "\xB1\xB1\xBE\xA9", QStringLiteral("北京")},
        {"ru_RU.UTF-8", "\xCC\xEE\xF1\xEA\xE2\xE0", QStringLiteral("Москва")},
        {"pl_PL.UTF-8", "\xA3\xF3" "d\x9F", QStringLiteral("Łódź")},
        {"en_US.UTF-8", "Montr\xE9" "al", QStringLiteral("Montréal")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(platform::DecodeOutsideLine(c.line), c.expected);
        EXPECT_EQ(platform::DecodeOutsideText("\xEF\xBB\xBF" "Caf\xC3\xA9\r\n" + c.line + "\r\n"),
                  QStringLiteral("Café\r\n") + c.expected + QStringLiteral("\r\n"));
        EXPECT_EQ(platform::DecodeOutsideLine("Z\xC3\xBCrich"), QStringLiteral("Zürich"));
        // Written back in the same code page, the bytes are the same.
        EXPECT_EQ(platform::EncodeCodePage(c.expected, platform::RegionalAnsiCodePage()), c.line);
    }
    if (kept) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
}

// A surrogate without its partner is no character: it reads as U+FFFD, so
// that the text survives being written as UTF-8 and read back. Pairs stay.
TEST(OutsideText, ALoneSurrogateBecomesTheReplacementCharacter) {
    const struct {
        const char* name;
        QByteArray le;   // UTF-16 LE code units
        QString expected;
    } cases[] = {
        {"pair", QByteArray("\x3D\xD8\x00\xDE", 4), QStringLiteral("\U0001F600")},
        {"lone_high", QByteArray("a\0\x3D\xD8" "b\0", 6), QStringLiteral("a\uFFFDb")},
        {"lone_low", QByteArray("\x00\xDE" "b\0", 4), QStringLiteral("\uFFFDb")},
        {"high_at_end", QByteArray("a\0\x3D\xD8", 4), QStringLiteral("a\uFFFD")},
        {"two_highs", QByteArray("\x3D\xD8\x3D\xD8\x00\xDE", 6), QStringLiteral("\uFFFD\U0001F600")},
        {"odd_byte", QByteArray("a\0b", 3), QStringLiteral("a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = platform::DecodeUtf16(c.le, false);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(QString::fromUtf8(text.toUtf8()), text);
        QByteArray be = c.le;
        for (qsizetype i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
        EXPECT_EQ(platform::DecodeUtf16(be, true), c.expected);
        EXPECT_EQ(platform::DecodeOutsideText("\xFF\xFE" + c.le), c.expected);
    }
}

TEST(OutsideText, AnsiCodePageOfRegionalSettings) {
    const std::pair<const char*, int> cases[] = {
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"sr_RS@latin", 1250}, {"pl_PL.UTF-8", 1250},
        {"el_GR", 1253},       {"tr_TR", 1254}, {"ar_EG.UTF-8", 1256}, {"mr_IN", 1252},
        {"zh_TW.UTF-8", 950},  {"zh_CN", 936},  {"en_US.UTF-8", 1252}, {"C", 1252},
        {"ja_JP.UTF-8", 932},  {"zh_CN.GB18030", 936},
        {"", 1252}};
    for (const auto& [name, codePage] : cases)
        EXPECT_EQ(platform::AnsiCodePageOfLocale(QString::fromLatin1(name)), codePage) << name;
}

TEST(OutsideText, TextForPeopleIsMarkedUtf8) {
    const QString text = QStringLiteral("Report generated at ١٢:٣٠ م, ١٥/١٢/٢٠٢٦ — ०१२");
    const QByteArray bytes = platform::TextFileForPeople(text);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(platform::DecodeOutsideText(bytes), text);
}

} // namespace
