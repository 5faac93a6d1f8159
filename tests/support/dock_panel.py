#!/usr/bin/env python3
"""A desktop panel for the tests: a dock window along one edge of the X
screen that reserves its strip (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT), as
a desktop's task bar does, so that the window manager takes it out of the
work area it reports (_NET_WORKAREA). It stays until it is ended.

    dock_panel.py [--edge top|bottom|left] [--height PX]

--height is the panel's thickness: its height along the top or the
bottom, its width along the left edge.

Written against libX11 through ctypes, so it needs nothing beyond Python and
the X library every X program has. It prints "ready" once the window is
mapped.
"""
import argparse
import ctypes
import ctypes.util
import signal
import sys

XA_ATOM = 4
XA_CARDINAL = 6
XA_WM_SIZE_HINTS = 41
US_POSITION, US_SIZE, P_POSITION, P_SIZE = 1, 2, 4, 8
PROP_MODE_REPLACE = 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--edge", choices=("top", "bottom", "left"), default="bottom")
    parser.add_argument("--height", type=int, default=40)
    args = parser.parse_args()

    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.cdll.LoadLibrary(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XRootWindow.restype = ctypes.c_ulong
    x.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = x.XOpenDisplay(None)
    if not display:
        print("cannot open the X display", file=sys.stderr)
        return 1
    screen = x.XDefaultScreen(display)
    root = x.XRootWindow(display, screen)
    width = x.XDisplayWidth(display, screen)
    height = x.XDisplayHeight(display, screen)
    thick = args.height
    if args.edge == "left":
        left, top, panel_width, panel_height = 0, 0, thick, height
    else:
        left, top, panel_width, panel_height = 0, (0 if args.edge == "top" else height - thick), width, thick
    window = x.XCreateSimpleWindow(display, root, left, top, panel_width, panel_height, 0, 0, 0x303030)

    def atom(text):
        return x.XInternAtom(display, text.encode(), 0)

    def set_longs(prop, kind, values):
        data = (ctypes.c_long * len(values))(*values)
        x.XChangeProperty(display, window, atom(prop), kind, 32, PROP_MODE_REPLACE, data, len(values))

    set_longs("_NET_WM_WINDOW_TYPE", XA_ATOM, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    # left, right, top, bottom, then the start and end of each strip.
    if args.edge == "top":
        strut = [0, 0, thick, 0, 0, 0, 0, 0, 0, width - 1, 0, 0]
    elif args.edge == "left":
        strut = [thick, 0, 0, 0, 0, height - 1, 0, 0, 0, 0, 0, 0]
    else:
        strut = [0, 0, 0, thick, 0, 0, 0, 0, 0, 0, 0, width - 1]
    set_longs("_NET_WM_STRUT_PARTIAL", XA_CARDINAL, strut)
    set_longs("_NET_WM_STRUT", XA_CARDINAL, strut[:4])
    set_longs("_NET_WM_DESKTOP", XA_CARDINAL, [0xFFFFFFFF])
    # Its place and size are the user's (a manager leaves them as they are):
    # flags, x, y, width, height, then 13 fields left unset.
    hints = [US_POSITION | US_SIZE | P_POSITION | P_SIZE, left, top, panel_width, panel_height] + [0] * 13
    set_longs("WM_NORMAL_HINTS", XA_WM_SIZE_HINTS, hints)
    x.XMapWindow(display, window)
    x.XSync(display, 0)
    print("ready", flush=True)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
