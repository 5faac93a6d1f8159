// Picture merging: MergePixels bilinear from a 4000 x 4000 source through a
// rotated quadrilateral into a 2000 x 2000 picture, on one thread, beside
// ImageMagick's reverse bilinear distortion of the same source in the same
// run. ImageMagick's time includes reading the source file (BMP) and writing its
// result (TIFF); BM_MergePixelsFiles gives ours with the image library reading and
// writing the same files, BM_MergePixels the merge alone. ImageMagick is run
// as a program (its library is not a build dependency): its process start-up
// is timed apart and the summary gives its figure with and without it.
// BM_MergePixelsFilesDecodedHere is BM_MergePixelsFiles with the source
// decoded in this process instead of the picture decoder program.
#include "pictures/ImageLibrary.h"
#include "pictures/MergePixels.h"
#include "vltdecode/PictureDecoder.h"
#include "platform/ProgramFolder.h"
#include "bench/BenchFolders.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSourceSide = 4000, kDestSide = 2000;
// About 20 degrees of rotation inside the source.
const pictures::SourceQuad kQuad{900.0f, 150.0f, 3850.0f, 1100.0f, 2900.0f, 3850.0f, 150.0f, 2900.0f};

struct Files {
    QTemporaryDir dir;
    QString source;
    PixelArray pixels;
    bool ok = false;
    Files() {
        source = dir.filePath(QStringLiteral("source.bmp"));
        pixels.redim(kSourceSide, kSourceSide);
        QImage image(kSourceSide, kSourceSide, QImage::Format_RGB32);
        for (int r = 1; r <= kSourceSide; ++r) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(r - 1));
            for (int c = 1; c <= kSourceSide; ++c) {
                const std::uint32_t v = std::uint32_t(c * 13 ^ r * 7) & 0xFFFFFFu;
                pixels(c, r) = v;
                line[c - 1] = 0xFF000000u | v;
            }
        }
        ok = image.convertToFormat(QImage::Format_RGB888).save(source, "BMP");
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_MergePixels(benchmark::State& state) {
    const PixelArray& source = files().pixels;
    PixelArray destination;
    destination.redim(kDestSide, kDestSide);
    for (auto _ : state) {
        pictures::MergePixels(destination, 0, 0, kDestSide, kDestSide, source, kQuad, pictures::MergeMode::Copy, 1, 1,
                              true, false);
        benchmark::DoNotOptimize(destination.row(1));
    }
    state.SetItemsProcessed(state.iterations() * kDestSide * kDestSide);
}
BENCHMARK(BM_MergePixels)->Unit(benchmark::kMillisecond);

void mergeFiles(benchmark::State& state, bool decodeHere) {
    if (!files().ok) {
        state.SkipWithError("the source file could not be written");
        return;
    }
    platform::SetProgramFolder(bench::ProgramFolder());   // the picture decoder program
    pictures::DecodePicturesInThisProcess(decodeHere);
    if (!decodeHere) {   // the decoder program starts once in the program's life: not timed
        PixelArray warm;
        pictures::LoadImageToPixels(files().source, warm);
    }
    const QString out = files().dir.filePath(QStringLiteral("ours.tif"));
    for (auto _ : state) {
        PixelArray source;
        if (!pictures::LoadImageToPixels(files().source, source)) {
            state.SkipWithError("the image library could not read the source");
            return;
        }
        PixelArray destination;
        destination.redim(kDestSide, kDestSide);
        pictures::MergePixels(destination, 0, 0, kDestSide, kDestSide, source, kQuad, pictures::MergeMode::Copy, 1, 1,
                              true, false);
        QImage result(reinterpret_cast<const uchar*>(destination.row(1)), kDestSide, kDestSide,
                      QImage::Format_RGB32);
        if (!pictures::SaveImageWithLibrary(result, out)) {
            state.SkipWithError("the image library could not write the result");
            return;
        }
    }
    pictures::DecodePicturesInThisProcess(false);
    state.SetItemsProcessed(state.iterations() * kDestSide * kDestSide);
}

void BM_MergePixelsFiles(benchmark::State& state) { mergeFiles(state, false); }
BENCHMARK(BM_MergePixelsFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergePixelsFilesDecodedHere(benchmark::State& state) { mergeFiles(state, true); }
BENCHMARK(BM_MergePixelsFilesDecodedHere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickBilinearReverse(benchmark::State& state) {
    if (!files().ok || std::system("command -v convert > /dev/null 2>&1") != 0) {
        state.SkipWithError("convert or the source file is missing");
        return;
    }
    // Pixel centres at +0.5 in ImageMagick's coordinates.
    const auto pair = [](float u, float v, float x, float y) {
        return std::to_string(u + 0.5f) + "," + std::to_string(v + 0.5f) + " " + std::to_string(x) + "," +
               std::to_string(y) + " ";
    };
    const float far = kDestSide - 0.5f;
    const std::string points = pair(kQuad.x1, kQuad.y1, 0.5f, 0.5f) + pair(kQuad.x2, kQuad.y2, far, 0.5f) +
                               pair(kQuad.x3, kQuad.y3, far, far) + pair(kQuad.x4, kQuad.y4, 0.5f, far);
    const std::string cmd = "MAGICK_THREAD_LIMIT=1 convert " + files().source.toStdString() +
                            " -virtual-pixel black -interpolate bilinear -filter point -define distort:viewport=" +
                            std::to_string(kDestSide) + "x" + std::to_string(kDestSide) +
                            "+0+0 -distort BilinearReverse '" + points + "' " +
                            files().dir.filePath(QStringLiteral("magick.tif")).toStdString();
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDestSide * kDestSide);
}
BENCHMARK(BM_ImageMagickBilinearReverse)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick's process start-up alone: a one-pixel picture to nowhere.
// Timed apart, and subtracted from its figure in the summary.
void BM_ImageMagickStartUp(benchmark::State& state) {
    if (std::system("command -v convert > /dev/null 2>&1") != 0) {
        state.SkipWithError("convert is missing");
        return;
    }
    for (auto _ : state)
        if (std::system("MAGICK_THREAD_LIMIT=1 convert -size 1x1 xc:black null:") != 0) {
            state.SkipWithError("convert failed");
            return;
        }
}
BENCHMARK(BM_ImageMagickStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bench::ComparingReporter::Figure* magick = reporter.figure("BM_ImageMagickBilinearReverse");
    const bench::ComparingReporter::Figure* startUp = reporter.figure("BM_ImageMagickStartUp");
    if (magick && startUp) reporter.add("less start-up", magick->seconds - startUp->seconds);
    reporter.printSummary({{"merge, files to file", "BM_MergePixelsFiles", "BM_ImageMagickBilinearReverse",
                            "ImageMagick process"},
                           {"merge, files to file", "BM_MergePixelsFiles", "less start-up",
                            "ImageMagick less its start-up"},
                           {"merge, files to file", "BM_MergePixelsFiles", "BM_MergePixelsFilesDecodedHere",
                            "source decoded in the program"}},
                          "convert is not installed: only ours is timed");
    benchmark::Shutdown();
    return 0;
}
