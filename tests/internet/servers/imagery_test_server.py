#!/usr/bin/env python3
"""Loopback stand-in for the TerraServer tile service, the satellite-mosaic
web map service and the Canadian topographic sheet archive.

usage: imagery_test_server.py SOURCE WORK LOG [--broken SUBSTRING=KIND ...]

SOURCE is a GeoTIFF in longitude/latitude (EPSG:4326); every answer is cut
from it with GDAL. WORK is a folder for the files made on the way. LOG gets
one line per request: its path and query as sent.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready.
  /tile.ashx?T=..&S=..&X=..&Y=..&Z=..   200 x 200 JPEG tile of the UTM grid
                                        of zone Z (2^(S-10) metres a pixel)
  /wms.cgi?request=GetMap&width=..&height=..&layers=modis%2Cglobal_mosaic
      &styles=&srs=EPSG%3A4326&format=image/jpeg&bbox=w%2Cs%2Ce%2Cn
                                        JPEG of the box ("." sent as %2E)
  /pub/toporama/50k_geo_tif/SSS/a/toporama_SSSaNN_geo.zip
                                        zip of the sheet's GeoTIFF (degrees)
  /pub/canimage/50k/SSS/a/canimage_SSSaNN_tif.zip
                                        zip of the sheet's GeoTIFF (UTM)
A request whose form differs from these is answered 400 with the reason.
Sheets are known south of 68 N only.
--broken makes every request whose path contains SUBSTRING answer KIND:
404, html (an error page, status 200), exception (a WMS ServiceException,
status 200), truncated (half the JPEG), empty (200 without a body), stall
(headers, then nothing for a minute), notif (a zip without a .tif), corrupt
(a zip cut short), slip (a zip with a "../" entry), badtiff (a zip whose
.tif no reader takes).
"""
import os
import re
import subprocess
import uuid
import zipfile

from osgeo import gdal, osr

from gdal_images import read_vsimem
from loopback_http import QuietHandler, serve, stand_in_arguments

gdal.UseExceptions()

HTML_PAGE = b"<html><body><h1>Service unavailable</h1></body></html>"
SERVICE_EXCEPTION = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
                     b'<ServiceExceptionReport version="1.1.1"><ServiceException code="InvalidFormat">'
                     b'Layer modis not available</ServiceException></ServiceExceptionReport>\n')
SIXTEEN = "ABCDHGFEIJKLPONM"
TILE_RE = re.compile(r"^/tile\.ashx\?T=(\d+)&S=(\d+)&X=(-?\d+)&Y=(-?\d+)&Z=(\d+)$")
WMS_RE = re.compile(r"^/wms\.cgi\?request=GetMap&width=(\d+)&height=(\d+)&layers=modis%2Cglobal_mosaic&styles="
                    r"&srs=EPSG%3A4326&format=image/jpeg&bbox=([-0-9%ECe]+)$")
SHEET_RE = re.compile(r"^/pub/(toporama/50k_geo_tif|canimage/50k)/(\d{3})/([a-p])/"
                      r"(toporama|canimage)_(\d{3})([a-p])(\d{2})_(geo|tif)\.zip$")


def to_jpeg(dataset):
    out = "/vsimem/%s.jpg" % uuid.uuid4().hex
    gdal.Translate(out, dataset, format="JPEG", bandList=[1, 2, 3], creationOptions=["QUALITY=95"])
    return read_vsimem(out)


def utm(zone):
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32600 + zone)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return srs


def geographic():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return srs


