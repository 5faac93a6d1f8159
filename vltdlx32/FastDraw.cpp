// fastdraw: the 2D map picture of the elevation grid, written as a BMP file.
#include "vltdlx32/MapRender.h"
#include "vltdlx32/Progress.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

constexpr int kComponentMax = 255;
constexpr std::uint32_t kBmpHeaderBytes = 54;   // file header 14 + bitmap header 40
constexpr std::uint32_t kBitmapInfoBytes = 40;
constexpr std::uint16_t kBitsPerPixel = 24;

void putU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint8_t component(std::int16_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > kComponentMax ? kComponentMax : v));
}

// The progress function of the program, reached from the renderer.
bool reportRows(void*, int rows) { return vltdlx32::ReportProgress(rows); }

// Writes the BMP beside the target and renames it over the target only when
// every byte is on disk, so that a failed or stopped rendering leaves no
// file at the path (the caller judges success by the file).
bool writeBmp(const char* path, int width, int height, const std::vector<std::uint8_t>& rows) {
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rows.size());
    unsigned char header[kBmpHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    putU32(header + 2, kBmpHeaderBytes + imageBytes);
    putU32(header + 10, kBmpHeaderBytes);
    putU32(header + 14, kBitmapInfoBytes);
    putU32(header + 18, static_cast<std::uint32_t>(width));
    putU32(header + 22, static_cast<std::uint32_t>(height));   // positive: rows bottom-up
    putU16(header + 26, 1);                                    // planes
    putU16(header + 28, kBitsPerPixel);
    putU32(header + 34, imageBytes);

    const std::string temp = std::string(path) + ".part" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
              std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(::fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

} // namespace

extern "C" VLTDLX32_API int32_t fastdraw(vlt_map_header* header, const vlt_grid_i16* grid, const char* bmpPath,
                                         int32_t /*reserved1*/, int32_t /*reserved2*/, int16_t width, int16_t height,
                                         const int16_t* thresholds, const int16_t* red, const int16_t* green,
                                         const int16_t* blue, int16_t smooth, float contourInterval_m) {
    using namespace vltdlx32;
    ClearUpperVectors();
    if (!header || !grid || !grid->cells || !bmpPath || !*bmpPath || !thresholds || !red || !green || !blue ||
        grid->columns < 1 || grid->rows < 1 || width != grid->columns || height != grid->rows)
        return FastDrawResult::BadArguments;

    MapRenderInput in;
    in.header = *header;
    in.cells = grid->cells;
    in.columns = grid->columns;
    in.rows = grid->rows;
    for (int i = 0; i < kElevationThresholds; ++i) in.thresholds[std::size_t(i)] = thresholds[i];
    for (int i = 0; i < kElevationColours; ++i)
        in.colours[std::size_t(i)] = {component(red[i]), component(green[i]), component(blue[i])};
    in.smooth = smooth != 0;
    in.contourInterval_m = contourInterval_m;

    std::vector<std::uint8_t> rows;
    try {
        if (!RenderMapPixels(in, rows, reportRows, nullptr)) return FastDrawResult::Stopped;
    } catch (const std::bad_alloc&) {
        return FastDrawResult::NoMemory;
    }
    return writeBmp(bmpPath, width, height, rows) ? FastDrawResult::Done : FastDrawResult::WriteFailed;
}
