// The signal layer reader (.sig) on any bytes: a refused file is named and
// leaves the layer as it was; an accepted one is saved and read back the same.
#include "fuzz/FuzzSupport.h"
#include "pictures/SignalLayer.h"

#include <cstring>

using namespace pictures;

namespace {

bool sameHeader(const SignalLayerHeader& a, const SignalLayerHeader& b) {
    // Byte for byte: a NaN read from a file is the same NaN written back.
    return std::memcmp(&a, &b, offsetof(SignalLayerHeader, pix) + sizeof a.pix) == 0;
}

SignalLayerHeader sampleHeader(std::int16_t w, std::int16_t h, std::int16_t pix) {
    SignalLayerHeader header;
    header.unit = SignalUnit::dBm;
    header.refLevel = 12.5f;
    header.fieldOffset = 107.0f;
    header.frequency = 446.0f;
    header.threshold = -117.0f;
    header.cellOffset = 3.0f;
    header.w = w;
    header.h = h;
    header.pix = pix;
    return header;
}

void writeSeeds(const QString& folder) {
    const struct {
        const char* name;
        std::int16_t w, h, pix, unit;
    } seeds[] = {{"dbm.sig", 3, 2, 4, SignalUnit::dBm}, {"field.sig", 1, 1, 1, SignalUnit::FieldStrength},
                 {"sunit.sig", 0, 0, 2, 0}};
    for (const auto& s : seeds) {
        SignalLayerHeader header = sampleHeader(s.w, s.h, s.pix);
        header.unit = s.unit;
        SignalGrid grid;
        grid.redim(s.w, s.h);
        for (std::size_t i = 0; i < grid.values().size(); ++i)
            grid.values()[i] = std::int16_t(i % 3 == 2 ? kNoSignalValue : 40 * int(i) - 100);
        const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.sig");
        SaveSigFile(path, header, grid);
        fuzz::WriteSeed(folder, QString::fromLatin1(s.name), fuzz::ReadWholeFile(path));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"signal_layer", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("fuzzed.sig"), data, size);
    const SignalLayerHeader before = sampleHeader(2, 1, 5);
    SignalLayerHeader header = before;
    SignalGrid grid;
    grid.redim(2, 1);
    grid.at(1, 1) = 77;
    const SignalGrid gridBefore = grid;
    QString error;
    const SigLoadResult result = LoadSigFile(path, header, grid, &error);
    fuzz::Check(result != SigLoadResult::NoFile, "an existing .sig file is taken as missing");
    if (result == SigLoadResult::Rejected) {
        fuzz::CheckNamesFile(error, path, "a refused .sig file is not named");
        fuzz::Check(sameHeader(header, before) && grid == gridBefore, "a refused .sig file changed the layer");
        return 0;
    }
    fuzz::Check(header.w == grid.w() && header.h == grid.h(), "the header and the grid of a .sig file disagree");
    // Readings of every kind of cell, at the corners of the picture.
    SignalLayer layer{header, grid};
    if (layer.present()) {
        const int pix = header.pix;
        (void)layer.reading(0, 0);
        (void)layer.reading(pix * grid.w(), pix * grid.h());
        (void)layer.reading(-1, pix * (grid.h() + 1));
    }
    for (std::int16_t code : {std::int16_t(-32768), std::int16_t(0), std::int16_t(18999), kNoSignalValue})
        (void)FormatSignalReading(header, code);

    // A layer without cells (pix 0 or less) is not written: the file goes.
    if (!layer.present()) return 0;
    const QString again = fuzz::ScratchFolder() + QStringLiteral("/written.sig");
    SignalLayerHeader written = header;
    fuzz::Check(SaveSigFile(again, written, grid, &error), "a .sig layer that was read cannot be saved", error);
    SignalLayerHeader backHeader;
    SignalGrid backGrid;
    fuzz::Check(LoadSigFile(again, backHeader, backGrid, &error) == SigLoadResult::Loaded,
                "a saved .sig file cannot be read", error);
    fuzz::Check(sameHeader(backHeader, written) && backGrid == grid, "a saved .sig file reads back differently");
    return 0;
}
