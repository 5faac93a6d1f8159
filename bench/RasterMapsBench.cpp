// A 2000 x 2000 picture filled from raster maps on disk: an ADRG set of
// 2048 x 2048 pixels written by gdal_translate (tile walk, getadrg, one
// bilinear merge), against gdalwarp -r bilinear of the same set to the same
// box and size, in-process (the set read from disk, the picture into
// memory, on both sides); and four CADRG frames (decode and merge each). GDAL cannot
// open the test frames (they lack the RPF location sections), so the CADRG
// case has no peer.
// Goal: the ADRG fill within a small factor of gdalwarp.
#include "core/ComputationLibrary.h"
#include "pictures/MergePixels.h"
#include "imagery/RasterMapImport.h"
#include "tests/imagery/CadrgWriter.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pictures;
using namespace imagery;

namespace {

constexpr int kPicture_px = 2000;
constexpr int kSet_px = 2048;
constexpr double kStep_deg = 0.0005;   // image pixel size of the set
constexpr double kWest_deg = 7.0, kNorth_deg = 46.0;

// Input files for all three benchmarks. The constructor returns early at a failed step and leaves
// ok false, so a failure in either the ADRG or the CADRG part makes each benchmark skip itself.
// The temporary folder is removed with the fixture.
struct Fixture {
    QTemporaryDir dir;
    bool ok = false;
    QString gen;
    Fixture() {
        const QString lib = qEnvironmentVariable("VLT_PROGRAM_DIR");
        if (!lib.isEmpty()) complib::SetLibraryPath(QDir(lib).filePath(QStringLiteral("libvltdlx32.so")));
        const QString set = dir.filePath(QStringLiteral("adrg"));
        QDir().mkpath(set + QLatin1String("/BENCHA01"));
        QByteArray data(qsizetype(3) * kSet_px * kSet_px, '\0');
        // Bands lie one after another, rows within a band, to match the bsq interleave in the
        // header. Band 1, row 2, column 3 goes to (1 * 2048 + 2) * 2048 + 3 = 4198403 and holds (3
        // * 2 + 2 * 2) / 8 = 1. Larger sums keep their low eight bits, so the ramps repeat across
        // the picture.
        for (int b = 0; b < 3; ++b)
            for (int r = 0; r < kSet_px; ++r)
                for (int c = 0; c < kSet_px; ++c)
                    data[(qsizetype(b) * kSet_px + r) * kSet_px + c] = char((c * (b + 1) + r * (3 - b)) / 8);
        QFile raw(set + QLatin1String("/src.raw"));
        if (!raw.open(QIODevice::WriteOnly)) return;
        raw.write(data);
        raw.close();
        QFile hdr(set + QLatin1String("/src.hdr"));
        if (!hdr.open(QIODevice::WriteOnly)) return;
        // arg() replaces every occurrence of the lowest marker, so %1 fills both samples and lines
        // and %4 both pixel sizes. Image pixel 1, 1 is tied to the north-west corner.
        hdr.write(QStringLiteral("ENVI\nsamples = %1\nlines = %1\nbands = 3\nheader offset = 0\nfile type = ENVI Standard\n"
                                 "data type = 1\ninterleave = bsq\nbyte order = 0\n"
                                 "map info = {Geographic Lat/Lon, 1, 1, %2, %3, %4, %4, WGS-84}\n")
                      .arg(kSet_px).arg(kWest_deg).arg(kNorth_deg).arg(kStep_deg).toLatin1());
        hdr.close();
        // execute() waits for the program and gives a negative value when it cannot start or
        // crashes, so a missing gdal_translate ends here as well.
        if (QProcess::execute(QStringLiteral("gdal_translate"),
                              {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ADRG"),
                               set + QLatin1String("/src.raw"), set + QLatin1String("/BENCHA01.GEN")}) != 0)
            return;
        // The set moves into the folder of its own name made above. Detection is later given the
        // parent folder, while gdalwarp is given the .GEN path itself.
        for (const char* ext : {".GEN", ".IMG"})
            QFile::rename(set + QLatin1String("/BENCHA01") + QLatin1String(ext),
                          set + QLatin1String("/BENCHA01/BENCHA01") + QLatin1String(ext));
        gen = set + QLatin1String("/BENCHA01/BENCHA01.GEN");
        // Four frames of 0.25 degree meeting at the box's middle.
        const QString frames = dir.filePath(QStringLiteral("cadrg"));
        QDir().mkpath(frames);
        // k % 2 picks the column and k / 2 the row of half-degree frames. For k = 3 the west edge
        // is 7.5 and the north edge 45.5, so that frame spans 45.0 to 45.5 N and 7.5 to 8.0 E, the
        // south-east quarter of the box.
        for (int k = 0; k < 4; ++k) {
            cadrgtest::Frame f;
            const double w = kWest_deg + (k % 2) * 0.5, n = kNorth_deg - (k / 2) * 0.5;
            f.igeolo = cadrgtest::igeolo(n - 0.5, w, n, w + 0.5);
            // The table gets 216 colours, and the kernel's modulo 216 keeps its indices inside it.
            // The third component wraps at 256: entry 100 gives 300, stored as 44.
            for (int i = 0; i < 216; ++i) f.table.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)});
            f.kernel = [](int n, int r, int c) { return std::uint8_t((n + r * 4 + c) % 216); };
            f.code = [](int R, int C, int M, int k) { return (R * 977 + C * 131 + M * 64 + k) % 4096; };
            if (!cadrgtest::write(frames + QStringLiteral("/frame%1.i21").arg(k), f)) return;
        }
        ok = true;
    }
};

