#pragma once
// Text that comes from outside the program: files other tools or other
// machines wrote (labels, cities, objects, radio paths, spreadsheets), and
// texts other stations send (APRS comments). One rule decodes all of them, so
// that a name reads the same whichever reader meets it:
//  - a file that begins with a byte-order mark is in the encoding the mark
//    names: UTF-8, UTF-16 little endian or UTF-16 big endian;
//  - otherwise, and after a UTF-8 mark too, each line on its own: bytes that
//    are valid UTF-8 (plain ASCII included) are UTF-8, any other line is in
//    the code page of the user's language (RegionalAnsiCodePage: what a
//    Windows machine of the same regional settings writes its files in).
// Deciding per line, not per file, keeps a file of UTF-8 names readable when
// one later line was typed in an editor of another code page; and a mark
// someone put before a file of Latin-1 lines does not make them "Montr\uFFFDal".
//
// Bytes of outside text are decoded here and nowhere else
// (scripts/check-outside-text.py refuses other decoders on file bytes).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// Windows code page 1252: the program's own older files, and the code page
// of regional settings this layer does not know.
inline constexpr int kOutsideCodePage = 1252;
// Stands for "the code page of the user's language" (RegionalAnsiCodePage,
// asked when the text is decoded): outside text that is not UTF-8 is in it
// unless its format says otherwise.
inline constexpr int kUserCodePage = -1;

// The layout of a text file's bytes, told by its first bytes.
enum class TextForm { Bytes, Utf8Marked, Utf16LE, Utf16BE };

struct TextStart {
    TextForm form = TextForm::Bytes;
    int markBytes = 0;   // length of the byte-order mark, 0 without one
};

// The form of a file from its first (up to three) bytes.
TextStart DetectTextStart(QByteArrayView head);

// Bytes in a Windows code page (1252 by default) as text; the multi-byte
// ones (932 Shift-JIS, 936 read as GB18030, 949, 950) included. Code pages
// the platform has no converter for are read as 1252.
QString DecodeCodePage(QByteArrayView bytes, int codePage = kOutsideCodePage);

// Text in a Windows code page, for writing a file back in the code page it
// was read in. Characters the code page lacks come out as its substitute;
// a writer that must not lose them checks that DecodeOutsideLine gives the
// text back.
QByteArray EncodeCodePage(QStringView text, int codePage);

// True when `codePage` is an 8-bit or multi-byte Windows code page this
// program converts (1252 always): not a Unicode form (65001 UTF-8, 65000
// UTF-7, 1200/1201 UTF-16, 12000/12001 UTF-32), nor a number no converter
// knows.
bool IsConvertibleCodePage(int codePage);

// True when the bytes are valid UTF-8 (an empty or ASCII text is).
bool IsValidUtf8(QByteArrayView bytes);

// One line (or one short text such as an APRS comment) of outside bytes
// without a byte-order mark: UTF-8 when valid, else the code page.
QString DecodeOutsideLine(QByteArrayView bytes, int codePage = kUserCodePage);

// A whole outside file: a UTF-16 mark decides (and is dropped); a file
// without one, or after a UTF-8 mark (dropped), is decoded line by line as
// DecodeOutsideLine does. Line ends are kept as they are.
QString DecodeOutsideText(QByteArrayView bytes, int codePage = kUserCodePage);

// The bytes of UTF-16 code units in the given byte order (no mark) as text;
// an odd last byte is dropped. A surrogate without its partner (no
// character; a UTF-8 writer would put "?" for it) becomes U+FFFD, so that
// what the program writes of the text reads back as the same text.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian);

// The Windows "ANSI" code page of a locale named as POSIX names it
// ("ru_RU.UTF-8", "pl_PL", "C"): the code page a Windows machine with those
// regional settings writes text files in. 1252 for Western languages and
// for names it does not know.
int AnsiCodePageOfLocale(const QString& localeName);

// The same for the regional settings of this run (LC_ALL, LC_CTYPE, LANG).
// Cheap enough to ask for every line: the answer is kept while the
// settings stay as they are.
int RegionalAnsiCodePage();

// The bytes of a text file written for people to read (a report, an
// export): UTF-8, which holds every language the program runs in (dates and
// digits of Arabic or Marathi regional settings included), after the UTF-8
// byte-order mark, by which editors on Windows tell UTF-8 from their own
// code page. Editors on Linux pass over the mark.
QByteArray TextFileForPeople(const QString& text);

} // namespace platform
