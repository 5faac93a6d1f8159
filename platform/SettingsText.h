#pragma once
// The text of a settings file, for both stores (vlt.ini of the program
// folder and the per-user file): one rule reads it, and a write gives the
// file back in the form it came in.
//  - A file that opens with a byte-order mark is in the encoding the mark
//    names: UTF-8, UTF-16 little endian or big endian (Notepad's "Unicode").
//    A UTF-16 file is read and written as UTF-16, mark included; writing
//    8-bit lines into it would spoil it for every editor.
//  - Otherwise, and inside a UTF-8 file with its mark, each line on its own:
//    bytes that are valid UTF-8 are UTF-8, any other line is in the system's
//    code page (what a Windows editor of those regional settings writes).
// Lines are split at LF; a CR before it stays with the line's bytes. A line
// the writer does not touch goes back byte for byte (in a UTF-16 file too,
// a surrogate without its partner included).
//
// The code page of a file's 8-bit lines: a line ";CodePage=<number>" (no
// TAB, so that no reader takes it for a setting) names it, and the file is
// read by that code page whatever the regional settings of the run that
// reads it; without one, the code page given to the reader is used. The
// settings file gets the line once it holds a line in a code page, so that
// a later run under other regional settings reads its paths as they were
// written.
//
// Lines added to a UTF-16 file by a tool that writes bytes ("echo ... >>")
// are no UTF-16: 8-bit lines after the file's last UTF-16 line end are read
// by the per-line rule above and written back as UTF-16 lines of the file,
// with its line ends.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

enum class SettingsForm { Bytes, Utf8Marked, Utf16LE, Utf16BE };

struct SettingsLine {
    QString text;        // without its line end
    QByteArray bytes;    // as the file holds it, without the LF (a CR before it kept)
    bool added = false;  // made by this write: it takes the file's line end
};

struct SettingsText {
    SettingsForm form = SettingsForm::Bytes;
    QList<SettingsLine> lines;
    bool crLf = false;       // the first line ends with CR LF
    // In the Bytes form: some line is beyond ASCII, and every such line is
    // UTF-8. Such a file stays UTF-8.
    bool utf8Lines = false;
    QByteArray oddByte;      // a UTF-16 file's odd last byte, given back as it was
    int markedCodePage = 0;  // the code page its ";CodePage=" line names, 0 without one
    int appendedLines = 0;   // 8-bit lines found after the end of a UTF-16 file
};

// The code page a file's 8-bit lines are read in: the one the file names,
// else `codePage`.
SettingsText ReadSettingsText(const QByteArray& bytes, int codePage);

// Puts the ";CodePage=" line first into a file of the Bytes or Utf8Marked
// form that holds a line in a code page and names none yet: the code page
// it was read in, `codePage`. True when it was added.
bool MarkCodePage(SettingsText& file, int codePage);

// The code page new 8-bit lines of the file go in: the one it names, else
// `codePage`.
int CodePageOfFile(const SettingsText& file, int codePage);

// How the line of a value is written in a file of the Bytes form (the other
// forms have one encoding each):
//  - Utf8: always UTF-8 (the per-user file);
//  - CodePageWhenItFits: the code page when the file holds no UTF-8 line and
//    the text fits the code page in bytes that do not read as UTF-8, else
//    UTF-8. The per-line rule above reads either back as it was.
enum class NewLineEncoding { Utf8, CodePageWhenItFits };

// The code page is the file's own when it names one (CodePageOfFile).
SettingsLine NewSettingsLine(const SettingsText& file, const QString& text, NewLineEncoding encoding, int codePage);

// The bytes of the file: its mark, each line and its LF. A line added by a
// write ends as the first line does; with `everyLineCrLf` every line ends
// with CR LF.
QByteArray SettingsTextBytes(const SettingsText& file, bool everyLineCrLf);

// The text in a code page, and whether every character fits it.
QByteArray EncodeCodePage(const QString& text, int codePage, bool* fits = nullptr);

} // namespace platform
