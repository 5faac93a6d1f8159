// The land-cover readers: landheight.dat text into the clutter table, and a
// tile (full size, sparse, or cut short) read by the point query and the
// block reader. The first input byte picks the reader; for a tile the next
// bytes give the position in the degree and the bytes around it.
// Whole tiles are read by the block reader once a run (see fuzzTile).
#include "core/ProgramSettings.h"
#include "fuzz/FuzzSupport.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/LandCoverMessages.h"
#include "terrain/LandHeightFile.h"
#include "terrain/MapRecords.h"
#include "terrain/TileFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace terrain;

namespace {

constexpr qint64 kTileBytes = qint64(kLandCoverTileSide) * kLandCoverTileSide;

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("heights.bin"),
                    QByteArray("\0", 1) + FormatLandHeightText({{15, 100}, {0, 0}, {2.5, 12}}));
    fuzz::WriteSeed(folder, QStringLiteral("tile.bin"), QByteArray("\1\x40\x80\0abcdefgh", 12));
    fuzz::WriteSeed(folder, QStringLiteral("short.bin"), QByteArray("\1\x10\x20\1\3\4\5", 7));
}

void fuzzLandHeight(const QByteArray& text) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("landheight.dat"), text);
    ClutterTable table;
    QString error;
    if (!ReadLandHeightFile(path, table, &error)) {
        fuzz::CheckNamesFile(error, path, "landheight.dat refused");
        return;
    }
    for (int c = 0; c < kLandCoverClassCount; ++c)
        fuzz::Check(std::isfinite(table.height_m[std::size_t(c)]) && std::isfinite(table.density[std::size_t(c)]),
                    "a clutter value that is no number");
}

void fuzzTile(const QByteArray& in) {
    if (in.size() < 3) return;
    const double x = (static_cast<unsigned char>(in[0]) + 0.5) / 256.0;   // fraction of the degree from west
    const double y = (static_cast<unsigned char>(in[1]) + 0.5) / 256.0;   // from north
    const bool cut = in[2] & 1;
    const QByteArray around = in.mid(3);
    const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("tiles"));
    const QString path = folder + QStringLiteral("/N45W074.lcv");
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    fuzz::Check(fd >= 0, "cannot create the tile", path);
    const qint64 size = cut ? kTileBytes - 1 - (around.size() % 4000) : kTileBytes;
    fuzz::Check(::ftruncate(fd, off_t(size)) == 0, "cannot size the tile", path);
    const qint64 column = qint64(x * 3600), row = qint64(y * 3600);
    const qint64 at = row * kLandCoverTileSide + column;
    const qint64 fits = std::max<qint64>(0, std::min<qint64>(around.size(), size - at));
    if (fits > 0) fuzz::Check(::pwrite(fd, around.constData(), size_t(fits), off_t(at)) == fits, "cannot write", path);
    ::close(fd);
    ForgetTileFolderListings();
    ForgetReportedLandCoverProblems();
    CloseElevationReaderFile(ReaderSlot::LandCover);

    programSettings().landCover.LandCoverFile = folder + QStringLiteral("/*.lcv");
    const std::uint8_t got = GetLandCover(float(46 - y), float(-74 + x));
    if (cut) fuzz::Check(got == kNoLandCoverClass, "a short tile was read");
    else if (fits > 0) fuzz::Check(got == static_cast<unsigned char>(around[0]), "the class is not the tile's byte");
    // A whole tile's block is every one of its 13 million cells, seconds
    // of work under the sanitizers, and the work does not depend on the
    // bytes: the cells become colours one by one, whatever they hold. It
    // is read for the first whole tile of a run (its seed) and checked at
    // the cell written; every later whole tile would repeat it. A short
    // tile is refused before anything is read, every time.
    static bool wholeBlockRead = false;
    if (!cut && wholeBlockRead) {
        CloseElevationReaderFile(ReaderSlot::LandCover);
        return;
    }
    LandCoverBlock block;
    const bool read = ReadLandCoverBlock(block, 45, -74);
    fuzz::Check(read != cut, "a short tile gave a block, or a whole one none");
    if (read) {
        wholeBlockRead = true;
        // The block's rows run from north to south, its columns from west,
        // as the tile's do; the cell queried holds the class the query got.
        fuzz::Check(block.at(int(column), int(row)) == SwapRedBlueBytes(std::uint32_t(GetLandCoverColor(got))),
                    "the block's cell is not the colour of the tile's class");
    }
    CloseElevationReaderFile(ReaderSlot::LandCover);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"land_cover", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) fuzzTile(rest);
    else fuzzLandHeight(rest);
    return 0;
}
