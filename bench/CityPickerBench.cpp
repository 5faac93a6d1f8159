// The city picker over a cities.dat of 2 000 000 places, made at run time,
// timed as the user meets it: from the click to the picker shown with its
// list painted (offscreen), beside a plain sort of the same file (its lines
// read and sorted as bytes, nothing more). The goal: the picker usable in at
// most five times the plain sort. Also apart: the reading (every line by the
// rule for outside text) and the one sort of the places.
// Over 2 000 000 and 5 000 000 places: the longest time the window goes
// without handling its events while the picker opens (goal: a fraction of a
// second; the counter longest_without_events_ms, the phase it fell in, and
// the longest in each phase; longest_without_events_cpu_ms counts the window
// thread's processor time only, what a machine with a core to spare would
// see), the time the close takes, and Cancel pressed
// in each phase (reading, late in the sorting, filling, first showing): the
// time from the press to the picker closed (cancel_to_closed_ms).
// Typing in the shown picker over 5 000 000 places: the longest time a key
// holds the window (goal: under 50 ms). A file that is one line of 100 MB:
// the longest time without events, and Cancel once the file is read.
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "overlays/CityList.h"
#include "overlays/frmCity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPlaces = 2'000'000;
constexpr int kManyPlaces = 5'000'000;

// Names in no order, some beyond ASCII and one line in an older code page in
// every thousand, as a file gathered from several sources has them.
QString makeCitiesFile(const QString& file, int places) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return QString();
    QByteArray chunk = "Velatra Labels\r\n";
    quint32 x = 2463534242u;   // xorshift: the same file every run
    for (int i = 0; i < places; ++i) {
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
}

const QString& citiesFile(int places = kPlaces) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    QString& path = made[places];
    if (path.isEmpty())
        path = makeCitiesFile(dir.filePath(QStringLiteral("cities_%1.dat").arg(places)), places);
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

// The window's events as the picker opens: a timer asked to fire every
// millisecond, and the longest gap between two of its shots (each shot is
// the event loop running). `onShot`, when set, runs at each shot.
class EventGaps {
public:
    EventGaps() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { shot(); });
        m_clock.start();
        m_timer.start();
    }
    void shot() {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestIn = m_phase;
        }
        const qint64 nowCpu = threadCpu_ns();
        m_longestCpu = std::max(m_longestCpu, nowCpu - m_lastCpu);
        m_lastCpu = nowCpu;
        qint64& inPhase = m_longestPerPhase[m_phase];
        inPhase = std::max(inPhase, now - m_last);
        m_last = now;
        if (onShot) onShot();
    }
    double longest_ms() const { return double(m_longest) / 1e6; }
    // The longest gap counted in the window thread's own processor time: on
    // a busy machine the gaps above also hold the time the thread waited for
    // a core; this one is what a core of its own would take.
    double longestCpu_ms() const { return double(m_longestCpu) / 1e6; }
    int longestIn() const { return m_longestIn; }
    // The longest gap that ended in `phase` (0 when none did).
    double longest_ms(int phase) const {
        const auto at = m_longestPerPhase.find(phase);
        return at == m_longestPerPhase.end() ? 0 : double(at->second) / 1e6;
    }
    void setPhase(int phase) { m_phase = phase; }
    std::function<void()> onShot;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    static qint64 threadCpu_ns() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    qint64 m_last = 0, m_longest = 0;
    qint64 m_lastCpu = threadCpu_ns(), m_longestCpu = 0;
    int m_phase = -1, m_longestIn = -1;
    std::map<int, qint64> m_longestPerPhase;
};

// The phase the picker is in (its hook), the picker itself while it opens.
struct Watched {
    frmCity* picker = nullptr;
    int phase = -1;   // frmCity::Phase; 4: shown
};

