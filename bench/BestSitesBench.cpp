// The blocks of a best-site search on a 1000 x 1000 map picture at block
// size 5 (40 000 blocks) against four targets: ComputeBestSiteRow through
// the ordered row workers the search uses, on one thread and on every core.
// Beside it, in the same run, gdal_viewshed once per target over the same
// grid: the line-of-sight answer a peer tool gives for the same question.
#include "coordinates/GeoTransforms.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include "bench/HillyMap.h"
#include "bench/MapGridGeoTiff.h"
#include "bench/MapPictureGeoRef.h"
#include "bench/BenchFolders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
        nw.units[u].elevation_m = terrain::state().elevationGrid(int(x), kSide - 1 - int(y));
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
    return state.range(0) == 0 ? int(std::max(1u, std::thread::hardware_concurrency())) : int(state.range(0));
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

// gdal_viewshed from each target over the same grid written as GeoTIFF.
void BM_GdalViewshedPerTarget(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("gdal_viewshed")).isEmpty()) {
        state.SkipWithError("gdal_viewshed is not installed");
        return;
    }
    setUpSearch();
    const terrain::MapState& map = terrain::state();
    QTemporaryDir dir;
    const QString asc = dir.filePath(QStringLiteral("grid.asc"));
    const QString tif = dir.filePath(QStringLiteral("grid.tif"));
    const double cell_m = double(map.mapHeader.size) * 1000 / (kSide - 1);
    if (!bench::WriteMapGridGeoTiff(asc, tif, kSide, cell_m)) {
        state.SkipWithError("gdal_translate failed");
        return;
    }
    for (auto _ : state) {
        for (const auto& at : kTargetAt) {
            const double x = (int(at[0]) + 0.5) * cell_m, y = (kSide - 1 - int(at[1]) + 0.5) * cell_m;
            const QStringList args = {QStringLiteral("-q"), QStringLiteral("-ox"), QString::number(x, 'f', 3),
                                      QStringLiteral("-oy"), QString::number(y, 'f', 3), QStringLiteral("-oz"),
                                      QString::number(kAntenna_m), QStringLiteral("-tz"), QString::number(kAntenna_m),
                                      tif, dir.filePath(QStringLiteral("view.tif"))};
            if (QProcess::execute(QStringLiteral("gdal_viewshed"), args) != 0) {
                state.SkipWithError("gdal_viewshed failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kTargetCount * kSide * kSide);
    state.SetLabel("cells (4 viewsheds of 1000 x 1000)");
}

// Wall-clock time: the blocks run on worker threads and the viewshed in a
// child process, neither of which the benchmark thread's CPU time sees.
BENCHMARK(BM_BestSiteBlocks)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalViewshedPerTarget)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
