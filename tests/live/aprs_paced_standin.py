#!/usr/bin/env python3
"""An APRS-IS server stand-in on 127.0.0.1 that sends reports at a steady pace.

usage: aprs_paced_standin.py COUNT PER_SECOND

Prints its port, takes one connection, reads the program's request, then
sends COUNT position reports, PER_SECOND of them a second, each from a call
of its own: P00001, P00002, ... Prints "sent" once the last is handed to the
system, then keeps the connection open until the program closes it or its
standard input ends (ten minutes at most), so that what it sent is read
from an open link.
"""
import sys
import time

from standin_peer import accept_program, hold_until_let_go

count = int(sys.argv[1])
per_second = float(sys.argv[2])
server, conn = accept_program()

start = time.monotonic()
for n in range(1, count + 1):
    conn.sendall(b"P%05d>APRS,TCPIP*:!4530.00N/07330.00W-report %d of %d\r\n" % (n, n, count))
    # Sent on a schedule, not after a sleep each, so that the pace holds.
    wait = start + n / per_second - time.monotonic()
    if wait > 0:
        time.sleep(wait)
print("sent", flush=True)
hold_until_let_go(conn)
conn.close()
server.close()
