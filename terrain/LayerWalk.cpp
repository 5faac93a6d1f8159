/*
 * Puts the choice about a missing or unusable tile to the user and hands the outcome back to the
 * layer that is reading. ReadTileAsking repeats the caller's attempt until the tile is read, the
 * user declines another try or the task is stopped. The stop travels through the shared task
 * state, not through the returned attempt: Abort calls StopTask, and EndLayerTask turns that state
 * into the layer's result.
 */
#include "terrain/LayerWalk.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32_tiles.h"

#include <QFile>

namespace terrain {

namespace {

// Stopping the task here lets callers that drop the answer still notice Abort. A result other than
// Abort and Retry counts as Ignore.
TileAnswer ask(const QString& text) {
    const int answer = ShowMessage(text, MsgStyle::Exclamation | MsgStyle::AbortRetryIgnore);
    if (answer == MsgResult::Abort) {
        StopTask();
        return TileAnswer::Abort;
    }
    return answer == MsgResult::Retry ? TileAnswer::Retry : TileAnswer::Ignore;
}

} // namespace

LayerExtent CurrentLayerExtent() {
    MapState& map = state();
    // Must run before the edges are copied, because they are read from the corners this call
    // leaves in the map state.
    ComputeMapCorners(map.mapHeader);
    const MapCorners& k = map.mapCorners;
    LayerExtent e;
    e.west = k.lon1;
    e.north = k.lat1;
    e.east = k.lon3;
    e.south = k.lat3;
    // The shape comes from the elevation grid, so the grid must already have the new map's size.
    // With 3 columns from 10 to 12 degrees, column 1 then lies at 11.
    e.columns = map.elevationGrid.columns();
    e.rows = map.elevationGrid.rows();
    return e;
}

TileAnswer AskAboutMissingTile(const QString& notFound, const QString& lookedFor) {
    if (state().elevationSources.IGNMIS) return TileAnswer::Ignore;
    return ask(notFound + QLatin1Char('\n') + lookedFor);
}

TileAnswer AskAboutUnusableTile(const QString& cannotRead, const QStringList& problems) {
    return ask(cannotRead + QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
}

TileAttempt ReadTileAsking(const TileQuestions& questions, const std::function<TileAttempt()>& attempt) {
    for (;;) {
        TileAttempt tried = attempt();
        // The stop is tested after the attempt, so one that was interrupted raises no question.
        if (tried.outcome == TileAttempt::Read || StopAsked()) return tried;
        const TileAnswer answer = tried.outcome == TileAttempt::Missing
                                      ? AskAboutMissingTile(questions.notFound, questions.lookedFor)
                                      : AskAboutUnusableTile(questions.cannotRead, tried.problems);
        // Ignore and Abort both return the failed attempt; they differ only in that Abort has
        // stopped the task.
        if (answer != TileAnswer::Retry) return tried;
        JobYield(false);
        ForgetTileFolderListings();
    }
}

bool LayerWithoutFolder(const QString& folder, const QString& format) {
    if (LayerFolderSet(folder)) return false;
    ShowMessage(format + QLatin1String(" layer not used: no folder is set for it.\n"
                                       "Choose the folder that holds its files in the map properties."),
                MsgStyle::Exclamation);
    return true;
}

bool EndLayerTask() {
    const bool result = TaskGoesOn();
    EndTask();
    return result;
}

void ReportPassedOverFiles(const QString& heading, const QStringList& problems) {
    if (problems.isEmpty()) return;
    ShowMessage(heading + QLatin1Char('\n') + problems.join(QLatin1Char('\n')), MsgStyle::Exclamation);
}

QString TileResultText(std::int32_t code) {
    switch (code) {
    case VLT_TILE_DONE: return QStringLiteral("read");
    case VLT_TILE_STOPPED: return QStringLiteral("stopped");
    case VLT_TILE_ERR_ARGUMENT: return QStringLiteral("the map gives the tile no place on the grid");
    case VLT_TILE_ERR_OPEN: return QStringLiteral("the file cannot be opened");
    case VLT_TILE_ERR_SIZE: return QStringLiteral("the file size is not that of such a tile");
    case VLT_TILE_ERR_HEADER: return QStringLiteral("the file has no valid tile header");
    case VLT_TILE_ERR_TRUNCATED: return QStringLiteral("the file is shorter than its header says (truncated)");
    case VLT_TILE_ERR_RECORD: return QStringLiteral("a data record of the file is damaged");
    case VLT_TILE_ERR_READ: return QStringLiteral("reading the file failed");
    // An unlisted code keeps its number in the text, so the message still tells which answer came.
    default: return QStringLiteral("the computation library answered %1").arg(code);
    }
}

// The caller must keep the returned array alive for as long as the library uses a pointer into it.
QByteArray LibraryPath(const QString& path) { return QFile::encodeName(path); }

} // namespace terrain
