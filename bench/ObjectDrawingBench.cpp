// Track files of 200 000 points drawn on a 2000 x 2000 map picture, as lines
// and as filled areas, against gdal_rasterize burning the same geometries
// (GeoJSON) into a raster of the same size, called in-process (the file read
// from disk, the result in memory, on both sides), in the same run.
#include "overlays/ObjectFileDrawing.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using namespace overlays;

namespace {

// The box below spans two degrees each way, so one degree is 1000 pixels and 0.001 degree is one
// pixel.
constexpr int kSide_px = 2000;
constexpr int kPoints = 200000;
// kPoints must stay a multiple of this: the track header announces kPoints points, while whole
// rings alone are written.
constexpr int kRingVertices = 100;   // areas: 2000 rings of 100 vertices
constexpr double kWest = -74, kEast = -72, kSouth = 45, kNorth = 47;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The corners run clockwise from the north-west: 1 and 2 lie on the north edge, 3 and 4 on the
// south. The box matches the extent given to GDAL, so both sides draw at the same scale.
PictureGeoRef mapPicture() {
    PictureGeoRef g;
    g.Pictype = 1;
    g.lon1 = g.lon4 = float(kWest);
    g.lon2 = g.lon3 = float(kEast);
    g.lat1 = g.lat2 = float(kNorth);
    g.lat3 = g.lat4 = float(kSouth);
    g.ScaleWidth = g.ScaleHeight = kSide_px;
    return g;
}

struct Files {
    QString linePlt, areaPlt, lineJson, areaJson;
};

// A wandering road and rings of lakes, the same points in both formats.
const Files& files() {
    // Built once, on the first call. Both benchmarks call files() before their loops, so
    // generating the data is not timed.
    static Files f = [] {
        Files out;
        QByteArray header = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                            "Reserved 3\r\n0,2,255,bench\r\n";
        QByteArray line = header + QByteArray::number(kPoints) + "\r\n";
        QByteArray lineJson = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
                              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
        double lat = 46, lon = -73;
        for (int i = 0; i < kPoints; ++i) {
            // The steps are periodic, so the walk keeps coming back: the slow terms sweep about
            // 0.27 degree of latitude and 0.43 of longitude. A step is at most 0.0035 degree per
            // axis, or 3.5 pixels.
            lat = std::clamp(lat + 0.002 * std::sin(i * 0.37) + 0.0015 * std::cos(i * 0.011), kSouth - 0.1, kNorth + 0.1);
            lon = std::clamp(lon + 0.002 * std::cos(i * 0.23) + 0.0015 * std::sin(i * 0.007), kWest - 0.1, kEast + 0.1);
            // The track file takes latitude first, GeoJSON longitude first. Five decimals are a
            // hundredth of a pixel.
            line += QByteArray::number(lat, 'f', 5) + ',' + QByteArray::number(lon, 'f', 5) + ",0,0\r\n";
            // The brackets around the second part matter: without them "," + '[' would be pointer
            // arithmetic, not joined text.
            lineJson += (i ? "," : "") + ('[' + QByteArray::number(lon, 'f', 5) + ',' + QByteArray::number(lat, 'f', 5) + ']');
        }
        lineJson += "]}}]}";
        QByteArray area = header + QByteArray::number(kPoints) + "\r\n";
        QByteArray areaJson = "{\"type\":\"FeatureCollection\",\"features\":[";
        const int rings = kPoints / kRingVertices;
        for (int r = 0; r < rings; ++r) {
            // The multipliers scatter the centres over 100 latitudes and 97 longitudes. These
            // counts share no factor, so a centre could repeat only after 9700 rings. Ring 1 sits
            // at 45.74, about -72.74; ring 0 is on the south-west corner, so most of it falls off
            // the map.
            const double cLat = kSouth + 2.0 * ((r * 37) % 100) / 100.0, cLon = kWest + 2.0 * ((r * 61) % 97) / 97.0;
            // Seven sizes, from 0.01 to about 0.036 degree (10 to 36 pixels). Ring 1 has 13 % 7 =
            // 6, the largest.
            const double radius = 0.01 + 0.03 * ((r * 13) % 7) / 7.0;
            QByteArray ring;
            QByteArray first;
            for (int v = 0; v < kRingVertices; ++v) {
                const double a = 2 * M_PI * v / kRingVertices;
                // The factor 1.4 roughly offsets the shorter degree of longitude near 46 N, making
                // the rings nearly round on the ground but wider than high on the picture.
                const double pLat = cLat + radius * std::sin(a), pLon = cLon + radius * 1.4 * std::cos(a);
                // The third field is 1 on a ring's first point and starts a new ring; without it
                // the 2000 rings would run together.
                area += QByteArray::number(pLat, 'f', 5) + ',' + QByteArray::number(pLon, 'f', 5) +
                        (v == 0 ? ",1,0\r\n" : ",0,0\r\n");
                const QByteArray p = '[' + QByteArray::number(pLon, 'f', 5) + ',' + QByteArray::number(pLat, 'f', 5) + ']';
                // GeoJSON requires a closed ring, so the first point is kept and repeated at the
                // end. The track file does not repeat it.
                if (v == 0) first = p;
                ring += (v ? "," : "") + p;
            }
            areaJson += (r ? "," : "") + ("{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\","
                                          "\"coordinates\":[[" + ring + ',' + first + "]]}}");
        }
        areaJson += "]}";
        const auto save = [](const QString& name, const QByteArray& bytes) {
            const QString path = scratch().filePath(name);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes);
            return path;
        };
        out.linePlt = save("L1road.plt", line);
        out.areaPlt = save("F1lakes.plt", area);
        out.lineJson = save("road.geojson", lineJson);
        out.areaJson = save("lakes.geojson", areaJson);
        return out;
    }();
    return f;
}

