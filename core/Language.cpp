#include "core/Language.h"

#include "core/ArgText.h"
#include "core/CodePage.h"
#include "core/CodePageSource.h"
#include "core/LanguageFile.h"
#include "core/NumberText.h"
#include "core/UserMessages.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"
#include "platform/ProgramFolder.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A language file holds a few thousand texts; one far larger is no language
// file and is not taken into memory.
constexpr qint64 kMaxLanguageFile_bytes = 64 << 20;

// The build constants. Their value is the text after "="; its leading number
// is the code page (character set), "mul" marks a multilingual build.
struct BuildConstants {
    QString codePage = QStringLiteral("codepage=1252");
    QString charset = QStringLiteral("charset=0");
};

BuildConstants& buildConstants() {
    static BuildConstants constants;
    return constants;
}

// A code page or character set number of the language file. A number no
// 32-bit value holds (12777777777777751 was found in a damaged file) cannot
// name one: it is taken as `unknown`, as the conversions take any code page
// they do not know.
std::int32_t languageNumber(const QString& text, std::int32_t unknown) {
    const double value = LeadingNumber(text);
    if (!(value >= double(std::numeric_limits<std::int32_t>::min()) &&
          value <= double(std::numeric_limits<std::int32_t>::max())))
        return unknown;
    return static_cast<std::int32_t>(value);
}

// What a number beyond 32 bits stands for: the system's code page (what an
// unknown code page falls back to) and the default character set.
constexpr std::int32_t kUnknownCharset = 0;

QString constantValue(const QString& setting) {
    const qsizetype eq = setting.indexOf(QLatin1Char('='));
    return eq < 0 ? setting : setting.mid(eq + 1);
}

// The edition's replacements of the two symbols: a text equal to its marker
// leaves the default; any other text is a hex-coded replacement.
constexpr char kDegreeSignMarker[] = "Deg";
constexpr char kMicrovoltUnitMarker[] = "muV";
#if defined(VLT_ITALIAN) && VLT_ITALIAN
constexpr char kDegreeSignOverride[] = "00B0";
constexpr char kMicrovoltUnitOverride[] = "00B50056";
#else
constexpr char kDegreeSignOverride[] = "Deg";
constexpr char kMicrovoltUnitOverride[] = "muV";
#endif

std::function<void()>& fatalHandler() {
    static std::function<void()> handler = [] { std::exit(EXIT_FAILURE); };
    return handler;
}

struct WineTest {
    std::optional<bool> override;
    std::optional<bool> cached;
    std::function<void()> detectedHandler;
};

WineTest& wineTest() {
    static WineTest test;
    return test;
}

// The working copy of the language file: the stamp line followed by the
// language file, taken from the cache. When no cache can be read (the
// program folder is read-only, or the user declined to build it) the
// language file itself is used, so the program still starts.
std::optional<QByteArray> languageWorkingCopy() {
    const QString languagePath = platform::ProgramFile(QLatin1String(kLanguageFileName));
    const QString cachePath = platform::ProgramFile(QLatin1String(kLanguageCacheName));
    QString stamp;
    if (QFile::exists(languagePath)) {
        stamp = langfile::CacheStamp(languagePath);
        if (!langfile::CacheMatches(cachePath, stamp)) {
            const int answer = ShowMessage(
                EditionText("Rebuilt language binary file?",
                            "005200690063006F007300740072007500690072006500200069006C002000660069006C0065002000620069006E006100720069006F002000640065006C006C00610020006C0069006E006700750061003F"),
                MsgStyle::YesNo + MsgStyle::Question);
            if (answer == MsgResult::Yes) {
                QByteArray bytes;
                if (platform::ReadWholeFile(languagePath, kMaxLanguageFile_bytes, bytes).isEmpty())
                    langfile::WriteCache(cachePath, stamp, bytes);
            }
        }
    }
    if (std::optional<QByteArray> cached = langfile::ReadCache(cachePath)) return cached;
    if (!stamp.isEmpty()) {
        QByteArray bytes;
        if (platform::ReadWholeFile(languagePath, kMaxLanguageFile_bytes, bytes).isEmpty())
            return langfile::StampBytes(stamp) + bytes;
    }
    return std::nullopt;
}

bool loadLanguageFile(LanguageState& st) {
    const std::optional<QByteArray> working = languageWorkingCopy();
    if (!working) {
        ShowMessage(EditionText("No Language file!",
                                "004E0065007300730075006E002000660069006C00650020006400690020006C0069006E0067007500610021"),
                    MsgStyle::Critical);
        if (fatalHandler()) fatalHandler()();
        return false;
    }
    langfile::LanguageTable table = langfile::ParseLanguageLines(
        *working, st.LangueIndex, platform::ProgramFile(QLatin1String(kLanguageFileName)));
    // A file whose first lines disagree still loads, settled as said.
    if (!table.problems.isEmpty()) ShowMessage(table.problems.join(QLatin1Char('\n')), MsgStyle::Exclamation);
    st.LanguageNames = table.names;
    st.LanguageTexts = table.texts;
    st.LangueIndex = table.langueIndex;
    st.CodePage = languageNumber(LanguageString(3), kSystemCodePage);
    st.Charset = languageNumber(LanguageString(4), kUnknownCharset);
    return true;
}

