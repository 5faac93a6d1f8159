#!/usr/bin/env python3
"""Runs gpsd for gpsfake (given to its -m option) so that gpsfake finds gpsd's
control socket only once gpsd takes connections.

gpsfake takes the presence of the control socket file as the sign that gpsd is
up. gpsd makes that file (bind) before it listens on it, and listens on its TCP
port later still; a gpsfake that looks in between finds its connection to the
control socket refused, goes on without handing its track to gpsd, and then
connects to a port no one listens on yet. So gpsd here makes its control socket
under another name, and the name gpsfake waits for appears (a rename of the
same socket) once gpsd's TCP port on 127.0.0.1 answers.

Arguments: the gpsd command as gpsfake gives it (with -S port and -F socket).
gpsd takes this process's place, so gpsfake's signals reach it directly.
"""
import os
import socket
import sys
import time

command = sys.argv[1:]
shown = command[command.index("-F") + 1]
hidden = shown + ".starting"
command[command.index("-F") + 1] = hidden
port = int(command[command.index("-S") + 1])
gpsd = os.getpid()


def gpsd_runs():
    try:
        os.kill(gpsd, 0)
        return True
    except OSError:
        return False


def show_when_ready():
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and gpsd_runs():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                pass
            os.rename(hidden, shown)
            return
        except OSError:
            time.sleep(0.02)


# A grandchild watches, so that it neither holds gpsfake's output open nor
# stays behind as gpsd's child; it ends once the socket is shown or gpsd ends.
if os.fork() == 0:
    if os.fork() == 0:
        quiet = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(quiet, fd)
        show_when_ready()
    os._exit(0)
os.wait()
os.execv(command[0], command)
