// DTED cells on any bytes, through both readers: the program's point reader
// (terrain) and the computation library's getdted. The cell of 45..46 N,
// 74..73 W is read at its corners, its middle and a position the input
// picks; an answer lies within the posts the file can hold, and getdted
// answers one of its codes and writes nothing from a cell it refuses.
#include "fuzz/FuzzSupport.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32.h"
#include "vltdlx32/vltdlx32_tiles.h"

#include <QDir>

#include <cmath>
#include <cstring>
#include <vector>

using namespace terrain;

namespace {

// A level-0 cell (30 arc-seconds, 121 by 121 posts) with a gentle slope.
QByteArray dtedCell(int lines, int points, int intervalTenths, bool truncated) {
    QByteArray uhl = "UHL1";
    uhl += "0740000W";   // longitude of the origin
    uhl += "0450000N";   // latitude of the origin
    uhl += QByteArray::number(intervalTenths).rightJustified(4, '0');
    uhl += QByteArray::number(intervalTenths).rightJustified(4, '0');
    uhl += "NA  U  " + QByteArray(12, ' ');
    uhl += QByteArray::number(lines).rightJustified(4, '0');
    uhl += QByteArray::number(points).rightJustified(4, '0');
    uhl += '0';
    uhl += QByteArray(80 - uhl.size(), ' ');
    QByteArray file = uhl + "DSI" + QByteArray(648 - 3, ' ') + "ACC" + QByteArray(2700 - 3, ' ');
    for (int line = 0; line < lines; ++line) {
        QByteArray record;
        record += char(0xAA);
        record += char(0), record += char(line >> 8), record += char(line);
        record += char(line >> 8), record += char(line), record += char(0), record += char(0);
        for (int p = 0; p < points; ++p) {
            const int value = 100 + line - p;   // signed magnitude
            const int magnitude = std::abs(value);
            record += char((value < 0 ? 0x80 : 0) | (magnitude >> 8)), record += char(magnitude & 0xFF);
        }
        std::uint32_t sum = 0;
        for (char c : record) sum += std::uint8_t(c);
        record += char(sum >> 24), record += char(sum >> 16), record += char(sum >> 8), record += char(sum);
        file += record;
    }
    if (truncated) file.chop(100);
    return file;
}

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("level0.dt0"), dtedCell(121, 121, 300, false));
    fuzz::WriteSeed(folder, QStringLiteral("truncated.dt0"), dtedCell(121, 121, 300, true));
    fuzz::WriteSeed(folder, QStringLiteral("small.dt0"), dtedCell(3, 4, 18000, false));
}

std::vector<std::int16_t> g_cells;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"dted_tile", writeSeeds});
    callback(0);   // the computation library reports progress to nobody
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString layer = fuzz::ScratchFolder() + QStringLiteral("/dted");
    CloseElevationReaderFile(ReaderSlot::Dted);
    const QString path = fuzz::WriteScratchFile(QStringLiteral("dted/w074/n45.dt0"), data, size);
    ForgetTileFolderListings();

    double fractions[2] = {0.37, 0.61};
    if (size >= 16) {
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, data + size - 8, 4);
        std::memcpy(&b, data + size - 4, 4);
        fractions[0] = a / 4294967296.0, fractions[1] = b / 4294967296.0;
    }
    const double points[][2] = {{45, -74}, {45.9999, -73.0001}, {45.5, -73.5}, {45 + fractions[1], -74 + fractions[0]}};
    for (const auto& p : points) {
        float elevation = 0;
        if (!GetDtedElevation(p[0], p[1], elevation, layer)) {
            fuzz::Check(elevation == kNoPointElevation_m, "a point without elevation answers a value");
            continue;
        }
        // Signed-magnitude posts lie within -32767..32767.
        fuzz::Check(std::isfinite(elevation) && std::fabs(elevation) <= 32767, "an elevation no post can give",
                    QString::number(elevation));
    }

    // The whole cell into a 16 by 16 grid, and a shifted part of it.
    for (const double shift : {0.0, -2.5}) {
        g_cells.assign(256, -32768);
        vlt_grid_i16 grid{g_cells.data(), 16, 16};
        const double step = 1200.0 / 15;   // level-1 intervals per grid interval
        const int rc = getdted(&grid, QFile::encodeName(path).constData(), 0, shift, shift, step, step);
        fuzz::Check(rc >= VLT_TILE_ERR_READ && rc <= VLT_TILE_DONE && rc != VLT_TILE_STOPPED &&
                        rc != VLT_TILE_ERR_ARGUMENT && rc != VLT_TILE_ERR_OPEN,
                    "getdted answers", QString::number(rc));
        // A file refused for its header or its size writes nothing.
        if (rc == VLT_TILE_ERR_HEADER || rc == VLT_TILE_ERR_TRUNCATED)
            for (std::int16_t v : g_cells) fuzz::Check(v == -32768, "a refused DTED cell wrote into the grid");
    }
    return 0;
}
