// The engines with the processor's upper vector state dirty, as Qt's
// start-up leaves it, against the same work with it cleared
// (vltdlx32/VectorState.h). Each run starts every timed call in one state:
// "clean" clears the upper halves first (vzeroupper), "dirty" writes a ymm
// register first and clears nothing. Timed:
//   - a loop of exp and log in this file, which clears nothing: the penalty
//     this processor puts on the dirty state (large on many Intel
//     processors, none on AMD's);
//   - the all-points Longley-Rice call of the computation library (one
//     profile of the hilly map, the loss at every point), as the polar
//     coverage makes it;
//   - one block of the combined coverage (ComputeBlockLink: grid profile,
//     Longley-Rice call, pattern gain), blocks of one row in turn.
// The engines clear the state where their work starts, so each pair should
// read within 5% of each other on any processor; the summary prints the
// ratios.
#include "coordinates/GeoTransforms.h"
#include "core/ComputationLibrary.h"
#include "coverage/BlockLink.h"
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

#include <cmath>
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
constexpr double kWithinRatio = 1.05;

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

void BM_CombinedBlock(benchmark::State& state) {
    const bool dirty = state.range(0) != 0;
    Setup& s = setup();
    coverage::BlockWorkspace workspace;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [lon, lat] = s.rowBlocks[next];
        next = next + 1 == s.rowBlocks.size() ? 0 : next + 1;
        startIn(dirty);
        benchmark::DoNotOptimize(coverage::ComputeBlockLink(s.unit, lon, lat, workspace));
    }
    if (workspace.failures > 0) state.SkipWithError(workspace.failureReason.toUtf8().constData());
    state.SetItemsProcessed(state.iterations());
}

// Clean first, then dirty, each pair side by side; the median of three.
BENCHMARK(BM_ExpLogLoop)->ArgName("dirty")->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPointsLongleyRice)->ArgName("dirty")->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombinedBlock)->ArgName("dirty")->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);

std::string processorName() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

void printSummary(const bench::ComparingReporter& reporter, bool dirtyAfterStartUp) {
    std::printf("\nUpper vector state on %s (AVX %s):\n", processorName().c_str(),
                vltdlx32::ProcessorHasAvx() ? "yes" : "no");
    std::printf("  after the program's start-up the upper halves were %s\n",
                !vltdlx32::CanReadStateInUse() ? "(not readable on this processor)"
                : dirtyAfterStartUp            ? "dirty"
                                               : "clear");
    const struct {
        const char* what;
        const char* name;
        bool engine;
    } lines[] = {{"exp/log loop, nothing cleared", "BM_ExpLogLoop", false},
                 {"all-points Longley-Rice call", "BM_AllPointsLongleyRice", true},
                 {"combined coverage block", "BM_CombinedBlock", true}};
    for (const auto& line : lines) {
        const auto* clean = reporter.figure(std::string(line.name) + "/dirty:0");
        const auto* dirty = reporter.figure(std::string(line.name) + "/dirty:1");
        std::printf("  %-30s", line.what);
        if (!clean || !dirty || clean->seconds <= 0) {
            std::printf(" (not run)\n");
            continue;
        }
        const double ratio = dirty->seconds / clean->seconds;
        std::printf(" clean %9.1f us   dirty %9.1f us   dirty/clean %.3f", clean->seconds * 1e6, dirty->seconds * 1e6,
                    ratio);
        if (line.engine)
            std::printf("   %s\n", ratio <= kWithinRatio && ratio >= 1 / kWithinRatio ? "within 5%" : "NOT within 5%");
        else
            std::printf("   (this processor's penalty)\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    const bool dirtyAfterStartUp = vltdlx32::UpperVectorsInUse();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, dirtyAfterStartUp);
    benchmark::Shutdown();
    return 0;
}
