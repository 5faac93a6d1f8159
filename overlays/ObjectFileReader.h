#pragma once
// The one reading of track and labels lines that both the map drawing and
// the object editor's Load use, so that they cannot disagree: the editor
// keeps exactly the points and labels a map draws, and names the same lines
// the drawing passes over.
//
// Track files, lines by position: 1 the identification (one field, no
// comma), 2 the datum and 3 the altitude unit and 4 a reserved line (any
// text, blank too), 5 the style "0,width,colour,description" (three fields
// at least), 6 the point count (one whole number; 0 stands for 9999 points
// when drawn). Every later line that is not blank is a point
// "latitude,longitude,code[,altitude[,...]]".
//
// Labels rows: "colour,lat,lon,text[,style[,back]]" with the colours in
// hexadecimal, split at every comma outside a quoted field (a text in
// quotes keeps its commas); fields after the sixth are ignored. Any other
// double quote is dropped: a lone one (12" gun) groups nothing.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace overlays {

// Fields of a point the editor keeps (latitude, longitude, code, altitude).
inline constexpr int kTrackPointFields = 4;
// Fields of a label row (colour, latitude, longitude, text, style, back).
inline constexpr int kLabelRowFields = 6;
// Fields of the shortest label row the map draws (up to the text).
inline constexpr int kDrawnLabelFields = 4;
// Fields of the shortest row the editor loads as a label: colour and
// position, its text empty.
inline constexpr int kShortestLabelRow = 3;
// Widest pen a track's style line may ask for.
inline constexpr int kMaxTrackPenWidth_px = 255;
inline constexpr std::int64_t kMaxTrackColour = 0xFFFFFF;
// Placements of a label: 0..3 the corner of the text at the point, 4 centred.
inline constexpr int kLastLabelStyle = 4;
// Header lines of a track file: five lines, then the count.
inline constexpr int kTrackHeaderLines = 6;

// "<file>: line N: <why>", the form of every problem with one line.
QString ObjectLineProblem(const QString& shownName, qint64 line, const QString& why);

// True for 1 to 8 hexadecimal digits (either case), nothing else.
bool IsHexColourText(const QString& text);

// The text without the spaces, no-break spaces, tabs, other control
// characters and marks U+FEFF at its ends. The blanks of a script (the
// ideographic space U+3000) are the text's own and stay: a name may begin
// with one.
QString TrimObjectBlanks(QStringView text);

// A line with nothing but blanks carries nothing; readers pass it over
// without a word.
bool IsBlankObjectLine(const QString& line);

struct TrackHeader {
    int width_px = 1;
    std::int32_t colour = 0;
    qint64 count = 0;     // as written; 0 stands for 9999 when drawn
    bool metric = true;   // line 3 does not end with "feet"
};

// Checks the header lines (line 1 first; fewer than six when the file ends
// early, a missing line reads as a blank one). "" when they make a track
// header, else "line N: <why>", or, when the line at fault is one the file
// does not have, where the file ends ("the file is empty; ...", "the file
// ends after line N, inside its header; ..."). The width is only checked
// when the file is drawn as lines (areas have no pen width). `problemLine`
// gets the line at fault (0 when there is none).
QString CheckTrackHeader(const QStringList& lines, bool needWidth, TrackHeader& header, int* problemLine = nullptr);

struct TrackPoint {
    double lat_deg = 0;
    double lon_deg = 0;
    bool startsSegment = false;   // code 1
    QString row;                  // the first four fields trimmed, joined by ","
    int fields = 0;               // fields on the line
    // "" or why the altitude was not kept: the map draws without it, the
    // editor keeps the point without one.
    QString remark;
};

// "" when the line is a point, else why it is not one.
QString ParseTrackPoint(const QString& line, TrackPoint& point);

// Where one field of a line lies: units [begin, end), the comma after it
// excluded, and whether it is a quoted field.
struct ObjectFieldSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool quoted = false;
};

