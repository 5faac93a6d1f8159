#pragma once
// The text network file set (".csv"): five separator-delimited files that a
// spreadsheet can edit. The main file names the map, the pictures, the
// clutter-height file and the four companion files:
//   <base>_Network.csv  "$Style", "$Coverage", "$Net" (table sizes, nets)
//   <base>_Unit.csv     "$Unit"
//   <base>_System.csv   "$System"
//   <base>_NetData.csv  "$NetRole", "$NetSystem", "$NetAntHeight",
//                       "$NetAntAzt", "$NetAntElv" (one row per net)
// Numbers are written in the user's decimal separator and read with either.
// Files are written in code page 1252 and read as UTF-8 when they carry a
// byte-order mark or are valid UTF-8 (as spreadsheets save them); a quoted
// cell may hold line breaks.
//
// This file holds the bytes of the set and their reading; the files on disk
// are TextNetworkFileIO's. The reader works on a copy of the network and
// never touches the network in use.
#include "network/BinaryNetworkFile.h"
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace network {

// The format number of the main file.
inline constexpr int kTextNetworkFormat = 4000;
// Files one set may read, includes counted: a set whose includes multiply
// (each file listing the next one twice) is refused long before it exhausts
// the machine.
inline constexpr int kMaxTextSetFiles = 256;

// The section tags, 1..15; any other index gives "".
QString NetFileKeyword(int index);
// 0 unless the field begins with "$"; else the index of the tag equal to the
// trimmed field in any letter case, 0 when none is.
int NetFileKeywordIndex(const QString& field);

// The companion files, in the order the main file lists them.
enum class TextSetFile { Network = 0, Unit = 1, System = 2, NetData = 3 };
// "<base>_Network.csv" ... for the main file's path (its ".csv" ending cut).
QString TextSetFilePath(const QString& mainPath, TextSetFile file);
// The companion a file name stands for by its ending ("plan_Unit.csv": the
// unit file; any letter case), none for any other name.
std::optional<TextSetFile> TextSetMemberOf(const QString& fileName);

// Why the set of `mainPath` cannot be saved so that it opens again, "" when
// it can: its main file lists the companions' full paths one to a line, so a
// line break in a folder or file name (or a character the list does not read
// back as written) would split or change the list. The text names the path
// and says what to do.
QString TextSetNameProblem(const QString& mainPath);

// The main file a save of the set writes for the path given: the path itself
// when it is the network's own file (`projectFile`: a set opened as
// "PLAN.CSV" is saved to "PLAN.CSV"), else the path with a lower-case ending.
QString TextSetMainPathForSave(const QString& path, const QString& projectFile);

// The journal of a set save in progress: "<main file>.journal", beside the
// main file, there only until the save has replaced every file.
QString TextSetJournalPath(const QString& mainPath);

// The five files' bytes, main file first, then in TextSetFile order.
using TextSetBytes = std::array<QByteArray, 5>;

// What the writer needs beside the tables.
struct TextSetWriteInput {
    QString mainPath;                 // the set's main file, ending ".csv"
    QChar separator = QLatin1Char(',');   // "," or ";"
    QString title;                    // first line of every file
    // The user's decimal separator, "." or ",".
    QString decimalPoint = QStringLiteral(".");
    // The companions' paths the main file lists, in TextSetFile order; an
    // empty one is the set's own name beside the main file (TextSetFilePath).
    std::array<QString, 4> listedPaths;
    // The same paths as the file system holds them, when known: listed in
    // these very bytes, whatever encodings their folder and name are in, so
    // that each line names the real file (taken before listedPaths).
    std::array<QByteArray, 4> listedNativePaths;
};

// Encodes the network as the five files (code page 1252, CR LF lines).
TextSetBytes EncodeTextNetworkSet(const NetworkTables& tables, const NetworkFileSettings& settings,
                                  const TextSetWriteInput& input);

// Where the reader gets its files.
struct TextSetSource {
    // The file's bytes; false with the reason in `error` when it cannot be read.
    std::function<bool(const QString& path, QByteArray& bytes, QString& error)> read;
    std::function<bool(const QString& path)> exists;
    // The same file under two spellings ("a/../b.csv" and "b.csv"): the
    // include chain is followed by this key. Unset: the path itself.
    std::function<QString(const QString& path)> identity;
    // The names of the entries of a folder (ending "/"), to find a name in
    // another letter case. Unset: names are found as they are spelled only.
    std::function<QStringList(const QString& folder)> list;
    // A path this source opens for the file a list names by bytes that are
    // not UTF-8 (a folder or name in a code page, or both mixed), relative
    // ones taken in `mainFolder` (ending "/"); "" when it has none. Unset:
    // such a listed path is taken as the list's text reads.
    std::function<QString(const QString& mainFolder, const QByteArray& listed)> listedPath;
};

// A placed unit whose Elevation cell is empty, no number or out of range.
// It stands on the ground of the set's own map, which is looked up only
// once that map is loaded (ResolveUnitGround): until then the unit is at 0.
struct UnitGroundWanted {
    int unit = 0;
    float latitude_deg = 0;
    float longitude_deg = 0;
    // "<file>: line <n>: column 6 \"Elevation\": <why the cell was not taken>"
    QString place;
};

// Gives each unit of `wanted` the ground at its position where `ground` has
// data, else leaves it at 0; returns one line per unit for the message
// after opening: "<place>; the unit takes the ground elevation there, 284.7
// m" or "<place>; the unit keeps 0 m: no map holds ground there".
// Without `ground` (no map is open for the set) nothing is looked up: the
// first line says once why there is no map (`noMap`, or that the set names
// none) and how many units keep 0 m, each unit's line then ends "; the unit
// keeps 0 m".
QStringList ResolveUnitGround(NetworkTables& tables, const std::vector<UnitGroundWanted>& wanted,
                              const std::function<std::optional<float>(float lon_deg, float lat_deg)>& ground,
                              const QString& noMap = {});

struct TextSetReadResult {
    LoadOutcome outcome = LoadOutcome::Failed;
    // Why the set was not taken: "<file>: line <n>: <what is wrong>".
    QString error;
    QStringList pictures;        // in file order, letter case kept
    bool mapFileSet = false;     // "$Map" was read
    bool landHeightFileSet = false;
    bool coverageSet = false;
    // Rows the reader could not use ("<file>: line <n>: <why>; the row was
    // skipped") and units left unplaced for a position no place on earth
    // has ("<file>: line <n>: unit <u> \"<name>\": <field and value>"):
    // the set is read all the same, and these are told after opening.
    QStringList skippedRows;
    QStringList unplacedUnits;
    // Cells read other than they stand ("<file>: line <n>: column <c>
    // \"<header>\": <what and why>"): a number cell holding text or no
    // finite number (the value left unset), a name whose line breaks became
    // spaces, a member's system beyond the list (left without a system).
    QStringList changedValues;
    // Units whose elevation waits for the set's map (ResolveUnitGround).
    std::vector<UnitGroundWanted> groundWanted;
    // The files read, main file first, in the order read.
    QStringList filesRead;
    // Files read in place of the one the list names, each with that one:
    // the set's own file of the listed kind, the listed name beside the main
    // file or a listed name in another letter case.
    struct InPlaceOf {
        QString listed;   // as the list gives it
        QString read;
    };
    std::vector<InPlaceOf> readInPlaceOfListed;
    // Files beside the main file that bear the name of a listed file or the
    // set's own name for a companion (in any letter case) and were not read.
    QStringList ownFilesNotRead;
    // The set's own companions as read, in TextSetFile order: the file of
    // each kind beside the main file under the set's own name in any letter
    // case ("PLAN_NETWORK.CSV" for "PLAN.CSV"); "" for a kind read from
    // another file or not at all. A save writes these files.
    std::array<QString, 4> ownMembers;
};

// Reads the set whose main file is `mainPath` into `content`, which holds the
// network as it stands before the read: what the set does not hold keeps its
// value there (the tables are rebuilt by the "$Net" table sizes).
// A listed companion is read from beside the main file when the set's own
// file of its kind stands there, whatever name and folder the list gives it:
// a set copied or renamed ("plan-v2.csv" listing ".../plan_Unit.csv") reads
// its own files, which are the ones its save replaces.
// Loaded: the whole set was read. QuietStop: the set ends where it must not
// (a tag before "$Version", a number beyond the tables) and Failed: a value
// that does not fit, an unreadable file; both say why in `error`, and
// `content` is then to be dropped.
TextSetReadResult ReadTextNetworkSet(const QString& mainPath, const TextSetSource& source,
                                     NetworkFileContent& content);

// A number's text as the set writes it: the shortest general form of at most
// 7 significant digits (15 for `double`s) that reads back as the same value,
// more digits only where fewer would change it, the decimal point given.
QString TextSetReal(float value, const QString& decimalPoint);
QString TextSetReal(double value, const QString& decimalPoint);
// The leading decimal number of a text: blanks ignored, 0 when none.
double TextSetNumber(const QString& text);

} // namespace network
