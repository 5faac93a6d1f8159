// Warping one picture into another, file to file: a 2000 x 2000 picture
// read, warped into a 2000 x 2000 destination turned by 30 degrees (read too)
// and the result written, beside gdalwarp -r bilinear of the same pictures as
// GeoTIFFs with the same geotransforms into the existing destination, called
// in-process (no process start-up timed).
// Goal: the same order as gdalwarp.
#include "pictures/PictureVariables.h"
#include "pictures/PictureWarp.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr int kSide = 2000;
// At this step the 2000 source pixels cover one degree each way. The 2000 is written out here, so
// changing kSide alone changes the area covered, not the pixel size.
constexpr double kStep_deg = 1.0 / 2000;   // source pixel

// Destination pixel (i, j) shows source pixel C + R (i - c, j - c): turned by
// 30 degrees about the centres.
struct Turn {
    // For example, destination pixel (0, 0) shows source position (633.7, -365.8): the turned
    // corner lies above the source picture, so part of the destination has no source under it.
    double cosA = std::cos(std::numbers::pi / 6), sinA = std::sin(std::numbers::pi / 6);
    // Pixel indices run from 0 to 1999, so the centre is 999.5, between two pixels.
    double c = (kSide - 1) / 2.0;
    double x(double i, double j) const { return c + cosA * (i - c) - sinA * (j - c); }
    double y(double i, double j) const { return c + sinA * (i - c) + cosA * (j - c); }
};
// Both take pixel centres: x = 0 gives 10 and x = 1999 gives 10.9995 degrees. Latitude falls as y
// grows, because rows run downwards.
double lonOf(double x) { return 10 + x * kStep_deg; }
double latOf(double y) { return 50 - y * kStep_deg; }

// The temporary folder is deleted with this object, so the object has to outlive every use of the
// paths. An empty srcTif means that no GeoTIFFs were made.
struct Files {
    QTemporaryDir dir;
    std::string srcBmp, dstBmp, outBmp, srcTif, dstTemplateTif, dstTif;
    PictureGeoRef srcGeo, dstGeo;
    bool ok = false;
};

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// The parameters come in the order of the world file's lines: the longitude and latitude steps per
// column, then per row, then the centre of the upper-left pixel.
bool writeWithWorldFile(const QImage& image, const QString& png, double A, double D, double B, double E, double C,
                        double F) {
    if (!image.save(png, "PNG")) return false;
    QFile w(QString(png).replace(QStringLiteral(".png"), QStringLiteral(".pgw")));
    if (!w.open(QIODevice::WriteOnly)) return false;
    // 17 significant digits bring each double back exactly when it is read.
    for (double v : {A, D, B, E, C, F}) w.write(QByteArray::number(v, 'g', 17) + '\n');
    return true;
}

