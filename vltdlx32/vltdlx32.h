/* The C edge of the computation library libvltdlx32.so.
 *
 * The main program loads the library from its program folder at run time and
 * refuses to start unless callback(0) answers VLTDLX32_INTERFACE_VERSION.
 * Long calls report progress through the registered progress function, which
 * answers 1 to go on and 0 to stop; on 0 the call stops at once and returns.
 */
#ifndef VLTDLX32_H
#define VLTDLX32_H

#include <stdint.h>

#include "vltdlx32/vltdlx32_api.h"
#include "vltdlx32/vltdlx32_map.h"
#include "vltdlx32/vltdlx32_tiles.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version the main program requires. */
#define VLTDLX32_INTERFACE_VERSION 33

/* The progress function: count = rows or items done; answer 1 go on, 0 stop. */
typedef int32_t (*vlt_progress_fn)(int32_t count);

/* callback(0) answers the interface version and leaves the library without a
 * progress function; any other value registers it as the progress function
 * (the value is a function address, hence pointer-sized). */
VLTDLX32_API int32_t callback(intptr_t x);

/* Test entry point: calls the progress function with 0, 1, ... count - 1 and
 * returns how many calls it made; it stops at the first answer 0. Without a
 * progress function it returns count. */
VLTDLX32_API int32_t progressloop(int32_t count);

/* Elevation statistics of the grid into header->hmin, hmax and hmoy (lowest,
 * highest and average elevation, m), over the cells that differ from noData.
 * When no cell counts, the three fields are left as they were. Reports the
 * column index to the progress function; answers 1 when done, 0 when stopped
 * (the header is then unchanged). */
VLTDLX32_API int32_t getmapstat(vlt_map_header* header, const vlt_grid_i16* grid, int16_t noData);

/* Resamples one DTED cell file (levels 0, 1 and 2) into the grid.
 * layout: 0 for cells kept as EWddd/NSdd.DTn, -1 for EWddd0000/NSdd0000.DT1;
 * the file's own header gives its spacing, so both read alike.
 * colOffset: grid column of the cell's west edge; rowOffset: grid row of its
 * south edge (rows counted from the south); both may be fractional, negative
 * or beyond the grid. colStep, rowStep: level-1 post intervals per grid
 * interval (longitude: vlt_dted_lon_posts_level1 of the cell per degree;
 * latitude: 1200 per degree), whatever the file's level.
 * Reports its progress per grid column as a count whose ratio to
 * (grid columns - 1) is the part of the cell done. Returns a VLT_TILE_ code. */
VLTDLX32_API int32_t getdted(vlt_grid_i16* grid, const char* path, int32_t layout, double colOffset,
                             double rowOffset, double colStep, double rowStep);

/* Resamples one GTOPO30 tile (.dem: big-endian signed 16-bit, rows from the
 * north, each value the centre of its 30 arc-second cell; 4800 columns by
 * 6000 rows, or with south != 0 a tile of the southernmost row, 7200 by
 * 3600) into the grid.
 * colOffset: grid column of the tile's west edge; rowOffset: grid rows from
 * the map's north edge down to the tile's north edge (rows counted from the
 * north); both may be fractional, negative or beyond the grid. colStep,
 * rowStep: 30 arc-second intervals per grid interval.
 * Reports the next grid row counted from the north after every grid row.
 * Returns a VLT_TILE_ code. */
VLTDLX32_API int32_t gettopo30(vlt_grid_i16* grid, const char* path, double colOffset, double rowOffset,
                               double colStep, double rowStep, uint8_t south);

/* The 2D map picture of the grid as a 24-bit BMP file of width x height
 * pixels at bmpPath (a path in the system's 8-bit encoding), north up: its
 * bottom row is grid row 0. width and height must equal the grid's columns
 * and rows; reserved1 and reserved2 are 0. The header gives the mode
 * (Mapmode 0 gray slope, 1 coloured slope absolute, 2 coloured slope
 * relative, 3 X-ray, 4 X-ray inverted, 5 rainbow), the light azimuth,
 * brightness, contrast, the range minx..maxx and the contour bits c1; it is
 * not changed. thresholds: 11 elevations (m); red, green, blue: the 12
 * colours 0..255 of the rainbow scale; smooth non-zero blends them between
 * thresholds; contourInterval_m: the interval of contour bit 8. Reports the
 * rows done to the progress function. Answers 1 when the file is written,
 * 0 when stopped, -1 for bad arguments, -2 when the file could not be
 * written, -3 without memory; the file exists only after an answer 1
 * (vltdlx32/MapRender.h says how the picture is made). */
VLTDLX32_API int32_t fastdraw(vlt_map_header* header, const vlt_grid_i16* grid, const char* bmpPath,
                              int32_t reserved1, int32_t reserved2, int16_t width, int16_t height,
                              const int16_t* thresholds, const int16_t* red, const int16_t* green,
                              const int16_t* blue, int16_t smooth, float contourInterval_m);

/* Draws tile tileIndex (tile number - 1, counted in file order) of the ADRG
 * image file at path (ISO 8211; the tiles are the data of its image field,
 * 128 x 128 pixels each as red, green and blue planes, rows from the north)
 * into pixels, width x height 32-bit pixels 0x00RRGGBB, row by row from the
 * north. x, y: buffer column and row, counted from 0, of the tile's
 * north-west corner; they may lie outside the buffer. hScale, vScale: image
 * pixels per buffer pixel. Buffer pixel (x + i, y + j) takes tile pixel
 * (floor(i * hScale), floor(j * vScale)) for i < ceil(128 / hScale) and
 * j < ceil(128 / vScale); pixels outside the buffer and all other pixels are
 * left alone, so tiles placed at rounded multiples of 128 / scale abut.
 * Returns a VLT_TILE_ code: ERR_HEADER when the file has no image field,
 * ERR_TRUNCATED when the tile lies past the file's end (nothing drawn). */
