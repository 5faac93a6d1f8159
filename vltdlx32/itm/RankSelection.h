#pragma once
// Order statistics of a few hundred values: the rank-th lowest or highest value, exact (the
// same value a full sort would put at that place), for the interdecile range of the terrain
// irregularity.
#include <cstddef>
#include <vector>

namespace vltdlx32::itm {

// The rank-th highest (rank 1 = highest) and the rank-th lowest of values[0..count)
// (1 <= rank <= count), reordering them.
double highest(double* values, std::size_t count, std::size_t rank);
double lowest(double* values, std::size_t count, std::size_t rank);

// Both at once (1 <= rank, 2 rank <= count): the rank-th lowest by one selection, then the
// rank-th highest among the values above it alone. Reorders the values.
struct RankedPair {
    double lowest = 0;
    double highest = 0;
};
RankedPair lowestAndHighest(double* values, std::size_t count, std::size_t rank);

// The rank-th lowest (highest) of values[0..count) for a small rank (1 <= rank <= count):
// the rank lowest (highest) values seen so far are kept sorted in `order` while the values
// are read once, so the cost grows with count plus rank times the few values that enter the
// list. The values are left as they are.
double nthLowest(const double* values, std::size_t count, std::size_t rank, std::vector<double>& order);
double nthHighest(const double* values, std::size_t count, std::size_t rank, std::vector<double>& order);

} // namespace vltdlx32::itm
