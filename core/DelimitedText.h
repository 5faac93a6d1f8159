#pragma once
// Splitting delimited text lines and reading text lines of a file in either
// of the program's encodings.
#include <QString>
#include <QStringList>

class QIODevice;

// Field separators of ReadDelimitedLine.
enum DelimiterMode : int { kDelimTab = 1, kDelimSemicolon = 5, kDelimComma = 0 };

// Encoding of a text file's bytes. `Outside` is the program's rule for text
// from outside (platform/OutsideText.h): each line UTF-8 when its bytes are
// valid UTF-8, else the code page of the user's language. `Cp1252` and
// `Utf8` are for formats that fix their encoding. Whatever is asked, a
// byte-order mark at the start of the file wins: UTF-16 LE or UTF-16 BE, or
// UTF-8, where a line that is not valid UTF-8 is still read in the code page
// rather than as replacement characters (1252 for `Cp1252`, else the code
// page of the user's language), line by line as for the whole file at once.
enum class TextEncoding { Outside, Cp1252, Utf8 };

// Splits one line into fields. `fields` is the table to fill: its size is
// fixed by the caller and fields beyond it are dropped. Mode 1 splits at
// every TAB and keeps quotes; mode 5 (";") and any other mode (",") honour
// double quotes: a separator inside quotes belongs to the field, a field that
// begins and ends with a quote loses them and its doubled quotes become one.
// Returns the number of fields on the line (at least 1), which may exceed
// the table's size.
int SplitDelimitedLine(const QString& line, QStringList& fields, int mode);

// Reads the next line of the file (CR LF, LF or CR ended) and splits it as
// above. At the end of the file the line is empty: 1 field, all fields "".
int ReadDelimitedLine(QIODevice& file, QStringList& fields, int mode,
                      TextEncoding encoding = TextEncoding::Outside);

// Reads one line of a text file without its line end (CR LF, LF or CR).
// A file that begins with a byte-order mark (an editor saved it so: UTF-8,
// or UTF-16 as "Unicode") is read in that encoding whatever `encoding` says:
// reading its first line passes over the mark, and that line and every later
// one are read so. A device that cannot tell its place (a pipe) has no first
// line to look at and is read by `encoding`.
// `readInCodePage`, when given, tells whether the line's bytes were read in
// a code page (they are not valid UTF-8) rather than as UTF-8 or UTF-16: a
// writer that keeps the file's encoding writes such a line back so.
// `lineBytes`, when given, gets the line's bytes as the file holds them,
// without the line end (UTF-16 code units in the file's byte order): a
// writer that must not change what it was not asked to change writes those.
// `lineEnd`, when given, gets the line's end as the file holds it: CR LF, LF
// or CR (as UTF-16 units in a UTF-16 file), empty for a last line without
// one, so that such a writer keeps the file's line ends too.
QString ReadTextLine(QIODevice& file, TextEncoding encoding = TextEncoding::Outside, bool* readInCodePage = nullptr,
                     QByteArray* lineBytes = nullptr, QByteArray* lineEnd = nullptr);

// Whether a line is left to read in `file`: at its start, a file that holds
// nothing but its byte-order mark has none, as an empty file has none. A
// loop of ReadTextLine asks this rather than atEnd(), which would still see
// the mark.
bool TextLinesLeft(QIODevice& file);

// The bytes of a whole text file as text, by the same rule: the encoding a
// byte-order mark names (the mark passed over), else `encoding`.
QString DecodeTextFile(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Outside);
