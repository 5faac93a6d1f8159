#!/usr/bin/env python3
"""An APRS-IS server stand-in on 127.0.0.1 that sends what the test hands it.

Prints its port, takes one connection, reads the program's request, then
sends every line of its standard input to the program as a TNC2 line (CR LF
added) the moment it reads it, so that the test decides what comes when.
Ends when its standard input ends or the program closes the connection.
"""
import select
import sys

from standin_peer import accept_program

server, conn = accept_program()
conn.setblocking(False)
try:
    while True:
        ready, _, _ = select.select([conn, sys.stdin], [], [], 600)
        if not ready:
            break
        if conn in ready and not conn.recv(4096):
            break
        if sys.stdin in ready:
            line = sys.stdin.buffer.readline()
            if not line:
                break
            conn.setblocking(True)
            conn.sendall(line.rstrip(b"\r\n") + b"\r\n")
            conn.setblocking(False)
except (BlockingIOError, ConnectionError):
    pass
conn.close()
server.close()
