// Antenna pattern gains: every coverage engine asks GetAntennaGain once or
// twice per radial or picture block, the interference plot for two antennas
// aimed differently in turn. One antenna costs one matrix-vector product and
// two table interpolations per call; two alternating antennas also rebuild
// the rotation at every call. Single thread and on every core (the rotation
// and the tables a thread uses are its own, so the threads share nothing
// they write).
#include "antenna/AntennaPattern.h"
#include "core/ProgramSettings.h"
#include "platform/MachineInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using namespace coverage;

namespace {

constexpr int kDirections = 4096;

struct Direction {
    float azimuth_deg, elevation_deg;
};

struct Antennas {
    QTemporaryDir folder;
    AntennaSlot cardioid = 0;
    AntennaSlot yagi = 0;
    std::vector<Direction> directions;

    static void writePattern(const QString& path, double beamwidth_deg) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        for (int k = 0; k < 720; ++k) {
            const double angle_deg = k < 360 ? k : std::fabs(90.0 - (k - 360));
            const double off_deg = std::min(angle_deg, 360 - angle_deg);
            const double gain_dB = std::max(-40.0, -12 * (off_deg / beamwidth_deg) * (off_deg / beamwidth_deg));
            file.write(QByteArray::number(gain_dB, 'f', 2) + "\n");
        }
    }

    Antennas() {
        programSettings().coverage.AntennaFolder = folder.path() + QLatin1Char('/');
        writePattern(folder.filePath(QStringLiteral("cardioid.ant")), 120);
        writePattern(folder.filePath(QStringLiteral("yagi.ant")), 30);
        cardioid = LoadAntennaPattern(QStringLiteral("cardioid.ant"));
        yagi = LoadAntennaPattern(QStringLiteral("yagi.ant"));
        // Directions of the points of a plot around the antenna: every
        // azimuth, elevations a few degrees either side of the horizon.
        for (int k = 0; k < kDirections; ++k)
            directions.push_back({float(k * 360.0 / kDirections), float(5 * std::sin(k * 0.37))});
    }
};

const Antennas& antennas() {
    static Antennas a;
    return a;
}

void BM_OneAntenna(benchmark::State& state) {
    const Antennas& a = antennas();
    double sum = 0;
    for (auto _ : state)
        for (const Direction& d : a.directions)
            sum += GetAntennaGain(d.azimuth_deg, d.elevation_deg, 45, 3, a.cardioid);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kDirections);
}

// The interference plot: the wanted and the interfering antenna, each with
// its own aim, asked for in turn at every point.
void BM_TwoAlternatingAntennas(benchmark::State& state) {
    const Antennas& a = antennas();
    double sum = 0;
    for (auto _ : state)
        for (const Direction& d : a.directions) {
            sum += GetAntennaGain(d.azimuth_deg, d.elevation_deg, 45, 3, a.cardioid);
            sum += GetAntennaGain(d.azimuth_deg, d.elevation_deg, 300, -5, a.yagi);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kDirections * 2);
}

// A name already in the cache: found without touching the disk.
void BM_LoadCachedPattern(benchmark::State& state) {
    const Antennas& a = antennas();
    for (auto _ : state) benchmark::DoNotOptimize(LoadAntennaPattern(QStringLiteral("Yagi.ant")));
    benchmark::DoNotOptimize(a.yagi);
}

const int kAllCores = int(platform::UsableCores());

} // namespace

BENCHMARK(BM_OneAntenna)->Threads(1)->Threads(kAllCores)->UseRealTime();
BENCHMARK(BM_TwoAlternatingAntennas)->Threads(1)->Threads(kAllCores)->UseRealTime();
BENCHMARK(BM_LoadCachedPattern);
