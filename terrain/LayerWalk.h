#pragma once
// What the tiled elevation layers (GTOPO30, DTED, GLOBE) and the BIL layer
// share while they walk their tiles: the extent of the current map, the
// questions about a tile that is missing or cannot be used, and the texts of
// the computation library's tile results.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace terrain {

// The current map as the layers place their tiles on it: its edges
// (degrees) and the grid's shape. Grid column c lies at longitude
// west + c * lonSpan() / (columns - 1), grid row r (from the south) at
// latitude south + r * latSpan() / (rows - 1).
struct LayerExtent {
    double west = 0, east = 0, south = 0, north = 0;
    int columns = 0, rows = 0;

    double lonSpan() const { return east - west; }
    double latSpan() const { return north - south; }
    // A map without extent (one row or column, no east-west span) has no
    // place for any tile.
    bool placeable() const { return lonSpan() > 0 && latSpan() > 0 && columns > 1 && rows > 1; }

    // Exact (fractional) grid positions of a longitude and a latitude.
    double columnOf(double lon) const { return (lon - west) / lonSpan() * (columns - 1); }
    double rowFromSouthOf(double lat) const { return (lat - south) / latSpan() * (rows - 1); }
    double rowFromNorthOf(double lat) const { return (north - lat) / latSpan() * (rows - 1); }
};

// Computes the current map's corners (ComputeMapCorners) and returns its
// extent: west and north from the north-west corner, east and south from
// the south-east corner.
LayerExtent CurrentLayerExtent();

enum class TileAnswer { Abort, Retry, Ignore };

// The Abort/Retry/Ignore question about a tile no candidate file was found
// for: `notFound` ("GTOPO30 file not found."), a line break and what was
// looked for. With missing tiles to be ignored (IGNMIS) the tile is skipped
// without asking. Abort also sets TaskCode to 0.
TileAnswer AskAboutMissingTile(const QString& notFound, const QString& lookedFor);

// The question about a tile whose file exists but cannot be used: `cannotRead`
// ("GLOBE file cannot be read."), a line break and the problems, one a line
// ("<file>: <why>"). Asked whatever IGNMIS says: a broken file is not a
// missing one. Abort also sets TaskCode to 0.
TileAnswer AskAboutUnusableTile(const QString& cannotRead, const QStringList& problems);

// What one search and read of a tile came to; `problems` names the files
// that exist but could not be used ("<file>: <why>"), also when another
// file of the tile was read in the end.
struct TileAttempt {
    enum Outcome { Read, Missing, Unusable } outcome = Read;
    QStringList problems;
};

// The texts of a layer's questions: "<format> file not found." with what
// was looked for, and "<format> file cannot be read.".
struct TileQuestions {
    QString notFound;
    QString lookedFor;
    QString cannotRead;
};

// Searches and reads one tile through `attempt` and asks about a tile that is
// missing or cannot be used (AskAboutMissingTile, AskAboutUnusableTile);
// Retry makes a new attempt after the tile folders are listed afresh (the
// user may have put the file in place). Returns the last attempt; nothing is
// asked once the task was stopped.
TileAttempt ReadTileAsking(const TileQuestions& questions, const std::function<TileAttempt()>& attempt);

// True when the layer folder `folder` (DRV) is not set: the layer is then not
// used, and the warning "<format> layer not used: no folder is set for it."
// says so once, instead of tiles being looked for nowhere one by one.
bool LayerWithoutFolder(const QString& folder, const QString& format);

// The end of a layer's task: true unless the task was stopped (taken before
// EndTask runs).
bool EndLayerTask();

// The warning that ends a layer which passed over files it could not use
// although it went on: `heading`, then the problems one a line. Nothing
// when there are none.
void ReportPassedOverFiles(const QString& heading, const QStringList& problems);

// What a result code of getdted or gettopo30 means, for "<file>: <text>".
QString TileResultText(std::int32_t code);

// The path of a tile file as a narrow string for the computation library.
QByteArray LibraryPath(const QString& path);

} // namespace terrain
