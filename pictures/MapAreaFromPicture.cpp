#include "pictures/MapAreaFromPicture.h"

#include "pictures/PictureVariables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadius_km = 6367.0;   // the radius every distance of the program uses

bool placeable(const PictureGeoRef& p) {
    return p.Pictype == PicType::NorthUpMap || p.Pictype == PicType::Calibrated;
}

// Pixel corners x1, y1 (upper left) and x2, y2 (lower right) of the searched part.
struct PixelBox {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

PixelBox searchedPixels(const PictureGeoRef& p, const std::optional<PixelRect>& selection) {
    const float right = p.ScaleWidth - 1, bottom = p.ScaleHeight - 1;
    if (!selection) return {0, 0, right, bottom};
    const auto clamp = [](double v, float high) { return float(std::clamp(v, 0.0, double(std::max(0.0f, high)))); };
    return {clamp(selection->left, right), clamp(selection->top, bottom),
            clamp(selection->left + selection->width, right), clamp(selection->top + selection->height, bottom)};
}

} // namespace

std::optional<MapAreaRequest> MapAreaFromPicture(const PictureGeoRef& p, const std::optional<PixelRect>& selection) {
    if (!placeable(p)) return std::nullopt;
    MapAreaRequest r;
    float lons[4] = {p.lon1, p.lon2, p.lon3, p.lon4};
    float lats[4] = {p.lat1, p.lat2, p.lat3, p.lat4};
    if (selection) {
        r.width_px = std::int32_t(std::nearbyint(selection->width));
        r.height_px = std::int32_t(std::nearbyint(selection->height));
        const float L = float(selection->left), T = float(selection->top);
        const float R = L + float(r.width_px) - 1, B = T + float(r.height_px) - 1;
        const float xs[4] = {L, R, R, L}, ys[4] = {T, T, B, B};
        for (int k = 0; k < 4; ++k) PictureToGeo(p, xs[k], ys[k], lons[k], lats[k]);
    } else {
        r.width_px = std::int32_t(std::nearbyint(p.ScaleWidth));
        r.height_px = std::int32_t(std::nearbyint(p.ScaleHeight));
    }
    const double extent_deg = double(*std::max_element(lats, lats + 4)) - *std::min_element(lats, lats + 4);
    if (!(extent_deg > 0)) return std::nullopt;
    r.centreLon_deg = float((double(lons[0]) + lons[1] + lons[2] + lons[3]) / 4);
    r.centreLat_deg = float((double(lats[0]) + lats[1] + lats[2] + lats[3]) / 4);
    r.northSouth_km = extent_deg * kRadPerDeg * kEarthRadius_km;
    return r;
}

std::optional<GridBox> MapCellsUnder(const PictureGeoRef& p, const std::optional<PixelRect>& selection,
                                     const MapGridGeometry& map) {
    if (!placeable(p) || map.lastColumn < 0 || map.lastRow < 0) return std::nullopt;
    const PixelBox px = searchedPixels(p, selection);
    const float xs[4] = {px.x1, px.x1, px.x2, px.x2}, ys[4] = {px.y1, px.y2, px.y1, px.y2};
    double cMin = HUGE_VAL, rMin = HUGE_VAL, cMax = -HUGE_VAL, rMax = -HUGE_VAL;
    for (int k = 0; k < 4; ++k) {
        float lon = 0, lat = 0, column = 0, row = 0;
        PictureToGeo(p, xs[k], ys[k], lon, lat);   // the pixels lie on the picture
        if (!MapGridPosition(map, lon, lat, true, column, row)) return std::nullopt;
        // Every corner counts, on the map or not: a selection that reaches
        // over the map on all sides still searches the map under it.
        cMin = std::min(cMin, double(column)), cMax = std::max(cMax, double(column));
        rMin = std::min(rMin, double(row)), rMax = std::max(rMax, double(row));
    }
    if (!(cMax >= 0 && rMax >= 0 && cMin <= map.lastColumn && rMin <= map.lastRow)) return std::nullopt;
    GridBox b;
    b.columnMin = int(std::max(0.0, cMin));
    b.rowMin = int(std::max(0.0, rMin));
    b.columnMax = int(std::min(double(map.lastColumn), cMax));
    b.rowMax = int(std::min(double(map.lastRow), rMax));
    return b;
}

GridCell FindExtremeCell(const terrain::ElevationGrid& grid, const GridBox& box, bool lowest) {
    GridCell best{box.columnMin, box.rowMin, grid(box.columnMin, box.rowMin)};
    // Columns west to east outside, rows south to north inside, strict
    // comparisons: the first of equal cells, the westernmost then the
    // southernmost, stays.
    for (int c = box.columnMin; c <= box.columnMax; ++c)
        for (int r = box.rowMin; r <= box.rowMax; ++r) {
            const std::int16_t v = grid(c, r);
            if (lowest ? v < best.elevation_m : v > best.elevation_m) best = {c, r, v};
        }
    return best;
}

void GridCellPosition(const MapGridGeometry& map, int column, int row, float& lon_deg, float& lat_deg) {
    const double fc = map.lastColumn > 0 ? double(column) / map.lastColumn : 0;
    const double fr = map.lastRow > 0 ? double(row) / map.lastRow : 0;
    lon_deg = float(map.lon1_deg + fc * (double(map.lon3_deg) - map.lon1_deg));
    lat_deg = float(map.lat3_deg + fr * (double(map.lat1_deg) - map.lat3_deg));
}

double PictureArea_km2(const PictureGeoRef& p) {
    if (!placeable(p) || !(p.ScaleWidth >= 1) || !(p.ScaleHeight >= 1)) return 0;
    const float w = p.ScaleWidth - 1, h = p.ScaleHeight - 1;
    const float xm = std::nearbyint(w / 2), ym = std::nearbyint(h / 2);
    bool ok = true;
    const auto length_km = [&](float xa, float ya, float xb, float yb) {
        float lonA = 0, latA = 0, lonB = 0, latB = 0;
        ok = ok && PictureToGeo(p, xa, ya, lonA, latA) && PictureToGeo(p, xb, yb, lonB, latB);
        if (!ok) return 0.0;
        // No reduction by 360: corners beyond +-180 are kept continuous, so
        // a difference of 360 degrees is a picture round the whole earth.
        const double dlon = std::abs(double(lonB) - lonA);
        const double m = std::cos((double(latA) + latB) / 2 * kRadPerDeg);
        const double dlat = double(latB) - latA;
        return std::sqrt((m * dlon) * (m * dlon) + dlat * dlat) * kEarthRadius_km * kRadPerDeg;
    };
    const double column_km = length_km(xm, 0, xm, h);
    const double row_km = length_km(0, ym, w, ym);
    return ok ? row_km * column_km : 0;
}

} // namespace pictures
