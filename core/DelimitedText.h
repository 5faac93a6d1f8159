#pragma once
// Splitting delimited text lines and reading text lines of a file in either
// of the program's encodings.
#include <QString>
#include <QStringList>

class QIODevice;

// Field separators of ReadDelimitedLine.
enum DelimiterMode : int { kDelimTab = 1, kDelimSemicolon = 5, kDelimComma = 0 };

// Encoding of a text file's bytes.
enum class TextEncoding { Cp1252, Utf8 };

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
                      TextEncoding encoding = TextEncoding::Cp1252);

// Reads one line of a text file without its line end (CR LF, LF or CR).
// A file that begins with the UTF-8 byte-order mark (an editor saved it so)
// is UTF-8 whatever `encoding` says: reading its first line passes over the
// mark, and that line and every later one are read as UTF-8.
QString ReadTextLine(QIODevice& file, TextEncoding encoding = TextEncoding::Cp1252);

// The bytes of a whole text file as text, by the same rule: UTF-8 after a
// byte-order mark (the mark passed over), else `encoding`.
QString DecodeTextFile(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Cp1252);
