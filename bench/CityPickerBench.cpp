// The city picker over a cities.dat of 2 000 000 places, made at run time:
// the file read (every line by the rule for outside text), the rows sorted
// once, and the picker opened whole with them in its list. The goal is a
// picker open within seconds; rows added one at a time to a sorted list took
// minutes at this size.
#include "bench/ProgramState.h"
#include "overlays/CityList.h"
#include "overlays/frmCity.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPlaces = 2'000'000;

// Names in no order, some beyond ASCII and one line in an older code page in
// every thousand, as a file gathered from several sources has them.
const QString& citiesFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("cities.dat"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return QString();
        QByteArray chunk = "Velatra Labels\r\n";
        quint32 x = 2463534242u;   // xorshift: the same file every run
        for (int i = 0; i < kPlaces; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const QByteArray name = i % 1000 == 0 ? "K\xF6ln " : (i % 7 == 0 ? "Z\xC3\xBCrich " : "Place ");
            chunk += "FF," + QByteArray::number(-60 + (x % 120000) / 1000.0, 'f', 3) + ',' +
                     QByteArray::number(-170 + (x / 7 % 340000) / 1000.0, 'f', 3) + ',' + name +
                     QByteArray::number(x % 1000003) + "\r\n";
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        return file;
    }();
    return path;
}

void BM_ReadCityList(benchmark::State& state) {
    const QString path = citiesFile();
    for (auto _ : state) {
        overlays::CityList list = overlays::ReadCityList(path);
        benchmark::DoNotOptimize(list.entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_ReadCityList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortCityRows(benchmark::State& state) {
    const overlays::CityList list = overlays::ReadCityList(citiesFile());
    for (auto _ : state) {
        std::vector<overlays::CityEntry> entries = list.entries;
        const QStringList rows = overlays::SortCityRows(entries);
        benchmark::DoNotOptimize(rows.constData());
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_SortCityRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the user waits for: the picker from nothing to its filled list.
void BM_OpenCityPicker(benchmark::State& state) {
    const QString path = citiesFile();
    for (auto _ : state) {
        frmCity picker(nullptr, path);
        if (picker.List1->count() < kPlaces / 2) state.SkipWithError("the list was not filled");
        picker.hide();
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_OpenCityPicker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
