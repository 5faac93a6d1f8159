// The language layer: code pages, "$!" references, the multilingual language
// file with its cache, product texts and editions.
#include "core/CodePage.h"
#include "core/DelimitedText.h"
#include "core/Language.h"
#include "core/LanguageFile.h"
#include "core/UserMessages.h"
#include "platform/ProgramFolder.h"
#include "tests/core/LanguageReset.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::MessageCapture;
using testsupport::ReadFile;
using testsupport::WriteFile;

using testsupport::LanguageReset;

namespace {

// ------------------------------------------------------------ code pages

TEST(CodePage, TextOfTheCodePageSurvivesTheRoundTrip) {
    LanguageReset reset;
    const QString text = QStringLiteral("é ° µ € Œ");
    EXPECT_EQ(CodePageToWide(WideToCodePage(text)), text);
    EXPECT_EQ(WideToCodePage(QStringLiteral("°µ")), QByteArray("\xB0\xB5"));
    EXPECT_EQ(AnsiToUtf8(QByteArray("\xB0")), QByteArray("\xC2\xB0"));
    EXPECT_EQ(Utf8ToAnsi(QByteArray("\xC2\xB5V")), QStringLiteral("µV"));
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeTheDefaultCharacter) {
    LanguageReset reset;
    EXPECT_EQ(FitToCodePage(QStringLiteral("a中b")), QStringLiteral("a?b"));
    EXPECT_EQ(Utf8ToAnsi(QStringLiteral("Ω").toUtf8()), QStringLiteral("?"));
    EXPECT_EQ(FromApiWide(QStringLiteral("path") + QChar(0) + QStringLiteral("rest")), QStringLiteral("path"));
    EXPECT_EQ(FromApiWide(QString(QChar(0))), QString());
}

TEST(CodePage, OtherCodePagesComeFromThePlatformConverters) {
    EXPECT_EQ(CodePageToWide(QByteArray("\xC0\xE1"), 1251), QStringLiteral("Аб"));
    EXPECT_EQ(WideToCodePage(QStringLiteral("Аé"), 1251), QByteArray("\xC0?"));
    EXPECT_EQ(CodePageToWide(QByteArray("\xA4\xA4"), 950), QStringLiteral("中"));
    // Unknown code pages fall back to the program's own table.
    EXPECT_EQ(CodePageToWide(QByteArray("\x80"), 12345), QStringLiteral("€"));
}

// ------------------------------------------------------- "$!" references

struct ReferenceCase {
    const char* reference;
    QString expected;
};

class HexReferences : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(HexReferences, ResolveToText) {
    LanguageReset reset;
    EXPECT_EQ(ResolveLanguageText(QLatin1String(GetParam().reference)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexReferences,
    ::testing::Values(ReferenceCase{"0041", QStringLiteral("A")},
                      ReferenceCase{"00410042", QStringLiteral("AB")},
                      // a length that is not a multiple of 4 ends with a shorter group
                      ReferenceCase{"004142", QStringLiteral("AB")},
                      ReferenceCase{"00e9", QStringLiteral("é")},
                      ReferenceCase{"0055006E0069007400E0", QStringLiteral("Unità")},
                      ReferenceCase{"20AC", QStringLiteral("€")},
                      // not in the code page of the texts
                      ReferenceCase{"4E2D", QStringLiteral("?")}, ReferenceCase{"", QString()}));

TEST(LanguageString, OutsideTheTableIsEmpty) {
    LanguageReset reset;
    languageState().LanguageTexts = {QString(), QString(), QString(), QStringLiteral("1252")};
    EXPECT_EQ(LanguageString(3), QStringLiteral("1252"));
    for (int n : {0, -1, 4, 5000}) EXPECT_EQ(LanguageString(n), QString()) << n;
}

// ------------------------------------------------------ single language

TEST(LoadLanguage, SingleLanguageBuildTouchesNoFileAndHidesTheLanguageMenu) {
    LanguageReset reset;
    QTemporaryDir folder;
    platform::SetProgramFolder(folder.path());
    WriteFile(folder.filePath(QLatin1String(kLanguageFileName)), "\tEnglish\r\n");
    MessageCapture capture;
    ASSERT_TRUE(LoadLanguage());
    const LanguageState& st = languageState();
    EXPECT_EQ(st.CodePage, 1252);
    EXPECT_EQ(st.LangueIndex, 0);
    EXPECT_FALSE(st.UnicodeMode);
    EXPECT_TRUE(st.LanguageTexts.isEmpty());
    EXPECT_EQ(DegreeSign(), QStringLiteral("°"));
    EXPECT_EQ(MicrovoltUnit(), QStringLiteral("µV"));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QLatin1String(kLanguageCacheName))));
    platform::SetProgramFolder(testsupport::ProgramDir());
}

