"""The two ends of a stand-in peer's conversation, shared by the stand-ins here.

accept_program() listens on a free port of 127.0.0.1, prints the port for
the test, and takes the program's one connection (30 s at most), optionally
reading past its request first.

hold_until_let_go(conn) keeps the connection open until the program closes
it or the test closes the stand-in's standard input (the test ended, or
crashed), ten minutes at most. A program still reading a backlog on a busy
machine must not find its peer gone because a fixed pause ran out.
"""
import select
import socket
import sys


def accept_program(skip_request=True):
    """Returns (server, conn): the listening socket and the program's connection."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    server.settimeout(30)
    conn, _ = server.accept()
    if skip_request:
        conn.settimeout(0.5)
        try:
            conn.recv(4096)
        except socket.timeout:
            pass
        conn.settimeout(None)
    return server, conn


def hold_until_let_go(conn, at_most_seconds=600.0):
    conn.setblocking(False)
    try:
        while True:
            ready, _, _ = select.select([conn, sys.stdin], [], [], at_most_seconds)
            if not ready:
                return
            if sys.stdin in ready and not sys.stdin.readline():
                return
            if conn in ready and not conn.recv(4096):
                return
    except (BlockingIOError, ConnectionError):
        return
