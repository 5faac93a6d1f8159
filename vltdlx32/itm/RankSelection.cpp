// Order statistics by selection.
//   in : values (any unit), a rank
//   out: the value at that rank of the sorted values
#include "vltdlx32/itm/RankSelection.h"

#include <algorithm>
#include <functional>

namespace vltdlx32::itm {

namespace {

// The rank-th value of values in the order `before` (rank 1 = first), reading them once.
template <class Before>
double nthInOrder(const double* values, std::size_t count, std::size_t rank, std::vector<double>& order,
                  Before before) {
    if (order.size() < rank) order.resize(rank);
    double* const list = order.data();
    // The first rank values, sorted by insertion.
    for (std::size_t i = 0; i < rank; ++i) {
        const double v = values[i];
        std::size_t j = i;
        for (; j > 0 && before(v, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = v;
    }
    // Each later value that comes before the last of the list replaces it, moved into place.
    double last = list[rank - 1];
    for (std::size_t i = rank; i < count; ++i) {
        const double v = values[i];
        if (!before(v, last)) continue;
        std::size_t j = rank - 1;
        for (; j > 0 && before(v, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = v;
        last = list[rank - 1];
    }
    return last;
}

} // namespace

double highest(double* values, std::size_t count, std::size_t rank) {
    std::nth_element(values, values + (rank - 1), values + count, std::greater<>());
    return values[rank - 1];
}

double lowest(double* values, std::size_t count, std::size_t rank) {
    std::nth_element(values, values + (rank - 1), values + count);
    return values[rank - 1];
}

RankedPair lowestAndHighest(double* values, std::size_t count, std::size_t rank) {
    // After the first selection every value from place rank on is at least the rank-th
    // lowest, and the rank-th highest (place count - rank of the sorted values, not before
    // place rank when 2 rank <= count) is among them.
    RankedPair pair;
    pair.lowest = lowest(values, count, rank);
    std::nth_element(values + rank, values + (count - rank), values + count);
    pair.highest = values[count - rank];
    return pair;
}

double nthLowest(const double* values, std::size_t count, std::size_t rank, std::vector<double>& order) {
    return nthInOrder(values, count, rank, order, std::less<>());
}

double nthHighest(const double* values, std::size_t count, std::size_t rank, std::vector<double>& order) {
    return nthInOrder(values, count, rank, order, std::greater<>());
}

} // namespace vltdlx32::itm
