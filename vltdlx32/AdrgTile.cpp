// getadrg: one 128 x 128 tile of an ADRG image file drawn into the caller's
// pixel buffer.
//
// The image file is an ISO/IEC 8211 file: a data descriptive record, then a
// data record whose image field (tag "SCN"; some writers say "IMG") holds
// the tiles one after the other, each 128 rows of 128 red bytes, then the
// same for green and blue, rows from the north. The field's place is found
// through the data record's leader and directory rather than a fixed offset,
// because writers pad the record to different lengths. Every number read is
// checked against the file before it is used.
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"
#include "vltdlx32/TileFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The scales arrive as f32 and are derived from a box of f32 degrees: a
// ratio meant to be whole (0.5, 1) may come out a few parts in a million
// low, which over a tile's 256 buffer pixels adds up to a few thousandths of
// an image pixel. A sample index within this much of a whole number is
// taken as that number, so that tiles do not slip by a pixel.
constexpr double kIndexSlack = 1e-2;

constexpr int kTileSide_px = 128;
constexpr long kTileBytes = long(kTileSide_px) * kTileSide_px * 3;   // red, green, blue planes
constexpr int kLeaderBytes = 24;                                     // ISO 8211 record leader
constexpr char kFieldTerminator = 0x1E;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A decimal number of `width` characters at `text`; -1 when a character is
// neither a digit nor a blank, or no digit is there.
long fixedNumber(const char* text, int width) {
    long value = 0;
    bool digit = false;
    for (int i = 0; i < width; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (value > 100'000'000'000L) return -1;
            value = value * 10 + (c - '0');
            digit = true;
        } else if (c != ' ') {
            return -1;
        }
    }
    return digit ? value : -1;
}

bool readAt(std::FILE* f, long offset, void* out, std::size_t size) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}

// Where the image field's data starts, or -1. Looks at the data records that
// follow the descriptive record, at most a few, for the first "SCN" or "IMG"
// field.
long imageDataStart(std::FILE* f, long fileSize) {
    char leader[kLeaderBytes];
    if (!readAt(f, 0, leader, kLeaderBytes)) return -1;
    const long descriptiveLength = fixedNumber(leader, 5);
    if (descriptiveLength < kLeaderBytes || descriptiveLength > fileSize) return -1;
    long recordStart = descriptiveLength;
    for (int record = 0; record < 4 && recordStart + kLeaderBytes <= fileSize; ++record) {
        if (!readAt(f, recordStart, leader, kLeaderBytes)) return -1;
        const long base = fixedNumber(leader + 12, 5);
        const long lengthSize = fixedNumber(leader + 20, 1);
        const long positionSize = fixedNumber(leader + 21, 1);
        const long tagSize = fixedNumber(leader + 23, 1);
        if (base <= kLeaderBytes || lengthSize < 1 || positionSize < 1 || tagSize < 1 ||
            recordStart + base > fileSize)
            return -1;
        std::vector<char> directory(std::size_t(base - kLeaderBytes));
        if (!readAt(f, recordStart + kLeaderBytes, directory.data(), directory.size())) return -1;
        const long entrySize = tagSize + lengthSize + positionSize;
        long lastEnd = base;
        for (long at = 0; at + entrySize <= long(directory.size()) && directory[std::size_t(at)] != kFieldTerminator;
             at += entrySize) {
            const char* entry = directory.data() + at;
            const long length = fixedNumber(entry + tagSize, int(lengthSize));
            const long position = fixedNumber(entry + tagSize + lengthSize, int(positionSize));
            if (length < 0 || position < 0) return -1;
            lastEnd = std::max(lastEnd, base + position + length);
            const bool image = tagSize == 3 && (std::memcmp(entry, "SCN", 3) == 0 || std::memcmp(entry, "IMG", 3) == 0);
            if (image) {
                const long start = recordStart + base + position;
                return start <= fileSize ? start : -1;
            }
        }
        // The record length field has only five digits; the directory says
        // where this record really ends.
        recordStart += lastEnd;
    }
    return -1;
}

} // namespace

extern "C" VLTDLX32_API int32_t getadrg(const char* path, uint32_t* pixels, int32_t width, int32_t height,
                                        int32_t tileIndex, int32_t x, int32_t y, float vScale, float hScale) {
    vltdlx32::ClearUpperVectors();
    if (!path || !pixels || width <= 0 || height <= 0 || tileIndex < 0 || !std::isfinite(vScale) ||
        !std::isfinite(hScale) || vScale <= 0 || hScale <= 0)
        return VLT_TILE_ERR_ARGUMENT;
    File f(vltdlx32::OpenRegularFileForReading(path));
    if (!f) return VLT_TILE_ERR_OPEN;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return VLT_TILE_ERR_READ;
    const long fileSize = std::ftell(f.get());
    if (fileSize < 0) return VLT_TILE_ERR_READ;
    const long dataStart = imageDataStart(f.get(), fileSize);
    if (dataStart < 0) return VLT_TILE_ERR_HEADER;
    const long tileStart = dataStart + long(tileIndex) * kTileBytes;
    if (tileStart + kTileBytes > fileSize) return VLT_TILE_ERR_TRUNCATED;
    std::vector<unsigned char> tile(static_cast<std::size_t>(kTileBytes));
    if (!readAt(f.get(), tileStart, tile.data(), tile.size())) return VLT_TILE_ERR_READ;

    // Buffer pixel (x + i, y + j), counted from 0, takes tile pixel
    // (floor(i * hScale), floor(j * vScale)): the tile spans
    // ceil(128 / scale) buffer pixels, so tiles placed at rounded multiples
    // of 128 / scale leave no gap.
    const double spanX = std::ceil(kTileSide_px / double(hScale) - kIndexSlack);
    const double spanY = std::ceil(kTileSide_px / double(vScale) - kIndexSlack);
    const long i0 = std::max<long>(0, -long(x));
    const long j0 = std::max<long>(0, -long(y));
    const long i1 = long(std::min<double>(spanX, double(width) - double(x)));
    const long j1 = long(std::min<double>(spanY, double(height) - double(y)));
    constexpr long plane = long(kTileSide_px) * kTileSide_px;
    for (long j = j0; j < j1; ++j) {
        const long sy = std::min<long>(kTileSide_px - 1, long(std::floor(double(j) * vScale + kIndexSlack)));
        uint32_t* row = pixels + (std::size_t(y + j) * std::size_t(width));
        for (long i = i0; i < i1; ++i) {
            const long sx = std::min<long>(kTileSide_px - 1, long(std::floor(double(i) * hScale + kIndexSlack)));
            const long at = sy * kTileSide_px + sx;
            row[x + i] = (uint32_t(tile[std::size_t(at)]) << 16) | (uint32_t(tile[std::size_t(plane + at)]) << 8) |
                         uint32_t(tile[std::size_t(2 * plane + at)]);
        }
    }
    return VLT_TILE_DONE;
}
