"""What every loopback HTTP test server here shares: a quiet HTTP/1.1
handler that answers with a length, the request log, the stalled answer,
the --broken arguments and the start that announces the port.

The servers import it from their own folder (Python puts a script's folder
first on sys.path), so it needs no installing.
"""
import http.server
import ssl
import sys
import time


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """Keeps connections open (the download engine reuses them) and writes
    nothing on stderr, which the test reads for the port."""
    protocol_version = "HTTP/1.1"
    log = ""   # the file that gets one line per request

    def log_message(self, fmt, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def write_log(self, line):
        with open(self.log, "a") as f:
            f.write(line + "\n")

    def stall(self, first_bytes):
        """Status 200 promising 100000 bytes, the first bytes of a file, then
        nothing for a minute: the client's stall limit has to end it."""
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        self.wfile.write(first_bytes)
        self.wfile.flush()
        time.sleep(60)


def broken_answers(args):
    """The (NEEDLE, KIND) pairs of the "--broken NEEDLE=KIND" arguments; any
    other argument ends the server with its name."""
    broken = []
    while args:
        if args[0] == "--broken":
            needle, kind = args[1].split("=", 1)
            broken.append((needle, kind))
            args = args[2:]
        else:
            raise SystemExit("unknown argument " + args[0])
    return broken


def stand_in_arguments(count):
    """The first `count` command-line arguments, and the --broken pairs
    that follow them."""
    args = sys.argv[1:]
    if len(args) < count:
        raise SystemExit("%d arguments expected, %d given" % (count, len(args)))
    return args[:count], broken_answers(args[count:])


def serve(handler, tls=None):
    """Listens on 127.0.0.1 on a free port, prints "PORT <n>" once ready (the
    tests wait for that line) and serves until killed. `tls` is a
    (certificate, key) pair for HTTPS."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
