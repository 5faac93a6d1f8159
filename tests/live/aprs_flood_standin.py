#!/usr/bin/env python3
"""A flooding APRS peer on 127.0.0.1 for the link's bound tests.

usage: aprs_flood_standin.py TOTAL_BYTES

Prints its port, takes one connection, reads the program's request, then
sends TOTAL_BYTES as fast as the connection takes them: good TNC2 lines
among lines whose call signs are binary, lines with no end, and AGWPE
headers announcing more data than follows. Prints "sent" once all of it is
handed to the system. A line "burst" on its standard input sends a burst of
the same blocks (four polls' worth) and right behind it one good line (call
BURST1), then prints "went" once all of it is handed to the system; "burst N"
sends N blocks (of 64 KiB) before that line instead. Any other line sends
one last good line (call LAST1). It keeps the connection open until the
program closes it or the test closes its standard input (ten minutes at
most): a program still reading the flood's backlog on a busy machine must
not find its peer gone.
"""
import sys

from standin_peer import accept_program, hold_until_let_go

total = int(sys.argv[1])
server, conn = accept_program()

REPORT = b":!4903.50N/07201.75W-"
block = b""
n = 0
while len(block) < 64 * 1024:
    n += 1
    block += b"FL%d>APRS,TCPIP*" % (n % 1000) + REPORT + b"good\r\n"
    block += bytes([1, 200, 0x7F, 65 + n % 26]) + b">APRS,TCPIP*" + REPORT + b"binary call\r\n"
    block += b"\xff\xfe" + b"no end " * 40
    # An AGWPE monitor header whose data length is far beyond what follows.
    block += b"\0\0\0\0U\0\0\0\0\0\0\0" + b"\0" * 20 + b"\xff\xff\x00\x00" + b"\0" * 4 + b"short\r\0"
sent = 0
while sent < total:
    conn.sendall(block)
    sent += len(block)
print("sent", flush=True)
for line in sys.stdin:
    words = line.split()
    if words and words[0] == "burst":
        blocks = int(words[1]) if len(words) > 1 else 4
        for _ in range(blocks):
            conn.sendall(block)
        conn.sendall(b"\r\nBURST1>APRS,TCPIP*:!4530.00N/07330.00W-burst\r\n")
        print("went", flush=True)
        continue
    conn.sendall(b"LAST1>APRS,TCPIP*" + REPORT + b"last\r\n")
    break
hold_until_let_go(conn)
conn.close()
server.close()
