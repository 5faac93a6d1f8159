#include "terrain/MapFileFormat.h"

#include "core/ArgText.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace terrain {

namespace {

// ---- little-endian fields ----

void putU32(unsigned char* p, std::uint32_t v) { qToLittleEndian(v, p); }
void putI32(unsigned char* p, std::int32_t v) { qToLittleEndian(v, p); }
void putI16(unsigned char* p, std::int16_t v) { qToLittleEndian(v, p); }
void putF32(unsigned char* p, float v) { putU32(p, std::bit_cast<std::uint32_t>(v)); }

std::uint32_t getU32(const unsigned char* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::int32_t getI32(const unsigned char* p) { return qFromLittleEndian<std::int32_t>(p); }
std::int16_t getI16(const unsigned char* p) { return qFromLittleEndian<std::int16_t>(p); }
float getF32(const unsigned char* p) { return std::bit_cast<float>(getU32(p)); }

constexpr qint64 kGridDimensionsSize = 8;   // W2 and H2 of the land-cover part

// Cells of a grid as little-endian bytes (the file's order).
template <class Cell>
void appendCells(QByteArray& out, const Grid<Cell>& grid) {
    const qsizetype start = out.size();
    out.resize(start + qsizetype(grid.cells().size_bytes()));
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    if constexpr (sizeof(Cell) == 1) {
        // An empty grid has no cells to copy (and no pointer memcpy may take).
        if (!grid.empty()) std::memcpy(dst, grid.cells().data(), grid.cells().size());
    } else {
        for (Cell v : grid.cells()) {
            qToLittleEndian(v, dst);
            dst += sizeof(Cell);
        }
    }
}

bool anyMarked(const FilledCellGrid& cells) {
    return std::any_of(cells.cells().begin(), cells.cells().end(), [](std::uint8_t v) { return v != 0; });
}

qint64 filledCellBytes(std::int32_t columns, std::int32_t rows) { return (qint64(columns) * rows + 7) / 8; }

void appendFilledCells(QByteArray& out, const FilledCellGrid& cells) {
    unsigned char head[kFilledCellsHeaderSize];
    putU32(head, kFilledCellsMagic);
    putI32(head + 4, cells.columns());
    putI32(head + 8, cells.rows());
    out.append(reinterpret_cast<const char*>(head), kFilledCellsHeaderSize);
    QByteArray bits(filledCellBytes(cells.columns(), cells.rows()), '\0');
    const auto marks = cells.cells();
    for (std::size_t k = 0; k < marks.size(); ++k)
        if (marks[k] != 0) bits[qsizetype(k / 8)] = char(bits[qsizetype(k / 8)] | (1 << (k % 8)));
    out.append(bits);
}

// Reads exactly `size` bytes; false at a short read.
bool readExactly(QFile& file, void* into, qint64 size) {
    return file.read(static_cast<char*>(into), size) == size;
}

// Reads the filled cells that may follow the land-cover part into `cells`
// (left empty when the file has none, or none is marked). "" unless the part
// is this file's own and damaged: cut, or of another shape than the grid.
// What follows the land-cover part without the marker is not ours to read.
QString readFilledCells(QFile& file, std::int32_t columns, std::int32_t rows, FilledCellGrid& cells) {
    const qint64 start = file.pos();
    const qint64 left = file.size() - start;
    unsigned char head[kFilledCellsHeaderSize];
    if (left < 4 || !readExactly(file, head, 4) || getU32(head) != kFilledCellsMagic) return QString();
    if (left < kFilledCellsHeaderSize || !readExactly(file, head + 4, kFilledCellsHeaderSize - 4))
        return QStringLiteral("byte %1: the file ends inside the header of the cells without data (%2 bytes, "
                              "%3 present)")
            .arg(ArgText(start), ArgText(kFilledCellsHeaderSize), ArgText(left));
    const std::int32_t markColumns = getI32(head + 4);
    const std::int32_t markRows = getI32(head + 8);
    if (markColumns != columns || markRows != rows)
        return QStringLiteral("byte %1: the cells without data are recorded for a grid of %2 by %3, the map's "
                              "grid is %4 by %5")
            .arg(ArgText(start + 4), ArgText(markColumns), ArgText(markRows), ArgText(columns), ArgText(rows));
    const qint64 bytes = filledCellBytes(columns, rows);
    QByteArray bits(bytes, '\0');
    if (left - kFilledCellsHeaderSize < bytes || !readExactly(file, bits.data(), bytes))
        return QStringLiteral("byte %1: the file ends inside the cells without data: %2 bytes announced, %3 "
                              "present")
            .arg(ArgText(start + kFilledCellsHeaderSize), ArgText(bytes),
                 ArgText(std::max<qint64>(0, left - kFilledCellsHeaderSize)));
    FilledCellGrid marks;
    QString error;
    if (!marks.reallocate(columns, rows, &error)) return error;
    auto out = marks.cells();
    bool any = false;
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = std::uint8_t((std::uint8_t(bits[qsizetype(k / 8)]) >> (k % 8)) & 1);
        any = any || out[k] != 0;
    }
    if (any) cells = std::move(marks);
    return QString();
}

// Passes over a whole land-cover part of another shape than the grid;
// false when it is no such part (then nothing after it is read).
bool passOverLandCover(QFile& file, std::int32_t landColumns, std::int32_t landRows) {
    if (landColumns < 1 || landRows < 1 || landColumns > LandCoverGrid::kMaxSide || landRows > LandCoverGrid::kMaxSide)
        return false;
    const qint64 bytes = qint64(landColumns) * landRows;
    return file.size() - file.pos() >= bytes && file.seek(file.pos() + bytes);
}

// File offsets of the placement fields.
constexpr int kHeaderLonOffset = 12, kHeaderLatOffset = 16, kHeaderSizeOffset = 20;
constexpr int kCornerLonOffset = 12 + kMapHeaderFileSize;   // lon1..lon4, then lat1..lat4
constexpr int kCornerLatOffset = kCornerLonOffset + 16;

QString placementError(int offset, const char* what, double limit, const char* unit, float found) {
    return QStringLiteral("byte %1: expected %2 within -%3..%3 %4, found %5")
        .arg(ArgText(offset), QLatin1String(what), ArgText(limit), QLatin1String(unit), ArgText(double(found)));
}

// The map's place on the earth (MapRecords.h: where a map can lie), checked
// where it is read: a NaN, an infinity or a value such as 1e30 would
// otherwise reach the tile and cell arithmetic of extraction and of every
// drawing. "" when the header and corners can describe a map.
QString placementProblem(const MapHeader& h, const MapCorners& c) {
    if (!WithinLimit(h.lat, kMaxMapCentreLat_deg))
        return placementError(kHeaderLatOffset, "a centre latitude", kMaxMapCentreLat_deg, "degrees", h.lat);
    if (!WithinLimit(h.lon, kMaxMapCentreLon_deg))
        return placementError(kHeaderLonOffset, "a centre longitude", kMaxMapCentreLon_deg, "degrees", h.lon);
    // Sizes below the smallest map are raised to it when the corners are
    // computed; only what no sphere holds is refused.
    if (!(h.size <= kMaxMapSize_km))
        return QStringLiteral("byte %1: expected a map size of at most %2 km, found %3")
            .arg(ArgText(kHeaderSizeOffset), ArgText(kMaxMapSize_km), ArgText(double(h.size)));
    const float lons[4] = {c.lon1, c.lon2, c.lon3, c.lon4};
    const float lats[4] = {c.lat1, c.lat2, c.lat3, c.lat4};
    for (int k = 0; k < 4; ++k) {
        if (!WithinLimit(lons[k], kMaxMapCornerLon_deg))
            return placementError(kCornerLonOffset + 4 * k, "a corner longitude", kMaxMapCornerLon_deg, "degrees",
                                  lons[k]);
        if (!WithinLimit(lats[k], kMaxMapCornerLat_deg))
            return placementError(kCornerLatOffset + 4 * k, "a corner latitude", kMaxMapCornerLat_deg, "degrees",
                                  lats[k]);
    }
    return QString();
}


// The drawing values of the header, checked where they are read: the picture
// properties dialog keeps them within these ranges, and a NaN or a 1e30 here
// would reach the renderer's and the legend's conversions to whole numbers.
// Elevations are held within a bound no terrain and no no-data value reaches.
inline constexpr double kMaxHeaderElevation_m = 100000;
inline constexpr int kMaxMapmode = 5;          // 0 gray scaled slope .. 5 rainbow
inline constexpr int kMaxContourBits = 15;     // 10 m, 100 m, 500 m and the other interval

QString rangeError(int offset, const char* what, double low, double high, const char* unit, double found) {
    return QStringLiteral("byte %1: expected %2 within %3..%4%5, found %6")
        .arg(ArgText(offset), QLatin1String(what), ArgText(low), ArgText(high), QLatin1String(unit), ArgText(found));
}

// "" when every drawing value of the header lies in its range (NaN never does).
QString drawingValueProblem(const MapHeader& h) {
    const struct {
        int offset;
        const char* what;
        float value;
        double low, high;
        const char* unit;
    } fields[] = {
        {12 + 14, "a contrast (con)", h.con, 0, 100, " percent"},
        {12 + 18, "a brightness (bri)", h.bri, 0, 100, " percent"},
        {12 + 22, "a bottom drawing elevation (minx)", h.minx, -kMaxHeaderElevation_m, kMaxHeaderElevation_m, " m"},
        {12 + 26, "a top drawing elevation (maxx)", h.maxx, -kMaxHeaderElevation_m, kMaxHeaderElevation_m, " m"},
        {12 + 30, "a light azimuth (light)", h.light, 0, 360, " degrees"},
        {12 + 36, "a lowest elevation (hmin)", h.hmin, -kMaxHeaderElevation_m, kMaxHeaderElevation_m, " m"},
        {12 + 40, "a highest elevation (hmax)", h.hmax, -kMaxHeaderElevation_m, kMaxHeaderElevation_m, " m"},
        {12 + 44, "an average elevation (hmoy)", h.hmoy, -kMaxHeaderElevation_m, kMaxHeaderElevation_m, " m"},
    };
    if (h.Mapmode < 0 || h.Mapmode > kMaxMapmode)
        return rangeError(12 + 12, "a drawing mode (Mapmode)", 0, kMaxMapmode, "", h.Mapmode);
    for (const auto& f : fields)
        if (!(f.value >= f.low && f.value <= f.high))
            return rangeError(f.offset, f.what, f.low, f.high, f.unit, double(f.value));
    if (h.c1 > kMaxContourBits)
        return rangeError(12 + 34, "contour interval bits (c1)", 0, kMaxContourBits, "", h.c1);
    return QString();
}


} // namespace

