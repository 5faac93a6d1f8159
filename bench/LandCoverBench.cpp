// The map's land-cover grid filled from one-degree tiles: LoadLandCover
// filling 2000 x 2000 cells from the four tiles around 45 N 74 W, against
// gdalwarp -r near of the same tiles (through VRTs of their geometry) onto
// the same grid, called in-process (tiles read from disk, the grid into
// memory, on both sides), in the same run.
// Goal: the same order as gdalwarp; the loader reads each file row once.
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "terrain/LandCoverLoader.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2000;

struct Tiles {
    QTemporaryDir dir;
    bool ok = false;
    Tiles() {
        const QByteArray script = qgetenv("VLT_SOURCE_DIR") + "/tests/terrain/make_land_cover_files.py";
        ok = true;
        for (const char* at : {"45 -74", "45 -75", "44 -74", "44 -75"}) {
            const std::string cmd = "python3 " + script.toStdString() + " " + dir.path().toStdString() + " tile " + at;
            ok = ok && std::system(cmd.c_str()) == 0;
        }
    }
};

Tiles& tiles() {
    static Tiles t;
    return t;
}

// A map of kSide x kSide cells centred on the tiles' common corner.
void makeMap() {
    terrain::MapState& map = terrain::state();
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lat = 45;
    map.mapHeader.lon = -74;
    map.mapHeader.size = float(1.2 * terrain::kMapEarthRadius_km * terrain::kRadPerDeg);
    map.UseLandCover = true;
    terrain::ReallocateMapGrids(kSide, kSide);
    terrain::ComputeMapCorners(map.mapHeader);
}

void BM_LoadLandCover(benchmark::State& state) {
    if (!tiles().ok) {
        state.SkipWithError("the tiles could not be written (VLT_SOURCE_DIR set?)");
        return;
    }
    SetSettingsFilePath(tiles().dir.filePath(QStringLiteral("vlt.ini")));
    programSettings().landCover.LandCoverFile = tiles().dir.path() + QStringLiteral("/*.lcv");
    programSettings().landCover.LCVinternet = 2;
    makeMap();
    for (auto _ : state) terrain::LoadLandCover();
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_LoadLandCover)->Unit(benchmark::kMillisecond);

// gdalwarp -r near of the same tiles onto the same grid, in-process: the
// tiles opened from disk in the timing as ours, the grid into memory.
void BM_GdalwarpNearest(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    if (!tiles().ok) {
        state.SkipWithError("the tiles are missing");
        return;
    }
    makeMap();
    const terrain::MapCorners& k = terrain::state().mapCorners;
    const std::string folder = tiles().dir.path().toStdString();
    // Grid points at the corners: the output cells are centred on them.
    const double dx = (double(k.lon3) - k.lon1) / (kSide - 1), dy = (double(k.lat1) - k.lat3) / (kSide - 1);
    const std::vector<std::string> args = {"-q", "-of", "MEM", "-r", "near", "-te",
                                           std::to_string(k.lon1 - dx / 2), std::to_string(k.lat3 - dy / 2),
                                           std::to_string(k.lon3 + dx / 2), std::to_string(k.lat1 + dy / 2),
                                           "-ts", std::to_string(kSide), std::to_string(kSide)};
    const std::vector<std::string> sources = {folder + "/N45W074.vrt", folder + "/N45W075.vrt",
                                              folder + "/N44W074.vrt", folder + "/N44W075.vrt"};
    for (auto _ : state) {
        if (!bench::Warp(sources, args, "")) {
            state.SkipWithError("GDALWarp failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalwarpNearest)->Unit(benchmark::kMillisecond);

} // namespace
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(
        argc, argv, {{"land-cover grid", "BM_LoadLandCover", "BM_GdalwarpNearest", "GDAL warp in-process"}},
        bench::kGdalSummaryNote);
}
