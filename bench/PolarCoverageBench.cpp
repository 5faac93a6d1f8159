// A single polar coverage plot of 60 km radius on 3 arc-second terrain, from
// reading the tiles to writing the picture: the tiles (written here, four
// synthetic .hgt files meeting at 46 N, 8 E, the site) are extracted to a
// map, every radial is computed with one Longley-Rice call (MaxPflPts 999,
// so each grid cell on a radial is a sample; an azimuth step of one grid
// cell at 60 km) and painted in order, and the picture is saved as PNG. On
// one thread and on every core, three times each (the median counts), in
// the program's state (bench/ProgramState.h).
//
// Where the `splat` program is installed (Debian's package; only this
// benchmark uses it; scripts/install-deps.sh --bench) the same area is also
// plotted by it, at the same resolution, with the same radio and ground
// parameters and the same model, and the median of its wall times is printed
// beside ours with both ratios (one thread, every core). The site at the
// corner of four tiles makes SPLAT! load those four and no more, as ours
// does (a site in the middle of a tile made it load nine, and read 20-40%
// slower). Its three runs come one before each of our runs, interleaved
// with them, and only when our runs are selected (not for
// --benchmark_list_tests, nor a filter that leaves them out). Its terrain
// conversion is done before and not timed (our tiles need none); its process
// start-up is timed apart and printed.
#include "core/ComputationLibrary.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "coverage/PolarGeometry.h"
#include "coverage/PolarPainting.h"
#include "coverage/PolarRadials.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "bench/BenchFolders.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kHgtPosts = 1201;           // 3 arc-second tile
// The corner shared by the four tiles N45E007, N45E008, N46E007, N46E008.
constexpr double kCentreLat_deg = 46.0;
constexpr double kCentreLon_deg = 8.0;
constexpr double kRadius_km = 60;
constexpr double kMapSize_km = 2 * kRadius_km + 2;
constexpr double kCell_km = 6367.0 * M_PI / 180 / 1200;   // 3 arc-seconds north-south
constexpr double kTxHeight_m = 30;
constexpr double kRxHeight_m = 2;
constexpr double kFrequency_MHz = 435;
constexpr int kRounds = 3;                // runs of each, the median counts

double terrainAt(double lat, double lon) {
    const double hills = 300 * std::sin(lon * 41) * std::cos(lat * 57) + 200 * std::sin((lon + 2 * lat) * 13);
    const double ridge = 600 * std::exp(-std::pow((lon - 0.8 * (lat - 45) - 7.1) / 0.05, 2));
    return 600 + hills + ridge;
}

QTemporaryDir& work() {
    static QTemporaryDir dir;
    return dir;
}

QString tilesFolder() { return work().filePath(QStringLiteral("tiles")); }

