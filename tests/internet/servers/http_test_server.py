#!/usr/bin/env python3
"""Loopback HTTP (or HTTPS) server for the download tests.

usage: http_test_server.py FOLDER [--name NAME] [--tls CERT KEY] [--proxy-login USER:PASSWORD]
                           [--proxy-digest USER:PASSWORD] [--site-digest USER:PASSWORD]
                           [--site-login USER:PASSWORD] [--log FILE] [--proxy-asks-site-login]

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready.
  /files/<name>     the file FOLDER/<name>
  /missing/<any>    404 with an HTML page
  /error/<any>      500 with an HTML page
  /page/<any>       200 with an HTML page (an error page sent as a success)
  /empty/<any>      200 without a body
  /slow/<any>       200, 200 KiB sent 1 KiB every 20 ms
  /stall/<any>      200, "PK", then nothing for a minute
  /redirect/<name>  302 to /files/<name>
  /elsewhere/<host:port>/<path>
                    302 to http://<host:port>/<path>, another server
  /agent/<any>      200 with the request's User-Agent header as the body
  http://...        a request in proxy form: 200 "proxy NAME <url>"; one whose
                    address holds "/drop/" is closed without an answer, as a
                    proxy that drops the connection
  CONNECT ...       refused with 403, as a proxy that allows no tunnel
  /digest/<name>    the file FOLDER/<name> to a client that gives the
                    --site-digest login by HTTP Digest; 401 otherwise
  /basic/<name>     the file FOLDER/<name> to a client that gives the
                    --site-login login by HTTP Basic; 401 otherwise
With --log, every request is appended to FILE as one line: the request
target, a TAB, and the Authorization header ("-" without one), the user
name and password of a Basic one decoded. With --proxy-asks-site-login, a
request in proxy form without an Authorization header is answered 401 with
a Basic challenge (as the server behind would), and one with it 200
"proxy NAME <url> login <user:password>".
With --proxy-login, a request in proxy form and CONNECT are answered 407
(Proxy Authentication Required) unless they carry that login. With
--proxy-digest the same, but the proxy takes the login by Digest only
(RFC 7616 with MD5 and qop "auth") and never by Basic.
"""
import argparse
import base64
import hashlib
import os
import secrets
import sys
import time

from loopback_http import QuietHandler, serve

HTML_PAGE = (b"<html><head><title>Not here</title></head><body>"
             b"<h1>The requested file is not on this server</h1></body></html>")


def md5_hex(text):
    return hashlib.md5(text.encode()).hexdigest()


def digest_fields(header):
    """The name="value" pairs of a Digest authorization header, or None when
    the header is no Digest one."""
    if not header or not header.startswith("Digest "):
        return None
    fields = {}
    rest = header[len("Digest "):]
    while rest:
        rest = rest.lstrip(" ,")
        if "=" not in rest:
            break
        name, rest = rest.split("=", 1)
        if rest.startswith('"'):
            value, rest = rest[1:].split('"', 1)
        else:
            value, _, rest = rest.partition(",")
        fields[name.strip()] = value.strip()
    return fields


