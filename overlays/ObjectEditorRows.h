#pragma once
// The object editor's file as the list of its lines: loading a track or
// labels file into rows, the rows a new file starts with, the rows made from
// a picture click or from the edit boxes, where a new row goes, and the bytes
// a save writes. The editor window shows these rows; nothing here shows a
// window.
//
// Track file rows: 0..4 the header lines, 5 the point count as read (written
// anew on save), 6.. the points. Labels file rows: 0 the header, 1.. labels.
#include "platform/OutsideText.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace overlays {

// ObjectLabelMode.
namespace ObjectKind {
inline constexpr int Track = 0;
inline constexpr int Labels = 1;
} // namespace ObjectKind

inline constexpr int kTrackHeaderRows = 6;
// The editor loads at most this many lines of a file.
inline constexpr int kMaxObjectFileLines = 32768;

// The first data row of a file of the kind: 6 for tracks, 1 for labels.
int FirstDataRow(int kind);

// Field n (from 1) of the row as the file readers split it (a text in
// quotes keeps its commas), trimmed; "" when there is no such field.
QString getprm(const QString& row, int n);

// A coordinate as files hold it: "-" for negative values, at least one
// integer digit, exactly five decimals, "." whatever the locale.
QString FixNbr(double x);

// A number as the program's number-to-text writes it: shortest form, "."
// separator, no leading zero before the point (0.5 -> ".5", -0.25 -> "-.25").
QString BasicNumberText(double x);

// A colour (R + 256 G + 65536 B) as upper-case hexadecimal without leading
// zeros ("FF" is red).
QString HexColourText(std::int32_t colour);

// The rows of a new file. The track style line carries the creation time.
QStringList NewTrackRows(const QDateTime& created);
// The clock of the style line a track file without a header is given, and
// of the editor's new files: the time now, unless a test or a fuzz run pins
// it (a run that must read the same on every machine and every day).
std::function<QDateTime()>& ObjectRowsClock();
QStringList NewLabelsRows();

// How a file's text was written, so that Save writes it back the same way
// and never makes a reading of its names permanent: a Shift-JIS file stays
// Shift-JIS (its untouched names keep their bytes), a UTF-16 file UTF-16.
struct ObjectTextForm {
    platform::TextForm form = platform::TextForm::Bytes;   // the byte-order mark it began with
    // The code page its lines that are not UTF-8 were read in; rows are
    // written in it whenever it holds their characters. A new file's is the
    // code page of the user's language, asked when it is saved.
    int codePage = platform::kUserCodePage;
    // Lines beyond ASCII were all UTF-8: rows are written as UTF-8.
    bool utf8 = false;
    // Some lines were in the code page: the file is of that code page, and
    // a text it cannot hold is refused at Save rather than written in
    // another encoding beside them.
    bool codePageLines = false;
    // Rows (as kept) read from UTF-8 lines of a file that also had lines in
    // the code page: they stay UTF-8.
    QSet<QString> utf8Rows;
    // The line end most of the file's lines have (CR LF on a tie or when no
    // line has one), as its bytes (UTF-16 units in a UTF-16 file): a row
    // added, or one that had none, gets it.
    QByteArray lineEnd = QByteArrayLiteral("\r\n");
    // The file's last line was ended: Save ends the last line likewise.
    bool finalLineEnd = true;
};

// Where a row of the editor came from, so that Save changes no byte the user
// did not change: the row as it was loaded, the bytes of its line when they
// say the same (ObjectLoadResult::rowBytes), and what followed them in the
// file (ObjectLoadResult::rowEnds).
struct ObjectRowOrigin {
    QString row;
    std::optional<QByteArray> bytes;
    QByteArray end;
};

// What follows a row's own line end in what followed its line (`end`,
// ObjectRowOrigin::end; its units in a UTF-16 file): the blank lines and the
// lines the load could not read that travel with the row. When the row is
// deleted they go on with the row before it.
QByteArray LinesAfterLineEnd(const QByteArray& end, platform::TextForm form);

struct ObjectLoadResult {
    QStringList rows;
    int kind = ObjectKind::Track;
    bool metric = true;        // track altitudes in metres (line 3 does not end with "feet")
    bool loaded = false;       // false: nothing loaded (see problem)
    bool truncated = false;    // the file goes on past kMaxObjectFileLines
    bool stopped = false;      // the load was stopped (its progress answered false): nothing loaded
    bool headerPadded = false; // a short or headerless track file got header rows of a new file
    QString problem;           // "" or the file, the line and what was wrong
    // Lines not loaded and other things the user should know, each
    // "<file>: line N: <why>"; blank lines are passed over without a note.
    // Notes on single lines are kept up to kLineNotesKept (core/LineNotes.h),
    // the others counted in notesMore.
    QStringList notes;
    qint64 notesMore = 0;
    ObjectTextForm text;       // how the file's text was written
    // For each row, the bytes of the line it was read from, when that line
    // says the same (outer blanks, blanks around fields and quotes aside):
    // a row not edited since is written back with them, whatever the
    // language of the machine that saves it; the labels header a
    // spreadsheet wrote (quoted, with empty fields after it) keeps its bytes
    // too. None for a row the load changed (fields dropped or completed, a
    // header of a new file).
    std::vector<std::optional<QByteArray>> rowBytes;
    // For each row, what followed its line in the file: its line end as the
    // file holds it (CR LF, LF or CR; none for a last line without one) and
    // every line after it, with theirs, up to the next row's line: blank
    // lines, and lines the load could not read (named in notes), which
    // are thus written back as they stand. Empty for a row the load made.
    std::vector<QByteArray> rowEnds;