void PackMapHeader(const MapHeader& h, unsigned char* o) {
    putF32(o + 0, h.lon);
    putF32(o + 4, h.lat);
    putF32(o + 8, h.size);
    putI16(o + 12, h.Mapmode);
    putF32(o + 14, h.con);
    putF32(o + 18, h.bri);
    putF32(o + 22, h.minx);
    putF32(o + 26, h.maxx);
    putF32(o + 30, h.light);
    o[34] = h.c1;
    o[35] = h.adjust;
    putF32(o + 36, h.hmin);
    putF32(o + 40, h.hmax);
    putF32(o + 44, h.hmoy);
    o[48] = h.reserved;
    o[49] = static_cast<unsigned char>(h.reservedChar);
}

MapHeader UnpackMapHeader(const unsigned char* i) {
    MapHeader h{};
    h.lon = getF32(i + 0);
    h.lat = getF32(i + 4);
    h.size = getF32(i + 8);
    h.Mapmode = getI16(i + 12);
    h.con = getF32(i + 14);
    h.bri = getF32(i + 18);
    h.minx = getF32(i + 22);
    h.maxx = getF32(i + 26);
    h.light = getF32(i + 30);
    h.c1 = i[34];
    h.adjust = i[35];
    h.hmin = getF32(i + 36);
    h.hmax = getF32(i + 40);
    h.hmoy = getF32(i + 44);
    h.reserved = i[48];
    h.reservedChar = static_cast<char>(i[49]);
    return h;
}