TEST(LoadLanguage, RunsOnceUntilReset) {
    LanguageReset reset;
    ASSERT_TRUE(LoadLanguage());
    languageState().LangueIndex = 7;
    ASSERT_TRUE(LoadLanguage());   // CodePage is set: nothing happens
    EXPECT_EQ(languageState().LangueIndex, 7);
}

TEST(LoadLanguage, UnderWineTheWideInterfacesCarryTheTexts) {
    LanguageReset reset;
    SetWineOverride(true);
    ASSERT_TRUE(LoadLanguage());
    EXPECT_EQ(languageState().CodePage, SystemCodePage());
    EXPECT_TRUE(languageState().UnicodeMode);
}

TEST(IsWine, NativeRunsAnswerFalseAndTheFirstPositiveTestIsReportedOnce) {
    LanguageReset reset;
    EXPECT_FALSE(IsWine());
    int reports = 0;
    SetWineDetectedHandler([&] { ++reports; });
    SetWineOverride(true);
    EXPECT_TRUE(IsWine());
    EXPECT_TRUE(IsWine());
    EXPECT_EQ(reports, 1);
    // The path viewer's Wine test changes no setting.
    SetIsMainProgram(false);
    SetWineOverride(true);
    EXPECT_TRUE(IsWine());
    EXPECT_EQ(reports, 1);
}

// ------------------------------------------------------- multilingual

// A language file of three columns: English, Italian, and a column marked
// "mul" that is no selectable language.
QByteArray multilingualFixture(const char* codePage = "1252") {
    QByteArray file;
    auto line = [&file](const QByteArray& text) { file += text + "\r\n"; };
    line("\tEnglish\tItaliano\tExtra");
    line("\ten\tit\tmul");
    line(QByteArray("\t") + codePage + "\t" + codePage + "\t" + codePage);
    line("\t0\t0\t0");
    line("\tOpen\tApri\tx");                       // 5
    line("\t Save as...\tSalva con nome\tx");      // 6: blank in front, "..." at the end
    line("\tTrailing \tCoda\tx");                  // 7: blank at the end
    line("\tMore...\tAltro... ancora\tx");         // 8: holds "..." already
    line("\tÀ bientôt\tUnità\tx");                 // 9: UTF-8 in the file
    return file;
}

class Multilingual : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageReset::reset();
        platform::SetProgramFolder(folder.path());
        SetLanguageBuildConstants(QStringLiteral("codepage=mul"), QStringLiteral("charset=mul"));
        SetLanguageFatalHandler([this] { ++fatalCalls; });
    }
    void TearDown() override {
        platform::SetProgramFolder(testsupport::ProgramDir());
        LanguageReset::reset();
    }
    QString languagePath() const { return folder.filePath(QLatin1String(kLanguageFileName)); }
    QString cachePath() const { return folder.filePath(QLatin1String(kLanguageCacheName)); }
    void writeLanguageFile(const QByteArray& content, int secondsOld) {
        WriteFile(languagePath(), content);
        QFile file(languagePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsOld),
                                     QFileDevice::FileModificationTime));
    }
    // Loads the language afresh for the language index, answering the
    // rebuild question with `answer`; returns the questions asked.
    std::vector<MessageCapture::Message> load(std::int16_t langueIndex, int answer = MsgResult::Yes) {
        ResetLanguageLayer();
        languageState().LangueIndex = langueIndex;
        MessageCapture capture(answer);
        LoadLanguage();
        return capture.messages();
    }
    QTemporaryDir folder;
    int fatalCalls = 0;
};

