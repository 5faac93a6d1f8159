// The city picker over a cities.dat of 2 000 000 places, made at run time,
// timed as the user meets it: from the click to the picker shown with its
// list painted (offscreen), beside a plain sort of the same file (its lines
// read and sorted as bytes, nothing more). The goal: the picker usable in at
// most five times the plain sort. Also apart: the reading (every line by the
// rule for outside text) and the one sort of the places.
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "overlays/CityList.h"
#include "overlays/frmCity.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <vector>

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
        benchmark::DoNotOptimize(list.entries.count());
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_ReadCityList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortCities(benchmark::State& state) {
    const overlays::CityList list = overlays::ReadCityList(citiesFile());
    for (auto _ : state) {
        state.PauseTiming();
        overlays::CityTable places = list.entries;
        state.ResumeTiming();
        overlays::SortCities(places);
        benchmark::DoNotOptimize(places.count());
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_SortCities)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the file's lines read and sorted as bytes.
void BM_PlainSort(benchmark::State& state) {
    const QString path = citiesFile();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("the file cannot be read");
        const QByteArray bytes = file.readAll();
        std::vector<QByteArrayView> lines;
        lines.reserve(kPlaces + 1);
        qsizetype from = 0;
        while (from < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', from);
            if (end < 0) end = bytes.size();
            lines.emplace_back(bytes.constData() + from, end - from);
            from = end + 1;
        }
        std::sort(lines.begin(), lines.end());
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the user waits for: from the click to the picker shown, its list
// filled and painted, a place clicked; then Cancel, the places let go.
void BM_OpenCityPicker(benchmark::State& state) {
    const QString path = citiesFile();
    for (auto _ : state) {
        frmCity picker(nullptr, path);
        picker.show();
        // Shown as the window system shows it: until its window is exposed.
        for (int round = 0; round < 1000 && !(picker.windowHandle() && picker.windowHandle()->isExposed()); ++round)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!picker.windowHandle() || !picker.windowHandle()->isExposed()) state.SkipWithError("the picker was not shown");
        picker.List1->viewport()->repaint();
        QApplication::processEvents();
        if (picker.count() != kPlaces) state.SkipWithError("the list was not filled");
        const QModelIndex row = picker.List1->model()->index(3, 0);
        picker.List1->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        if (!picker.chosen()) state.SkipWithError("a click chose nothing");
        picker.reject();
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_OpenCityPicker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(argc, argv,
                               {{"picker usable (goal: 5x)", "BM_OpenCityPicker", "BM_PlainSort",
                                 "plain sort of the file"}});
}
