// The blocks of an interference plot on a 1000 x 1000 map picture at block
// size 5 (40 000 blocks, two transmitters each): ComputeInterferenceRow
// through the ordered row workers the plot uses, on one thread and on every
// core. Beside them, in the same run, the bare Longley-Rice calls on the
// same profiles (two per block): the floor the plot cannot go below.
#include "coordinates/GeoTransforms.h"
#include "core/ComputationLibrary.h"
#include "coverage/BlockLink.h"
#include "coverage/InterferenceBlocks.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/OrderedRows.h"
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
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 1000;
constexpr int kBlock_px = 5;
constexpr int kWanted = 1, kInterferer = 2, kMobile = 3;

// Two transmitters on one frequency 40 km apart, the mobile in the middle.
coverage::InterferenceBlocks setUpBlocks(double acceptableDelay_s) {
    bench::MakeHillyMap(kSide);
    const PictureGeoRef picture = bench::PictureOfMap(kSide, kSide);
    network::ReDimNetwork(1, 3, 1);
    network::NetworkState& s = network::state();
    const float at[3][2] = {{200, 300}, {850, 700}, {500, 500}};
    for (int u = 1; u <= 3; ++u) bench::PlaceMemberOnMap(picture, kSide, u, at[u - 1][0], at[u - 1][1]);
    coverage::PrepareBlockLinks();
    coverage::InterferenceBlocks in;
    const double earthRadius_m = 6367000.0;
    for (int i = 0; i < 2; ++i) {
        const std::int16_t unit = std::int16_t(i == 0 ? kWanted : kInterferer);
        radiolink::SetLinkParameters(unit, kMobile, 1);
        coverage::InterferenceTransmitter& t = in.transmitters[std::size_t(i)];
        t.nominalGain_dB = float(radiolink::state().linkSummary.NominalGainForward);
        t.radius_m = earthRadius_m + coverage::AntennaAboveSeaLevel_m(radiolink::state().propagationRecord.txHeight_m,
                                                                      s.units[unit].elevation_m);
        t.link = coverage::TakeUnitLinkSetup(unit, 1, 0, 0, 0, -1);
    }
    in.test.lowMargin_dB = 0;
    in.test.minimumSI_dB = 10;
    in.test.acceptableDelay_s = acceptableDelay_s;
    in.earthRadius_m = earthRadius_m;
    in.picture = picture;
    in.blockSize_px = kBlock_px;
    in.lastColumn = coverage::CartesianBlockCount(kSide, kBlock_px) - 1;
    return in;
}

int threadsOf(benchmark::State& state) {
    return state.range(0) == 0 ? int(platform::UsableCores()) : int(state.range(0));
}

// Threads (0: every core), acceptable delay in microseconds (0: S/I test).
void BM_InterferenceBlocks(benchmark::State& state) {
    const coverage::InterferenceBlocks in = setUpBlocks(double(state.range(1)) * 1e-6);
    const int rows = coverage::CartesianBlockCount(kSide, kBlock_px);
    long long blocks = 0;
    for (auto _ : state) {
        std::vector<coverage::BlockWorkspace> workspaces(std::size_t(threadsOf(state)));
        coverage::OrderedRows<coverage::VerdictRow, coverage::BlockWorkspace> pipeline(
            rows, workspaces, [&in](int r, coverage::BlockWorkspace& w) { return coverage::ComputeInterferenceRow(in, r, w); });
        for (int r = 0; r < rows; ++r) {
            const coverage::VerdictRow row = pipeline.take(r);
            benchmark::DoNotOptimize(row.data());
            blocks += (long long)row.size();
        }
    }
    state.SetItemsProcessed(blocks);
    state.SetLabel("blocks (two links each)");
}

// The same profiles and only their Longley-Rice calls timed. Each worker
// builds a block's profile in its own workspace (one profile per thread: a
// profile record is some 25 kB, and keeping all 80 000 at once held 2 GB)
// and times the call alone; the time reported is the calls' time summed
// over the workers, divided by their number.
void BM_BareLongleyRice(benchmark::State& state) {
    const coverage::InterferenceBlocks in = setUpBlocks(0);
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
    if (!lrnew) {
        state.SkipWithError("LRnew could not be called");
        return;
    }
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    const int threads = threadsOf(state);
    const int rows = coverage::CartesianBlockCount(kSide, kBlock_px);
    long long calls = 0;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::atomic<long long> callTime_ns{0}, callCount{0};
        auto work = [&] {
            coverage::BlockWorkspace w;
            for (int r; (r = next.fetch_add(1)) < rows;)
                for (int c = 0; c <= in.lastColumn; ++c) {
                    float lon = 0, lat = 0;
                    if (!PictureToGeo(in.picture, c * kBlock_px + kBlock_px / 2.0f, r * kBlock_px + kBlock_px / 2.0f,
                                      lon, lat))
                        continue;
                    for (int t = 0; t < 2; ++t) {
                        coverage::UnitLinkSetup noCall = in.transmitters[std::size_t(t)].link;
                        noCall.parametersComplete = false;   // the profile only
                        coverage::ComputeBlockLink(noCall, lon, lat, w);
                        if (w.profile.intervals() <= 0) continue;
                        PropagationRecord record = in.transmitters[std::size_t(t)].link.record;
                        vltdlx32::setField(record, vltdlx32::field::pointCount, w.profile.intervals());
                        const auto start = std::chrono::steady_clock::now();
                        lrnew(w.profile.elevations.data(), w.profile.pathLosses.data(), clutter.height_m.data(),
                              clutter.density.data(), w.profile.landCoverClasses.data(), &record);
                        const auto end = std::chrono::steady_clock::now();
                        benchmark::DoNotOptimize(record);
                        callTime_ns.fetch_add(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count(),
                            std::memory_order_relaxed);
                        callCount.fetch_add(1, std::memory_order_relaxed);
                    }
                }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
        state.SetIterationTime(double(callTime_ns.load()) / 1e9 / threads);
        calls += callCount.load();
    }
    state.SetItemsProcessed(calls);
    state.SetLabel("Longley-Rice calls");
}

// Wall-clock time: with workers the main thread's CPU time leaves out the
// work, and the rates would read many times too high.
BENCHMARK(BM_InterferenceBlocks)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 5})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLongleyRice)->Args({1})->Args({0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    // No peer: the bare calls are the floor, and the ratio is what the
    // engine adds on top of them.
    const char* floor = "bare Longley-Rice calls";
    return bench::RunComparing(argc, argv,
                               {{"S/I test, 1 thread", "BM_InterferenceBlocks/1/0", "BM_BareLongleyRice/1", floor},
                                {"S/I test, all cores", "BM_InterferenceBlocks/0/0", "BM_BareLongleyRice/0", floor}});
}
