#pragma once
// The best-site search: where on the current picture the centre unit of the
// link pair could stand so that it reaches most of its targets. The picture
// is cut into blocks of the cartesian block size; for every target, every
// block counts when the link from the block's centre to the target stays
// above the receiver threshold. At the end every block is painted with the
// colour of the share of targets it reaches, on the scale from the minimum
// to the maximum percentage, and the "Coverage (%)" legend is drawn.
//
// Targets: the other enabled members of the link pair's net (network mode),
// or up to 1024 waypoints of a file (BestSiteWaypoints.h) that the link
// pair's mobile unit stands in for, one after the other (waypoint mode).
//
// Optionally every target's reaching blocks are saved as a frame picture
// cov0001.bmp, cov0002.bmp ... in a new folder frames001, frames002 ...
// beside the coverage settings file.
//
// Rows of blocks are computed on the cartesian plots' worker threads
// (SetCoverageThreadCount) and taken in order on the calling thread, which
// counts, paints and saves them: counts, pictures and frames do not depend
// on the number of threads. Runs inside the coverage plot frame
// (CoverageFrame.h) as task 11.
#include "coverage/CoverageFrame.h"

#include <QString>

namespace coverage {

struct BestSitesRun {
    PlotResult plot;          // NotStarted: preconditions, a file failure or No to the frames question
    int targets = 0;          // targets processed (k)
    QString framesFolder;     // "" without frames
    QString failure;          // what stopped the search before its task ("" otherwise)
};

// source: "net" (any text ending in "net", any letter case) for network
// mode, else the path of the waypoint file. useFileElevation: the targets'
// ends take the file's elevations (waypoint mode, "plt" and "txt" files).
// Reads the link pair, the direction (coverageState().CoverageDirection),
// the selection flag, the block size, the area colour and the colour
// scales. Puts back the centre and mobile units' positions and the link
// pair's mobile unit.
BestSitesRun FindBestSites(const QString& source, float minPercent, float maxPercent, bool saveFrames,
                           bool useFileElevation);

// Network mode is chosen by the last three characters of the source.
bool IsNetworkSource(const QString& source);

} // namespace coverage
