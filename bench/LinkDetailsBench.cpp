// The radio link window's refresh of one link: ComputeLinkDetails of a
// 1000-interval grid profile over hills into a 1000 x 400 picture, that is
// the profile, the link parameters, the Longley-Rice call with the loss of
// every point, the drawing (four bands per interval, three Fresnel zones,
// the level line with two antenna gains per point) and the four detail
// lines. This is what each Page Up step of the window costs (goal: well
// under 100 ms, so that holding the key keeps up).
//
//   build/benchbin/bench_link_details
#include "link/LinkDetails.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/PictureBox.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include "bench/BenchFolders.h"
#include "bench/HillyMap.h"
#include "bench/ProgramState.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int kGridSide = 1201;
constexpr int kIntervals = 1000;

// Units 1 and 2 of net 1 (146 MHz, 10 m antennas) 1100 grid cells apart on
// a 60 km map, so that the profile takes the full 1000 intervals.
void makeLinkOnMap() {
    bench::MakeHillyMap(kGridSide);
    const terrain::MapState& map = terrain::state();

    network::ReDimNetwork(1, 2, 1);
    network::NetworkState& s = network::state();
    s.systems[1].antennaHeight_m = 10;
    const terrain::MapCorners& k = map.mapCorners;
    const int columns[] = {50, 1150};
    for (int u = 1; u <= 2; ++u) {
        const int c = columns[u - 1], r = 600;
        network::UnitRecord& unit = s.units[u];
        unit.longitude_deg = float(k.lon1 + (k.lon2 - k.lon1) * c / (kGridSide - 1));
        unit.latitude_deg = float(k.lat3 + (k.lat2 - k.lat3) * r / (kGridSide - 1));
        unit.elevation_m = map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r);
        s.membership(1, u) = network::kMemberBit;
        s.systemNumber(1, u) = 1;
    }
    radiolink::state().MaxPflPts = kIntervals;
}

void BM_ComputeLinkDetails(benchmark::State& state) {
    makeLinkOnMap();
    PictureBox picture;
    picture.setPictureSize(1000, 400);
    for (auto _ : state) radiolink::ComputeLinkDetails(&picture, 1, 2, 1);
    if (radiolink::state().pathProfile.intervals() != kIntervals) state.SkipWithError("not a 1000-interval profile");
    if (radiolink::state().propagationFailure.count > 0) state.SkipWithError("LRnew could not be called");
    state.SetLabel("1000 intervals into 1000 x 400 px");
}
BENCHMARK(BM_ComputeLinkDetails)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the picture box
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