void PackMapCorners(const MapCorners& c, unsigned char* o) {
    const float values[8] = {c.lon1, c.lon2, c.lon3, c.lon4, c.lat1, c.lat2, c.lat3, c.lat4};
    for (int k = 0; k < 8; ++k) putF32(o + 4 * k, values[k]);
    putI16(o + 32, c.city);
}

MapCorners UnpackMapCorners(const unsigned char* i) {
    MapCorners c;
    float* fields[8] = {&c.lon1, &c.lon2, &c.lon3, &c.lon4, &c.lat1, &c.lat2, &c.lat3, &c.lat4};
    for (int k = 0; k < 8; ++k) *fields[k] = getF32(i + 4 * k);
    c.city = getI16(i + 32);
    return c;
}

QByteArray EncodeMapFile(const MapHeader& header, const MapCorners& corners, const ElevationGrid& elevation,
                         const LandCoverGrid& landCover, const FilledCellGrid& filledCells) {
    QByteArray out;
    out.reserve(kMapGridOffset + qsizetype(elevation.cells().size_bytes()) + kGridDimensionsSize +
                qsizetype(landCover.cells().size()));
    out.resize(kMapGridOffset);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    putU32(p, kMapFileMagic);
    putI32(p + 4, elevation.columns());
    putI32(p + 8, elevation.rows());
    PackMapHeader(header, p + 12);
    PackMapCorners(corners, p + 12 + kMapHeaderFileSize);
    appendCells(out, elevation);

    unsigned char dims[kGridDimensionsSize];
    putI32(dims, landCover.columns());
    putI32(dims + 4, landCover.rows());
    out.append(reinterpret_cast<const char*>(dims), kGridDimensionsSize);
    appendCells(out, landCover);
    if (anyMarked(filledCells) && filledCells.columns() == elevation.columns() &&
        filledCells.rows() == elevation.rows())
        appendFilledCells(out, filledCells);
    return out;
}