class Handler(QuietHandler):
    folder = "."
    name = "server"
    proxy_login = None
    proxy_digest = None
    site_digest = None
    site_login = None
    log_file = None
    proxy_asks_site_login = False
    nonce = secrets.token_hex(16)
    realm = "loopback"

    def digest_ok(self, header, login):
        """True when the header answers the challenge with the login: the
        response digest over the method and the address the client names."""
        fields = digest_fields(header)
        if not fields:
            return False
        user, password = login.split(":", 1)
        if fields.get("username") != user or fields.get("nonce") != self.nonce:
            return False
        ha1 = md5_hex("%s:%s:%s" % (user, fields.get("realm", ""), password))
        ha2 = md5_hex("%s:%s" % (self.command, fields.get("uri", "")))
        if fields.get("qop") == "auth":
            expected = md5_hex(":".join([ha1, self.nonce, fields.get("nc", ""), fields.get("cnonce", ""),
                                         "auth", ha2]))
        else:
            expected = md5_hex("%s:%s:%s" % (ha1, self.nonce, ha2))
        return fields.get("response") == expected

    def digest_challenge(self, status, header):
        self.send_response(status)
        self.send_header(header, 'Digest realm="%s", qop="auth", nonce="%s", algorithm=MD5'
                         % (self.realm, self.nonce))
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(HTML_PAGE)))
        self.end_headers()
        self.wfile.write(HTML_PAGE)

    def proxy_allows(self):
        """True when no login is asked for or the request gives it; else
        answers 407 and False."""
        if self.proxy_digest:
            if self.digest_ok(self.headers.get("Proxy-Authorization"), self.proxy_digest):
                return True
            self.digest_challenge(407, "Proxy-Authenticate")
            return False
        if not self.proxy_login:
            return True
        expected = "Basic " + base64.b64encode(self.proxy_login.encode()).decode()
        if self.headers.get("Proxy-Authorization") == expected:
            return True
        self.send_response(407)
        self.send_header("Proxy-Authenticate", 'Basic realm="loopback proxy"')
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(HTML_PAGE)))
        self.end_headers()
        self.wfile.write(HTML_PAGE)
        return False

    def do_CONNECT(self):
        if self.proxy_allows():
            self.send_body(403, HTML_PAGE, "text/html")

    def log_request_line(self):
        if not self.log_file:
            return
        header = self.headers.get("Authorization") or "-"
        if header.startswith("Basic "):
            header = "Basic " + base64.b64decode(header[len("Basic "):]).decode("utf-8", "replace")
        with open(self.log_file, "a", encoding="utf-8") as log:
            log.write("%s\t%s\n" % (self.path, header))

    def do_GET(self):
        self.log_request_line()
        path = self.path
        if path.startswith("http://") or path.startswith("ftp://"):
            if not self.proxy_allows():
                return
            if self.proxy_asks_site_login:
                header = self.headers.get("Authorization")
                if not header or not header.startswith("Basic "):
                    self.send_response(401)
                    self.send_header("WWW-Authenticate", 'Basic realm="behind the proxy"')
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                login = base64.b64decode(header[len("Basic "):]).decode("utf-8", "replace")
                self.send_body(200, ("proxy %s %s login %s" % (self.name, path, login)).encode(), "text/plain")
                return
            if "/drop/" in path:
                self.close_connection = True
                self.connection.shutdown(2)
                return
            self.send_body(200, ("proxy %s %s" % (self.name, path)).encode(), "text/plain")
            return
        parts = path.split("?", 1)[0].split("/", 2)
        kind = parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""
        if kind == "files":
            file_path = os.path.join(self.folder, os.path.basename(rest))
            if not os.path.isfile(file_path):
                self.send_body(404, HTML_PAGE, "text/html")
                return
            with open(file_path, "rb") as f:
                self.send_body(200, f.read())
        elif kind == "digest":
            if not self.digest_ok(self.headers.get("Authorization"), self.site_digest or ":"):
                self.digest_challenge(401, "WWW-Authenticate")
                return
            file_path = os.path.join(self.folder, os.path.basename(rest))
            with open(file_path, "rb") as f:
                self.send_body(200, f.read())
        elif kind == "basic":
            expected = "Basic " + base64.b64encode((self.site_login or ":").encode()).decode()
            if self.headers.get("Authorization") != expected:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="loopback site"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            file_path = os.path.join(self.folder, os.path.basename(rest))
            with open(file_path, "rb") as f:
                self.send_body(200, f.read())
        elif kind == "missing":
            self.send_body(404, HTML_PAGE, "text/html")
        elif kind == "error":
            self.send_body(500, HTML_PAGE, "text/html")
        elif kind == "page":
            self.send_body(200, HTML_PAGE, "text/html")
        elif kind == "empty":
            self.send_body(200, b"")
        elif kind == "agent":
            self.send_body(200, (self.headers.get("User-Agent") or "").encode(), "text/plain")
        elif kind == "elsewhere":
            self.send_response(302)
            self.send_header("Location", "http://" + rest)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", "/files/" + rest)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "slow":
            self.trickle(200 * 1024, 1024, 0.02)
        elif kind == "stall":
            self.trickle(64 * 1024, 2, 60)
        else:
            self.send_body(404, HTML_PAGE, "text/html")

    def trickle(self, total, block, pause):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total))
        self.end_headers()
        sent = 0
        try:
            while sent < total:
                self.wfile.write(b"PK" + b"x" * (block - 2))
                self.wfile.flush()
                sent += block
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--name", default="server")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--proxy-login")
    parser.add_argument("--proxy-digest")
    parser.add_argument("--site-digest")
    parser.add_argument("--site-login")
    parser.add_argument("--log")
    parser.add_argument("--proxy-asks-site-login", action="store_true")
    args = parser.parse_args()
    Handler.folder = args.folder
    Handler.name = args.name
    Handler.proxy_login = args.proxy_login
    Handler.proxy_digest = args.proxy_digest
    Handler.site_digest = args.site_digest
    Handler.site_login = args.site_login
    Handler.log_file = args.log
    Handler.proxy_asks_site_login = args.proxy_asks_site_login
    serve(Handler, tls=args.tls)
    return 0


if __name__ == "__main__":
    sys.exit(main())
