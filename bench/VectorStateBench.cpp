// The engines with the processor's upper vector state dirty, as Qt's
// start-up and painting leave it, against the same work with it cleared
// (vltdlx32/VectorState.h). Each run starts every timed call in one state:
// "clean" clears the upper halves first (vzeroupper), "dirty" writes ymm8 to
// ymm15 first (which no libm call touches, so the state stays dirty on every
// processor) and clears nothing. Timed:
//   - a loop of exp and log in this file, which clears nothing: the penalty
//     this processor puts on the dirty state (large on many Intel
//     processors, none on AMD's);
//   - the all-points Longley-Rice call of the computation library (one
//     profile of the hilly map, the loss at every point), as the polar
//     coverage makes it: the library clears at its entry;
//   - one row of blocks of the combined coverage taken as the plot takes it
//     (OrderedRows on the window thread, which clears as it takes a row;
//     ComputeBlockLink: grid profile, Longley-Rice call, pattern gain).
// Clean and dirty runs are interleaved at random (several repetitions
// each), so that load from other processes falls on both alike. The
// summary prints each pair's medians, their ratio, and the spread of the
// repetitions (slowest over fastest): a dirty/clean ratio inside that
// spread is no difference this machine can show.
#include "coordinates/GeoTransforms.h"
#include "core/ComputationLibrary.h"
#include "coverage/BlockLink.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "terrain/LandCover.h"
#include "terrain/MapState.h"
#include "vltdlx32/VectorState.h"

#include "bench/MemberOnMap.h"
#include "bench/BenchFolders.h"
#include "bench/HillyMap.h"
#include "bench/MapPictureGeoRef.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 1000;            // map grid and picture, cells and pixels
constexpr int kBlockSize_px = 5;
constexpr float kUnitAt_px[2] = {200, 200};
constexpr float kBlockRowY_px = 800;   // the row of blocks the combined run walks
constexpr float kFarBlock_px[2] = {900, 900};   // the end of the all-points profile
constexpr int kRepetitions = 7;

// Where each timed call starts.
void startIn(bool dirty) {
    if (dirty)
        vltdlx32::MakeUpperVectorsDirty();
    else
        vltdlx32::ClearUpperVectors();
}

struct Setup {
    coverage::UnitLinkSetup unit;
    std::vector<std::pair<float, float>> rowBlocks;   // longitude, latitude of the row's block centres
    coverage::BlockWorkspace farProfile;              // the profile toward the far block
};

Setup makeSetup() {
    bench::MakeHillyMap(kSide);
    const PictureGeoRef picture = bench::PictureOfMap(kSide, kSide);
    network::ReDimNetwork(1, 2, 1);
    const float at[2][2] = {{kUnitAt_px[0], kUnitAt_px[1]}, {kSide / 2.0f, kSide / 2.0f}};
    for (int u = 1; u <= 2; ++u) bench::PlaceMemberOnMap(picture, kSide, u, at[u - 1][0], at[u - 1][1]);
    coverage::PrepareBlockLinks();
    radiolink::ExtractGridProfile(1, 2);
    radiolink::SetLinkParameters(1, 2, 1);
    Setup setup;
    setup.unit = coverage::TakeUnitLinkSetup(1, 1, 0, 0, 0, -1);
    for (float x = kBlockSize_px / 2.0f; x < kSide; x += kBlockSize_px) {
        float lon = 0, lat = 0;
        if (PictureToGeo(picture, x, kBlockRowY_px, lon, lat)) setup.rowBlocks.emplace_back(lon, lat);
    }
    float lon = 0, lat = 0;
    PictureToGeo(picture, kFarBlock_px[0], kFarBlock_px[1], lon, lat);
    coverage::UnitLinkSetup profileOnly = setup.unit;
    profileOnly.parametersComplete = false;
    coverage::ComputeBlockLink(profileOnly, lon, lat, setup.farProfile);
    return setup;
}

Setup& setup() {
    static Setup s = makeSetup();
    return s;
}

// exp and log of a range of values, summed: plain x86-64 code around glibc's
// functions, with nothing cleared.
void BM_ExpLogLoop(benchmark::State& state) {
    const bool dirty = state.range(0) != 0;
    std::vector<double> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1.0 + double(i) / 37.0;
    for (auto _ : state) {
        startIn(dirty);
        double sum = 0;
        for (double v : x) sum += std::exp(std::log(v) * 0.5) + std::log(v + sum * 1e-9);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(x.size()));
}