void writeTiles() {
    QDir().mkpath(tilesFolder());
    for (int lat = 45; lat <= 46; ++lat)
        for (int lon = 7; lon <= 8; ++lon) {
            QByteArray bytes(kHgtPosts * kHgtPosts * 2, '\0');
            for (int r = 0; r < kHgtPosts; ++r)
                for (int c = 0; c < kHgtPosts; ++c) {
                    const auto v = std::int16_t(terrainAt(lat + 1 - r / 1200.0, lon + c / 1200.0));
                    bytes[2 * (r * kHgtPosts + c)] = char((v >> 8) & 0xFF);
                    bytes[2 * (r * kHgtPosts + c) + 1] = char(v & 0xFF);
                }
            QFile f(tilesFolder() + QStringLiteral("/N%1E%2.hgt").arg(lat).arg(lon, 3, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        }
}

void setUpProgram() {
    SetSettingsFilePath(work().filePath(QStringLiteral("vlt.ini")));
    WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
    WriteSetting(QStringLiteral("SRTMlocalPath"), tilesFolder());
    terrain::ElevationSources& src = terrain::state().elevationSources;
    src.DATASOURCE = {terrain::SourceType::Srtm, terrain::SourceType::None, terrain::SourceType::None,
                      terrain::SourceType::None, terrain::SourceType::None};
    src.DRV[0] = tilesFolder();
    terrain::state().UseLandCover = false;

    network::ReDimNetwork(1, 2, 2);
    network::NetworkState& s = network::state();
    s.units[1].latitude_deg = float(kCentreLat_deg);
    s.units[1].longitude_deg = float(kCentreLon_deg);
    s.units[1].elevation_m = float(terrainAt(kCentreLat_deg, kCentreLon_deg));
    s.units[2].latitude_deg = float(kCentreLat_deg + 0.1);
    s.units[2].longitude_deg = float(kCentreLon_deg);
    for (int u = 1; u <= 2; ++u) {
        s.membership(1, u) = network::kMemberBit;
        s.systemNumber(1, u) = std::int16_t(u);
    }
    s.systems[1].antennaHeight_m = float(kTxHeight_m);
    s.systems[2].antennaHeight_m = float(kRxHeight_m);
    s.nets[1].minFrequency_MHz = float(kFrequency_MHz);
    s.nets[1].maxFrequency_MHz = float(kFrequency_MHz);
    radiolink::state().MaxPflPts = 999;
}

struct PlotOutcome {
    double area_km2 = 0;
    int radials = 0;
    int samples = 0;
};

// Reading the terrain, every radial, the picture written.
PlotOutcome plotOnce(unsigned threads, const QString& png) {
    using namespace coverage;
    terrain::ForgetTileFolderListings();
    for (int s = 0; s < terrain::kReaderSlotCount; ++s) terrain::CloseElevationReaderFile(terrain::ReaderSlot(s));
    terrain::PendingMapHeader& p = terrain::state().pendingMapHeader;
    static_cast<terrain::MapHeader&>(p) = terrain::DefaultMapHeader();
    p.lat = float(kCentreLat_deg);
    p.lon = float(kCentreLon_deg);
    p.size = float(kMapSize_km);
    const int side = int(std::lround(kMapSize_km / kCell_km)) + 1;
    terrain::ExtractMap(side, side);
    LeaveTask();

    radiolink::SetLinkParameters(1, 2, 1);
    const radiolink::LinkState& link = radiolink::state();
    const terrain::MapState& map = terrain::state();
    const int W = map.elevationGrid.lastColumn();
    const int H = map.elevationGrid.lastRow();
    const float x0 = float(W) / 2, y0 = float(H) / 2;
    const PolarSampling sampling = PolarSamplingFor(x0, y0, W, H, map.mapHeader.size, float(kRadius_km), 999);
    // One grid cell at the end of the radials.
    const float inc_deg = float(180 / M_PI / sampling.samples);
    const int N = PolarRadialCount(0, 360, inc_deg);

    PolarRadialInput in;
    in.x0_px = x0;
    in.y0_px = y0;
    in.lastRow = H;
    in.samples = sampling.samples;
    in.step_px = sampling.step_px;
    in.spacing_m = sampling.spacing_m;
    in.centreGround_m = network::state().units[1].elevation_m;
    in.txHeight_m = kTxHeight_m;
    in.rxHeight_m = kRxHeight_m;
    in.earthRadius_m = radiolink::ProfileEarthRadius_m();
    in.gain_dB = float(link.linkSummary.NominalGainForward);
    QString reason;
    radiolink::PrepareLongleyRiceCall(1, 0, in.call, reason);

    PolarStyle style;
    style.solid = true;
    style.areaColour = 0x00FFFF;
    style.lowMargin_dB = 0;
    style.highMargin_dB = 30;
    QImage picture(W + 1, H + 1, QImage::Format_RGB32);
    picture.fill(qRgb(128, 128, 128));
    PolarPainter painter(style, sampling.samples, x0, y0, sampling.step_px, inc_deg / 2);
    std::vector<float> azimuths(std::size_t(N) + 1);
    float a = 0;
    for (float& az : azimuths) {
        az = a;
        a += inc_deg;
    }
    RadialPipeline pipeline(N + 1, threads, [&](int i, radiolink::PathProfile& scratch) {
        return ComputePolarRadial(in, azimuths[std::size_t(i)], scratch);
    });
    for (int i = 0; i <= N; ++i)
        painter.paintRadial(picture, QPainter::CompositionMode_Source, i, azimuths[std::size_t(i)], pipeline.take(i),
                            0.01f, map.mapHeader.size, H);
    picture.save(png);
    return {PolarArea_km2(painter.areaSum(), inc_deg, sampling.spacing_m), N + 1, sampling.samples};
}

// The same plot by SPLAT!: its terrain conversion (srtm2sdf, one process per
// tile) done before its first run and left out of the timing, as our tiles
// need none; then splat over the same 60 km radius from the same site, timed
// from its start to its picture. Its process start-up (splat run without
// arguments, which prints its usage and ends) is timed apart and printed,
// not subtracted.
class SplatPeer {
public:
    SplatPeer()
        : m_splat(QStandardPaths::findExecutable(QStringLiteral("splat"))),
          m_srtm2sdf(QStandardPaths::findExecutable(QStringLiteral("srtm2sdf"))),
          m_folder(work().filePath(QStringLiteral("splat"))) {}

    bool installed() const { return !m_splat.isEmpty() && !m_srtm2sdf.isEmpty(); }
    int runs() const { return int(m_runs_s.size()); }

    // One timed run (the terrain converted first, once).
    void run() {
        if (!m_prepared) prepare();
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        p.setWorkingDirectory(m_folder);
        p.start(m_splat, {QStringLiteral("-t"), QStringLiteral("tx.qth"), QStringLiteral("-L"),
                          QString::number(kRxHeight_m), QStringLiteral("-R"), QString::number(kRadius_km),
                          QStringLiteral("-metric"), QStringLiteral("-olditm"), QStringLiteral("-d"),
                          QStringLiteral("sdf"), QStringLiteral("-o"), QStringLiteral("map.ppm")});
        p.waitForFinished(-1);
        m_runs_s.push_back(clock.nsecsElapsed() / 1e9);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) m_failed = true;
    }

    double median_s() const {
        std::vector<double> sorted = m_runs_s;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    void print() const {
        std::printf("\nSPLAT! (splat -L %g -R %g -olditm, the %d tiles converted by srtm2sdf beforehand, not "
                    "timed), each run before one of ours:",
                    kRxHeight_m, kRadius_km, m_tiles);
        for (double t : m_runs_s) std::printf(" %.2f s", t);
        std::printf("; median %.2f s wall time%s; its process start-up, timed apart: %.3f s\n", median_s(),
                    m_failed ? " (a run failed)" : "", m_startUp_s);
    }

private:
    void prepare() {
        m_prepared = true;
        QDir().mkpath(m_folder + QStringLiteral("/sdf"));
        QFile qth(m_folder + QStringLiteral("/tx.qth"));
        if (qth.open(QIODevice::WriteOnly))
            qth.write(QStringLiteral("tx\n%1\n%2\n%3 meters\n")
                          .arg(kCentreLat_deg, 0, 'f', 6)
                          .arg(360 - kCentreLon_deg, 0, 'f', 6)   // longitudes west-positive
                          .arg(kTxHeight_m)
                          .toLatin1());
        qth.close();
        const network::NetRecord& net = network::state().nets[1];
        QFile lrp(m_folder + QStringLiteral("/tx.lrp"));
        if (lrp.open(QIODevice::WriteOnly))
            lrp.write(QStringLiteral("%1 ; permittivity\n%2 ; conductivity\n%3 ; refractivity\n%4 ; frequency\n"
                                     "%5 ; climate\n%6 ; polarisation\n%7 ; situations\n%8 ; time\n")
                          .arg(double(net.permittivity))
                          .arg(double(net.conductivity_Spm))
                          .arg(double(net.refractivity_N))
                          .arg(kFrequency_MHz)
                          .arg(net.climate)
                          .arg(net.polarization)
                          .arg(double(net.situationPercent) / 100)
                          .arg(double(net.timePercent) / 100)
                          .toLatin1());
        lrp.close();

        for (const QString& tile : QDir(tilesFolder()).entryList({QStringLiteral("*.hgt")})) {
            QProcess p;
            p.setWorkingDirectory(m_folder + QStringLiteral("/sdf"));
            p.start(m_srtm2sdf, {QDir(tilesFolder()).filePath(tile)});
            p.waitForFinished(-1);
            ++m_tiles;
        }

        // The least of five runs: start-up only, no work.
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            QProcess p;
            p.setWorkingDirectory(m_folder);
            p.start(m_splat, {});
            p.waitForFinished(-1);
            m_startUp_s = std::min(m_startUp_s, clock.nsecsElapsed() / 1e9);
        }
    }

    QString m_splat;
    QString m_srtm2sdf;
    QString m_folder;
    bool m_prepared = false;
    bool m_failed = false;
    int m_tiles = 0;
    double m_startUp_s = 1e9;
    std::vector<double> m_runs_s;
};

SplatPeer& splat() {
    static SplatPeer peer;
    return peer;
}

void BM_PolarCoverage60km(benchmark::State& state) {
    const unsigned threads = unsigned(state.range(0));
    // The peer's runs take turns with ours, before the timing starts, as
    // long as it has fewer than its rounds.
    if (splat().installed() && splat().runs() < kRounds) splat().run();
    PlotOutcome outcome;
    for (auto _ : state) outcome = plotOnce(threads, work().filePath(QStringLiteral("polar.png")));
    if (radiolink::state().propagationFailure.count > 0) state.SkipWithError("LRnew could not be called");
    state.counters["radials"] = outcome.radials;
    state.counters["samples"] = outcome.samples;
    state.counters["area_km2"] = outcome.area_km2;
    state.counters["threads"] = threads == 0 ? coverage::RadialPipeline::allCores() : threads;
}

BENCHMARK(BM_PolarCoverage60km)
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(kRounds)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    writeTiles();
    setUpProgram();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (splat().runs() > 0) {
        splat().print();
        reporter.add("SPLAT!", splat().median_s());
    }
    reporter.printSummary({{"polar 60 km, 1 thread", "BM_PolarCoverage60km/1", "SPLAT!", "SPLAT!"},
                           {"polar 60 km, all cores", "BM_PolarCoverage60km/0", "SPLAT!", "SPLAT!"}},
                          splat().installed() ? nullptr : "splat is not installed: only ours is timed");
    benchmark::Shutdown();
    return 0;
}
