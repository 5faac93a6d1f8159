#include "platform/OutsideText.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <gtest/gtest.h>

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

TEST(OutsideText, AnsiCodePageOfRegionalSettings) {
    const std::pair<const char*, int> cases[] = {
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"sr_RS@latin", 1250}, {"pl_PL.UTF-8", 1250},
        {"el_GR", 1253},       {"tr_TR", 1254}, {"ar_EG.UTF-8", 1256}, {"mr_IN", 1252},
        {"zh_TW.UTF-8", 950},  {"zh_CN", 936},  {"en_US.UTF-8", 1252}, {"C", 1252},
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
