// The blocks of a combined cartesian coverage on a 1000 x 1000 map picture:
// four fixed units, block sizes 5 and 2, every block's grid profile,
// Longley-Rice call and pattern gain (ComputeBlockLink), on one thread and
// on every core. Beside them, in the same run, the bare Longley-Rice calls
// on the same profiles: the floor the block computation cannot go below;
// what it adds on top of that is the engine's own overhead.
#include "coordinates/GeoTransforms.h"
#include "core/ComputationLibrary.h"
#include "coverage/BlockLink.h"
#include "coverage/CombinedGrids.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "platform/MachineInfo.h"
#include "platform/ProgramFolder.h"
#include "terrain/LandCover.h"
#include "terrain/MapState.h"

#include "bench/MemberOnMap.h"
#include "bench/HillyMap.h"
#include "bench/MapPictureGeoRef.h"
#include "bench/BenchFolders.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 1000;
constexpr int kUnits = 4;

std::vector<coverage::UnitLinkSetup> setUpUnits(const PictureGeoRef& picture) {
    network::ReDimNetwork(1, kUnits + 1, 1);
    const float at[kUnits][2] = {{200, 200}, {800, 250}, {300, 750}, {700, 800}};
    for (int u = 1; u <= kUnits + 1; ++u)
        bench::PlaceMemberOnMap(picture, kSide, u, u <= kUnits ? at[u - 1][0] : 500, u <= kUnits ? at[u - 1][1] : 500);
    coverage::PrepareBlockLinks();
    std::vector<coverage::UnitLinkSetup> units;
    for (int u = 1; u <= kUnits; ++u) {
        radiolink::ExtractGridProfile(std::int16_t(u), kUnits + 1);
        radiolink::SetLinkParameters(std::int16_t(u), kUnits + 1, 1);
        units.push_back(coverage::TakeUnitLinkSetup(std::int16_t(u), 1, 0, 0, 0, -1));
    }
    return units;
}

