// The route coverage job along a 20 km track at a 1 m step (20 000 points)
// on a 1000 x 1000 grid (60 km of hilly terrain), the link at every point
// from grid profiles and, in the same run, from great-circle profiles read
// directly from the elevation tile (SRTMuse 1), written here as one
// synthetic .hgt file.
#include "bench/HillyMap.h"
#include "bench/MapPictureGeoRef.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "coverage/RouteCoverage.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/TileFiles.h"
#include "bench/BenchFolders.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kGridSide = 1000;
constexpr int kHgtPosts = 1201;
constexpr double kTrack_km = 20;
// Degrees of arc per kilometre on a sphere of radius 6367 km, about 0.0090.
constexpr double kDegPerKm = 180.0 / (M_PI * 6367.0);

// One folder for the tile, the track and the settings file, kept until the process ends so that
// both runs of the benchmark can use it.
QTemporaryDir& work() {
    static QTemporaryDir dir;
    return dir;
}

void writeTile() {
    const QString folder = work().filePath(QStringLiteral("tiles"));
    QDir().mkpath(folder);
    QByteArray bytes(kHgtPosts * kHgtPosts * 2, '\0');
    for (int r = 0; r < kHgtPosts; ++r)
        for (int c = 0; c < kHgtPosts; ++c) {
            // The file's first row is the northern one, while the terrain function is given rows
            // counted from the south: r = 0 asks for row 1200. Heights are stored high byte first,
            // so 300 becomes the bytes 1 and 44.
            const std::int16_t v = bench::HillyTerrainAt(c, 1200 - r);
            bytes[2 * (r * kHgtPosts + c)] = char((v >> 8) & 0xFF);
            bytes[2 * (r * kHgtPosts + c) + 1] = char(v & 0xFF);
        }
    // The name places the south-west corner at 45 N, 7 E, so the one tile holds both the fixed
    // unit and the whole track.
    QFile f(folder + QStringLiteral("/N45E007.hgt"));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    // Replaces the settings file chosen by StartProgramState; it must precede the two writes so
    // that they land in this one.
    SetSettingsFilePath(work().filePath(QStringLiteral("vlt.ini")));
    WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
    WriteSetting(QStringLiteral("SRTMlocalPath"), folder);
    terrain::ElevationSources& src = terrain::state().elevationSources;
    src.DATASOURCE = {terrain::SourceType::Srtm, terrain::SourceType::None, terrain::SourceType::None,
                      terrain::SourceType::None, terrain::SourceType::None};
    src.DRV[0] = folder;
}

// A track of two records 20 km apart across the map, read at a 1 m step.
QString writeTrack() {
    const QString path = work().filePath(QStringLiteral("track.txt"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        const double lat = 45.45;
        // A degree of longitude shrinks with the cosine of the latitude, hence the division: 20 km
        // is 0.180 degrees of arc, or about 0.257 degrees of longitude at 45.45 N, which ends the
        // track near 7.637 E.
        const double lon0 = 7.38, lon1 = lon0 + kTrack_km * kDegPerKm / std::cos(lat * M_PI / 180);
        f.write(QByteArray::number(lat, 'f', 7) + '\t' + QByteArray::number(lon0, 'f', 7) + "\t0\n" +
                QByteArray::number(lat, 'f', 7) + '\t' + QByteArray::number(lon1, 'f', 7) + "\t0\n");
    }
    return path;
}

// Sets up the map, tile, network and job afresh for each argument, then times only RunRouteJob.
void BM_RouteJob(benchmark::State& state) {
    bench::MakeHillyMap(kGridSide);
    writeTile();
    network::ReDimNetwork(1, 2, 2);
    network::NetworkState& s = network::state();
    // Only the fixed unit gets a position, with its height taken at the middle of the grid. Unit 2
    // is the mobile one, and its positions come from the track file.
    s.units[1].latitude_deg = 45.5f;
    s.units[1].longitude_deg = 7.5f;
    s.units[1].elevation_m = bench::HillyTerrainAt(kGridSide / 2, kGridSide / 2);
    // Each unit joins net 1 with the system of its own number, so unit 1 has the 30 m antenna and
    // unit 2 the 1.5 m one.
    for (int u = 1; u <= 2; ++u) {
        s.membership(1, u) = network::kMemberBit;
        s.systemNumber(1, u) = std::int16_t(u);
    }
    s.systems[1].antennaHeight_m = 30;
    s.systems[2].antennaHeight_m = 1.5f;

    coverage::RouteJobInput in;
    in.centreUnit = 1;
    in.mobileUnit = 2;
    in.net = 1;
    in.direction = 2;
    in.patternFile = QStringLiteral("omni.ant");
    in.azimuthText = in.elevationText = QStringLiteral("0");
    in.maximumStep_m = 1;
    in.routeFile = writeTrack();
    in.picture = bench::PictureOfMap(kGridSide, kGridSide);
    terrain::state().SRTMuse = std::int16_t(state.range(0));
    // Comes after writeTile, so a folder listing kept from before the tile existed is not used.
    terrain::ForgetTileFolderListings();
    coverage::RouteJobResult r;
    for (auto _ : state) r = coverage::RunRouteJob(in);
    // The reader files are closed after the loop, outside the timing and before the next argument
    // writes the tile again.
    for (int i = 0; i < terrain::kReaderSlotCount; ++i) terrain::CloseElevationReaderFile(terrain::ReaderSlot(i));
    // The outcome is judged after timing; a failed job or propagation call marks the run as an
    // error, so its time does not pass for a result.
    if (r.outcome != coverage::RouteJobOutcome::Results) state.SkipWithError(qPrintable(r.message));
    if (radiolink::state().propagationFailure.count > 0) state.SkipWithError("LRnew could not be called");
    state.counters["points"] = r.pointCount;
    state.SetItemsProcessed(state.iterations() * r.pointCount);
    state.SetLabel(state.range(0) == 0 ? "grid profiles" : "profiles from the tile");
}
// Argument 0 takes the profiles from the grid and 1 from the tile. Each is a single run of the
// job, not an average.
BENCHMARK(BM_RouteJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    // Must precede the benchmarks, since the job needs the computation library from this folder.
    platform::SetProgramFolder(bench::ProgramFolder());   // the computation library
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
