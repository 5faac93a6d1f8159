// The colour file reader on any text: a refusal names the file and leaves the
// scales as they were; what it reads is written again and reads back the same.
#include "fuzz/FuzzSupport.h"
#include "pictures/ColorScales.h"

using namespace pictures;

namespace {

bool same(const ColorFileContents& a, const ColorFileContents& b) {
    return a.absoluteScale == b.absoluteScale && a.stratified == b.stratified && a.thresholds == b.thresholds &&
           a.colours == b.colours && a.legendPlace == b.legendPlace;
}

QStringList linesOf(const ColorFileContents& c) {
    std::array<double, kScaleThresholdCount> thresholds{};
    for (int i = 0; i < kScaleThresholdCount; ++i) thresholds[std::size_t(i)] = c.thresholds[std::size_t(i)];
    return ColorFileLines(c.absoluteScale, c.stratified, thresholds, c.colours, c.legendPlace.value_or(-1));
}

void writeSeeds(const QString& folder) {
    const QString scratch = fuzz::ScratchFolder() + QStringLiteral("/seed.col");
    std::array<double, kScaleThresholdCount> thresholds{};
    for (int i = 0; i < kScaleThresholdCount; ++i) thresholds[std::size_t(i)] = -100 + 250 * i;
    WriteColorFile(scratch, ColorFileLines(1, 1, thresholds, DefaultElevationColors(), LegendCorner::BottomRight));
    fuzz::WriteSeed(folder, QStringLiteral("absolute.col"), fuzz::ReadWholeFile(scratch));
    WriteColorFile(scratch, ColorFileLines(0, 0, thresholds, DefaultElevationColors(), -1));
    fuzz::WriteSeed(folder, QStringLiteral("nolegend.col"), fuzz::ReadWholeFile(scratch));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"color_file", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("fuzzed.col"), data, size);
    ColorFileContents contents;
    QString error;
    const bool read = ReadColorFile(path, contents, &error);

    // Loading into the program's scales: all or nothing.
    ColorScales scales;
    SetDefaultElevationScale(scales);
    const ColorScales before = scales;
    const bool loaded = LoadColorFile(scales, path, ColorFileMode::Elevation, &error);
    fuzz::Check(loaded == read, "loading and reading a colour file disagree");
    if (!read) {
        fuzz::CheckNamesFile(error, path, "a refused colour file is not named");
        fuzz::Check(scales.ElevationColorTable == before.ElevationColorTable &&
                        scales.ElevationThresholds == before.ElevationThresholds &&
                        scales.LegendPlace == before.LegendPlace,
                    "a refused colour file changed the scale");
        return 0;
    }
    const QString again = fuzz::ScratchFolder() + QStringLiteral("/written.col");
    fuzz::Check(WriteColorFile(again, linesOf(contents), &error), "a colour file that was read cannot be written", error);
    ColorFileContents back;
    fuzz::Check(ReadColorFile(again, back, &error), "a written colour file cannot be read", error);
    // A legend corner outside 0..4 is not written back as a corner.
    ColorFileContents expected = contents;
    if (expected.legendPlace && *expected.legendPlace < 0) expected.legendPlace.reset();
    // A colour line of more than six digits reads as more than three bytes;
    // the writer keeps the three a colour has (red, green, blue).
    for (ScaleColor& c : expected.colours) c &= 0xFFFFFF;
    fuzz::Check(same(back, expected), "a written colour file reads back differently",
                linesOf(contents).join(QLatin1Char('|')) + QStringLiteral("\n") + linesOf(back).join(QLatin1Char('|')));
    return 0;
}
