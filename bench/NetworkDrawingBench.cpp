// Drawing the networks over the pictures once the link matrix is known: 200
// units in 4 nets (each unit in two of them, 19 900 unit pairs) on three map
// pictures of a 1000 x 800 map (the whole map, a zoom on its middle and a
// calibrated picture) and a 3D picture of it. The link computation is
// replaced by copying a matrix made once, so what is timed is the drawing:
// the pair classes, the lines, masts and name boxes, and the unit markers.
//
//   build/benchbin/bench_network_drawing
#include "core/TaskControl.h"
#include "link/LinkRecords.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "overlays/NetworkDrawing.h"
#include "pictures/OpenPicture.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "views/View3D.h"
#include "bench/ProgramState.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kColumns = 1000;
constexpr int kRows = 800;
constexpr int kUnits = 200;
constexpr int kNets = 4;

std::uint32_t seed = 2024;
double nextRandom() {
    seed = seed * 1664525u + 1013904223u;   // a fixed sequence (Numerical Recipes LCG)
    return double(seed >> 8) / double(1u << 24);
}

radiolink::LinkMatrix& precomputed() {
    static radiolink::LinkMatrix matrix;
    return matrix;
}
radiolink::LinkMatrix& current() {
    static radiolink::LinkMatrix matrix;
    return matrix;
}

void makeMap() {
    terrain::MapState& map = terrain::state();
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = 7.5f;
    map.mapHeader.size = 40.0f;
    map.mapHeader.hmin = 200;
    map.mapHeader.hmoy = 600;
    terrain::ReallocateMapGrids(kColumns, kRows);
    terrain::ComputeMapCorners(map.mapHeader);
}

// Units anywhere on the map, each in two of the four nets; direct entries
// 1..99 spread over every class, connections as the link computation leaves
// them for working links.
void makeNetwork() {
    network::ReDimNetwork(kNets, kUnits, 1);
    network::NetworkState& s = network::state();
    const terrain::MapCorners& k = terrain::state().mapCorners;
    for (int u = 1; u <= kUnits; ++u) {
        network::UnitRecord& unit = s.units[u];
        unit.longitude_deg = float(k.lon1 + (k.lon2 - k.lon1) * nextRandom());
        unit.latitude_deg = float(k.lat3 + (k.lat1 - k.lat3) * nextRandom());
        unit.elevation_m = float(200 + 800 * nextRandom());
        unit.backColor = int(nextRandom() * 0xFFFFFF);
        const int first = 1 + int(nextRandom() * kNets) % kNets;
        const int second = 1 + first % kNets;
        s.membership(first, u) = network::kMemberBit;
        s.membership(second, u) = network::kMemberBit;
    }
    s.nets[3].topology = network::kTopologyVisible | network::kClusterNet;
    s.nets[3].maxRebroadcasts = 2;
    radiolink::LinkMatrix& m = precomputed();
    m.reset(kNets, kUnits);
    for (int n = 1; n <= kNets; ++n)
        for (int a = 1; a < kUnits; ++a)
            for (int b = a + 1; b <= kUnits; ++b) {
                if (!s.membership(n, a) || !s.membership(n, b)) continue;
                const int q = 1 + int(nextRandom() * 99) % 99;
                m(n, b, a) = std::uint8_t(q);
                m(n, a, b) = q >= 50 ? 50 : q >= 40 ? std::uint8_t(50 - int(nextRandom() * 3)) : 0;
            }
}

frmPic* mapPicture(std::int16_t pictype, float share) {
    frmPic* w = pictures::LoadPictureFile(QString(), pictype);
    const terrain::MapCorners& k = terrain::state().mapCorners;
    const float midLon = (k.lon1 + k.lon2) / 2, midLat = (k.lat1 + k.lat3) / 2;
    const float halfLon = (k.lon2 - k.lon1) / 2 * share, halfLat = (k.lat1 - k.lat3) / 2 * share;
    w->lon1 = w->lon4 = midLon - halfLon;
    w->lon2 = w->lon3 = midLon + halfLon;
    w->lat1 = w->lat2 = midLat + halfLat;
    w->lat3 = w->lat4 = midLat - halfLat;
    w->Source = QStringLiteral("bench.map");
    return w;
}

frmPic* view3DPicture() {
    frmPic* w = pictures::LoadPictureFile(QString(), PicType::View3D);
    const QSize size(1000, 700);
    w->Picture1->setPictureSize(size.width(), size.height());
    const terrain::MapCorners& k = terrain::state().mapCorners;
    w->lon1 = k.lon1, w->lat1 = k.lat1, w->lon2 = k.lon2, w->lat2 = k.lat2;
    w->lon3 = k.lon3, w->lat3 = k.lat3, w->lon4 = k.lon4, w->lat4 = k.lat4;
    views::ViewParameters v;
    views::SetDefaultViewParameters(v, size);
    v.hmoy = terrain::state().mapHeader.hmoy;
    const views::ViewTerms terms = views::DeriveViewTerms(v, kColumns - 1, kRows - 1);
    w->amplx = v.amplx, w->phi = v.phi, w->theta = v.theta, w->disto = v.disto, w->aper = v.aper;
    w->size = v.size, w->ofx = v.ofx, w->ofy = v.ofy, w->hmoy = v.hmoy;
    w->w3 = kColumns - 1, w->h3 = kRows - 1, w->q3 = terms.q3;
    w->Source = QStringLiteral("3D view");
    return w;
}

void connectHooks() {
    pictures::UnitOverlayHooks& o = pictures::unitOverlayHooks();
    o.computeNetworkLinks = [](bool) {
        BeginTask(Task::NetworkLinks);
        taskState().ProgressTotal = float(kUnits) * (kUnits - 1);
        current() = precomputed();
    };
    o.linkEntry = [](int net, int unit1, int unit2) { return current().at(net, unit1, unit2); };
    o.shrinkLinkMatrix = [] { current().shrink(); };
    o.project3D = [](const frmPic& w, float lon, float lat, float height_m, float& x, float& y) {
        return views::ProjectGeoTo3DPicture(w, lon, lat, height_m, x, y);
    };
}

void BM_DrawNetwork(benchmark::State& state) {
    const bool with3D = state.range(0) != 0;
    makeMap();
    makeNetwork();
    connectHooks();
    std::vector<frmPic*> windows{mapPicture(PicType::NorthUpMap, 1.0f), mapPicture(PicType::NorthUpMap, 0.5f),
                                 mapPicture(PicType::Calibrated, 0.8f)};
    if (with3D) windows.push_back(view3DPicture());
    for (auto _ : state) overlays::DrawNetwork(overlays::NetworkDrawMode::All);
    state.SetItemsProcessed(state.iterations() * kUnits * (kUnits - 1) / 2);
    state.SetLabel(with3D ? "unit pairs, 3 maps and a 3D picture" : "unit pairs, 3 maps");
    for (frmPic* w : windows) delete w;
}
BENCHMARK(BM_DrawNetwork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the picture windows and their markers
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