void BM_DrawTrackFile(benchmark::State& state) {
    const bool filled = state.range(0) != 0;
    const QString path = filled ? files().areaPlt : files().linePlt;
    QImage image(kSide_px, kSide_px, QImage::Format_RGB32);
    ObjectDrawTarget t;
    t.image = &image;
    t.geo = mapPicture();
    for (auto _ : state) {
        // Clearing the picture is part of the timing, and gives each pass the same blank start.
        image.fill(Qt::white);
        const ObjectDrawOutcome out = DrawTrackFile(path, filled, t);
        // ComparingReporter leaves out runs marked with an error, so a failed drawing shows as
        // "(not run)" in the summary, not as a time.
        if (!out.problem.isEmpty()) state.SkipWithError(qPrintable(out.problem));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
// Argument 0 draws lines, 1 filled areas; the GDAL benchmark must use the same numbers. Wall time
// is what the summary compares.
BENCHMARK(BM_DrawTrackFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// gdal_rasterize of the same geometries, in-process: the GeoJSON file read
// in the timing as ours reads its track file, burnt into a raster in memory.
void BM_GdalRasterize(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    const QString json = state.range(0) != 0 ? files().areaJson : files().lineJson;
    // -te takes west, south, east, north in that order; -ts takes width, then height.
    const std::vector<std::string> args = {"-q", "-of", "MEM", "-burn", "1", "-ot", "Byte", "-ts",
                                           std::to_string(kSide_px), std::to_string(kSide_px), "-te",
                                           std::to_string(kWest), std::to_string(kSouth), std::to_string(kEast),
                                           std::to_string(kNorth)};
    for (auto _ : state)
        if (!bench::Rasterize(json.toStdString(), args)) state.SkipWithError("GDALRasterize failed");
    state.SetItemsProcessed(state.iterations() * kPoints);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalRasterize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is built, so it must be set before. A
    // platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::StartProgramState();
    const char* gdal = "GDAL rasterize in-process";
    // The names must equal function name, slash, argument, as the reporter stores them; a misspelt
    // one would be reported as not run.
    return bench::RunComparing(argc, argv,
                               {{"track as lines", "BM_DrawTrackFile/0", "BM_GdalRasterize/0", gdal},
                                {"track as filled areas", "BM_DrawTrackFile/1", "BM_GdalRasterize/1", gdal}},
                               bench::kGdalSummaryNote);
}