MapReadResult ReadMapFile(const QString& path, MapFileContent& content) {
    content = MapFileContent{};
    MapReadResult result;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        result.error = refused;
        return result;
    }
    const qint64 fileSize = file.size();

    unsigned char head[kMapGridOffset];
    if (!readExactly(file, head, 4) || getU32(head) != kMapFileMagic) {
        result.status = MapReadStatus::NotAMapFile;
        return result;
    }
    if (!readExactly(file, head + 4, kMapGridOffset - 4)) {
        result.error = QStringLiteral("the file ends inside its %1-byte header (it has %2 bytes)")
                           .arg(ArgText(kMapGridOffset), ArgText(fileSize));
        return result;
    }
    const std::int32_t columns = getI32(head + 4);
    const std::int32_t rows = getI32(head + 8);
    // Check the shape against the file before allocating anything for it.
    if (columns < 1 || rows < 1 || columns > ElevationGrid::kMaxSide || rows > ElevationGrid::kMaxSide) {
        result.error = QStringLiteral("byte 4: grid size %1 by %2 is outside 1..%3")
                           .arg(ArgText(columns), ArgText(rows), ArgText(ElevationGrid::kMaxSide));
        return result;
    }
    const qint64 gridBytes = qint64(columns) * rows * 2;
    if (fileSize < kMapGridOffset + gridBytes) {
        result.error = QStringLiteral("the file ends inside the elevation grid: a grid of %1 by %2 needs "
                                      "%3 bytes, the file has %4")
                           .arg(ArgText(columns), ArgText(rows), ArgText(kMapGridOffset + gridBytes),
                                ArgText(fileSize));
        return result;
    }

    content.header = UnpackMapHeader(head + 12);
    content.corners = UnpackMapCorners(head + 12 + kMapHeaderFileSize);
    result.error = placementProblem(content.header, content.corners);
    if (result.error.isEmpty()) result.error = drawingValueProblem(content.header);
    if (!result.error.isEmpty()) return result;
    if (!content.elevation.reallocate(columns, rows, &result.error)) return result;
    auto cells = content.elevation.cells();
    if (!readExactly(file, cells.data(), gridBytes)) {
        result.error = QStringLiteral("reading the elevation grid failed: %1").arg(file.errorString());
        return result;
    }
    if constexpr (std::endian::native != std::endian::little)
        for (auto& v : cells) v = qFromLittleEndian(v);

    // The land-cover part is optional; it is read only when it matches the
    // elevation grid's shape, and passed over when it is whole but of
    // another shape (1 by 1 while land cover is off).
    unsigned char dims[kGridDimensionsSize];
    if (readExactly(file, dims, kGridDimensionsSize)) {
        const std::int32_t landColumns = getI32(dims);
        const std::int32_t landRows = getI32(dims + 4);
        bool atFilledCells = false;
        if (landColumns == columns && landRows == rows) {
            const qint64 landCoverBytes = qint64(columns) * rows;
            if (file.size() - file.pos() < landCoverBytes) {
                result.error = QStringLiteral("the file ends inside the land-cover grid: %1 bytes announced, "
                                              "%2 present")
                                   .arg(ArgText(landCoverBytes), ArgText(file.size() - file.pos()));
                return result;
            }
            if (!content.landCover.reallocate(columns, rows, &result.error)) return result;
            if (!readExactly(file, content.landCover.cells().data(), landCoverBytes)) {
                result.error = QStringLiteral("reading the land-cover grid failed: %1").arg(file.errorString());
                return result;
            }
            content.hasLandCover = true;
            atFilledCells = true;
        } else {
            atFilledCells = passOverLandCover(file, landColumns, landRows);
        }
        if (atFilledCells) {
            result.error = readFilledCells(file, columns, rows, content.filledCells);
            if (!result.error.isEmpty()) return result;
        }
    }
    result.status = MapReadStatus::Ok;
    return result;
}

} // namespace terrain