VLTDLX32_API int32_t getadrg(const char* path, uint32_t* pixels, int32_t width, int32_t height, int32_t tileIndex,
                             int32_t x, int32_t y, float vScale, float hScale);

/* Picture merging: fills columns x0 + 1 .. x0 + w and rows y0 + 1 .. y0 + h
 * of the destination (counted from 1, clipped to it) with samples taken
 * bilinearly inside the source quadrilateral (x1, y1) .. (x4, y4): where the
 * rectangle's upper-left, upper-right, lower-right and lower-left corner
 * pixels fall in the source, pixels counted from 0. A sample v becomes
 * contrast * (v - 128) + 128 * brightness and meets the old pixel by mode
 * (0 copy, 1 average, 2 multiply old * v / 255, 3 bitwise AND; any other
 * value copies); the result is clamped to 0..255 and rounded, halves to even.
 * Pixels are 32-bit with the bytes blue, green, red and a fourth byte that is
 * never written; a stride is the number of bytes from one row to the next (a
 * multiple of 4, at least 4 x width). Destination pixels that fall outside
 * the source keep their colour. Reports the destination row to the progress
 * function after every 32 rows. Answers 1 when done, 0 when stopped, -1 for
 * bad buffers (none, empty, or a stride that does not hold a row). */
VLTDLX32_API int32_t mergemultiply(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                                   int32_t destinationStride, const uint32_t* source, int32_t sourceWidth,
                                   int32_t sourceHeight, int32_t sourceStride, int32_t x0, int32_t y0, int32_t w,
                                   int32_t h, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                   float y4, int16_t mode, float contrast, float brightness);

/* The terrain seen by an observer looking toward a target: a perspective
 * picture of the grid, textured with the 2D map picture, for the observation
 * views and the flight frames.
 *
 * grid: the elevation grid (m; column fastest, row 0 on the south edge).
 * source: the 2D map picture, one pixel per grid point, rows BOTTOM-UP (the
 * first row in memory is the south row); it may be smaller than the grid
 * (the nearest edge pixel then colours the cells it lacks). target: the
 * picture to fill, rows top-down, every pixel is written. Pixels are 32-bit
 * 0x00RRGGBB; strides are bytes from one row to the next.
 * mapSize_km: north-south extent of the grid; cells are square, of
 * mapSize_km * 1000 / (rows - 1) metres. fieldOfView_rad: horizontal angle
 * across the target width. nearStep_cells: the sampling step along each ray
 * near the observer, in grid cells (0.5 is the program's value); farther
 * out the step grows to about one pixel.
 * (ox, oy), (tx, ty): observer and target in pixels of the 2D map picture
 * (column from the west edge, row from the NORTH edge); they may lie off the
 * grid. oElev_m, tElev_m: their elevations above sea level. The view looks
 * from the observer at the target (after the earth's curvature), which lands
 * on column round(W / 2), row round(H / 2).
 * colour1..3: Windows RGB values (red lowest). colour1 is the sky; colour2
 * the ground below terrain that the map does not hold; colour3 the skyline.
 * When colour3 has any channel set the picture is one stereo eye: every
 * pixel keeps only colour3's channels, the map's colours turned into their
 * brightness, so that two eyes ORed make a red/cyan picture.
 * Reports the columns done (the last call is the width) and stops at once
 * on an answer 0.
 * Returns the topmost target row that terrain reaches in the centre column
 * before the target: at or below round(H / 2) exactly when the line of sight
 * from the observer to the target is clear; -1 for bad arguments (nothing
 * is then written). */
VLTDLX32_API int32_t drawpic3D(const vlt_grid_i16* grid, const uint32_t* source, int32_t sourceWidth,
                               int32_t sourceHeight, int32_t sourceStride, uint32_t* target, int32_t targetWidth,
                               int32_t targetHeight, int32_t targetStride, float mapSize_km, float fieldOfView_rad,
                               float nearStep_cells, float ox, float oy, float oElev_m, float tx, float ty,
                               float tElev_m, int32_t colour1, int32_t colour2, int32_t colour3);

/* A red/cyan stereoscopic picture of the 2D map seen from above. source: the
 * 2D map picture (top-down, north up; it may be up to a few pixels smaller
 * than the grid, its nearest edge pixel then serves). target: the picture to
 * fill, one pixel per grid point, top-down; every pixel is written. Each
 * point is shifted sideways by its disparity (elevation - base_m) /
 * depthScale pixels: the red (left-eye) picture to the right by
 * floor((s + 1) / 2) and the cyan (right-eye) picture to the left by
 * floor(s / 2), s the disparity rounded, so that red lies s pixels right of
 * cyan, as the stereo cursor's marks do at depth s. Higher ground covers
 * lower ground shifted onto the same pixel. The red channel holds the
 * left-eye brightness, green and blue the right-eye brightness.
 * Reports each target row done (counted from the top, the last call is
 * height - 1) and stops on an answer 0, leaving the rows drawn so far.
 * Returns 1 when done, 0 when stopped, -1 for bad arguments. */
VLTDLX32_API int32_t top3d(const vlt_grid_i16* grid, const uint32_t* source, int32_t sourceWidth,
                           int32_t sourceHeight, int32_t sourceStride, uint32_t* target, int32_t targetWidth,
                           int32_t targetHeight, int32_t targetStride, float depthScale, float base_m);

#ifdef __cplusplus
}
#endif

/* LRnew, the Longley-Rice loss along a profile, and its PropagationRecord. */
#include "vltdlx32/PropagationCall.h"

#endif /* VLTDLX32_H */