TEST_F(Multilingual, SelectedColumnGivesTheTextsShapedLikeTheReference) {
    writeLanguageFile(multilingualFixture(), 100);
    load(2);
    const LanguageState& st = languageState();
    EXPECT_EQ(st.LanguageNames, QStringList({"English", "Italiano", "Extra"}));
    EXPECT_EQ(st.LangueIndex, 2);
    EXPECT_EQ(st.CodePage, 1252);
    EXPECT_FALSE(st.UnicodeMode);
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));
    EXPECT_EQ(LanguageString(6), QStringLiteral(" Salva con nome..."));
    EXPECT_EQ(LanguageString(7), QStringLiteral("Coda "));
    EXPECT_EQ(LanguageString(8), QStringLiteral("Altro... ancora"));
    EXPECT_EQ(LanguageString(9), QStringLiteral("Unità"));
    EXPECT_EQ(LanguageString(10), QString());
    // References by line number, in any letter case.
    EXPECT_EQ(ResolveLanguageText(QStringLiteral("H_X5")), QStringLiteral("Apri"));
    EXPECT_EQ(ResolveLanguageText(QStringLiteral("h_x6")), QStringLiteral(" Salva con nome..."));
    EXPECT_EQ(ResolveLanguageText(QStringLiteral("H_X999")), QString());
}

TEST_F(Multilingual, LanguageIndexIsClampedToTheSelectableLanguages) {
    writeLanguageFile(multilingualFixture(), 100);
    struct Case {
        std::int16_t index, expected;
        const char* text5;
    };
    for (const Case& c : {Case{0, 1, "Open"}, Case{-3, 1, "Open"}, Case{1, 1, "Open"}, Case{9, 2, "Apri"}}) {
        load(c.index);
        EXPECT_EQ(languageState().LangueIndex, c.expected) << c.index;
        EXPECT_EQ(LanguageString(5), QLatin1String(c.text5)) << c.index;
    }
}

TEST_F(Multilingual, FileWithoutLanguagesSelectsTheFirstField) {
    writeLanguageFile("\t\r\n\tmul\r\n1252\r\n0\r\nfirst\tsecond\r\n", 100);
    load(1);
    EXPECT_EQ(languageState().LangueIndex, 0);
    EXPECT_EQ(LanguageString(5), QStringLiteral("first"));
}

TEST_F(Multilingual, CacheIsBuiltOnceScrambledAndReadAfterwards) {
    writeLanguageFile(multilingualFixture(), 100);
    const auto first = load(2);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, QStringLiteral("Rebuilt language binary file?"));
    EXPECT_EQ(first[0].style, MsgStyle::YesNo + MsgStyle::Question);
    const QByteArray cache = ReadFile(cachePath());
    ASSERT_FALSE(cache.isEmpty());
    EXPECT_FALSE(cache.contains("Apri"));   // not readable as text
    const QString stamp = langfile::CacheStamp(languagePath());
    EXPECT_EQ(langfile::Unscramble(cache), langfile::StampBytes(stamp) + multilingualFixture());

    // Same language file: no question, the texts come from the cache.
    EXPECT_TRUE(load(2).empty());
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));
}

TEST_F(Multilingual, NewerLanguageFileRebuildsTheCacheWhenTheUserAgrees) {
    writeLanguageFile(multilingualFixture(), 100);
    load(2);
    QByteArray edited = multilingualFixture();
    edited.replace("Apri", "Aprire");
    writeLanguageFile(edited, 10);

    // Declined: the old cache stays and is read.
    EXPECT_EQ(load(2, MsgResult::No).size(), 1u);
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));

    EXPECT_EQ(load(2, MsgResult::Yes).size(), 1u);
    EXPECT_EQ(LanguageString(5), QStringLiteral("Aprire"));
    EXPECT_TRUE(load(2).empty());
}

