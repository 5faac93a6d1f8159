#!/usr/bin/env python3
"""Loopback server of the files in a folder, the query ignored.

usage: static_test_server.py FOLDER LOG

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready; every
request's path and query is appended to LOG. A missing file is a 404.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    log = ""

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        with open(self.log, "a") as f:
            f.write(self.path + "\n")
        super().do_GET()


def main():
    folder, Handler.log = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
