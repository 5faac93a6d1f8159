#!/usr/bin/env python3
"""Land-cover files with known classes for the land-cover tests.

usage: make_land_cover_files.py FOLDER tile LAT LON [--short]
       make_land_cover_files.py FOLDER grid

tile: FOLDER/<name>.lcv, 3601 x 3601 class bytes (rows from the northern
edge, 3600 cells a degree), and FOLDER/<name>.vrt, a GDAL raw band over it
with the tile's geometry. --short leaves the last row out.
grid: FOLDER/UMD1km_L.img, the 43200 x 21600 global grid as a sparse file
in which only the rows of 44..46 N and 10..11 N hold classes, and
FOLDER/UMD1km_L.vrt over it.

Class of tile cell (column, row): (column // 37 + 3 * (row // 53) + 5 * lat
+ 7 * (-lon)) % 14. Class of grid cell: (column // 3 + row // 2) % 14 in the
written rows, 0 elsewhere.
"""
import os
import sys

TILE = 3601
GRID_COLUMNS, GRID_ROWS = 43200, 21600


def shifted(base, k):
    table = bytes((i + k) % 14 for i in range(256))
    return base.translate(table)


def tile_name(lat, lon):
    return "%s%02d%s%03d" % ("N" if lat >= 0 else "S", abs(lat), "E" if lon >= 0 else "W", abs(lon))


def vrt(path, raw, columns, rows, origin_lon, origin_lat, step):
    with open(path, "w") as f:
        f.write(f"""<VRTDataset rasterXSize="{columns}" rasterYSize="{rows}">
  <SRS>EPSG:4326</SRS>
  <GeoTransform>{origin_lon!r}, {step!r}, 0.0, {origin_lat!r}, 0.0, {-step!r}</GeoTransform>
  <VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativeToVRT="1">{os.path.basename(raw)}</SourceFilename>
    <ImageOffset>0</ImageOffset>
    <PixelOffset>1</PixelOffset>
    <LineOffset>{columns}</LineOffset>
  </VRTRasterBand>
</VRTDataset>
""")


def write_tile(folder, lat, lon, short):
    name = tile_name(lat, lon)
    raw = os.path.join(folder, name + ".lcv")
    base = bytes((c // 37) % 14 for c in range(TILE))
    rows = TILE - 1 if short else TILE
    with open(raw, "wb") as f:
        for r in range(rows):
            f.write(shifted(base, 3 * (r // 53) + 5 * lat + 7 * (-lon)))
    vrt(os.path.join(folder, name + ".vrt"), raw, TILE, TILE, float(lon), float(lat + 1), 1.0 / 3600)


def write_grid(folder):
    raw = os.path.join(folder, "UMD1km_L.img")
    base = bytes((c // 3) % 14 for c in range(GRID_COLUMNS))
    with open(raw, "wb") as f:
        f.truncate(GRID_COLUMNS * GRID_ROWS)
        for first, last in ((5280, 5520), (9480, 9600)):
            f.seek(first * GRID_COLUMNS)
            for r in range(first, last + 1):
                f.write(shifted(base, r // 2))
    vrt(os.path.join(folder, "UMD1km_L.vrt"), raw, GRID_COLUMNS, GRID_ROWS, -180.0, 90.0, 1.0 / 120)


def main():
    folder, kind = sys.argv[1], sys.argv[2]
    if kind == "tile":
        write_tile(folder, int(sys.argv[3]), int(sys.argv[4]), "--short" in sys.argv[5:])
    else:
        write_grid(folder)


if __name__ == "__main__":
    main()