TEST_F(Multilingual, CacheAloneIsEnough) {
    writeLanguageFile(multilingualFixture(), 100);
    load(2);
    QFile::remove(languagePath());
    EXPECT_TRUE(load(2).empty());
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));
}

TEST_F(Multilingual, NeitherFileNorCacheEndsTheProgramWithAMessage) {
    ResetLanguageLayer();
    MessageCapture capture;
    EXPECT_FALSE(LoadLanguage());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, QStringLiteral("No Language file!"));
    EXPECT_EQ(capture.messages()[0].style, MsgStyle::Critical);
    EXPECT_EQ(fatalCalls, 1);
}

TEST_F(Multilingual, UnwritableCacheStillLoadsTheLanguageFile) {
    writeLanguageFile(multilingualFixture(), 100);
    // A folder in the cache's place: the cache can be neither written nor read.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QLatin1String(kLanguageCacheName)));
    load(2, MsgResult::Yes);
    EXPECT_EQ(fatalCalls, 0);
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));
}

TEST_F(Multilingual, DeclinedFirstCacheStillLoadsTheLanguageFile) {
    writeLanguageFile(multilingualFixture(), 100);
    load(2, MsgResult::No);
    EXPECT_EQ(fatalCalls, 0);
    EXPECT_FALSE(QFile::exists(cachePath()));
    EXPECT_EQ(LanguageString(5), QStringLiteral("Apri"));
}

TEST_F(Multilingual, CodePageZeroRunsTheSetUpAgainAtTheNextWindow) {
    writeLanguageFile(multilingualFixture("0"), 100);
    load(2);
    EXPECT_EQ(languageState().CodePage, 0);
    // Not done yet: the next call reads again (and now finds nothing).
    QFile::remove(languagePath());
    QFile::remove(cachePath());
    MessageCapture capture;
    EXPECT_FALSE(LoadLanguage());
    EXPECT_EQ(fatalCalls, 1);
}

TEST_F(Multilingual, CodePageOfTheLanguageSelectsTheWideInterfaces) {
    QByteArray file = multilingualFixture("1251");
    file += "\tOk\t\xD0\x94\xD0\xB0\tx\r\n";   // line 10: Cyrillic "Да" in UTF-8
    writeLanguageFile(file, 100);
    load(2);
    EXPECT_EQ(languageState().CodePage, 1251);
    EXPECT_TRUE(languageState().UnicodeMode);
    EXPECT_EQ(ResolveLanguageText(QStringLiteral("H_X10")), QStringLiteral("Да"));
    // "Unità" has no "à" in code page 1251.
    EXPECT_EQ(ResolveLanguageText(QStringLiteral("H_X9")), QStringLiteral("Unit?"));
}

// Numbers no code page can have (beyond 32 bits) are taken as an unknown
// code page, which falls back to 1252, instead of overflowing.
TEST_F(Multilingual, ACodePageBeyond32BitsIsTakenAsUnknown) {
    for (const char* codePage : {"12777777777777751", "-12777777777777751", "1e300"}) {
        writeLanguageFile(multilingualFixture(codePage), 100);
        load(2);
        EXPECT_EQ(languageState().CodePage, kSystemCodePage) << codePage;
        EXPECT_EQ(LanguageString(9), QStringLiteral("Unità")) << codePage;
        QFile::remove(cachePath());   // the next file is read, not the cache of this one
    }
}