void setSymbols(LanguageState& st) {
    st.DegreeSign = CodePageToWide(QByteArray(1, char(176)));
    st.MicrovoltUnit = CodePageToWide(QByteArray(1, char(181))) + QLatin1Char('V');
    if (QLatin1String(kDegreeSignOverride) != QLatin1String(kDegreeSignMarker))
        st.DegreeSign = ResolveLanguageText(QLatin1String(kDegreeSignOverride));
    if (QLatin1String(kMicrovoltUnitOverride) != QLatin1String(kMicrovoltUnitMarker))
        st.MicrovoltUnit = ResolveLanguageText(QLatin1String(kMicrovoltUnitOverride));
}

bool& mainProgramFlag() {
    static bool flag = true;
    return flag;
}

} // namespace

// ------------------------------------------------------------------ editions

QString EditionTextFor(bool italian, const char* english, const char* italianHex) {
    if (italian && italianHex && *italianHex) return ResolveLanguageText(QLatin1String(italianHex));
    return QString::fromUtf8(english);
}

QString EditionText(const char* english, const char* italianHex) {
    return EditionTextFor(kItalianEdition, english, italianHex);
}

// ------------------------------------------------------------- product texts

bool IsMainProgram() { return mainProgramFlag(); }

void SetIsMainProgram(bool mainProgram) { mainProgramFlag() = mainProgram; }

QString ProductTitle() {
    return IsMainProgram() ? QStringLiteral("Velatra") : QStringLiteral("Vl Path");
}

QString ProductLongTitle() {
    return IsMainProgram() ? QStringLiteral("Velatra for Linux")
                           : QStringLiteral("Velatra radio path viewer");
}

QString ProductTagLine() {
    return EditionText("Radio links and radio networks planned over real terrain",
                       "0043006F006C006C006500670061006D0065006E00740069002000650020007200650074006900200072006100640069006F0020007000690061006E0069006600690063006100740069002000730075006C002000740065007200720065006E006F0020007200650061006C0065");
}

QString ProductNotice() {
    return EditionText("For radio engineers and radio amateurs",
                       "00500065007200200069006E006700650067006E00650072006900200072006100640069006F0020006500200072006100640069006F0061006D00610074006F00720069");
}

QString MakerCallSign() { return QStringLiteral("QQ9QQQ"); }

QString ProgramVersion() {
    return QStringLiteral("%1.%2.%3").arg(ArgText(VLT_VERSION_MAJOR), ArgText(VLT_VERSION_MINOR),
                                          ArgText(VLT_VERSION_PATCH));
}

QString HelpFileName() {
    return kItalianEdition ? QStringLiteral("vltita.hlp") : QStringLiteral("vlteng.hlp");
}

// ------------------------------------------------------------------ state

LanguageState& languageState() {
    static LanguageState state;
    // The code-page layer converts in the code page held here.
    static const bool handedDown = (SetCurrentCodePageSource([] { return int(state.CodePage); }), true);
    (void)handedDown;
    return state;
}

int SessionAnsiCodePage() { return platform::RegionalAnsiCodePage(); }

bool LoadLanguage() {
    LanguageState& st = languageState();
    if (st.CodePage != 0) return true;
    const BuildConstants& constants = buildConstants();
    const QString codePageValue = constantValue(constants.codePage);
    st.CodePage = languageNumber(codePageValue, kSystemCodePage);
    st.Charset = languageNumber(constantValue(constants.charset), kUnknownCharset);
    if (codePageValue == QLatin1String("mul")) {
        if (!loadLanguageFile(st)) return false;
    } else {
        st.LangueIndex = 0;
    }
    const int system = SessionAnsiCodePage();
    const int effectiveCodePage = st.CodePage == 0 ? system : st.CodePage;
    st.UnicodeMode = effectiveCodePage != system || IsWine();
    setSymbols(st);
    return true;
}

QString LanguageString(int n) {
    const QStringList& texts = languageState().LanguageTexts;
    if (n < 1 || n >= texts.size()) return QString();
    return texts[n];
}

QString ResolveLanguageText(const QString& reference) {
    if (reference.left(3).toUpper() == QLatin1String("H_X")) {
        const double n = std::nearbyint(LeadingNumber(reference.mid(3)));
        const bool inRange = n >= 0 && n <= kLanguageMaxLines;
        return inRange ? FitToCodePage(LanguageString(static_cast<int>(n))) : QString();
    }
    QString text;
    text.reserve((reference.size() + 3) / 4);
    for (qsizetype at = 0; at < reference.size(); at += 4)
        text += QChar(static_cast<char16_t>(HexToInt(reference.mid(at, 4)) & 0xFFFF));
    return FitToCodePage(text);
}

bool IsWine() {
    WineTest& test = wineTest();
    if (!test.cached) {
        // A native build has no Wine underneath it; only tests say otherwise.
        test.cached = test.override.value_or(false);
        if (*test.cached && IsMainProgram() && test.detectedHandler) test.detectedHandler();
    }
    return *test.cached;
}

void SetLanguageBuildConstants(const QString& codePageSetting, const QString& charsetSetting) {
    buildConstants() = BuildConstants{codePageSetting, charsetSetting};
}

void ResetLanguageLayer() {
    LanguageState& st = languageState();
    const std::int16_t index = st.LangueIndex;
    st = LanguageState{};
    st.LangueIndex = index;
}

void SetLanguageFatalHandler(std::function<void()> handler) {
    fatalHandler() = handler ? std::move(handler) : [] { std::exit(EXIT_FAILURE); };
}

void SetWineOverride(std::optional<bool> answer) {
    wineTest().override = answer;
    wineTest().cached.reset();
}

void SetWineDetectedHandler(std::function<void()> handler) {
    wineTest().detectedHandler = std::move(handler);
}
