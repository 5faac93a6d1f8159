#!/usr/bin/env python3
"""Sets the size of the X screen while programs run on it, as a user who
picks a smaller resolution does: through the RandR extension, with a mode of
that size added to the first output and its CRTC set to it. Xvfb takes such
a mode, so a test can change the screen under a running program.

    screen_size.py WIDTH HEIGHT

Written against libX11 and libXrandr through ctypes, so it needs nothing
beyond Python and the X libraries. Prints "WIDTHxHEIGHT" once the server has
the new size and keeps it until it is ended (the server gives a mode back
when the connection that made it closes); ends with 1 at once when it cannot
set it.
"""
import ctypes
import signal
import sys

P = ctypes.c_void_p
UL = ctypes.c_ulong


class Mode(ctypes.Structure):
    _fields_ = [("id", UL), ("width", ctypes.c_uint), ("height", ctypes.c_uint), ("dotClock", UL),
                ("hSyncStart", ctypes.c_uint), ("hSyncEnd", ctypes.c_uint), ("hTotal", ctypes.c_uint),
                ("hSkew", ctypes.c_uint), ("vSyncStart", ctypes.c_uint), ("vSyncEnd", ctypes.c_uint),
                ("vTotal", ctypes.c_uint), ("name", ctypes.c_char_p), ("nameLength", ctypes.c_uint),
                ("modeFlags", UL)]


class Resources(ctypes.Structure):
    _fields_ = [("timestamp", UL), ("configTimestamp", UL), ("ncrtc", ctypes.c_int),
                ("crtcs", ctypes.POINTER(UL)), ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(UL)),
                ("nmode", ctypes.c_int), ("modes", ctypes.POINTER(Mode))]


def main():
    if len(sys.argv) != 3:
        print("usage: screen_size.py WIDTH HEIGHT", file=sys.stderr)
        return 2
    width, height = int(sys.argv[1]), int(sys.argv[2])
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    r = ctypes.cdll.LoadLibrary("libXrandr.so.2")
    x.XOpenDisplay.restype = P
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XRootWindow.restype = UL
    x.XRootWindow.argtypes = [P, ctypes.c_int]
    x.XDefaultScreen.argtypes = [P]
    x.XSync.argtypes = [P, ctypes.c_int]
    x.XCloseDisplay.argtypes = [P]
    x.XDisplayWidth.argtypes = [P, ctypes.c_int]
    x.XDisplayHeight.argtypes = [P, ctypes.c_int]
    r.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
    r.XRRGetScreenResources.argtypes = [P, UL]
    r.XRRFreeScreenResources.argtypes = [ctypes.POINTER(Resources)]
    r.XRRCreateMode.restype = UL
    r.XRRCreateMode.argtypes = [P, UL, ctypes.POINTER(Mode)]
    r.XRRAddOutputMode.argtypes = [P, UL, UL]
    r.XRRSetCrtcConfig.argtypes = [P, ctypes.POINTER(Resources), UL, UL, ctypes.c_int, ctypes.c_int, UL,
                                   ctypes.c_ushort, ctypes.POINTER(UL), ctypes.c_int]
    r.XRRSetScreenSize.argtypes = [P, UL, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]

    display = x.XOpenDisplay(None)
    if not display:
        print("cannot open the X display", file=sys.stderr)
        return 1
    screen = x.XDefaultScreen(display)
    root = x.XRootWindow(display, screen)
    resources = r.XRRGetScreenResources(display, root)
    if not resources or resources.contents.ncrtc < 1 or resources.contents.noutput < 1:
        print("the X server has no RandR output to set", file=sys.stderr)
        return 1
    output = resources.contents.outputs[0]
    crtc = resources.contents.crtcs[0]
    r.XRRFreeScreenResources(resources)

    name = ("%dx%d" % (width, height)).encode()
    mode = Mode(width=width, height=height, dotClock=60 * width * height, hTotal=width, vTotal=height,
                name=name, nameLength=len(name))
    mode_id = r.XRRCreateMode(display, root, ctypes.byref(mode))
    r.XRRAddOutputMode(display, output, mode_id)
    resources = r.XRRGetScreenResources(display, root)
    outputs = (UL * 1)(output)
    # The CRTC is switched off while the screen changes size: a screen
    # smaller than the mode it shows is refused.
    rotation_normal = 1
    failed = r.XRRSetCrtcConfig(display, resources, crtc, 0, 0, 0, 0, rotation_normal, None, 0)
    # Millimetres at 96 dots per inch.
    r.XRRSetScreenSize(display, root, width, height, int(width * 25.4 / 96), int(height * 25.4 / 96))
    failed = failed or r.XRRSetCrtcConfig(display, resources, crtc, 0, 0, 0, mode_id, rotation_normal, outputs, 1)
    r.XRRFreeScreenResources(resources)
    x.XSync(display, 0)
    # A second connection reads the size the server has now (the first
    # keeps the size it was opened with).
    reader = x.XOpenDisplay(None)
    now = (x.XDisplayWidth(reader, screen), x.XDisplayHeight(reader, screen))
    x.XCloseDisplay(reader)
    if failed or now != (width, height):
        print("the screen stayed %dx%d" % now, file=sys.stderr)
        return 1
    print("%dx%d" % now, flush=True)
    # The server takes the mode back when the connection that made it
    # closes, and the screen its old size with it: the connection stays
    # open until the program is ended.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
