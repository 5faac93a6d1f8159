#pragma once
// GDAL called in the benchmark's own process, as the peer of our engines:
// the grid handed to it in memory (MEM driver), its results kept in memory,
// so both sides do the same work without a process start-up or a file in
// the timing. Built only where GDAL's development files were found
// (VLT_BENCH_HAVE_GDAL); elsewhere the benchmarks time ours alone.
#if VLT_BENCH_HAVE_GDAL
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <cpl_conv.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr bool kHaveGdal = true;

struct GdalDatasetClose {
    void operator()(void* ds) const {
        if (ds) GDALClose(ds);
    }
};
using GdalDataset = std::unique_ptr<void, GdalDatasetClose>;

inline void RegisterGdal() {
    static const bool once = [] {
        GDALAllRegister();
        CPLSetConfigOption("CPL_LOG", "/dev/null");
        return true;
    }();
    (void)once;
}

// A one-band in-memory grid of `columns` x `rows` cells, row 0 the north
// edge, with the geotransform (upper-left x, cell width, 0, upper-left y, 0,
// minus the cell height) in the CRS of `epsg` (0: none). The cells are
// copied.
template <class Cell>
GdalDataset MemoryGrid(const Cell* northRowFirst, int columns, int rows, const std::array<double, 6>& geoTransform,
                       int epsg) {
    RegisterGdal();
    constexpr GDALDataType type = sizeof(Cell) == 2 ? GDT_Int16 : sizeof(Cell) == 4 ? GDT_Float32 : GDT_Byte;
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GdalDataset ds(GDALCreate(mem, "", columns, rows, 1, type, nullptr));
    if (!ds) return ds;
    std::array<double, 6> gt = geoTransform;
    GDALSetGeoTransform(ds.get(), gt.data());
    if (epsg != 0) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, epsg);
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(ds.get(), srs);
        OSRDestroySpatialReference(srs);
    }
    if (GDALRasterIO(GDALGetRasterBand(ds.get(), 1), GF_Write, 0, 0, columns, rows,
                     const_cast<Cell*>(northRowFirst), columns, rows, type, 0, 0) != CE_None)
        ds.reset();
    return ds;
}

// Cells of a grid stored south row first (as the program's grids are) in
// the north-row-first order GDAL's rasters take.
inline std::vector<std::int16_t> NorthRowFirst(std::span<const std::int16_t> southRowFirst, int columns) {
    std::vector<std::int16_t> cells;
    cells.reserve(southRowFirst.size());
    for (std::size_t rowStart = southRowFirst.size(); rowStart >= std::size_t(columns);) {
        rowStart -= std::size_t(columns);
        cells.insert(cells.end(), southRowFirst.begin() + std::ptrdiff_t(rowStart),
                     southRowFirst.begin() + std::ptrdiff_t(rowStart + std::size_t(columns)));
    }
    return cells;
}

// The current map's elevation grid of `side` x `side` cells of `cell_m`
// metres, its south-west corner at (0, 0), as the grid cell benchmarks hand
// it to GDAL.
inline GdalDataset MapGridInMemory(int side, double cell_m) {
    const std::vector<std::int16_t> cells = NorthRowFirst(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells(), side);
    return MemoryGrid(cells.data(), side, side, {0, cell_m, 0, side * cell_m, 0, -cell_m}, 0);
}

