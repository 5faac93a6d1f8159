"""The end of a stand-in peer's conversation, shared by the stand-ins here.

hold_until_let_go(conn) keeps the connection open until the program closes
it or the test closes the stand-in's standard input (the test ended, or
crashed), ten minutes at most. A program still reading a backlog on a busy
machine must not find its peer gone because a fixed pause ran out.
"""
import select
import sys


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