def sheet_bounds(series, area, number):
    """West, south, east, north of a 1:50,000 sheet south of 68 N."""
    col, row = int(series[:2]), int(series[2])
    south, east = 40 + 4 * row, -(48 + 8 * col)
    i = SIXTEEN.index(area.upper())
    south, east = south + i // 4, east - 2 * (i % 4)
    j = SIXTEEN.index(chr(64 + number))
    south, east = south + 0.25 * (j // 4), east - 0.5 * (j % 4)
    return east - 0.5, south, east, south + 0.25


class Handler(QuietHandler):
    source = ""
    work = "."
    broken = []

    def refuse(self, why):
        self.send_body(400, ("bad request: %s\n" % why).encode(), "text/plain")

    def do_GET(self):
        self.write_log(self.path)
        for needle, kind in self.broken:
            if needle in self.path:
                return self.answer_broken(kind)
        try:
            body = self.answer()
        except ValueError as e:
            return self.refuse(str(e))
        if body is None:
            return self.send_body(404, HTML_PAGE, "text/html")
        self.send_body(200, body)

    def answer(self):
        m = TILE_RE.match(self.path)
        if m:
            t, s, x, y, z = (int(v) for v in m.groups())
            if t not in (1, 2, 4) or not 10 <= s <= 15:
                raise ValueError("theme or scale")
            side = 200 * 2 ** (s - 10)
            out = "/vsimem/%s.tif" % uuid.uuid4().hex
            gdal.Warp(out, self.source, dstSRS=utm(z).ExportToWkt(), width=200, height=200, resampleAlg="near",
                      outputBounds=(x * side, y * side, (x + 1) * side, (y + 1) * side))
            body = to_jpeg(out)
            gdal.Unlink(out)
            return body
        if self.path.startswith("/wms.cgi"):
            m = WMS_RE.match(self.path)
            if not m:
                raise ValueError("GetMap request not as sent by the program")
            width, height = int(m.group(1)), int(m.group(2))
            box = [float(v.replace("%2E", ".")) for v in m.group(3).split("%2C")]
            if len(box) != 4:
                raise ValueError("bbox")
            out = "/vsimem/%s.tif" % uuid.uuid4().hex
            gdal.Warp(out, self.source, dstSRS="EPSG:4326", outputBounds=tuple(box), width=width, height=height,
                      resampleAlg="near")
            body = to_jpeg(out)
            gdal.Unlink(out)
            return body
        m = SHEET_RE.match(self.path)
        if m:
            folder, series, area, prefix, series2, area2, number, tail = m.groups()
            ortho = folder.startswith("canimage")
            if (series, area) != (series2, area2) or ortho != (prefix == "canimage") or ortho != (tail == "tif"):
                raise ValueError("archive name does not match its folder")
            return self.sheet_zip(series, area, int(number), ortho)
        return None

    def sheet_tif(self, series, area, number, ortho, path):
        w, s, e, n = sheet_bounds(series, area, number)
        if not ortho:
            gdal.Translate(path, self.source, projWin=[w, n, e, s], format="GTiff")
            return
        zone = int((w + e) / 2 + 180) // 6 + 1
        transform = osr.CoordinateTransformation(geographic(), utm(zone))
        pts = [transform.TransformPoint(lon, lat) for lon, lat in ((w, n), (e, n), (e, s), (w, s))]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        gdal.Warp(path, self.source, dstSRS=utm(zone).ExportToWkt(), format="GTiff", resampleAlg="near",
                  outputBounds=(min(xs), min(ys), max(xs), max(ys)), xRes=20, yRes=20)

    def sheet_zip(self, series, area, number, ortho, members=None):
        stem = "%s%s%02d" % (series, area, number)
        folder = os.path.join(self.work, uuid.uuid4().hex)
        os.makedirs(folder)
        tif = os.path.join(folder, stem + ".tif")
        self.sheet_tif(series, area, number, ortho, tif)
        with open(os.path.join(folder, "readme.txt"), "w") as f:
            f.write("sheet %s\n" % stem)
        archive = os.path.join(folder, "sheet.zip")
        # The archive server's zips are made with zip; so are these.
        subprocess.run(["zip", "-q", "-j", archive, members or tif, os.path.join(folder, "readme.txt")], check=True)
        with open(archive, "rb") as f:
            return f.read()

    def broken_sheet(self, kind):
        m = SHEET_RE.match(self.path)
        series, area, number = (m.group(2), m.group(3), int(m.group(7))) if m else ("031", "g", 5)
        folder = os.path.join(self.work, uuid.uuid4().hex)
        os.makedirs(folder)
        archive = os.path.join(folder, "sheet.zip")
        if kind == "notif":
            with open(os.path.join(folder, "readme.txt"), "w") as f:
                f.write("no picture here\n")
            subprocess.run(["zip", "-q", "-j", archive, os.path.join(folder, "readme.txt")], check=True)
        elif kind == "corrupt":
            data = self.sheet_zip(series, area, number, False)
            return data[: len(data) // 3]
        elif kind == "slip":
            with zipfile.ZipFile(archive, "w") as z:
                z.writestr("../escaped.tif", b"II*\x00not a tiff")
        elif kind == "badtiff":
            with open(os.path.join(folder, "sheet.tif"), "wb") as f:
                f.write(b"II*\x00\xff\xff\xff\x7f" + b"\x00" * 64)
            subprocess.run(["zip", "-q", "-j", archive, os.path.join(folder, "sheet.tif")], check=True)
        with open(archive, "rb") as f:
            return f.read()

    def answer_broken(self, kind):
        if kind == "404":
            self.send_body(404, HTML_PAGE, "text/html")
        elif kind == "html":
            self.send_body(200, HTML_PAGE, "text/html")
        elif kind == "exception":
            self.send_body(200, SERVICE_EXCEPTION, "application/vnd.ogc.se_xml")
        elif kind == "truncated":
            body = self.answer() or b""
            self.send_body(200, body[: len(body) // 2], "image/jpeg")
        elif kind == "empty":
            self.send_body(200, b"")
        elif kind == "stall":
            self.stall(b"\xff\xd8\xff\xe0")
        elif kind in ("notif", "corrupt", "slip", "badtiff"):
            self.send_body(200, self.broken_sheet(kind), "application/zip")
        else:
            self.refuse("unknown broken kind " + kind)


def main():
    (Handler.source, Handler.work, Handler.log), Handler.broken = stand_in_arguments(3)
    serve(Handler)


if __name__ == "__main__":
    main()
