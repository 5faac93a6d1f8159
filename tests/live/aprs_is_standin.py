#!/usr/bin/env python3
"""An APRS-IS server stand-in on 127.0.0.1 for the link tests.

Prints its port, takes one connection, records every byte the program sends
(until it has been quiet for a moment) into the file named on the command
line, then sends TNC2 lines in awkward pieces and closes the connection.
"""
import socket
import sys
import time

from standin_peer import accept_program

record_path = sys.argv[1]
server, conn = accept_program(skip_request=False)

received = b""
conn.settimeout(0.5)
while True:
    try:
        chunk = conn.recv(4096)
    except socket.timeout:
        break
    if not chunk:
        break
    received += chunk
with open(record_path, "wb") as f:
    f.write(received)


def send(data, pause=0.15):
    conn.sendall(data)
    time.sleep(pause)


REPORT = b":!4903.50N/07201.75W-"
# One line split over three polls: its text, its CR, its LF.
send(b"N0CALL-9>APRS,WIDE1-1*,WIDE2-1" + REPORT + b"Test")
send(b"\r")
send(b"\n")
# CR, a letter, LF does not end a line: N2ABC is part of N1ABC's line.
send(b"N1ABC>APRS,TCPIP*" + REPORT + b"a\rX\nN2ABC>APRS,TCPIP*" + REPORT + b"b\r\n")
# A 600-byte line is cut, not lost.
send(b"N3ABC>APRS,TCPIP*" + REPORT + b"x" * 600 + b"\r\n")
# Binary garbage with NUL, CR and LF inside.
send(bytes(range(256)) * 2 + b"\r\n")
send(b"N4ABC>APRS,TCPIP*" + REPORT + b"last\r\n")
conn.shutdown(socket.SHUT_RDWR)
conn.close()
server.close()
