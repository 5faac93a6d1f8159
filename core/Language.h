#pragma once
// The language layer: product texts of the two programs, the code page of the
// interface texts, the one-time language set-up, texts of the language file
// by number, and the edition texts.
//
// Three ways of supplying texts meet here:
//  - the English edition holds its texts as plain literals;
//  - the Italian edition (CMake option VLT_ITALIAN) is the same code with its
//    user-visible literals kept as hex-coded UTF-16 (EditionText below; in
//    window designs "$!" followed by the hex groups), decoded at run time;
//  - a multilingual build holds its texts in lang_utf8.txt of the program
//    folder, one column per language, referred to as "$!H_X" + line number.
// Both editions are single-language builds; the multilingual path is carried
// whole and chosen by the build constants (SetLanguageBuildConstants).
//
// Window captions are translated by TranslateForm (core/FormTranslation.h).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// ---------------------------------------------------------------- editions

#if defined(VLT_ITALIAN) && VLT_ITALIAN
inline constexpr bool kItalianEdition = true;
#else
inline constexpr bool kItalianEdition = false;
#endif

// A user-visible literal of the program: the English text, and the Italian
// text as hex-coded UTF-16 (four hexadecimal digits per code unit, as
// scripts/utf16hex.py prints them). The Italian edition decodes the hex text
// (ResolveLanguageText); an empty hex text falls back to the English one.
QString EditionText(const char* english, const char* italianHex);
// The same choice made at run time (tests of both editions in one build).
QString EditionTextFor(bool italian, const char* english, const char* italianHex);

// ---------------------------------------------------------- product texts

// True in the main program, false in the radio path viewer; chooses the
// product titles below. Set first thing by each program's entry.
bool IsMainProgram();
void SetIsMainProgram(bool mainProgram);

// "Velatra" in the main program, "Vl Path" in the path viewer: the title of
// every message box and the application name of the per-user settings.
QString ProductTitle();

// "Velatra for Linux" / "Velatra radio path viewer": shown by the splash
// window and written into exported radio path files.
QString ProductLongTitle();

// The product's one-line description (splash and About windows).
QString ProductTagLine();

// A one-line notice shown by the splash window.
QString ProductNotice();

// The maker's call sign (the path viewer's About message).
QString MakerCallSign();

// "1.0.0": major, minor and revision of the program joined by ".".
QString ProgramVersion();

// The help file of the edition, in the program folder: "vlteng.hlp", or
// "vltita.hlp" in the Italian edition.
QString HelpFileName();

// ------------------------------------------------------------ the state

struct LanguageState {
    // Code page of all interface texts of this run; 0 until LoadLanguage has
    // run (0 also means the system's code page to every conversion).
    std::int32_t CodePage = 0;
    // Font character set of the controls (kept for the language file's sake;
    // fonts here carry no character set).
    std::int32_t Charset = 0;
    // The code page of the texts is not the system's, or the program runs
    // under Wine: the wide system interfaces carry the texts.
    bool UnicodeMode = false;
    // The selected language: read from the per-user store at start-up
    // (default 1); LoadLanguage clamps it, or sets it to 0 in a
    // single-language build (which hides the Language menu).
    std::int16_t LangueIndex = 1;
    // Multilingual build: the language names (line 1 of the language file),
    // and the texts of the selected language, entry n = line n (entry 0 and
    // the lines 1 and 2 are empty). Empty in a single-language build.
    QStringList LanguageNames;
    QStringList LanguageTexts;
    // Symbols the dialogs put after numbers.
    QString DegreeSign = QStringLiteral("\u00B0");
    QString MicrovoltUnit = QStringLiteral("\u00B5V");
};

LanguageState& languageState();

// The system's ANSI code page as this session has it: the one of its
// regional settings (1250 under Polish ones, 1252 under C). The one stand-in
// for it: `UnicodeMode` compares the texts' code page against it, and the
// About box names it.
int SessionAnsiCodePage();

inline QString DegreeSign() { return languageState().DegreeSign; }
inline QString MicrovoltUnit() { return languageState().MicrovoltUnit; }

// ------------------------------------------------------------- set-up

// The language file and its cache in the program folder.
inline constexpr char kLanguageFileName[] = "lang_utf8.txt";
inline constexpr char kLanguageCacheName[] = "language.bin";
// Their limits are in core/LanguageFile.h.

// The one-time set-up; does nothing once CodePage is non-zero. In a
// multilingual build it reads the texts of the selected language through the
// cache language.bin, rebuilding the cache (after asking) when the language
// file changed. Returns false when a multilingual build finds no language
// file: it has then shown "No Language file!" and called the fatal handler.
bool LoadLanguage();

// Text number n of the selected language; "" when n lies outside the table.
QString LanguageString(int n);

// The text a "$!" reference stands for (the reference is the text after the
// "$!"): "H_X" + n (any letter case) is text n of the language file;
// anything else is hex-coded UTF-16, cut into groups of four digits (the last
// may be shorter). The result holds only characters of the code page.
QString ResolveLanguageText(const QString& reference);

// The Wine test. This build runs natively: the answer is false unless a test
// overrides it. Tested once; later calls return the cached answer.
bool IsWine();

// ------------------------------------------------------- for tests and the
//                                                         program's entry

// The build constants "codepage=1252" and "charset=0"; "codepage=mul" makes
// a multilingual build. Tests switch them; they take effect at the next
// LoadLanguage after ResetLanguageLayer.
void SetLanguageBuildConstants(const QString& codePageSetting, const QString& charsetSetting);

// Back to the state before LoadLanguage (CodePage 0, no texts), keeping
// LangueIndex as it stands.
void ResetLanguageLayer();

// Called when a multilingual build has no language file; the default ends
// the program (nothing has been written at that point of the start-up).
void SetLanguageFatalHandler(std::function<void()> handler);

// Replaces the Wine test's answer (nullopt: the real test) and forgets the
// cached one.
void SetWineOverride(std::optional<bool> answer);

// Called once, at the first Wine test that answers true in the main
// program: the download engine switches to direct FTP there.
void SetWineDetectedHandler(std::function<void()> handler);
