#!/usr/bin/env python3
"""Loopback map-tile server for the tile mosaic tests.

usage: tile_test_server.py TREE SOURCE LOG [--broken SUBSTRING=KIND ...]

TREE is an XYZ tile tree (TREE/z/x/y.png, as gdal2tiles.py --xyz writes it),
SOURCE the GeoTIFF it was made from (WMS answers are warped from it), LOG a
file that gets one line per request: its path and query.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready. It
answers the request forms of every tile service the program knows, whatever
host was named (the program's test host override sends them all here):
  /z/x/y.png                               OpenStreetMap
  /tiles/<letter><quadkey>.<ext>?g=1       Virtual Earth
  /kh?v=46&t=t<letter key>                 Google aerial
  /vt/v=w2.106&x=..&y=..&z=..              Google roads
  /img?x=..&y=..&z=..&v=1.5&t=a            Yahoo aerial (y from the equator, z = 18 - zoom)
  /png?v=3.1.0&t=m&x=..&y=..&z=..          Yahoo roads
  /wms-bin/wms.cgi?...&FORMAT=..&BBOX=w,s,e,n...   WMS GetMap from SOURCE
JPEG and GIF tiles are the PNG tile converted by GDAL.
--broken makes every request whose path contains SUBSTRING answer KIND:
404, html (an error page with status 200), truncated (half a PNG),
jpegthird (the first third of a JPEG tile: no end marker), empty (200 without a body), stall (headers, then nothing for a minute),
cut (a PNG tile whose connection closes halfway through the length it
announced), last (the tile is answered, then the server ends: later
requests are refused).
"""
import os
import urllib.parse
import uuid

from osgeo import gdal

from gdal_images import png_to_gif, read_vsimem
from loopback_http import QuietHandler, serve, stand_in_arguments

gdal.UseExceptions()

HTML_PAGE = b"<html><body><h1>No tile here</h1></body></html>"


def quadkey_to_zxy(key, letters=False):
    if letters:
        key = key.translate(str.maketrans("qrts", "0123"))
    z = len(key)
    x = y = 0
    for ch in key:
        d = int(ch)
        x = (x << 1) | (d & 1)
        y = (y << 1) | (d >> 1)
    return z, x, y


def convert(png_bytes, driver):
    if driver == "GIF":
        return png_to_gif(png_bytes)
    src = "/vsimem/%s.png" % uuid.uuid4().hex
    dst = "/vsimem/%s.out" % uuid.uuid4().hex
    gdal.FileFromMemBuffer(src, png_bytes)
    options = ["QUALITY=95"] if driver == "JPEG" else []
    ds = gdal.Translate(dst, src, format=driver, bandList=[1, 2, 3], creationOptions=options)
    ds = None
    data = read_vsimem(dst)
    gdal.Unlink(src)
    return data


class Handler(QuietHandler):
    tree = "."
    source = ""
    broken = []

    def tile_png(self, z, x, y):
        path = os.path.join(self.tree, str(z), str(x), "%d.png" % y)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def answer_tile(self, z, x, y, driver):
        png = self.tile_png(z, x, y)
        if png is None:
            self.send_body(404, HTML_PAGE, "text/html")
            return
        self.send_body(200, png if driver == "PNG" else convert(png, driver))

    def answer_wms(self, query):
        q = {k.upper(): v for k, v in urllib.parse.parse_qsl(query)}
        w, s, e, n = (float(v) for v in q["BBOX"].split(","))
        driver = "GIF" if q.get("FORMAT", "").endswith("gif") else "JPEG"
        tmp = "/vsimem/%s.tif" % uuid.uuid4().hex
        gdal.Warp(tmp, self.source, dstSRS="EPSG:4326", outputBounds=(w, s, e, n),
                  width=int(q.get("WIDTH", 256)), height=int(q.get("HEIGHT", 256)),
                  resampleAlg="near")
        out = "/vsimem/%s.png" % uuid.uuid4().hex
        gdal.Translate(out, tmp, format="PNG", bandList=[1, 2, 3])
        body = convert(read_vsimem(out), driver)
        gdal.Unlink(tmp)
        self.send_body(200, body)

    def do_GET(self):
        self.write_log(self.path)
        ends_server = False
        for needle, kind in self.broken:
            if needle in self.path:
                if kind != "last":
                    return self.answer_broken(kind)
                ends_server = True
        self.route()
        if ends_server:
            self.wfile.flush()
            self.server.socket.close()
            os._exit(0)

    def route(self):
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        params = dict(urllib.parse.parse_qsl(query))
        parts = path.strip("/").split("/")
        if path.startswith("/tiles/"):
            name = parts[-1]
            stem, ext = os.path.splitext(name)
            z, x, y = quadkey_to_zxy(stem[1:])
            return self.answer_tile(z, x, y, "PNG" if ext == ".png" else "JPEG")
        if path == "/kh":
            z, x, y = quadkey_to_zxy(params["t"][1:], letters=True)
            return self.answer_tile(z, x, y, "JPEG")
        if path.startswith("/vt/"):
            v = dict(urllib.parse.parse_qsl(path[len("/vt/"):]))
            return self.answer_tile(int(v["z"]), int(v["x"]), int(v["y"]), "PNG")
        if path in ("/img", "/png"):
            z = 18 - int(params["z"])
            row = (1 << (z - 1)) - 1 - int(params["y"])
            return self.answer_tile(z, int(params["x"]), row, "JPEG" if path == "/img" else "PNG")
        if path.startswith("/wms-bin/"):
            return self.answer_wms(query)
        if len(parts) == 3 and parts[2].endswith(".png"):
            return self.answer_tile(int(parts[0]), int(parts[1]), int(parts[2][:-4]), "PNG")
        self.send_body(404, HTML_PAGE, "text/html")

    def answer_broken(self, kind):
        if kind == "404":
            self.send_body(404, HTML_PAGE, "text/html")
        elif kind == "html":
            self.send_body(200, HTML_PAGE, "text/html")
        elif kind == "truncated":
            png = self.tile_png(*self.any_tile())
            self.send_body(200, png[: len(png) // 2], "image/png")
        elif kind == "cut":
            png = self.tile_png(*self.any_tile())
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(png)))
            self.end_headers()
            self.wfile.write(png[: len(png) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif kind == "jpegthird":
            jpeg = convert(self.tile_png(*self.any_tile()), "JPEG")
            self.send_body(200, jpeg[: len(jpeg) // 3], "image/jpeg")
        elif kind == "empty":
            self.send_body(200, b"")
        elif kind == "stall":
            self.stall(b"\x89PNG")

    def any_tile(self):
        for root, _, files in os.walk(self.tree):
            for name in sorted(files):
                if name.endswith(".png"):
                    rel = os.path.relpath(os.path.join(root, name), self.tree).split(os.sep)
                    return int(rel[0]), int(rel[1]), int(rel[2][:-4])
        raise RuntimeError("empty tree")


def main():
    (Handler.tree, Handler.source, Handler.log), Handler.broken = stand_in_arguments(3)
    serve(Handler)


if __name__ == "__main__":
    main()
