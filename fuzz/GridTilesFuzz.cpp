// The readers of headerless elevation tiles, whose shape comes from their
// name and size: SRTM (.hgt), GTOPO30 (.dem, also through the computation
// library's gettopo30) and GLOBE. The input picks the format and a position
// in the tile and gives the posts around it; the tile file is sparse, full
// size (or, when asked, a little short). An answer is never outside the range
// of the posts the tile holds, and a refusal answers the no-data elevation.
#include "fuzz/FuzzSupport.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/GlobeLayer.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32.h"
#include "vltdlx32/vltdlx32_tiles.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace terrain;

namespace {

enum Format { Srtm, Gtopo30, Globe, kFormats };

struct Shape {
    QString relativePath;   // under the layer folder
    int columns, rows;
    bool bigEndian;
    double west, north;     // of the first post or cell
    double postsPerDegree;
    bool cellCentres;       // values stand for cell centres (half a post in)
};

// One tile of each format around 45..46 N, 74..73 W.
Shape shapeOf(Format f) {
    switch (f) {
    case Srtm: return {QStringLiteral("N45W074.hgt"), 1201, 1201, true, -74, 46, 1200, false};
    case Gtopo30: return {QStringLiteral("W100N90/W100N90.DEM"), 4800, 6000, true, -100, 90, 120, true};
    default: {
        int row = 0, column = 0;
        GlobeTileOf(45.5, -73.5, row, column);
        return {QString(GlobeTileLetter(row, column)) + QStringLiteral("10g"), kGlobeColumns, GlobeTileRows(row), false,
                column * 90.0 - 180, double(GlobeRowNorth(row)), double(kGlobePostsPerDegree), true};
    }
    }
}

struct Input {
    Format format = Srtm;
    bool wrongSize = false;
    double columnFraction = 0, rowFraction = 0;   // position in the degree at 45 N, 74 W
    QByteArray posts;                             // two rows of values around the position
};

Input parse(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (size < 9) return in;
    in.format = Format(data[0] % kFormats);
    in.wrongSize = data[0] & 0x80;
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, data + 1, 4);
    std::memcpy(&b, data + 5, 4);
    // A little beyond the degree on every side: neighbouring tiles and edges.
    in.columnFraction = a / 4294967296.0 * 1.2 - 0.1;
    in.rowFraction = b / 4294967296.0 * 1.2 - 0.1;
    in.posts = QByteArray(reinterpret_cast<const char*>(data + 9), qsizetype(std::min<std::size_t>(size - 9, 256)));
    return in;
}

int valueOf(const Shape& s, const char* two) {
    const auto hi = std::uint8_t(two[s.bigEndian ? 0 : 1]), lo = std::uint8_t(two[s.bigEndian ? 1 : 0]);
    return std::int16_t(hi << 8 | lo);
}

// Writes the sparse tile with the posts on the row and column of the
// position and the row south of it; returns the path.
QString writeTile(const Shape& s, const Input& in, const QString& folder, int column, int row) {
    const QString path = folder + QLatin1Char('/') + s.relativePath;
    QDir().mkpath(QFileInfo(path).path());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    fuzz::Check(fd >= 0, "cannot create the tile", path);
    const qint64 bytes = qint64(s.columns) * s.rows * 2 - (in.wrongSize ? in.posts.size() | 1 : 0);
    fuzz::Check(::ftruncate(fd, off_t(bytes)) == 0, "cannot size the tile", path);
    const qsizetype half = in.posts.size() / 2 & ~qsizetype(1);
    for (int r = 0; r < 2; ++r) {
        const qint64 offset = 2 * (qint64(row + r) * s.columns + column);
        const QByteArray part = in.posts.mid(r * half, half);
        if (offset >= 0 && offset + part.size() <= bytes)
            fuzz::Check(::pwrite(fd, part.constData(), size_t(part.size()), off_t(offset)) == part.size(),
                        "cannot write the tile", path);
    }
    ::close(fd);
    return path;
}

void writeSeeds(const QString& folder) {
    for (int f = 0; f < kFormats; ++f) {
        QByteArray seed(9, '\0');
        seed[0] = char(f);
        const std::uint32_t middle = 0x80000000u;
        std::memcpy(seed.data() + 1, &middle, 4);
        std::memcpy(seed.data() + 5, &middle, 4);
        for (int i = 0; i < 16; ++i) seed += char(0x01), seed += char(0x10 + i);   // 272.. m
        fuzz::WriteSeed(folder, QStringLiteral("format%1.bin").arg(f), seed);
    }
}

vlt_grid_i16 g_grid{};
std::vector<std::int16_t> g_cells;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"grid_tiles", writeSeeds});
    callback(0);   // the computation library reports progress to nobody
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = parse(data, size);
    const Shape s = shapeOf(in.format);
    const double lat = 45 + in.rowFraction, lon = -74 + in.columnFraction;
    const double shift = s.cellCentres ? 0.5 : 0;
    const int column = std::clamp(int(std::floor((lon - s.west) * s.postsPerDegree - shift)), 0, s.columns - 2);
    const int row = std::clamp(int(std::floor((s.north - lat) * s.postsPerDegree - shift)), 0, s.rows - 2);

    for (int slot = 0; slot < kReaderSlotCount; ++slot) CloseElevationReaderFile(ReaderSlot(slot));
    const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("layer"));
    const QString path = writeTile(s, in, folder, column, row);
    ForgetTileFolderListings();

    // The answer lies within the range of the tile's posts (0 where none was written).
    int lowest = 0, highest = 0;
    for (qsizetype i = 0; i + 1 < in.posts.size(); i += 2) {
        const int v = valueOf(s, in.posts.constData() + i);
        if (v <= -32768) continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    float elevation = 0;
    const bool found = in.format == Srtm      ? GetSrtmElevation(lat, lon, elevation, folder)
                       : in.format == Gtopo30 ? GetGtopo30Elevation(lat, lon, elevation, folder)
                                              : GetGlobeElevation(lat, lon, elevation, folder);
    if (!found) {
        fuzz::Check(elevation == kNoPointElevation_m, "a point without elevation answers a value");
    } else {
        // GTOPO30 tiles are taken by a size range; the others need every post.
        fuzz::Check(!in.wrongSize || in.format == Gtopo30, "a tile too short was read");
        fuzz::Check(std::isfinite(elevation) && elevation >= lowest - 0.01f && elevation <= highest + 0.01f,
                    "an elevation outside the range of the tile's posts",
                    QStringLiteral("%1 not in %2..%3").arg(elevation).arg(lowest).arg(highest));
    }

    if (in.format == Gtopo30) {
        // The computation library on the same tile: an 8 by 8 grid whose
        // north-west corner lies on the position's posts, one post apart.
        g_cells.assign(64, -32768);
        g_grid = {g_cells.data(), 8, 8};
        const int rc = gettopo30(&g_grid, QFile::encodeName(path).constData(), -column, -row, 1, 1, 0);
        fuzz::Check(in.wrongSize ? rc == VLT_TILE_ERR_SIZE : rc == VLT_TILE_DONE, "gettopo30 answers",
                    QString::number(rc));
        for (std::int16_t v : g_cells)
            fuzz::Check(v == -32768 || (v >= lowest && v <= highest), "gettopo30 wrote a value outside the posts",
                        QString::number(v));
    }
    return 0;
}
