#!/usr/bin/env python3
"""Loopback stand-in of the single-image map services for the picture tests.

usage: map_image_test_server.py SOURCE LOG [--broken PATH=KIND ...]

SOURCE is a GeoTIFF in longitude and latitude; LOG gets one line per request
(its path and query as received). Listens on 127.0.0.1 on a free port and
prints "PORT <n>" once ready. Answers, whatever host was named (the program's
test host override sends every request here):

  /pub/agent.dll?qscr=mrdt&CenP=lat,lon&Lang=XXX&Alti=A&Size=W,H&Offs=0,0
      a GIF rendered by gdalwarp in +proj=ortho about the centre, on the
      sphere of the local radius, A * H / 716 km from top to bottom;
  /mq/mqserver.dll?e=0&GetMapDirect.1=Session:6,MapState:,,,,w,h,S,...
      ...ZoomToRectLL:lat1,lon1,lat3,lon3,...Authentication.2:TOKEN,CLIENT,,
      a GIF of w x h inches at 72 pixels an inch and the scale 1:S about the
      rectangle's centre (S / 316500000 degrees of latitude a pixel, a
      degree of longitude 0.788 as wide), cut by gdal_translate -projwin;
  /cgi-bin/mapper/map.gif?&lat=..&lon=..&ht=..&wid=..&...&iht=H&iwd=W
      a GIF of W x H pixels of the box ht x wid degrees about lat, lon, cut by
      gdal_translate -projwin.
A request that does not have the exact form (a number with ",", a key
missing or out of order, wrong credentials) is answered with status 400 and
an HTML page, and logged with "BAD " in front.
--broken makes the requests whose path starts with PATH answer KIND: jpeg (a
JPEG instead of a GIF), html (an error page with status 200), truncated
(half the GIF), empty (200 without a body), stall (headers, then nothing for
a minute).
"""
import math
import re
import subprocess
import uuid

from osgeo import gdal

from gdal_images import png_to_gif, read_vsimem
from loopback_http import QuietHandler, serve, stand_in_arguments

gdal.UseExceptions()

HTML_PAGE = b"<html><body><h1>Service error</h1></body></html>"
NUM = r"-?\d+\.\d+"
MAPPOINT = re.compile(r"^/pub/agent\.dll\?qscr=mrdt&CenP=(%s),(%s)&Lang=([A-Z]{3})&Alti=(\d+)&Size=(\d+),(\d+)&Offs=0,0$"
                      % (NUM, NUM))
LABEL = "LatLngCollection.1:2,,,,,PointCollection:0,TextPrimitive.2:3618,,,,,,,,,,,,,,,,,,,"
MAPQUEST = re.compile(
    r"^/mq/mqserver\.dll\?e=0&GetMapDirect\.1=Session:6,MapState:,,,,(\d+\.\d),(\d+\.\d),(\d+),CoverageStyle:6,,"
    + re.escape("DTStyle:3500,,,,,,,,,,,,,,,DTStyle:3501,,,,,,,,,,,,,,,DTStyle:3502,,,,,,,,,,,,,,,"
                "DTStyle:3100,,,,,,,,,,,,,,,DTStyle:3101,,,,,,,,,,,,,,,DTStyle:3102,,,,,,,,,,,,,,,"
                "DBLayerQueryCollection:0,FeatureCollection:0,PrimitiveCollection:9,LinePrimitive.2:3617,RouteShape,,,,,,"
                "LatLngCollection.1:0,PointCollection:0,LinePrimitive.2:3588,,,,,,,"
                + (LABEL + "LinePrimitive.2:3588,,,,,,,") * 3 + LABEL + "ZoomToRectLL:")
    + r"(-?\d+\.\d{14}),(-?\d+\.\d{14}),(-?\d+\.\d{14}),(-?\d+\.\d{14})"
    + re.escape(",DisplayState.1:0,,,Authentication.2:7308K%2Fqwabtm6175,53079,,") + "$")
TIGER = re.compile(r"^/cgi-bin/mapper/map\.gif\?&lat=(-?\d+\.\d{5})&lon=(-?\d+\.\d{5})&ht=(\d+\.\d{5})&wid=(\d+\.\d{5})"
                   r"&tlevel=-&tvar=-&tmeth=i&mlat=&mlon=&msym=bigdot&mlabel=&murl=&conf=mapnew\.con"
                   r"&iht=(\d+)&iwd=(\d+)$")

