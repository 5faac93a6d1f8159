#pragma once
// The combined cartesian coverage: the signal one mobile unit would exchange
// with a set of fixed units of one net, block by block over the current
// picture, each fixed unit with its own coverage antenna. Every fixed unit
// gets its own plot (optionally saved as a numbered frame), and the final
// plot combines them: the best level of all units, the unit that leads by
// MinimumSI, or the amplitude sum. Outputs: frames, the signal layer of the
// kept picture, the legend and antenna patterns, the area covered and the
// coverage data file.
//
// Reads the combined-coverage state (CoverageState.h), the coverage option
// word and block size (CoverageOptions.h), the units' coverage choices
// (network::UnitExtra) and ColorScaleKind (1 = rainbow). Draws on
// CurrentPicture inside the coverage plot frame (CoverageFrame.h).
//
// Blocks are computed on several threads, one fixed unit at a time; rows
// are recorded, painted and saved in order on the calling thread, so the
// grids, pictures and files do not depend on the number of threads.
#include "coverage/CoverageFrame.h"
#include "coverage/OrderedRows.h"

#include <QString>

#include <functional>

class frmPic;

namespace coverage {

struct CombinedCoverageHooks {
    // The coverage data file to write (the save dialog); "" writes none.
    std::function<QString(const QString& proposed)> chooseDataFile;
};
// Set by tests; empty members use the save dialog.
CombinedCoverageHooks& combinedCoverageHooks();

// The worker threads for the blocks: SetCoverageThreadCount (OrderedRows.h).

// What a run did, for the callers that want to know.
struct CombinedCoverageRun {
    PlotResult plot;
    int fixedUnits = 0;
    // Fixed units left out because they lie off the map or where it holds
    // no ground data (named on the plot's note; every one: the plot fails).
    int unitsLeftOut = 0;
    QString framesFolder;   // "" without frames, or when the plot left it empty
    QString dataFile;       // "" when none was written
    int unplacedUnit = 0;   // the unit with no place yet that refused the plot
};

// The plot. Without a mobile and net of the tables, or a mobile that is not
// a member of the net, nothing happens (end NotStarted). A mobile or fixed
// unit with no place yet (IsUnplaced) refuses the plot, naming the unit,
// before anything is computed or any folder made. A frames folder the plot
// made and left empty (the plot stopped or failed first) is removed.
CombinedCoverageRun DrawCombinedCoverage();

// The antenna patterns of the fixed units that ask for theirs (coverage bits
// 1 and 2), not the mobile, members of the net, on CurrentPicture.
void DrawNetPatterns();

// Paints a coverage data file on CurrentPicture with the current colouring
// choices and block size, then the legends and the keep question. A file
// that cannot be read, or lines that cannot, are reported once, naming the
// file.
void LoadCoverageData(const QString& path);

// "Overwrite cov BMP files ?".
QString OverwriteFramesQuestion();

} // namespace coverage
