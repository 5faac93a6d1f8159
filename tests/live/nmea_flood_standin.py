#!/usr/bin/env python3
"""A flooding NMEA server on 127.0.0.1 for the GPS link's bound tests.

usage: nmea_flood_standin.py TOTAL_BYTES

Prints its port, takes one connection, then sends TOTAL_BYTES as fast as
the connection takes them: good GGA sentences among sentences that never
end, binary bytes and sentences with a wrong checksum. Prints "sent" once
all of it is handed to the system. A line "burst" on its standard input
sends a short burst of the same blocks and right behind it a good sentence
(latitude 12 degrees 30 minutes south), then prints "went" once all of it is
handed to the system; a line "one" sends a lone good sentence (latitude 10
degrees 15 minutes north). It keeps the connection open until the program
closes it or its standard input ends (ten minutes at most).
"""
import functools
import operator
import sys

from standin_peer import accept_program, hold_until_let_go


def sentence(body):
    checksum = functools.reduce(operator.xor, body, 0)
    return b"$" + body + b"*%02X\r\n" % checksum


total = int(sys.argv[1])
server, conn = accept_program(skip_request=False)

block = b""
n = 0
while len(block) < 64 * 1024:
    n += 1
    block += sentence(b"GPGGA,0102%02d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," % (n % 60))
    block += b"$GPGGA,no end " + b"x" * 900
    block += bytes(range(256))
    block += b"$GPGGA,010203,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n"
sent = 0
while sent < total:
    conn.sendall(block)
    sent += len(block)
print("sent", flush=True)
for line in sys.stdin:
    if line.strip() == "burst":
        conn.sendall(block * 4 + b"\r\n" + sentence(b"GPGGA,235959,1230.000,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"))
        print("went", flush=True)
    elif line.strip() == "one":
        conn.sendall(b"\r\n" + sentence(b"GPGGA,235959,1015.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"))
        break
hold_until_let_go(conn)
conn.close()
server.close()