WGS84_A, WGS84_B = 6378137.0, 6356752.314


def encode(dataset, driver):
    png = "/vsimem/%s.png" % uuid.uuid4().hex
    gdal.Translate(png, dataset, format="PNG", bandList=[1, 2, 3])
    data = read_vsimem(png)
    if driver == "PNG":
        return data
    if driver == "JPEG":
        return subprocess.run(["convert", "png:-", "-quality", "95", "jpeg:-"], input=data, stdout=subprocess.PIPE,
                              check=True).stdout
    return png_to_gif(data)


class Handler(QuietHandler):
    source = ""
    broken = []

    def cut(self, west, north, east, south, width, height):
        # Outside the GeoTIFF the image is white, as a street map's background.
        mem = "/vsimem/%s.tif" % uuid.uuid4().hex
        return gdal.Translate(mem, self.source, projWin=[west, north, east, south], width=width, height=height,
                              resampleAlg="near", noData=None, outputType=gdal.GDT_Byte, projWinSRS="EPSG:4326",
                              bandList=[1, 2, 3])

    def mappoint(self, m):
        lat0, lon0, alti, w, h = float(m.group(1)), float(m.group(2)), int(m.group(4)), int(m.group(5)), int(m.group(6))
        c = math.radians(lat0)
        radius_m = 1.0 / math.sqrt((math.cos(c) / WGS84_A) ** 2 + (math.sin(c) / WGS84_B) ** 2)
        pixel_m = alti * 1000.0 / 716.0
        sphere = "+proj=longlat +R=%.4f +no_defs" % radius_m
        ortho = "+proj=ortho +lat_0=%.6f +lon_0=%.6f +R=%.4f +no_defs" % (lat0, lon0, radius_m)
        mem = "/vsimem/%s.tif" % uuid.uuid4().hex
        return gdal.Warp(mem, self.source, srcSRS=sphere, dstSRS=ortho,
                         outputBounds=(-w / 2 * pixel_m, -h / 2 * pixel_m, w / 2 * pixel_m, h / 2 * pixel_m),
                         width=w, height=h, resampleAlg="near", dstNodata=255)

    def mapquest(self, m):
        w_in, h_in, scale = float(m.group(1)), float(m.group(2)), int(m.group(3))
        lat1, lon1, lat3, lon3 = (float(m.group(i)) for i in range(4, 8))
        w, h = int(round(w_in * 72)), int(round(h_in * 72))
        lat0, lon0 = (lat1 + lat3) / 2, (lon1 + lon3) / 2
        span_lat = scale / 316500000.0 * h
        span_lon = scale / 316500000.0 * w / 0.788
        return self.cut(lon0 - span_lon / 2, lat0 + span_lat / 2, lon0 + span_lon / 2, lat0 - span_lat / 2, w, h)

    def tiger(self, m):
        lat, lon, ht, wid, iht, iwd = (float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4)),
                                       int(m.group(5)), int(m.group(6)))
        return self.cut(lon - wid / 2, lat + ht / 2, lon + wid / 2, lat - ht / 2, iwd, iht)

    def do_GET(self):
        kind = next((k for prefix, k in self.broken if self.path.startswith(prefix)), None)
        for pattern, render in ((MAPPOINT, self.mappoint), (MAPQUEST, self.mapquest), (TIGER, self.tiger)):
            m = pattern.match(self.path)
            if m:
                break
        else:
            self.write_log("BAD " + self.path)
            return self.send_body(400, HTML_PAGE, "text/html")
        self.write_log(self.path)
        if kind in ("html", "empty", "stall"):
            return self.answer_broken(kind)
        image = encode(render(m), "JPEG" if kind == "jpeg" else "GIF")
        if kind == "truncated":
            image = image[: len(image) // 2]
        self.send_body(200, image, "image/gif")

    def answer_broken(self, kind):
        if kind == "html":
            self.send_body(200, HTML_PAGE, "text/html")
        elif kind == "empty":
            self.send_body(200, b"")
        elif kind == "stall":
            self.stall(b"GIF89a")


def main():
    (Handler.source, Handler.log), Handler.broken = stand_in_arguments(2)
    serve(Handler)


if __name__ == "__main__":
    main()
