// The Longley-Rice call as the program makes it: one call for the total loss of a link
// (network matrix, interference and best-site searches), and one call for the loss at every
// point of a profile (the radial of a polar coverage plot, the link profile picture).
#include "vltdlx32/vltdlx32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kArraySize = 1006;

struct Radial {
    std::vector<double> elevations = std::vector<double>(kArraySize, 0.0);
    std::vector<double> losses = std::vector<double>(kArraySize, 0.0);
    std::vector<std::uint8_t> classes = std::vector<std::uint8_t>(kArraySize, 0);
    double heights[16] = {0, 15, 25, 15, 15, 15, 10, 5, 1, 1, 1, 1, 0, 10, 0, 0};
    double densities[16] = {0, 1.0, 0.6, 1.0, 0.6, 0.7, 0.7, 0.1, 0.1, 0.1, 0.05, 0, 0, 1.0, 0, 0};
    PropagationRecord record{};
};

// A 50 km radial over rolling hills with land cover, at 146 MHz, 10 m and 2 m antennas.
Radial makeRadial(int intervals) {
    Radial r;
    r.elevations[1] = intervals;
    r.elevations[2] = 50000.0 / intervals;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-20.0, 20.0);
    double z = 300.0;
    for (int i = 0; i <= intervals; ++i) {
        z = std::max(0.0, z + step(random) * 50.0 / intervals * 10.0 + 60.0 * std::sin(i * 31.4 / intervals));
        r.elevations[3 + i] = z;
        r.classes[3 + i] = static_cast<std::uint8_t>((i * 7 / intervals) % 14);
    }
    PropagationRecord& p = r.record;
    p.frequency_MHz = 146;
    p.refractivity_N = 301;
    p.permittivity = 15;
    p.conductivity_Spm = 0.005;
    p.polarization = 1;
    p.climate = 5;
    p.variabilityMode = 3;
    p.txHeight_m = 10;
    p.rxHeight_m = 2;
    p.timePercent = 50;
    p.locationPercent = 50;
    p.situationPercent = 50;
    return r;
}

void run(benchmark::State& state, bool everyPoint) {
    const int intervals = static_cast<int>(state.range(0));
    Radial r = makeRadial(intervals);
    r.record.pointCount = everyPoint ? 0 : intervals;
    for (auto _ : state) {
        LRnew(r.elevations.data(), r.losses.data(), r.heights, r.densities, r.classes.data(), &r.record);
        benchmark::DoNotOptimize(r.record.totalLoss_dB);
        benchmark::DoNotOptimize(r.losses.data());
    }
    state.SetItemsProcessed(state.iterations() * (everyPoint ? intervals : 1));
}

void BM_LRnewTotalLoss(benchmark::State& state) { run(state, false); }
void BM_LRnewEveryPoint(benchmark::State& state) { run(state, true); }

} // namespace

BENCHMARK(BM_LRnewTotalLoss)->Arg(100)->Arg(500)->Arg(600)->Arg(1000);
BENCHMARK(BM_LRnewEveryPoint)->Arg(100)->Arg(500)->Arg(600)->Arg(1000)->Unit(benchmark::kMicrosecond);
