#pragma once
// Ground where the elevation data hold none: a void of the tiles, a map
// filled with -32768, a "NODATA" record of a radio path file. Such a point
// is no ground at all; a profile that took its value (or 0 m) would cross a
// pit or a canyon hundreds of metres deep, and the clearance and the loss
// computed over it would be those of the pit. The main program's link
// window and the path viewer both lay a straight line across each run of
// such points, from the ground before the run to the ground after it, and
// say where they did.
//
// Each run of such points is named on its own: two voids 16 km apart are
// two stretches of guessed ground, not one 21 km long.
//
// Header only: the path viewer is a program of its own and shares no more
// of the main program than the core.
#include "core/NumberText.h"

#include <QString>

#include <type_traits>
#include <utility>
#include <vector>

// Gives every marked point first..last the ground of the straight line
// between the unmarked points on either side of its run, interpolated by
// position (a distance, or the index for evenly spaced points). A run that
// reaches an end takes the ground of its one unmarked neighbour. Returns
// false, changing nothing, when every point is marked: there is no ground
// to bridge from.
//
//   marked(i) -> bool        the point has no ground
//   ground(i) -> float& or double&: the point's ground, read and written
//   position(i) -> double    where the point lies along the path
template <class Marked, class Ground, class Position>
bool BridgeGroundRuns(int first, int last, const Marked& marked, const Ground& ground, const Position& position) {
    using Height = std::remove_reference_t<decltype(ground(first))>;
    bool anyGround = false;
    for (int i = first; i <= last && !anyGround; ++i) anyGround = !marked(i);
    if (!anyGround) return false;
    int i = first;
    while (i <= last) {
        if (!marked(i)) {
            ++i;
            continue;
        }
        int end = i;   // the run i..end
        while (end + 1 <= last && marked(end + 1)) ++end;
        const int before = i - 1;
        const int after = end + 1;
        for (int k = i; k <= end; ++k) {
            if (before < first) {
                ground(k) = ground(after);
            } else if (after > last) {
                ground(k) = ground(before);
            } else {
                const double span = position(after) - position(before);
                // Points at one place (a damaged file) take the ground before them.
                const double t = span > 0 ? (position(k) - position(before)) / span : 0.0;
                ground(k) = Height(ground(before) + t * (double(ground(after)) - double(ground(before))));
            }
        }
        i = end + 1;
    }
    return true;
}

// The runs of marked points among first..last, each as its first and last
// point, in order.
template <class Marked>
std::vector<std::pair<int, int>> MarkedRuns(int first, int last, const Marked& marked) {
    std::vector<std::pair<int, int>> runs;
    for (int i = first; i <= last; ++i) {
        if (!marked(i)) continue;
        int end = i;
        while (end + 1 <= last && marked(end + 1)) ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

// Where a run of ground without data lies along the path, km from end A.
struct GroundRun {
    double from_km = 0;
    double to_km = 0;
};

// The stretches, each on its own: "3.2 to 4.4 km" for one,
// "0.4-2.7 and 18.9-21.2 km" or "0.4-2.7, 9.0-9.5 and 18.9-21.2 km" for
// several; "" for none.
inline QString GroundRunsSpan(const std::vector<GroundRun>& runs) {
    if (runs.empty()) return {};
    const QString tenth = QStringLiteral("0.0");
    if (runs.size() == 1)
        return QStringLiteral("%1 to %2 km").arg(FormatNumber(runs[0].from_km, tenth), FormatNumber(runs[0].to_km, tenth));
    QString text;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (k > 0) text += k + 1 == runs.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        text += FormatNumber(runs[k].from_km, tenth) + QLatin1Char('-') + FormatNumber(runs[k].to_km, tenth);
    }
    return text + QStringLiteral(" km");
}

// The short note a picture and a status line give a profile with bridged
// ground, "" for none: "The profile crosses ground without data from 3.2 to
// 4.4 km (hatched)", or "... at 0.4-2.7 and 18.9-21.2 km (hatched)".
inline QString BridgedRunsNote(const std::vector<GroundRun>& runs) {
    if (runs.empty()) return {};
    return QStringLiteral("The profile crosses ground without data %1 (hatched)")
        .arg((runs.size() == 1 ? QStringLiteral("from ") : QStringLiteral("at ")) + GroundRunsSpan(runs));
}
