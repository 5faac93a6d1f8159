// The map file reader (.map) on any bytes: a damaged file is refused with a
// reason (the open command puts the path under it), an accepted map has
// finite drawing values, and it is written again and read back the same.
#include "fuzz/FuzzSupport.h"
#include "terrain/MapFileFormat.h"

#include <cmath>
#include <limits>

using namespace terrain;

namespace {

QByteArray encode(const MapFileContent& c) {
    return EncodeMapFile(c.header, c.corners, c.elevation, c.landCover, c.filledCells);
}

MapFileContent sampleMap(int columns, int rows, bool landCover) {
    MapFileContent c;
    c.header = {-73.5f, 45.25f, 12.5f, 3, 40, 60, -10, 500, 315, 9, 5, -48, 380, 123.25f, 0xA5, '\xE9'};
    c.corners = {-73.6f, -73.4f, -73.4f, -73.6f, 45.3f, 45.3f, 45.2f, 45.2f, 1};
    c.elevation.reallocate(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) c.elevation(col, r) = std::int16_t(col * 100 - r * 7 - 20);
    if (landCover) {
        c.landCover.reallocate(columns, rows);
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < columns; ++col) c.landCover(col, r) = std::uint8_t((col + r) % 16);
    } else {
        c.landCover.reallocate(1, 1);
    }
    return c;
}

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("landcover.map"), encode(sampleMap(5, 4, true)));
    fuzz::WriteSeed(folder, QStringLiteral("plain.map"), encode(sampleMap(3, 3, false)));
    // Cells no source covered, after whole and 1 by 1 land cover.
    for (const bool landCover : {true, false}) {
        MapFileContent filled = sampleMap(5, 4, landCover);
        filled.filledCells.reallocate(5, 4);
        filled.filledCells(0, 0) = filled.filledCells(4, 3) = 1;
        fuzz::WriteSeed(folder, landCover ? QStringLiteral("filled_landcover.map") : QStringLiteral("filled.map"),
                        encode(filled));
    }
    // A file that ends right after its elevations.
    const QByteArray full = encode(sampleMap(2, 2, false));
    fuzz::WriteSeed(folder, QStringLiteral("short.map"), full.left(kMapGridOffset + 2 * 4));
    // A header whose brightness is NaN: once opened, and its legend turned
    // NaN into a whole number.
    MapFileContent nanBrightness = sampleMap(3, 3, false);
    nanBrightness.header.bri = std::numeric_limits<float>::quiet_NaN();
    fuzz::WriteSeed(folder, QStringLiteral("nan_brightness.map"), encode(nanBrightness));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"map_file", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("fuzzed.map"), data, size);
    MapFileContent content;
    const MapReadResult read = ReadMapFile(path, content);
    if (read.status == MapReadStatus::NotAMapFile) return 0;
    if (read.status == MapReadStatus::Failed) {
        fuzz::Check(!read.error.isEmpty(), "a refused map file gives no reason");
        return 0;
    }
    fuzz::Check(read.error.isEmpty(), "a map that was read carries an error", read.error);
    const MapHeader& h = content.header;
    for (const float v : {h.con, h.bri, h.minx, h.maxx, h.light, h.hmin, h.hmax, h.hmoy})
        fuzz::Check(std::isfinite(v), "a map with a drawing value that is not finite was read");
    // As the open command does: without land cover the grid is 1 by 1.
    if (!content.hasLandCover) content.landCover.reallocate(1, 1);
    const QByteArray written = encode(content);
    const QString again = fuzz::WriteScratchFile(QStringLiteral("written.map"), written);
    MapFileContent back;
    const MapReadResult reread = ReadMapFile(again, back);
    fuzz::Check(reread.status == MapReadStatus::Ok, "a written map cannot be read", reread.error);
    if (!back.hasLandCover) back.landCover.reallocate(1, 1);
    fuzz::Check(encode(back) == written, "a written map reads back differently");
    return 0;
}