// Built once, on the first call. Both benchmarks call it before their timed loops, so making the
// pictures is not measured.
Files& files() {
    static Files f = [] {
        Files f;
        const auto path = [&f](const char* name) { return f.dir.filePath(QLatin1String(name)); };
        QImage src(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) src.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        QImage dst(kSide, kSide, QImage::Format_RGB32);
        dst.fill(qRgb(255, 255, 255));
        f.srcBmp = path("src.bmp").toStdString();
        f.dstBmp = path("dst.bmp").toStdString();
        f.outBmp = path("out.bmp").toStdString();
        bool ok = src.save(path("src.bmp")) && dst.save(path("dst.bmp"));

        const Turn t;
        f.srcGeo.Pictype = PicType::NorthUpMap;
        // Corners 1 to 4 run clockwise from the upper left and sit on the centres of the corner
        // pixels, hence kSide - 1.
        f.srcGeo.lon1 = f.srcGeo.lon4 = float(lonOf(0));
        f.srcGeo.lon2 = f.srcGeo.lon3 = float(lonOf(kSide - 1));
        f.srcGeo.lat1 = f.srcGeo.lat2 = float(latOf(0));
        f.srcGeo.lat3 = f.srcGeo.lat4 = float(latOf(kSide - 1));
        f.srcGeo.ScaleWidth = f.srcGeo.ScaleHeight = kSide;
        f.dstGeo.Pictype = PicType::Calibrated;
        const double e = kSide - 1;
        // Each destination corner is taken through the turn to its source position and then to
        // degrees: (0, 0) gives about longitude 10.317, latitude 50.183.
        f.dstGeo.lon1 = float(lonOf(t.x(0, 0))), f.dstGeo.lat1 = float(latOf(t.y(0, 0)));
        f.dstGeo.lon2 = float(lonOf(t.x(e, 0))), f.dstGeo.lat2 = float(latOf(t.y(e, 0)));
        f.dstGeo.lon3 = float(lonOf(t.x(e, e))), f.dstGeo.lat3 = float(latOf(t.y(e, e)));
        f.dstGeo.lon4 = float(lonOf(t.x(0, e))), f.dstGeo.lat4 = float(latOf(t.y(0, e)));
        f.dstGeo.ScaleWidth = f.dstGeo.ScaleHeight = kSide;

        // The same pictures for gdalwarp, as GeoTIFFs with world-file geotransforms.
        if (std::system("command -v gdalwarp > /dev/null 2>&1") == 0) {
            ok = ok && writeWithWorldFile(src, path("src.png"), kStep_deg, 0, 0, -kStep_deg, lonOf(0), latOf(0));
            // These are the changes of lonOf(t.x) and latOf(t.y) per column and per row, so they
            // must follow any change to Turn. The two sine terms are equal because latitude runs
            // against y.
            ok = ok && writeWithWorldFile(dst, path("dst.png"), t.cosA * kStep_deg, -t.sinA * kStep_deg,
                                          -t.sinA * kStep_deg, -t.cosA * kStep_deg, lonOf(t.x(0, 0)),
                                          latOf(t.y(0, 0)));
            f.srcTif = path("src.tif").toStdString();
            f.dstTemplateTif = path("dst0.tif").toStdString();
            f.dstTif = path("dst.tif").toStdString();
            // A failed conversion clears ok, which skips both benchmarks; a missing gdalwarp
            // leaves ok alone and skips only the comparison.
            ok = ok && run("gdal_translate -q -a_srs EPSG:4326 " + path("src.png").toStdString() + " " + f.srcTif);
            ok = ok &&
                 run("gdal_translate -q -a_srs EPSG:4326 " + path("dst.png").toStdString() + " " + f.dstTemplateTif);
        }
        f.ok = ok;
        return f;
    }();
    return f;
}

void BM_WarpPictureFiles(benchmark::State& state) {
    Files& f = files();
    if (!f.ok) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    for (auto _ : state) {
        const QImage src = QImage(QString::fromStdString(f.srcBmp)).convertToFormat(QImage::Format_RGB32);
        // Read anew in each iteration, since the warp draws into dst. The result goes to a third
        // file, so dst.bmp stays as it was.
        QImage dst = QImage(QString::fromStdString(f.dstBmp)).convertToFormat(QImage::Format_RGB32);
        if (!pictures::WarpImage(src, f.srcGeo, dst, f.dstGeo) || !dst.save(QString::fromStdString(f.outBmp))) {
            state.SkipWithError("warp failed");
            return;
        }
    }
}
BENCHMARK(BM_WarpPictureFiles)->Unit(benchmark::kMillisecond);

// gdalwarp -r bilinear of the same pictures, in-process, file to file as
// ours: the source opened and the result written into the existing
// destination file.
void BM_GdalwarpBilinear(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    Files& f = files();
    if (!f.ok || f.srcTif.empty()) {
        state.SkipWithError("the pictures are missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The warp writes into dstTif itself, so each iteration starts from a new copy of the
        // template, made while the clock is stopped.
        const bool copied = run("cp " + f.dstTemplateTif + " " + f.dstTif);
        state.ResumeTiming();
        if (!copied || !bench::Warp({f.srcTif}, {"-q", "-r", "bilinear"}, f.dstTif, true)) {
            state.SkipWithError("GDALWarp failed");
            return;
        }
    }
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalwarpBilinear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    // The two BM_ names must stay the same as the functions registered above for their times to be
    // paired.
    return bench::RunComparing(
        argc, argv, {{"warp, file to file", "BM_WarpPictureFiles", "BM_GdalwarpBilinear", "GDAL warp in-process"}},
        bench::kGdalSummaryNote);
}