// The fields of a line of `count` units (`unitAt(i)` gives unit i as
// char16_t), by the one rule every reader of object lines splits by, on
// the text or on the file's own bytes alike: a field is quoted when, after
// blanks, it begins with a double quote and a later quote (not one of a
// doubled pair "") is followed by nothing but blanks up to the next comma or
// the end of the line; its commas are its own. Every other field ends at the
// next comma, and its quotes are no quoting: a lone quote, as in 12" gun,
// groups nothing, so a map and the editor see the same fields whatever the
// quotes.
// ForEachObjectFieldSpan hands the spans over one by one, and stops when
// `take(span)` says false: a check that a line's first fields decide needs
// no list of the millions of fields a one-line file may hold.
template <class UnitAt, class Take>
void ForEachObjectFieldSpan(qsizetype count, UnitAt unitAt, Take take) {
    auto blank = [&](qsizetype i) { return unitAt(i) <= u' '; };
    auto isQuote = [&](qsizetype i) { return unitAt(i) == u'"'; };
    // The last quote that could close a quoted field: none after it can,
    // so no field starting after it is scanned to the end in vain.
    qsizetype lastClose = -1;
    for (qsizetype j = count - 1, k = count; j >= 0; --j) {
        if (isQuote(j) && (k == count || unitAt(k) == u',')) {
            lastClose = j;
            break;
        }
        if (!blank(j)) k = j;
    }
    qsizetype begin = 0;
    for (;;) {
        qsizetype i = begin;
        while (i < count && blank(i)) ++i;
        ObjectFieldSpan span{begin, count, false};
        if (i < count && isQuote(i) && i < lastClose) {
            for (qsizetype j = i + 1; j <= lastClose; ++j) {
                if (!isQuote(j)) continue;
                if (j + 1 < count && isQuote(j + 1)) {
                    ++j;   // a doubled quote: one quote of the text
                    continue;
                }
                qsizetype k = j + 1;
                while (k < count && blank(k)) ++k;
                if (k == count || unitAt(k) == u',') {
                    span.end = k;
                    span.quoted = true;
                    break;
                }
            }
        }
        if (!span.quoted) {
            span.end = i;
            while (span.end < count && unitAt(span.end) != u',') ++span.end;
        }
        if (!take(span) || span.end >= count) break;
        begin = span.end + 1;
    }
}

template <class UnitAt>
QList<ObjectFieldSpan> ObjectFieldSpans(qsizetype count, UnitAt unitAt) {
    QList<ObjectFieldSpan> spans;
    ForEachObjectFieldSpan(count, unitAt, [&spans](const ObjectFieldSpan& span) {
        spans.push_back(span);
        return true;
    });
    return spans;
}

// The fields of a line split by ObjectFieldSpans, each trimmed; a quoted
// field loses its quotes (a doubled quote inside is one), every other quote
// is dropped. Returns the number of fields on the line; `fields` gets all of
// them.
int SplitObjectFields(const QString& line, QStringList& fields);

// The fields of a line split by ObjectFieldSpans as written: blanks and
// quotes kept.
QStringList SplitObjectFieldsAsWritten(const QString& line);

// Fields joined by ",": a field holding "," or a double quote is written in
// quotes (its quotes doubled), so SplitObjectFields gives it back whole.
QString JoinObjectFields(const QStringList& fields);

// Whether a labels file's first line is its header "Velatra Labels": the one
// rule for the map drawing (which then takes longitudes as east-positive),
// the editor's Load (which loads nothing without it) and Save. The first
// field, with the blanks, TABs and double quotes around it taken off, begins
// in any letter case with the header's first five letters, and any fields
// after it are empty, as a spreadsheet writes them when it saves the file as
// CSV ("Velatra Labels,,,,,"). `header` gets that first field.
bool IsLabelsHeaderLine(const QString& line, QString* header = nullptr);

// What every reader of a labels file says when line 1 is not the header and
// the file is read with west-positive longitudes: "<file>: no header on line
// 1: longitudes read as west-positive".
QString LabelsHeaderMissingNote(const QString& shownName);

// One labels row as both the map drawing and the editor's Load take it, so
// that what a map shows is what Load keeps and Save writes back.
struct LabelRow {
    std::int32_t colour = 0;   // text colour, R + 256 G + 65536 B
    double lat_deg = 0;
    double lon_deg = 0;        // as written; a file without header negates it when drawn
    QString text;              // quotes taken off, a comma inside quotes kept
    int style = 0;             // placement 0..4
    QString back;              // "" (a box in the contrast colour unless transparent), "-1" (no box) or hexadecimal
    int fields = 0;            // fields on the line
    QString row;               // the label as the editor keeps it and Save writes it: six fields
    // Values taken other than written ("style \"x\" is not 0 to 4; ..."),
    // each without file and line.
    QStringList remarks;
};

// "" when the line is a label (colour in hexadecimal, latitude and
// longitude numbers, a text field), else why it is not one: the line is then
// neither drawn nor loaded. A style other than 0..4 is placed and kept as 0,
// a back colour that is neither hexadecimal nor -1 as -1 (no box); both are
// told in remarks. Fields after the sixth are dropped (`fields` tells).
// A line needs `fewestFields` fields: the map draws rows of four or more;
// the editor also loads a row of three (colour, latitude, longitude) as a
// label with an empty text.
QString ParseLabelLine(const QString& line, LabelRow& label, int fewestFields = kDrawnLabelFields);

} // namespace overlays
