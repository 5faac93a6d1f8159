#!/bin/sh
# Makes the built-in world map picture pictures/worldmap/world-map.gif: a
# plate carree picture of the whole earth, 721 x 361 pixels at 0.5 degree a
# pixel, the centres of its corner pixels on +-180 degrees of longitude and
# +-90 degrees of latitude.
#
# Land and sea come from the GSHHG low-resolution shorelines (Debian packages
# gmt and gmt-gshhg-low; GSHHG is released under the GNU LGPL 3 or later,
# see pictures/worldmap/README.md). The picture is made once and kept in the
# repository; run this only to make it again:  sh scripts/make-world-map.sh
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"   # gmt leaves its history file in the current folder
# Gridline registration over -Rd with 0.5 degree spacing: exactly 721 x 361
# nodes, the outer nodes on the corners. 1 = land (lakes count as land), 0 = sea.
gmt grdlandmask -Rd -I0.5 -Dl -N0/1/1/1/1 -G"$work/mask.nc"
gmt grd2xyz "$work/mask.nc" > "$work/mask.xyz"
python3 - "$work/mask.xyz" "$work/world.ppm" <<'PY'
import sys
W, H = 721, 361
land = [[0] * W for _ in range(H)]
for line in open(sys.argv[1]):
    lon, lat, z = (float(v) for v in line.split())
    x = round((lon + 180) * 2)
    y = round((90 - lat) * 2)
    land[y][x] = 1 if z > 0.5 else 0
SEA, LAND, COAST, GRID = (168, 200, 232), (226, 214, 170), (120, 100, 70), (130, 150, 185)
out = bytearray(b"P6\n%d %d\n255\n" % (W, H))
for y in range(H):
    for x in range(W):
        if land[y][x]:
            coast = any(0 <= y + dy < H and 0 <= x + dx < W and not land[y + dy][x + dx]
                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            c = COAST if coast else LAND
        else:
            c = SEA
        # A graticule every 30 degrees (60 pixels) helps find one's way.
        if (x % 60 == 0 or y % 60 == 0) and c is not COAST:
            c = GRID
        out += bytes(c)
open(sys.argv[2], "wb").write(out)
PY
convert "$work/world.ppm" -colors 256 "GIF:$here/pictures/worldmap/world-map.gif"
identify "$here/pictures/worldmap/world-map.gif"
