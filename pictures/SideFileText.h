#pragma once
// The text conventions of the picture side files: names, number forms and an
// item reader. Side files are CR LF text in code page 1252 (the .kml is UTF-8),
// numbers always use "." whatever the user's locale.
//
// Number forms:
//   write form  12.5  -0.25  1E-05   shortest decimal form of a single-precision
//               value with at most 7 significant digits
//   print form  " 12.5"  "-0.25"     the write form after one space when the
//               value is not negative (coordinates in .geo and .kml)
#include <QByteArray>
#include <QString>
#include <optional>

namespace pictures {

// The extension of a picture path: its last three characters when the fourth
// from the end is ".", otherwise its last four (map.bmp -> bmp, map.jpeg -> jpeg).
// Letter case is kept.
QString PictureExtension(const QString& path);

// The path of a side file: the picture path without its extension (the dot
// stays) followed by `extension` ("dat", "adr", "inf", "geo", "kml", "sig").
QString SideFilePath(const QString& picturePath, const QString& extension);

QString WriteFormNumber(float value);
QString PrintFormNumber(float value);

// Reads side-file text item by item the way the files were written: whole
// lines, or items separated by "," or by line ends, a text item optionally in
// double quotes. Every read answers nothing at the end of the text.
class SideFileReader {
public:
    explicit SideFileReader(QString text) : m_text(std::move(text)) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Line number (from 1) of the next character to read.
    int lineNumber() const { return m_line; }
    // The rest of the current line, without its line end.
    std::optional<QString> readLine();
    // The next item; quotes of a quoted item are removed, and a doubled quote
    // inside it reads as one.
    std::optional<QString> readItem();
    // The next item as a number in either form (spaces and an exponent
    // allowed; an empty item is 0); nothing when the item is not a number.
    std::optional<double> readNumber();

private:
    void skipLineEnd();
    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Side-file bytes (code page 1252, or UTF-8 after a byte-order mark) as
// text, and text lines as side-file bytes with CR LF after every line.
QString DecodeSideFile(const QByteArray& bytes);
QByteArray EncodeSideFileLines(const QStringList& lines);

// The line of a path in a side file, without its line end: code page 1252
// as any line, unless the path leads into an alias folder of this run
// (platform/NativeNames.h); then the real path's own bytes, through the one
// door to them (platform::NativePath), in double quotes when `quoted`. The
// alias folder names nothing once the run ends.
QByteArray SideFilePathLine(const QString& path, bool quoted);

} // namespace pictures