void BM_AllPointsLongleyRice(benchmark::State& state) {
    const bool dirty = state.range(0) != 0;
    Setup& s = setup();
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
    radiolink::PathProfile& profile = s.farProfile.profile;
    if (!lrnew || profile.intervals() <= 0) {
        state.SkipWithError("LRnew could not be called, or the profile is empty");
        return;
    }
    const terrain::ClutterTable& clutter = terrain::clutterTable();
    PropagationRecord record = s.unit.record;
    for (auto _ : state) {
        vltdlx32::setField(record, vltdlx32::field::pointCount, 0);   // the loss at every point too
        startIn(dirty);
        lrnew(profile.elevations.data(), profile.pathLosses.data(), clutter.height_m.data(), clutter.density.data(),
              profile.landCoverClasses.data(), &record);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations() * profile.intervals());
    state.SetLabel(std::to_string(profile.intervals()) + " intervals");
}

// A row of blocks is one row of OrderedRows with a single workspace: the
// calling thread computes it as it takes it.
using BlockRow = std::vector<coverage::BlockLinkResult>;

void BM_CombinedBlockRow(benchmark::State& state) {
    const bool dirty = state.range(0) != 0;
    Setup& s = setup();
    std::vector<coverage::BlockWorkspace> workspaces(1);
    const auto computeRow = [&s](int, coverage::BlockWorkspace& workspace) {
        BlockRow row;
        for (const auto& [lon, lat] : s.rowBlocks)
            row.push_back(coverage::ComputeBlockLink(s.unit, lon, lat, workspace));
        return row;
    };
    for (auto _ : state) {
        coverage::OrderedRows<BlockRow, coverage::BlockWorkspace> rows(1, workspaces, computeRow);
        startIn(dirty);
        benchmark::DoNotOptimize(rows.take(0));
    }
    if (workspaces[0].failures > 0) state.SkipWithError(workspaces[0].failureReason.toUtf8().constData());
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.rowBlocks.size()));
}

// Clean and dirty, each repeated; main() interleaves the repetitions.
BENCHMARK(BM_ExpLogLoop)->ArgName("dirty")->Arg(0)->Arg(1)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPointsLongleyRice)
    ->ArgName("dirty")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombinedBlockRow)
    ->ArgName("dirty")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// Every repetition of every run, in seconds per iteration.
class RepetitionReporter : public bench::ComparingReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ComparingReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            times_[name].push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
    }
    const std::vector<double>* times(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() || it->second.empty() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

struct Spread {
    double median = 0, fastest = 0, slowest = 0;
};
Spread spreadOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    const std::size_t n = t.size();
    return {n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2, t.front(), t.back()};
}

std::string processorName() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

void printSummary(const RepetitionReporter& reporter, bool dirtyAfterStartUp) {
    std::printf("\nUpper vector state on %s (AVX %s):\n", processorName().c_str(),
                vltdlx32::ProcessorHasAvx() ? "yes" : "no");
    std::printf("  after the program's start-up the upper halves were %s\n",
                !vltdlx32::CanReadStateInUse() ? "(not readable on this processor)"
                : dirtyAfterStartUp            ? "dirty"
                                               : "clear");
    std::printf("  %d repetitions each, clean and dirty interleaved at random; spread = slowest / fastest\n",
                kRepetitions);
    const struct {
        const char* what;
        const char* name;
    } lines[] = {{"exp/log loop, nothing cleared", "BM_ExpLogLoop"},
                 {"all-points Longley-Rice call", "BM_AllPointsLongleyRice"},
                 {"combined coverage block row", "BM_CombinedBlockRow"}};
    for (const auto& line : lines) {
        const std::vector<double>* clean = reporter.times(std::string(line.name) + "/dirty:0");
        const std::vector<double>* dirty = reporter.times(std::string(line.name) + "/dirty:1");
        std::printf("  %-30s", line.what);
        if (!clean || !dirty) {
            std::printf(" (not run)\n");
            continue;
        }
        const Spread c = spreadOf(*clean), d = spreadOf(*dirty);
        const double ratio = d.median / c.median;
        const double spread = std::max(c.slowest / c.fastest, d.slowest / d.fastest);
        std::printf(" clean %10.1f us (spread %.3f)   dirty %10.1f us (spread %.3f)   dirty/clean %.3f   %s\n",
                    c.median * 1e6, c.slowest / c.fastest, d.median * 1e6, d.slowest / d.fastest, ratio,
                    ratio <= spread && ratio >= 1 / spread ? "inside the spread" : "outside the spread");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    const bool dirtyAfterStartUp = vltdlx32::UpperVectorsInUse();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    // Clean and dirty repetitions in random order: a burst of load from
    // other processes falls on both.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, dirtyAfterStartUp);
    benchmark::Shutdown();
    return 0;
}
