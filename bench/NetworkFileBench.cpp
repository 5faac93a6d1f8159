// Writing and reading the binary network file at the largest size the
// new-network dialog allows (50 nets, 2000 units, 2000 systems: five tables of
// 100 000 net-by-unit entries). Opening or saving a network should stay well
// under the blink of the busy pointer.
#include "network/BinaryNetworkFile.h"
#include "network/NetworkModel.h"

#include <benchmark/benchmark.h>

namespace {

network::NetworkTables largestNetwork() {
    network::NetworkTables t;
    network::ReDimNetwork(t, network::kMaxNets, network::kMaxUnits, network::kMaxSystems);
    for (int u = 1; u <= network::kMaxUnits; ++u) t.unitExtras[u].description = QStringLiteral("site %1").arg(u);
    return t;
}

void BM_EncodeLargestNetwork(benchmark::State& state) {
    const network::NetworkTables tables = largestNetwork();
    const network::NetworkFileSettings settings;
    QByteArray bytes;
    QString error;
    for (auto _ : state) {
        network::EncodeNetworkFile(tables, settings, bytes, error);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_EncodeLargestNetwork)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestNetwork(benchmark::State& state) {
    QByteArray bytes;
    QString error;
    network::EncodeNetworkFile(largestNetwork(), network::NetworkFileSettings{}, bytes, error);
    network::NetworkFileContent content;
    for (auto _ : state) {
        network::DecodeNetworkFile(bytes, QStringLiteral("largest.net"), content, error);
        benchmark::DoNotOptimize(content.tables.units.count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeLargestNetwork)->Unit(benchmark::kMillisecond);

} // namespace