TEST_F(Multilingual, OnlyTheFirst5000LinesAndTwentyFieldsCount) {
    QByteArray file = multilingualFixture();
    for (int n = 10; n <= 5003; ++n) file += "\tline" + QByteArray::number(n) + "\tlinea" + QByteArray::number(n) + "\r\n";
    QByteArray wide = "\t";
    for (int f = 2; f <= 25; ++f) wide += "f" + QByteArray::number(f) + "\t";
    file.replace("\tOpen\tApri\tx", wide);   // line 5 with 25 fields
    writeLanguageFile(file, 100);
    load(2);
    EXPECT_EQ(LanguageString(5), QStringLiteral("f3"));
    EXPECT_EQ(LanguageString(5000), QStringLiteral("linea5000"));
    EXPECT_EQ(LanguageString(5001), QString());
}

// Line 1 (names) and line 2 (language entries) that disagree, and files too short to have
// them: settled to a selectable language, never a negative one, and said naming the file.
struct HeadCase {
    const char* name;
    QByteArray file;
    std::int16_t wanted;
    std::int16_t expectedIndex;
    const char* problem;   // a part of the one problem expected; nullptr: none
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(LanguageFileHead, IsSettledAndSaid) {
    const HeadCase& c = GetParam();
    const langfile::LanguageTable table =
        langfile::ParseLanguageLines("2024-01-01T00:00:00.000\r\n" + c.file, c.wanted, QStringLiteral("/opt/vlt/lang_utf8.txt"));
    EXPECT_EQ(table.langueIndex, c.expectedIndex);
    if (c.problem == nullptr) {
        EXPECT_TRUE(table.problems.isEmpty()) << table.problems.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(table.problems.size(), 1) << table.problems.join('\n').toStdString();
    EXPECT_TRUE(table.problems[0].startsWith("/opt/vlt/lang_utf8.txt: ")) << table.problems[0].toStdString();
    EXPECT_TRUE(table.problems[0].contains(QString::fromUtf8(c.problem))) << table.problems[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileHead,
    ::testing::Values(
        HeadCase{"Agreeing", "\tEnglish\tItaliano\tExtra\r\n\ten\tit\tmul\r\n\t1252\t1252\t1252\r\n", 2, 2, nullptr},
        HeadCase{"EmptyFile", "", 2, 0, "line 1: expected the language names"},
        HeadCase{"NamesOnly", "\tEnglish\tItaliano\r\n", 2, 0, "line 2: expected"},
        HeadCase{"NamesOnlyAndANegativeIndex", "\tEnglish\tItaliano\r\n", -3, 0, "line 2: expected"},
        HeadCase{"ALanguageWithoutAName", "\tEnglish\r\n\ten\tit\r\n", 2, 1, "line 1, field 3: expected the name of language \"it\""},
        HeadCase{"ANameWithoutAnEntry", "\tEnglish\tItaliano\r\n\ten\r\n", 2, 1, "line 2, field 3: expected a language entry (or \"mul\") for \"Italiano\""},
        HeadCase{"ALanguageAfterAGap", "\tEnglish\tAll\tDeutsch\r\n\ten\tmul\tde\r\n", 3, 1, "line 2, field 4: language \"Deutsch\" follows"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Multilingual, DisagreeingHeadLinesLoadWithAMessageNamingTheFile) {
    writeLanguageFile("\tEnglish\r\n\ten\tit\r\n\t1252\t1252\r\n\t0\t0\r\n\tOpen\tApri\r\n", 100);
    const auto messages = load(2);
    EXPECT_EQ(languageState().LangueIndex, 1);
    EXPECT_EQ(LanguageString(5), QStringLiteral("Open"));
    bool named = false;
    for (const auto& m : messages) named = named || (m.text.contains(languagePath()) && m.text.contains("\"it\""));
    EXPECT_TRUE(named);
}

// A language file an editor saved with a UTF-8 mark, one line of it typed in the
// regional code page: its texts read as the whole file reads them (that line in the
// code page, not as U+FFFD), the other lines as UTF-8; a file saved as UTF-16 reads
// the same texts. The mark stands after the stamp line of the working copy.
TEST(LanguageFile, AMarkedFileReadsItsLinesAsTheWholeFileReadsThem) {
    // The regional settings of the case (LC_ALL, which the program asks first), put back
    // whatever ends it.
    struct Regional {
        bool had = std::getenv("LC_ALL") != nullptr;
        std::string kept = had ? std::getenv("LC_ALL") : "";
        Regional() { setenv("LC_ALL", "ru_RU.UTF-8", 1); }
        ~Regional() {
            if (had) setenv("LC_ALL", kept.c_str(), 1);
            else unsetenv("LC_ALL");
        }
    } regional;
    const QByteArray head = "\tEnglish\t\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"
                            "\ten\tru\r\n\t1252\t1251\r\n\t0\t204\r\n";
    const QByteArray marked = "\xEF\xBB\xBF" + head + "\tOpen\t\xCE\xF2\xEA\xF0\xFB\xF2\xFC\r\n"   // 1251
                              "\tSave\t\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C\r\n";
    QByteArray utf16 = "\xFF\xFE";
    for (const QChar c : QString::fromUtf8(head) + QStringLiteral("\tOpen\t\u041E\u0442\u043A\u0440\u044B\u0442\u044C\r\n"
                                                                      "\tSave\t\u0421\u043E\u0445\u0440\u0430\u043D\u0438\u0442\u044C\r\n"))
        utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    for (const QByteArray& file : {marked, utf16}) {
        const langfile::LanguageTable table =
            langfile::ParseLanguageLines("2024-01-01T00:00:00.000\r\n" + file, 2, QStringLiteral("/opt/vlt/lang_utf8.txt"));
        EXPECT_TRUE(table.problems.isEmpty()) << table.problems.join('\n').toStdString();
        EXPECT_EQ(table.names, (QStringList{QStringLiteral("English"), QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439")}));
        ASSERT_EQ(table.langueIndex, 2);
        ASSERT_GE(table.texts.size(), 7);
        EXPECT_EQ(table.texts[5], QStringLiteral("\u041E\u0442\u043A\u0440\u044B\u0442\u044C"));
        EXPECT_EQ(table.texts[6], QStringLiteral("\u0421\u043E\u0445\u0440\u0430\u043D\u0438\u0442\u044C"));
        // The whole file at once reads the same text on line 5.
        EXPECT_TRUE(DecodeTextFile(file, TextEncoding::Utf8).contains(table.texts[5]));
    }
}

TEST(LanguageFile, ScramblingIsReversedByteByByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QByteArray scrambled = langfile::Scramble(all);
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(langfile::Unscramble(scrambled), all);
    EXPECT_EQ(langfile::Unscramble(langfile::Scramble("x")), QByteArray("x"));
}

// ------------------------------------------------------------ editions

TEST(Editions, ItalianTextsAreKeptAsHexCodedUtf16) {
    LanguageReset reset;
    EXPECT_EQ(EditionTextFor(true, "Units", "0055006E0069007400E0"), QStringLiteral("Unità"));
    EXPECT_EQ(EditionTextFor(false, "Units", "0055006E0069007400E0"), QStringLiteral("Units"));
    // Not translated yet: the English text stands.
    EXPECT_EQ(EditionTextFor(true, "OK", ""), QStringLiteral("OK"));
    EXPECT_EQ(EditionText("Units", "0055006E0069007400E0"),
              kItalianEdition ? QStringLiteral("Unità") : QStringLiteral("Units"));
}

TEST(ProductTexts, FollowTheProgram) {
    LanguageReset reset;
    EXPECT_EQ(ProductTitle(), QStringLiteral("Velatra"));
    EXPECT_EQ(ProgramVersion(), QStringLiteral("%1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(VLT_VERSION_PATCH));
    SetIsMainProgram(false);
    EXPECT_EQ(ProductTitle(), QStringLiteral("Vl Path"));
    EXPECT_EQ(ProductLongTitle(), QStringLiteral("Velatra radio path viewer"));
    EXPECT_EQ(MakerCallSign(), QStringLiteral("QQ9QQQ"));
    EXPECT_FALSE(ProductTagLine().isEmpty());
    EXPECT_FALSE(ProductNotice().isEmpty());
}

} // namespace