// An option list as the command-line utilities take it.
class GdalArgs {
public:
    GdalArgs(std::initializer_list<std::string> args) : text_(args) {}
    GdalArgs(std::vector<std::string> args) : text_(std::move(args)) {}
    char** argv() {
        argv_.clear();
        for (std::string& a : text_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        return argv_.data();
    }

private:
    std::vector<std::string> text_;
    std::vector<char*> argv_;
};

// gdaldem `mode` ("hillshade", "color-relief") of `source` into a MEM
// dataset; `colourTable` names the colour file of color-relief.
inline GdalDataset DemProcessing(void* source, const char* mode, GdalArgs args, const char* colourTable = nullptr) {
    GDALDEMProcessingOptions* options = GDALDEMProcessingOptionsNew(args.argv(), nullptr);
    int usageError = 0;
    GdalDataset out(GDALDEMProcessing("", source, mode, colourTable, options, &usageError));
    GDALDEMProcessingOptionsFree(options);
    return out;
}

// The viewshed of the observer at (x, y) in the grid's CRS, `observer_m` and
// `target_m` above the terrain, into a MEM dataset: the visible cells 255.
inline GdalDataset Viewshed(void* grid, double x, double y, double observer_m, double target_m,
                            double curvatureCoefficient) {
    return GdalDataset(GDALViewshedGenerate(GDALGetRasterBand(grid, 1), "MEM", "", nullptr, x, y, observer_m,
                                            target_m, 255, 0, 0, -1, curvatureCoefficient, GVM_Edge, 0, nullptr,
                                            nullptr, GVOT_NORMAL, nullptr));
}

// Contour lines every `interval_m` of the grid into an in-memory vector
// layer; answers the number of lines, -1 on failure.
inline long long Contours(void* grid, double interval_m) {
    RegisterGdal();
    GDALDriverH memory = GDALGetDriverByName("Memory");
    GdalDataset vectors(GDALCreate(memory, "", 0, 0, 0, GDT_Unknown, nullptr));
    if (!vectors) return -1;
    OGRLayerH layer = GDALDatasetCreateLayer(vectors.get(), "contour", nullptr, wkbLineString, nullptr);
    OGRFieldDefnH id = OGR_Fld_Create("ID", OFTInteger);
    OGRFieldDefnH elev = OGR_Fld_Create("ELEV", OFTReal);
    OGR_L_CreateField(layer, id, TRUE);
    OGR_L_CreateField(layer, elev, TRUE);
    OGR_Fld_Destroy(id);
    OGR_Fld_Destroy(elev);
    if (GDALContourGenerate(GDALGetRasterBand(grid, 1), interval_m, 0, 0, nullptr, FALSE, 0, layer, 0, 1, nullptr,
                            nullptr) != CE_None)
        return -1;
    return OGR_L_GetFeatureCount(layer, TRUE);
}

// gdalwarp in-process: the sources opened by name (inside the timing, as
// our readers open their files) and warped with the utility's options into
// a new dataset `dest` ("" with "-of MEM": in memory), or, with
// `intoExisting`, into the existing file `dest`. Every dataset is closed
// (written) before it answers.
inline bool Warp(const std::vector<std::string>& sources, GdalArgs args, const std::string& dest,
                 bool intoExisting = false) {
    RegisterGdal();
    std::vector<GdalDataset> opened;
    std::vector<GDALDatasetH> handles;
    for (const std::string& s : sources) {
        opened.emplace_back(GDALOpen(s.c_str(), GA_ReadOnly));
        if (!opened.back()) return false;
        handles.push_back(opened.back().get());
    }
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(args.argv(), nullptr);
    if (!options) return false;
    GdalDataset into(intoExisting ? GDALOpen(dest.c_str(), GA_Update) : nullptr);
    int usageError = 0;
    GDALDatasetH out = GDALWarp(intoExisting ? nullptr : dest.c_str(), into.get(), int(handles.size()),
                                handles.data(), options, &usageError);
    GDALWarpAppOptionsFree(options);
    if (!out) return false;
    if (!intoExisting) GDALClose(out);
    return true;
}

// gdal_rasterize in-process: the vector file opened by name (inside the
// timing, as our drawing reads its file) and burnt with the utility's
// options into a MEM raster. False on failure.
inline bool Rasterize(const std::string& vectors, GdalArgs args) {
    RegisterGdal();
    GdalDataset source(GDALOpenEx(vectors.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!source) return false;
    GDALRasterizeOptions* options = GDALRasterizeOptionsNew(args.argv(), nullptr);
    if (!options) return false;
    int usageError = 0;
    GdalDataset out(GDALRasterize("", nullptr, source.get(), options, &usageError));
    GDALRasterizeOptionsFree(options);
    return bool(out);
}

} // namespace bench

#else

namespace bench {
inline constexpr bool kHaveGdal = false;
}

#endif

namespace bench {
inline constexpr const char* kNoGdal =
    "not built (GDAL's development files were not found): only ours is timed";
// What the summary says of a GDAL figure that is missing: nothing more than
// "(not run)" where GDAL was built (the run itself said why).
inline constexpr const char* kGdalSummaryNote = kHaveGdal ? nullptr : kNoGdal;
}
