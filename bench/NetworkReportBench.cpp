// The network report to report.txt for a large network: 50 nets of 200
// members each (every unit in every net), each net a 200 x 200 matrix of link
// qualities, from a link matrix prepared here (the report reads the matrix
// and computes nothing). The report builds about 10 000 member rows of some
// 700 columns, then writes them through the safe save.
#include "link/LinkState.h"
#include "link/NetworkReport.h"
#include "network/NetworkModel.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kNets = 50;
constexpr int kUnits = 200;

void makeNetwork() {
    terrain::MapState& map = terrain::state();
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = 7.5f;
    map.mapHeader.size = 60.0f;
    terrain::ReallocateMapGrids(500, 500);
    terrain::ComputeMapCorners(map.mapHeader);

    network::ReDimNetwork(kNets, kUnits, 2);
    network::NetworkState& s = network::state();
    s.systemExtras[2].antennaType = QStringLiteral("yagi.ant");
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;   // a fixed sequence (Numerical Recipes LCG)
        return seed >> 8;
    };
    for (int u = 1; u <= kUnits; ++u) {
        s.units[u].latitude_deg = float(45.3 + (next() % 4000) / 10000.0);
        s.units[u].longitude_deg = float(7.3 + (next() % 4000) / 10000.0);
        s.units[u].elevation_m = float(next() % 2000);
    }
    radiolink::LinkMatrix& m = radiolink::state().linkMatrix;
    m.reset(kNets, kUnits);
    for (int k = 1; k <= kNets; ++k) {
        s.nets[k].topology = std::int16_t(k % 3);
        for (int u = 1; u <= kUnits; ++u) {
            s.membership(k, u) = std::uint8_t(network::kMemberBit | (u % 3));
            s.systemNumber(k, u) = std::int16_t(1 + u % 2);
            s.antennaAzimuth(k, u) = u % 5 == 0 ? std::int16_t(network::kAimedAtUnit + 1) : std::int16_t(u * 17 % 3600);
        }
        for (int q = 2; q <= kUnits; ++q)
            for (int p = 1; p < q; ++p) {
                const int direct = int(next() % 100);
                m(k, q, p) = std::uint8_t(direct);
                m(k, p, q) = direct >= 50 ? 50 : std::uint8_t(next() % 50);
            }
    }
}

void BM_NetworkReportFile(benchmark::State& state) {
    makeNetwork();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const radiolink::NetworkReport report = radiolink::BuildNetworkReport(
            {1, kNets, radiolink::ReportQuality::WithRebroadcast, radiolink::ReportDestination::File, {}});
        QString error;
        if (!radiolink::WriteNetworkReportFile(report, path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        bytes = QFileInfo(path).size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel("50 nets x 200 members");
}
BENCHMARK(BM_NetworkReportFile)->Unit(benchmark::kMillisecond);

} // namespace