// Every block of every unit, rows shared out over `threads` threads.
template <class PerBlock>
void overBlocks(int blockSize, int threads, const PictureGeoRef& picture, const PerBlock& perBlock) {
    const coverage::BlockLayout layout = coverage::LayoutBlocks(kSide, kSide, blockSize);
    std::atomic<int> next{0};
    auto work = [&] {
        coverage::BlockWorkspace workspace;
        for (int r; (r = next.fetch_add(1)) < layout.rows * kUnits;) {
            const int unit = r / layout.rows, row = r % layout.rows;
            for (int c = 0; c < layout.cols; ++c) {
                float lon = 0, lat = 0;
                if (PictureToGeo(picture, layout.pointX(c), layout.pointY(row), lon, lat)) perBlock(unit, lon, lat, workspace);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// One block's result, its place and its unit mixed into 64 bits
// (splitmix64's finaliser): summed over the blocks, any block whose loss or
// gain changes by one bit changes the sum, whatever order the threads take
// the blocks in.
std::uint64_t blockHash(int unit, float lon, float lat, const coverage::BlockLinkResult& r) {
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    const std::uint64_t place = (std::uint64_t(std::bit_cast<std::uint32_t>(lon)) << 32) |
                                std::bit_cast<std::uint32_t>(lat);
    return mix(mix(place + std::uint64_t(unit)) ^ std::bit_cast<std::uint64_t>(r.totalLoss_dB)) ^
           mix(std::bit_cast<std::uint64_t>(r.gain_dB) + std::uint64_t(r.outcome));
}

int threadsOf(benchmark::State& state) {
    return state.range(1) == 0 ? int(platform::UsableCores()) : int(state.range(1));
}

void BM_CombinedBlocks(benchmark::State& state) {
    bench::MakeHillyMap(kSide);
    const PictureGeoRef picture = bench::PictureOfMap(kSide, kSide);
    const std::vector<coverage::UnitLinkSetup> units = setUpUnits(picture);
    std::atomic<long long> blocks{0};
    std::atomic<std::uint64_t> checksum{0};
    for (auto _ : state) {
        overBlocks(int(state.range(0)), threadsOf(state), picture,
                   [&](int unit, float lon, float lat, coverage::BlockWorkspace& w) {
                       const coverage::BlockLinkResult r = coverage::ComputeBlockLink(units[std::size_t(unit)], lon, lat, w);
                       checksum.fetch_add(blockHash(unit, lon, lat, r), std::memory_order_relaxed);
                       blocks.fetch_add(1, std::memory_order_relaxed);
                   });
    }
    // Speed work must leave every block's result as it was: compare this
    // line before and after.
    std::fprintf(stderr, "block size %d, %d threads: %lld blocks, checksum of losses and gains %016llx\n",
                 int(state.range(0)), threadsOf(state), blocks.load(), (unsigned long long)checksum.load());
    state.SetItemsProcessed(blocks.load());
    state.SetLabel("blocks x units");
}

// The same profiles and only their Longley-Rice calls timed. Each worker
// builds a block's profile in its own workspace (one profile per thread: a
// profile record is some 25 kB, and the million blocks of block size 2
// kept at once held tens of GB) and times the call alone; the time reported
// is the calls' time summed over the workers, divided by their number.
void BM_BareLongleyRice(benchmark::State& state) {
    bench::MakeHillyMap(kSide);
    const PictureGeoRef picture = bench::PictureOfMap(kSide, kSide);
    const std::vector<coverage::UnitLinkSetup> units = setUpUnits(picture);
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
    if (!lrnew) {
        state.SkipWithError("LRnew could not be called");
        return;
    }
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    const int threads = threadsOf(state);
    long long calls = 0;
    for (auto _ : state) {
        std::atomic<long long> callTime_ns{0}, callCount{0};
        const auto perBlock = [&](int unit, float lon, float lat, coverage::BlockWorkspace& w) {
            coverage::UnitLinkSetup noCall = units[std::size_t(unit)];
            noCall.parametersComplete = false;   // the profile only
            coverage::ComputeBlockLink(noCall, lon, lat, w);
            if (w.profile.intervals() <= 0) return;
            PropagationRecord record = units[std::size_t(unit)].record;
            vltdlx32::setField(record, vltdlx32::field::pointCount, w.profile.intervals());
            double* losses = w.profile.pathLosses.data();
            const auto start = std::chrono::steady_clock::now();
            lrnew(w.profile.elevations.data(), losses, clutter.height_m.data(), clutter.density.data(),
                  w.profile.landCoverClasses.data(), &record);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(record);
            callTime_ns.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count(),
                                  std::memory_order_relaxed);
            callCount.fetch_add(1, std::memory_order_relaxed);
        };
        overBlocks(int(state.range(0)), threads, picture, perBlock);
        state.SetIterationTime(double(callTime_ns.load()) / 1e9 / threads);
        calls += callCount.load();
    }
    state.SetItemsProcessed(calls);
    state.SetLabel("Longley-Rice calls");
}

// Block size, threads (0: every core).
// Wall-clock time: with workers the main thread's CPU time leaves out the
// work, and the rates would read many times too high.
BENCHMARK(BM_CombinedBlocks)
    ->Args({5, 1})
    ->Args({5, 0})
    ->Args({2, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLongleyRice)
    ->Args({5, 1})
    ->Args({5, 0})
    ->Args({2, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    // No peer: the bare calls are the floor, and the ratio is what the
    // engine adds on top of them.
    const char* floor = "bare Longley-Rice calls";
    return bench::RunComparing(argc, argv,
                               {{"blocks 5, 1 thread", "BM_CombinedBlocks/5/1", "BM_BareLongleyRice/5/1", floor},
                                {"blocks 5, all cores", "BM_CombinedBlocks/5/0", "BM_BareLongleyRice/5/0", floor},
                                {"blocks 2, all cores", "BM_CombinedBlocks/2/0", "BM_BareLongleyRice/2/0", floor}});
}