// Built on the first call, which each benchmark makes before its timing loop, so writing the files
// is never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Latitude comes before longitude: 45, 7, 46, 8. The set spans 2048 * 0.0005 = 1.024 degrees from
// the same north-west corner, so it covers the box with 48 pixels to spare in the south and east.
const GeoBox kBox{float(kNorth_deg - kPicture_px * kStep_deg), float(kWest_deg), float(kNorth_deg),
                  float(kWest_deg + kPicture_px * kStep_deg)};

void BM_AdrgIntoPicture(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("the ADRG set could not be written (gdal_translate?)");
    AdrgDistribution d;
    // Detection fills d once, ahead of the loop, so its time is not in the result.
    if (DetectAdrg(fixture().dir.filePath(QStringLiteral("adrg")), d).isEmpty())
        return state.SkipWithError("the set is not recognised");
    PixelArray picture, buffer;
    picture.redim(kPicture_px, kPicture_px);
    for (auto _ : state) {
        buffer.redim(kPicture_px, kPicture_px);
        // Rows count from 1. The buffer is made white again in every iteration, so nothing drawn
        // in the previous one remains, and this cost is part of the timing. A single fill from row
        // 1 relies on the rows lying end to end.
        std::fill_n(buffer.row(1), std::size_t(kPicture_px) * kPicture_px, 0x00FFFFFFu);
        if (DrawAdrgTiles(d, kBox, buffer) == 0) return state.SkipWithError("no tile drawn (VLT_PROGRAM_DIR?)");
        // The quad lists x, y pairs clockwise from the north-west corner. Its corners are pixel
        // positions from 0 to 1999, so the whole buffer maps onto the whole picture.
        const float last = kPicture_px - 1;
        MergePixels(picture, 0, 0, kPicture_px, kPicture_px, buffer, SourceQuad{0, 0, last, 0, last, last, 0, last}, 0,
                    1.0f, 1.0f, true, false);
        benchmark::DoNotOptimize(picture.row(1));
    }
    state.SetItemsProcessed(state.iterations() * kPicture_px * kPicture_px);
}
BENCHMARK(BM_AdrgIntoPicture)->Unit(benchmark::kMillisecond);

// gdalwarp of the same set to the same box and size, in-process: the set
// opened from disk in the timing as ours, the picture into memory.
void BM_GdalwarpAdrg(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    if (!fixture().ok) return state.SkipWithError("the set is missing");
    // gdalwarp's -te wants west, south, east, north, so the longitudes go first, unlike in GeoBox.
    // to_string keeps six decimals, which loses nothing on these whole degrees.
    const std::vector<std::string> args = {"-q", "-of", "MEM", "-r", "bilinear", "-te",
                                           std::to_string(kBox.minLon_deg), std::to_string(kBox.minLat_deg),
                                           std::to_string(kBox.maxLon_deg), std::to_string(kBox.maxLat_deg),
                                           "-ts", std::to_string(kPicture_px), std::to_string(kPicture_px)};
    for (auto _ : state)
        if (!bench::Warp({fixture().gen.toStdString()}, args, "")) return state.SkipWithError("GDALWarp failed");
    state.SetItemsProcessed(state.iterations() * kPicture_px * kPicture_px);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalwarpAdrg)->Unit(benchmark::kMillisecond);

void BM_CadrgFramesIntoPicture(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("the frames could not be written");
    QStringList files;
    QDir frames(fixture().dir.filePath(QStringLiteral("cadrg")));
    // Sorting by name fixes the order in which the frames are merged, the same in every iteration.
    for (const QString& name : frames.entryList(QDir::Files, QDir::Name)) files << frames.filePath(name);
    PixelArray picture, frame;
    picture.redim(kPicture_px, kPicture_px);
    for (auto _ : state) {
        for (const QString& file : files) {
            GeoBox fb;
            if (!ReadCadrgFrame(file, kBox, frame, &fb)) continue;
            // Turns a position into frame pixels, the frame's west and north edges at 0 and its
            // east and south edges at 1535. The quad below is the whole picture box in these
            // units, so it reaches beyond the frame: for a frame from 7.5 to 8.0 E, the box's west
            // edge at 7.0 gives -0.5 / 0.5 * 1535 = -1535 and its east edge 1535.
            const auto x = [&](float lon) { return (lon - fb.minLon_deg) / (fb.maxLon_deg - fb.minLon_deg) * 1535; };
            const auto y = [&](float lat) { return (fb.maxLat_deg - lat) / (fb.maxLat_deg - fb.minLat_deg) * 1535; };
            MergePixels(picture, 0, 0, kPicture_px, kPicture_px, frame,
                        SourceQuad{x(kBox.minLon_deg), y(kBox.maxLat_deg), x(kBox.maxLon_deg), y(kBox.maxLat_deg),
                                   x(kBox.maxLon_deg), y(kBox.minLat_deg), x(kBox.minLon_deg), y(kBox.minLat_deg)},
                        0, 1.0f, 1.0f, true, false);
        }
        benchmark::DoNotOptimize(picture.row(1));
    }
    state.SetItemsProcessed(state.iterations() * kPicture_px * kPicture_px);
}
BENCHMARK(BM_CadrgFramesIntoPicture)->Unit(benchmark::kMillisecond);

} // namespace

// The application object must come first, or StartProgramState ends the process. The names given
// to RunComparing must match the registered benchmark functions; the CADRG case is absent from the
// pairs because it has no peer.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(
        argc, argv, {{"ADRG into a picture", "BM_AdrgIntoPicture", "BM_GdalwarpAdrg", "GDAL warp in-process"}},
        bench::kGdalSummaryNote);
}
