"""Image bytes for the loopback stand-ins that cut their answers from a
GeoTIFF with GDAL: reading GDAL's in-memory files back, and the formats
GDAL does not write from three bands (ImageMagick's convert makes them).
"""
import subprocess

from osgeo import gdal

gdal.UseExceptions()


def read_vsimem(path):
    """The bytes of the in-memory file `path`, which is removed."""
    f = gdal.VSIFOpenL(path, "rb")
    gdal.VSIFSeekL(f, 0, 2)
    size = gdal.VSIFTellL(f)
    gdal.VSIFSeekL(f, 0, 0)
    data = gdal.VSIFReadL(1, size, f)
    gdal.VSIFCloseL(f)
    gdal.Unlink(path)
    return data


def png_to_gif(png_bytes):
    # GDAL writes GIF from one paletted band only; ImageMagick makes the
    # palette (the test pictures have few colours, so it is exact).
    return subprocess.run(["convert", "png:-", "gif:-"], input=png_bytes, stdout=subprocess.PIPE,
                          check=True).stdout
