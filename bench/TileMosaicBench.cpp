// A 2000 x 2000 map picture filled with OpenStreetMap-style tiles from a warm
// disk cache (mode 2, local files only: nothing is asked of any server), as a
// north-up picture and as a calibrated one; against gdalwarp of the GeoTIFF
// the tiles were cut from, to the same box and size, called in-process (the
// file read from disk, the picture into memory), in the same run.
// The tiles are made once by gdal2tiles.py --xyz from a GDAL-written GeoTIFF.
// What the mosaic does per iteration: cache look-up of every tile, PNG
// decoding, one bilinear merge per tile and the row-by-row picture updates.
// Goal: the mosaic within a small factor of gdalwarp.
// Each mosaic is timed twice: tiles decoded in the picture decoder program
// (as the program does) and in this process (as before the decoder program
// existed); decoding apart keeps within 25 % of decoding here.
//
//   build/benchbin/bench_tile_mosaic
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/MergePixels.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "imagery/TileGrid.h"
#include "imagery/TileMosaic.h"
#include "pictures/frmPic.h"
#include "tests/imagery/BlankPicture.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kPicture_px = 2000;
constexpr int kSource_px = 4096;
constexpr int kZoom = 12;   // ~256 px per 0.088 deg: about the picture's own scale
constexpr float kWest = 7.0f, kEast = 8.0f, kSouth = 45.3f, kNorth = 46.0f;

struct Fixture {
    QTemporaryDir dir;
    QString tif;
    bool ok = false;
    Fixture() {
        const QString png = dir.filePath(QStringLiteral("source.png"));
        tif = dir.filePath(QStringLiteral("source.tif"));
        QImage image(kSource_px, kSource_px, QImage::Format_RGB32);
        for (int y = 0; y < kSource_px; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kSource_px; ++x) line[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x + y) / 11) & 255);
        }
        if (!image.save(png, "PNG")) return;
        // A little wider than the picture, so every tile that touches it exists.
        if (QProcess::execute(QStringLiteral("gdal_translate"),
                              {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:4326"),
                               QStringLiteral("-a_ullr"), QStringLiteral("6.9"), QStringLiteral("46.1"),
                               QStringLiteral("8.1"), QStringLiteral("45.2"), png, tif}) != 0)
            return;
        // The OpenStreetMap cache keeps z/column/row.png: the tree gdal2tiles writes.
        ok = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("/usr/bin/gdal2tiles.py"), QStringLiteral("-q"), QStringLiteral("--xyz"),
                                QStringLiteral("-z"), QString::number(kZoom), QStringLiteral("-w"), QStringLiteral("none"),
                                QStringLiteral("--processes=2"), tif, dir.filePath(QStringLiteral("cache"))}) == 0;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void mosaic(benchmark::State& state, std::int16_t pictype, bool decodeHere) {
    if (!fixture().ok) return state.SkipWithError("the tiles could not be made (gdal_translate, gdal2tiles.py?)");
    ImagerySettings& imagery = programSettings().imagery;
    imagery.cachePath[ImagerySource::OpenStreetMap] = fixture().dir.filePath(QStringLiteral("cache"));
    imagery.saveMode[ImagerySource::OpenStreetMap] = 2;
    imagery.MergeContrast = imagery.MergeBrightness = 1.0f;
    SetMessageResponder([](const QString&, int) { return 1; });
    frmPic* w = picturetest::OpenBlankPicture({kWest, kSouth, kEast, kNorth, kPicture_px, kPicture_px}, pictype);
    if (!w) return state.SkipWithError("no picture window");
    pictures::DecodePicturesInThisProcess(decodeHere);
    // The decoder program starts once in the program's life: not timed.
    if (!decodeHere) {
        pictures::state().SilentKeep = true;
        imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    }
    for (auto _ : state) {
        pictures::state().SilentKeep = true;
        imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
        benchmark::DoNotOptimize(w->Picture1->persistentImage().pixel(0, 0));
    }
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    state.counters["tiles"] = double(range.tileCount());
    state.SetItemsProcessed(state.iterations() * kPicture_px * kPicture_px);
    pictures::DecodePicturesInThisProcess(false);
    w->close();
    delete w;
    SetMessageResponder({});
}

void BM_MosaicNorthUpPicture(benchmark::State& state) { mosaic(state, PicType::NorthUpMap, false); }
BENCHMARK(BM_MosaicNorthUpPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MosaicCalibratedPicture(benchmark::State& state) { mosaic(state, PicType::Calibrated, false); }
BENCHMARK(BM_MosaicCalibratedPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with every tile decoded in this process.
void BM_MosaicNorthUpPictureDecodedHere(benchmark::State& state) { mosaic(state, PicType::NorthUpMap, true); }
BENCHMARK(BM_MosaicNorthUpPictureDecodedHere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MosaicCalibratedPictureDecodedHere(benchmark::State& state) { mosaic(state, PicType::Calibrated, true); }
BENCHMARK(BM_MosaicCalibratedPictureDecodedHere)->Unit(benchmark::kMillisecond)->UseRealTime();

// gdalwarp of the GeoTIFF to the same box and size, in-process: the file
// opened in the timing as our tiles are read, the picture into memory.
void BM_GdalwarpSameBox(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    if (!fixture().ok) return state.SkipWithError("the GeoTIFF is missing");
    const std::vector<std::string> args = {"-q", "-of", "MEM", "-r", "bilinear", "-te", std::to_string(kWest),
                                           std::to_string(kSouth), std::to_string(kEast), std::to_string(kNorth),
                                           "-ts", std::to_string(kPicture_px), std::to_string(kPicture_px)};
    for (auto _ : state)
        if (!bench::Warp({fixture().tif.toStdString()}, args, "")) return state.SkipWithError("GDALWarp failed");
    state.SetItemsProcessed(state.iterations() * kPicture_px * kPicture_px);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalwarpSameBox)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the picture windows
    bench::StartProgramState();
    const char* gdal = "GDAL warp in-process";
    return bench::RunComparing(argc, argv,
                               {{"tile mosaic, north-up", "BM_MosaicNorthUpPicture", "BM_GdalwarpSameBox", gdal},
                                {"tile mosaic, calibrated", "BM_MosaicCalibratedPicture", "BM_GdalwarpSameBox", gdal},
                                {"tile mosaic, north-up", "BM_MosaicNorthUpPicture", "BM_MosaicNorthUpPictureDecodedHere",
                                 "tiles decoded in the program"},
                                {"tile mosaic, calibrated", "BM_MosaicCalibratedPicture",
                                 "BM_MosaicCalibratedPictureDecodedHere", "tiles decoded in the program"}},
                               bench::kGdalSummaryNote);
}
