// The blocks of a best-site search on a 1000 x 1000 map picture at block
// size 5 (40 000 blocks) against four targets: ComputeBestSiteRow through
// the ordered row workers the search uses, on one thread and on every core.
// Beside it, in the same run, GDAL's viewshed once per target over the same
// grid, called in-process: the line-of-sight answer a peer tool gives for
// the same question (ours computes a Longley-Rice link per block: more work).
#include "coordinates/GeoTransforms.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "platform/MachineInfo.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include "bench/HillyMap.h"
#include "bench/GdalInProcess.h"
#include "bench/MapPictureGeoRef.h"
#include "bench/BenchFolders.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int kSide = 1000;
constexpr int kBlock_px = 5;
constexpr int kCentre = 1;
constexpr int kTargetCount = 4;
// Target pixels, spread over the hills and both sides of the ridge.
constexpr float kTargetAt[kTargetCount][2] = {{150, 200}, {800, 250}, {300, 800}, {700, 700}};
constexpr double kAntenna_m = 2;

struct Search {
    coverage::BestSiteGrid grid;
    std::vector<coverage::BestSiteTarget> targets;
};

// The hilly map, the centre and four targets in one net, each target's
// link prepared as the search prepares it.
Search setUpSearch() {
    bench::MakeHillyMap(kSide);
    Search s;
    s.grid = coverage::BestSiteGridFor(bench::PictureOfMap(kSide, kSide), kBlock_px, std::nullopt);
    network::ReDimNetwork(1, 1 + kTargetCount, 1);
    network::NetworkState& nw = network::state();
    for (int u = 1; u <= 1 + kTargetCount; ++u) {
        const float x = u == kCentre ? 500.0f : kTargetAt[u - 2][0];
        const float y = u == kCentre ? 500.0f : kTargetAt[u - 2][1];
        PictureToGeo(s.grid.picture, x, y, nw.units[u].longitude_deg, nw.units[u].latitude_deg);
        nw.units[u].elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(int(x), kSide - 1 - int(y));
        nw.units[u].flags = network::kUnitEnabled;
        nw.membership(1, u) = network::kMemberBit;
        nw.systemNumber(1, u) = 1;
    }
    for (int u = 2; u <= 1 + kTargetCount; ++u) {
        radiolink::SetLinkParameters(kCentre, std::int16_t(u), 1);
        coverage::BestSiteTarget t;
        t.longitude_deg = nw.units[u].longitude_deg;
        t.latitude_deg = nw.units[u].latitude_deg;
        t.endElevation_m = nw.units[u].elevation_m;
        t.level_dB = radiolink::state().linkSummary.NominalGainForward;
        QString reason;
        radiolink::PrepareLongleyRiceCall(1, 1, t.call, reason);
        s.targets.push_back(t);
    }
    return s;
}

int threadsOf(benchmark::State& state) {
    return state.range(0) == 0 ? int(platform::UsableCores()) : int(state.range(0));
}

// Threads (0: every core).
void BM_BestSiteBlocks(benchmark::State& state) {
    const Search s = setUpSearch();
    if (!s.targets.front().call.lrnew) {
        state.SkipWithError("LRnew could not be called");
        return;
    }
    long long links = 0, covered = 0;
    for (auto _ : state) {
        std::vector<coverage::BestSiteWorkspace> workspaces(std::size_t(threadsOf(state)));
        for (const coverage::BestSiteTarget& target : s.targets) {
            coverage::OrderedRows<coverage::CoveredRow, coverage::BestSiteWorkspace> rows(
                s.grid.rows(), workspaces, [&s, &target](int r, coverage::BestSiteWorkspace& w) {
                    return coverage::ComputeBestSiteRow(s.grid, target, r, w);
                });
            for (int r = 0; r < s.grid.rows(); ++r) {
                const coverage::CoveredRow row = rows.take(r);
                for (const std::uint8_t b : row) covered += b;
                links += (long long)row.size();
            }
        }
    }
    state.SetItemsProcessed(links);
    state.counters["covered"] = double(covered) / double(state.iterations());
    state.SetLabel("block links (4 targets x 40 000 blocks)");
}

// GDAL's viewshed from each target over the same grid in memory, in-process.
void BM_GdalViewshedPerTarget(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    setUpSearch();
    const double cell_m = double(terrain::state().mapHeader.size) * 1000 / (kSide - 1);
    const bench::GdalDataset grid = bench::MapGridInMemory(kSide, cell_m);
    for (auto _ : state) {
        for (const auto& at : kTargetAt) {
            const double x = (int(at[0]) + 0.5) * cell_m, y = kSide * cell_m - (int(at[1]) + 0.5) * cell_m;
            const bench::GdalDataset view = bench::Viewshed(grid.get(), x, y, kAntenna_m, kAntenna_m, 0.85714);
            if (!view) {
                state.SkipWithError("GDALViewshedGenerate failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kTargetCount * kSide * kSide);
    state.SetLabel("cells (4 viewsheds of 1000 x 1000)");
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}

// Wall-clock time: the blocks run on worker threads, which the benchmark
// thread's CPU time does not see.
BENCHMARK(BM_BestSiteBlocks)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalViewshedPerTarget)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    const char* gdal = "GDAL viewshed x4 in-process";
    return bench::RunComparing(argc, argv,
                               {{"best sites, 1 thread", "BM_BestSiteBlocks/1", "BM_GdalViewshedPerTarget", gdal},
                                {"best sites, all cores", "BM_BestSiteBlocks/0", "BM_GdalViewshedPerTarget", gdal}},
                               bench::kGdalSummaryNote);
}
