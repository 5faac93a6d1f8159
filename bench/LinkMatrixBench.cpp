// The link matrix of a 50-unit network on a 1000 x 1000 map: every one of
// the 1225 unit pairs gets a grid profile, its link parameters and one
// Longley-Rice call, then the rebroadcast pass runs. This is what drawing
// the network over the maps costs each time it is redrawn (goal: well under
// a second with the default 157 profile intervals).
#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include "bench/BenchFolders.h"
#include "bench/HillyMap.h"
#include "bench/ProgramState.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int kGridSide = 1000;
constexpr int kUnits = 50;

void makeNetworkOnMap() {
    bench::MakeHillyMap(kGridSide);
    const terrain::MapState& map = terrain::state();

    network::ReDimNetwork(1, kUnits, 1);
    network::NetworkState& s = network::state();
    const terrain::MapCorners& k = map.mapCorners;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;   // a fixed sequence (Numerical Recipes LCG)
        return double(seed >> 8) / double(1u << 24);
    };
    for (int u = 1; u <= kUnits; ++u) {
        const int c = int(next() * (kGridSide - 1));
        const int r = int(next() * (kGridSide - 1));
        network::UnitRecord& unit = s.units[u];
        unit.longitude_deg = float(k.lon1 + (k.lon2 - k.lon1) * c / (kGridSide - 1));
        unit.latitude_deg = float(k.lat3 + (k.lat2 - k.lat3) * r / (kGridSide - 1));
        unit.elevation_m = map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r);
        s.membership(1, u) = network::kMemberBit;   // all Command members of a voice net
    }
}

void BM_NetworkLinks(benchmark::State& state) {
    makeNetworkOnMap();
    radiolink::state().MaxPflPts = std::int32_t(state.range(0));
    for (auto _ : state) {
        radiolink::ComputeNetworkLinks(1);
        EndTask();
    }
    if (radiolink::state().propagationFailure.count > 0) state.SkipWithError("LRnew could not be called");
    int computed = 0, working = 0;
    const radiolink::LinkMatrix& m = radiolink::state().linkMatrix;
    for (int a = 1; a < kUnits; ++a)
        for (int b = a + 1; b <= kUnits; ++b) {
            computed += m.direct(1, a, b) > 0;
            working += m.relay(1, a, b) == radiolink::LinkMatrix::kDirectLink;
        }
    state.counters["computed"] = computed;
    state.counters["working"] = working;
    state.SetItemsProcessed(state.iterations() * kUnits * (kUnits - 1) / 2);
    state.SetLabel("unit pairs");
}
BENCHMARK(BM_NetworkLinks)->Arg(157)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);   // the events the long task lets through
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
