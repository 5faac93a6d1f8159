#pragma once
// Points of a terrain profile where the elevation data hold no ground: void
// cells of the map (a fill elevation of -32768, voids of the tiles) or tiles
// that do not answer while the fill elevation is such a void. Their values
// are no ground at all, and a link computed through them would cross a pit
// thousands of metres deep. The builders mark them, and the profile carries
// instead the straight line between the ground on either side of each run of
// them (a run touching an end takes the ground of its one neighbour); the
// link's description names them.
#include "core/GroundBridge.h"
#include "link/LinkRecords.h"

#include <QString>

#include <array>
#include <vector>

namespace radiolink {

// Which points 0..n of the profile being built have no ground.
using VoidMarks = std::array<bool, kMaxProfileIntervals + 1>;

// What the last profile built crossed without ground.
struct ProfileVoids {
    int points = 0;           // points of the profile without ground
    double fromKm = 0;        // the first and last of them, km from end A
    double toKm = 0;
    // Each run of them on its own, km from end A, in order.
    std::vector<GroundRun> runs;
    bool noGroundAtAll = false;   // not one point had ground: no profile
    // Which points carry bridged ground. The picture hatches them and the
    // exports write them as "NODATA": a bridge is a guess, not a height.
    VoidMarks marks{};

    // Point i = 0..n carries bridged ground (false outside the profile).
    bool bridged(int point) const {
        return point >= 0 && point <= kMaxProfileIntervals && marks[std::size_t(point)];
    }
};

// An elevation that is no ground: below the lowest ground a cell may hold.
bool IsVoidElevation(double elevation_m);

// Replaces the marked points 0..n of the profile by the ground either side
// and returns what they were. With no point left holding ground nothing is
// changed and noGroundAtAll is set.
ProfileVoids BridgeProfileVoids(PathProfile& profile, int n, const VoidMarks& marks);

// The same for the ground of the export path's points: a point without
// ground takes the line between its neighbours with ground. With none of
// them holding ground nothing changes.
void BridgeKmlVoids(std::vector<KmlPathPoint>& points, const std::vector<bool>& marks);

// The sentence the link's description adds for them, empty when the path
// had ground everywhere: " The path crosses 12 points without ground data
// (3.2 to 4.4 km from A); the ground there is taken as a straight line
// between the ground on either side." Several runs are named each on its
// own: "(0.4-2.7 and 18.9-21.2 km from A)".
QString ProfileVoidsText(const ProfileVoids& voids, const QString& nameA);

// The short note the radio link window's status line and its picture give
// a profile with bridged ground, empty when there is none: "The profile
// crosses ground without data from 3.2 to 4.4 km (hatched)", "... at
// 0.4-2.7 and 18.9-21.2 km (hatched)" (BridgedRunsNote).
QString BridgedGroundNote(const ProfileVoids& voids);

// The mark the cursor read-out and the worst-clearance headline put after
// a figure computed over bridged ground (the path viewer writes the same).
inline const QString kBridgedMark = QStringLiteral(" bridged");

// Why a link has no profile for want of ground at an end, one line per end
// that has none ("Tx \"Hill\": off the map", "Rx \"Tower\": no map holds
// ground (none is loaded)") under a first line; "" when both ends have
// ground.
QString LinkEndsWithoutGround(std::int16_t unitA, std::int16_t unitB);
// The radio link window and the network matrix both refuse such a link.
// The same lines under another first line (LinkRefusal.h words them for
// each view of the link).
QString LinkEndsWithoutGround(std::int16_t unitA, std::int16_t unitB, const QString& heading);

// The word the picture writes under a bridged stretch.
inline const QString kBridgedGroundLegend = QStringLiteral("no ground data");

} // namespace radiolink
