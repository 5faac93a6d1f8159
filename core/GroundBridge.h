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
// Header only: the path viewer is a program of its own and shares no more
// of the main program than the core.
#include <type_traits>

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
