#!/usr/bin/env python3
"""An APRS-IS server stand-in on 127.0.0.1 that sends reports at a steady pace.

usage: aprs_paced_standin.py COUNT PER_SECOND [CALLS]

Prints its port, takes one connection, reads the program's request, then
sends COUNT position reports, PER_SECOND of them a second, each from a call
of its own: P00001, P00002, ... With CALLS, report n comes from the call
S0001 .. S<CALLS> in turn ((n - 1) % CALLS + 1) at a latitude of its own:
10 degrees and n hundredths of a minute. Prints "sent" once the last is handed to the
system, then keeps the connection open until the program closes it or its
standard input ends (ten minutes at most), so that what it sent is read
from an open link.
"""
import sys
import time

from standin_peer import accept_program, hold_until_let_go

count = int(sys.argv[1])
per_second = float(sys.argv[2])
calls = int(sys.argv[3]) if len(sys.argv) > 3 else 0


def report(n):
    if not calls:
        return b"P%05d>APRS,TCPIP*:!4530.00N/07330.00W-report %d of %d\r\n" % (n, n, count)
    latitude = b"%02d%05.2fN" % (10 + n // 6000, (n % 6000) / 100)
    return b"S%04d>APRS,TCPIP*:!%s/07330.00W-report %d of %d\r\n" % ((n - 1) % calls + 1, latitude, n, count)


server, conn = accept_program()

start = time.monotonic()
for n in range(1, count + 1):
    conn.sendall(report(n))
    # Sent on a schedule, not after a sleep each, so that the pace holds.
    wait = start + n / per_second - time.monotonic()
    if wait > 0:
        time.sleep(wait)
print("sent", flush=True)
hold_until_let_go(conn)
conn.close()
server.close()
