// Order statistics of the terrain irregularity: every selection gives, for every rank, the
// value a full sort puts at that place, ties and all; and Delta_h built on them equals the
// irregularity worked out the plain way (ceil for the sample positions, a sort for the
// deciles) bit for bit, path after path along a profile as the loss at every point takes them.
#include "vltdlx32/itm/RankSelection.h"
#include "vltdlx32/itm/TerrainFit.h"
#include "vltdlx32/itm/TerrainIrregularity.h"
#include "vltdlx32/itm/TerrainPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace vltdlx32::itm;

namespace {

struct ValueSet {
    std::string name;
    std::vector<double> values;
};

std::vector<ValueSet> valueSets() {
    std::vector<ValueSet> sets;
    sets.push_back({"one value", {3.5}});
    sets.push_back({"two equal", {2.0, 2.0}});
    sets.push_back({"all equal", std::vector<double>(245, 7.25)});
    std::vector<double> rising(245), falling(245), fewLevels(245), signedZeros(40), random(245);
    for (std::size_t i = 0; i < rising.size(); ++i) {
        rising[i] = double(i) * 0.5 - 30.0;
        falling[i] = -rising[i];
        fewLevels[i] = double((i * 7) % 4);   // many ties at few heights
    }
    for (std::size_t i = 0; i < signedZeros.size(); ++i) signedZeros[i] = i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : -1.0);
    std::mt19937 engine(5);
    std::uniform_int_distribution<int> metres(-40, 40);   // whole metres: ties
    for (double& v : random) v = metres(engine) + (metres(engine) > 30 ? 0.25 : 0.0);
    sets.push_back({"rising", rising});
    sets.push_back({"falling", falling});
    sets.push_back({"few levels", fewLevels});
    sets.push_back({"signed zeros", signedZeros});
    sets.push_back({"random with ties", random});
    return sets;
}

// Equal as values (-0 and +0 are the same value: a selection may return either).
void expectSameValue(double got, double want, const std::string& what) {
    EXPECT_TRUE(got == want) << what << ": " << got << " instead of " << want;
}

TEST(RankSelection, EveryRankGivesTheSortedValue) {
    for (const ValueSet& set : valueSets()) {
        std::vector<double> sorted = set.values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        std::vector<double> order;
        for (std::size_t rank = 1; rank <= n; ++rank) {
            const std::string what = set.name + ", rank " + std::to_string(rank);
            std::vector<double> work = set.values;
            expectSameValue(lowest(work.data(), n, rank), sorted[rank - 1], what + " lowest");
            work = set.values;
            expectSameValue(highest(work.data(), n, rank), sorted[n - rank], what + " highest");
            expectSameValue(nthLowest(set.values.data(), n, rank, order), sorted[rank - 1], what + " nthLowest");
            expectSameValue(nthHighest(set.values.data(), n, rank, order), sorted[n - rank], what + " nthHighest");
            if (2 * rank <= n) {
                work = set.values;
                const RankedPair pair = lowestAndHighest(work.data(), n, rank);
                expectSameValue(pair.lowest, sorted[rank - 1], what + " pair lowest");
                expectSameValue(pair.highest, sorted[n - rank], what + " pair highest");
            }
        }
    }
}

// Delta_h the plain way: the same samples and line, then a full sort of the residuals.
double plainIrregularity_m(const TerrainPath& terrain, int m, double x1_m, double x2_m) {
    const double xa = std::clamp(x1_m / terrain.spacing_m(), 0.0, double(m));
    const double xb = std::clamp(x2_m / terrain.spacing_m(), 0.0, double(m));
    if (!(xb - xa >= 2.0)) return 0.0;
    const int ka = static_cast<int>(std::clamp(0.1 * (xb - xa + 8.0), 4.0, 25.0));
    const int count = 10 * ka - 5;
    const double step = (xb - xa) / (count - 1);
    const int k0 = static_cast<int>(xa + 1.0);
    const double f0 = xa - k0;
    std::vector<double> z(static_cast<std::size_t>(count));
    double sum0 = 0.0, sum1 = 0.0;
    for (int j = 0; j < count; ++j) {
        const double f = f0 + j * step;
        const int k = std::min(m, k0 + (f > 0.0 ? static_cast<int>(std::ceil(f)) : 0));
        const double zk = terrain.surface_m(k, m);
        z[std::size_t(j)] = zk + (zk - terrain.surface_m(k - 1, m)) * (f - (k - k0));
        sum0 += z[std::size_t(j)];
        sum1 += j * z[std::size_t(j)];
    }
    sum0 -= 0.5 * (z.front() + z.back());
    sum1 -= 0.5 * (count - 1) * z.back();
    const FitLine fit = fitFromSums(0, count - 1, sum0, sum1, count - 1);
    const double slope = (fit.end_m - fit.start_m) / (count - 1);
    double line = fit.start_m;
    for (double& v : z) {
        v -= line;
        line += slope;
    }
    std::sort(z.begin(), z.end());
    const double upper = z[z.size() - std::size_t(ka)], lower = z[std::size_t(ka) - 1];
    return (upper - lower) / (1.0 - 0.8 * std::exp(-(x2_m - x1_m) / 50e3));
}

struct Profile {
    std::string name;
    std::vector<double> ground_m;
    std::vector<double> clutter_m;
};

std::vector<Profile> profiles() {
    std::vector<Profile> list;
    std::mt19937 engine(23);
    std::uniform_real_distribution<double> step(-15.0, 15.0);
    std::uniform_int_distribution<int> metres(0, 3);
    std::vector<double> hills(901), stairs(601), spikes(401), clutter(901);
    double h = 400.0;
    for (std::size_t i = 0; i < hills.size(); ++i) {
        h = std::max(0.0, h + step(engine) + 30.0 * std::sin(double(i) * 0.02));
        hills[i] = h;
        clutter[i] = (i / 50) % 3 == 0 ? 12.0 : 0.0;
    }
    for (std::size_t i = 0; i < stairs.size(); ++i) stairs[i] = 100.0 + 10.0 * double(i / 40 + metres(engine));
    for (std::size_t i = 0; i < spikes.size(); ++i) spikes[i] = i % 9 == 0 ? 80.0 : 20.0;
    list.push_back({"flat", std::vector<double>(301, 250.0), {}});
    list.push_back({"short", {10.0, 14.0, 9.0, 9.0, 30.0, 12.0, 11.0}, {}});
    list.push_back({"hills", hills, {}});
    list.push_back({"hills with clutter", hills, clutter});
    list.push_back({"stairs of whole metres", stairs, {}});
    list.push_back({"spikes", spikes, {}});
    return list;
}

TEST(TerrainIrregularity, EqualsThePlainComputationPathAfterPath) {
    for (const Profile& p : profiles()) {
        const int n = int(p.ground_m.size()) - 1;
        for (const double spacing_m : {30.0, 90.0}) {
            const TerrainPath terrain(p.ground_m, spacing_m, p.clutter_m);
            IrregularityScratch carried;
            for (int m = 1; m <= n; ++m) {
                const double d = m * spacing_m;
                // Parts as the paths take them: from near A to near B, and the whole path.
                for (const auto& [x1, x2] : {std::pair{0.15 * spacing_m, d - 0.4 * spacing_m}, std::pair{0.0, d}}) {
                    ASSERT_EQ(terrainIrregularity_m(terrain, m, x1, x2, carried),
                              plainIrregularity_m(terrain, m, x1, x2))
                        << p.name << ", spacing " << spacing_m << ", path 0.." << m << ", part " << x1 << ".." << x2;
                }
            }
        }
    }
}

} // namespace