    // The origin of each row, for ObjectFileBytes.
    std::vector<ObjectRowOrigin> origins() const;
};

// Loads a track or labels file as the drawing reads it. The kind is the
// file's own: a first line "Velatra Labels" alone makes a labels file, a
// track header a track file, whatever the name; otherwise a name ending in
// "plt" (any case) is read as a track and any other as a labels file. A
// track without a header whose first line is a point is loaded under the
// header of a new file. Header lines are kept as written (blank ones too);
// points keep their first four fields, labels their first six (short label
// rows completed: style 0 where there is none, and no back colour, "-1").
// Every line that is no point or label is named in notes.
//
// `progress`, when given, is told the share of the load done (0 to 1) every
// few hundred lines; when it answers false the load stops there: nothing is
// loaded and `stopped` says so.
ObjectLoadResult LoadObjectRows(const QString& path, const std::function<bool(double done)>& progress = {});

// "" when the rows of the kind may be saved under the path, else why not:
// the drawing reads a name ending in "dat" as labels and any other as a
// track, so a file saved under the other kind's name would not be drawn.
QString SaveNameProblem(const QString& path, int kind);

// The file as Save writes it: every row trimmed of its outer blanks
// (TrimObjectBlanks); for a track file the header rows (defaults for rows
// missing), the number of point rows, then the points; a labels file always
// begins with its header.
// The text is written as `form` says the file was: UTF-16 after its mark in
// the same byte order; otherwise (after a UTF-8 mark when it had one) each
// row in the file's code page when that gives the row back as the rule for
// outside text reads it, else as UTF-8, which the rule reads line by line.
// A row with an origin in the file (`origins`, in the rows' order) changes
// no byte the user did not change, whatever the language of the machine
// that saves it:
// - a row as it was loaded is written with the bytes it was read as;
// - an edited row keeps the bytes, blanks and quotes of each field that
//   still says the same (the same text; the same value for a number or a
//   colour), and only its changed fields are encoded, in the line's own
//   encoding; when the line cannot hold them so, the row is written whole
//   as above;
// - each row keeps its line end and the blank lines after it.
// A row without one (added, or made by the load) ends as most lines of the
// file end (form.lineEnd); the last line is ended when the file's was.
// `refused`, when given, gets one line for each row that a file of its code
// page (form.codePageLines) cannot hold: "line N: ...", what to do
// included; a save must then write nothing. Without it such a row is
// written as UTF-8 (the temporary copy a map draws).
QByteArray ObjectFileBytes(const QStringList& rows, int kind, const ObjectTextForm& form,
                           const std::vector<ObjectRowOrigin>& origins, QStringList* refused = nullptr);
// The same, with only the bytes of the rows still as loaded (`rowBytes`,
// ObjectLoadResult::rowBytes, an entry present only while its row is as
// loaded); lines end in form.lineEnd.
QByteArray ObjectFileBytes(const QStringList& rows, int kind, const ObjectTextForm& form = {},
                           const std::vector<std::optional<QByteArray>>& rowBytes = {});

// The row of a point added from a picture at the cursor. elevation_m is
// written in feet when the file is not metric, rounded to a whole number.
QString TrackPointRow(double lat_deg, double lon_deg, bool startsSegment, double elevation_m, bool metric);

// The row of a label added from a picture: red, empty, style 0 and no box
// when the file has no label yet, else a copy of the first label moved here.
QString NewLabelRow(const QStringList& rows, double lat_deg, double lon_deg);

// Where a row added from a picture goes, given the selected rows: appended
// when nothing is selected or the last row is; otherwise after the selected
// row, but never among the header rows. -1 when more than one row is
// selected (nothing is added).
int InsertionRow(const std::vector<int>& selected, int rowCount, int kind);

// The rows rebuilt from the edit boxes, values already clamped.
QString TrackRowFromValues(double lat_deg, double lon_deg, double code, double altitude);
QString LabelRowFromValues(std::int32_t colour, double lat_deg, double lon_deg, const QString& text, int style,
                           bool transparent, std::int32_t backColour);

// The style row with field n (from 1) replaced; every other field, the
// description and anything after it included, stays as written.
QString WithStyleField(const QString& style, int n, const QString& value);

// The next row from `from` whose third field is 1 (a segment start), -1
// when there is none.
int NextSequenceRow(const QStringList& rows, int from);

} // namespace overlays