// Opens the picker over 5 000 000 places and shows it: the longest time
// without event handling (counter longest_without_events_ms; the phase it
// fell in: 0 reading, 1 sorting, 2 filling, 3 first showing, 4 the shown
// picker painted), and the time Cancel then takes to close it (close_ms).
void BM_PickerLongestWithoutEvents(benchmark::State& state) {
    const int places = int(state.range(0));
    const QString path = citiesFile(places);
    for (auto _ : state) {
        EventGaps gaps;
        frmCity::setPhaseHook([&gaps](frmCity&, frmCity::Phase phase) { gaps.setPhase(int(phase)); });
        frmCity picker(nullptr, path);
        frmCity::setPhaseHook({});
        gaps.setPhase(4);
        picker.show();
        for (int round = 0; round < 1000 && !(picker.windowHandle() && picker.windowHandle()->isExposed()); ++round)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        picker.List1->viewport()->repaint();
        QApplication::processEvents();
        gaps.shot();
        if (picker.count() != places) state.SkipWithError("the list was not filled");
        state.counters["longest_without_events_ms"] = gaps.longest_ms();
        state.counters["longest_without_events_cpu_ms"] = gaps.longestCpu_ms();
        state.counters["longest_in_phase"] = gaps.longestIn();
        state.counters["reading_ms"] = gaps.longest_ms(0);
        state.counters["sorting_ms"] = gaps.longest_ms(1);
        state.counters["filling_ms"] = gaps.longest_ms(2);
        state.counters["showing_ms"] = gaps.longest_ms(3);
        state.counters["shown_ms"] = gaps.longest_ms(4);
        QElapsedTimer closing;
        closing.start();
        picker.reject();
        state.counters["close_ms"] = double(closing.nsecsElapsed()) / 1e6;
    }
    state.SetItemsProcessed(state.iterations() * places);
}
BENCHMARK(BM_PickerLongestWithoutEvents)
    ->Arg(kPlaces)
    ->Arg(kManyPlaces)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Cancel pressed in one phase of opening over 2 000 000 or 5 000 000 places
// (first argument: 0 half way through the reading, 1 late in the sorting,
// at 92 % of the bar, among the last merges, 2 as the list is filled, 3 as
// it is first shown): the time from the press to the picker closed, and the
// longest time without event handling until then.
void BM_CancelPickerInPhase(benchmark::State& state) {
    const QString path = citiesFile(int(state.range(1)));
    const int phase = int(state.range(0));
    for (auto _ : state) {
        EventGaps gaps;
        Watched watched;
        QElapsedTimer sincePress;
        auto press = [&] {
            if (sincePress.isValid() || !watched.picker) return;
            sincePress.start();
            watched.picker->Command4->click();
        };
        // Reading and sorting: pressed from the event loop once the bar is
        // that far, as a user's click comes.
        gaps.onShot = [&] {
            if (!watched.picker || watched.phase != phase) return;
            const QProgressBar* bar = watched.picker->ProgressBar;
            const double at = double(bar->value()) / bar->maximum();
            if ((phase == 0 && at >= 0.35) || (phase == 1 && at >= 0.92)) press();
        };
        // Filling and first showing run no events of their own before the
        // next phase: pressed as the phase begins.
        frmCity::setPhaseHook([&](frmCity& picker, frmCity::Phase p) {
            watched.picker = &picker;
            watched.phase = int(p);
            gaps.setPhase(int(p));
            if (int(p) == phase && phase >= 2) press();
        });
        frmCity picker(nullptr, path);
        frmCity::setPhaseHook({});
        const double closed_ms = sincePress.isValid() ? double(sincePress.nsecsElapsed()) / 1e6 : -1;
        gaps.shot();
        if (!sincePress.isValid()) state.SkipWithError("Cancel was never pressed");
        else if (!picker.cancelled() || picker.isVisible() || picker.count() != 0)
            state.SkipWithError("Cancel did not close the picker");
        state.counters["cancel_to_closed_ms"] = closed_ms;
        state.counters["longest_without_events_ms"] = gaps.longest_ms();
        state.counters["longest_without_events_cpu_ms"] = gaps.longestCpu_ms();
    }
}
BENCHMARK(BM_CancelPickerInPhase)
    ->ArgsProduct({{0, 1, 2, 3}, {kPlaces, kManyPlaces}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Typing in the shown picker over 5 000 000 places: each key handled as the
// list handles a key (a search from the current row for the text typed so
// far). Counters: the longest time one key holds the window
// (longest_keystroke_ms, goal under 50 ms), over keys whose text is found
// and keys whose text is found nowhere.
void BM_TypingInLongList(benchmark::State& state) {
    const int places = int(state.range(0));
    const QString path = citiesFile(places);
    frmCity picker(nullptr, path);
    picker.show();
    for (int round = 0; round < 1000 && !(picker.windowHandle() && picker.windowHandle()->isExposed()); ++round)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (picker.count() != places) state.SkipWithError("the list was not filled");
    picker.List1->setFocus();
    QApplication::processEvents();
    const int interval = QApplication::keyboardInputInterval();
    // Each group of keys is one search; a pause between groups starts anew.
    const QStringList typings = {QStringLiteral("Place 5"), QStringLiteral("k\u00F6ln 9"), QStringLiteral("z\u00FC"),
                                 QStringLiteral("qqq"), QStringLiteral("~"), QStringLiteral("place 99999")};
    double longest = 0, longestFound = 0, longestMissed = 0;
    int keys = 0;
    for (auto _ : state) {
        for (const QString& typing : typings) {
            QApplication::setKeyboardInputInterval(0);
            QThread::msleep(2);   // the keys before are long past: a new search
            QApplication::setKeyboardInputInterval(600000);
            QString typed;
            for (const QChar c : typing) {
                typed += c;
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QElapsedTimer held;
                held.start();
                QApplication::sendEvent(picker.List1, &press);
                QApplication::sendEvent(picker.List1, &release);
                const double ms = double(held.nsecsElapsed()) / 1e6;
                const bool found =
                    picker.shownText(picker.List1->currentIndex().row()).startsWith(typed, Qt::CaseInsensitive);
                longest = std::max(longest, ms);
                (found ? longestFound : longestMissed) = std::max(found ? longestFound : longestMissed, ms);
                ++keys;
                QApplication::processEvents();
            }
        }
    }
    QApplication::setKeyboardInputInterval(interval);
    state.counters["longest_keystroke_ms"] = longest;
    state.counters["longest_found_ms"] = longestFound;
    state.counters["longest_not_found_ms"] = longestMissed;
    state.counters["keys"] = keys;
    picker.reject();
}
BENCHMARK(BM_TypingInLongList)->Arg(kManyPlaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A cities.dat that is one line of 100 MB (a file without line ends: places
// joined by commas, names quoted): the longest time the window goes without
// handling its events while the picker opens (longest_without_events_ms, in
// the phase longest_in_phase), and Cancel pressed once the file is read, as
// its one line is taken apart: the time from the press to the picker
// closed (cancel_to_closed_ms).
const QString& oneLineFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("cities_one_line.dat"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return path;
        QByteArray line = "FF,45.5,73.5,Z\xC3\xBCrich";
        line.reserve(100 << 20);
        while (line.size() < (100 << 20)) line += ",\"Place, K\xC3\xB6ln \"\"old town\"\"\",47.1,-8.2";
        out.write(line);
    }
    return path;
}

void BM_OneHugeLine(benchmark::State& state) {
    const bool cancel = state.range(0) != 0;
    const QString& path = oneLineFile();
    for (auto _ : state) {
        EventGaps gaps;
        Watched watched;
        QElapsedTimer sincePress;
        gaps.onShot = [&] {
            if (!cancel || sincePress.isValid() || !watched.picker || watched.phase != 0) return;
            const QProgressBar* bar = watched.picker->ProgressBar;
            if (bar->value() < bar->maximum() * 7 / 10 - 1) return;
            sincePress.start();
            watched.picker->Command4->click();
        };
        frmCity::setPhaseHook([&](frmCity& picker, frmCity::Phase p) {
            watched.picker = &picker;
            watched.phase = int(p);
            gaps.setPhase(int(p));
        });
        frmCity picker(nullptr, path);
        frmCity::setPhaseHook({});
        const double closed_ms = sincePress.isValid() ? double(sincePress.nsecsElapsed()) / 1e6 : -1;
        gaps.setPhase(4);
        gaps.shot();
        if (cancel && !sincePress.isValid()) state.SkipWithError("Cancel was never pressed");
        else if (cancel && !picker.cancelled()) state.SkipWithError("Cancel did not close the picker");
        else if (!cancel && picker.count() != 1) state.SkipWithError("the one place was not listed");
        state.counters["longest_without_events_ms"] = gaps.longest_ms();
        state.counters["longest_in_phase"] = gaps.longestIn();
        if (cancel) state.counters["cancel_to_closed_ms"] = closed_ms;
        picker.reject();
    }
}
BENCHMARK(BM_OneHugeLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(argc, argv,
                               {{"picker usable (goal: 5x)", "BM_OpenCityPicker", "BM_PlainSort",
                                 "plain sort of the file"}});
}
