#!/usr/bin/env python3
"""Drives a game window on an X display (an Xvfb one, usually) with real X input, through the XTEST extension,
and takes pictures of the screen: for checking by hand that the menus answer the keyboard and the mouse the way a
player's would. Needs only libX11 and libXtst, which SDL's X11 video already pulls in.

    DISPLAY=:77 tools/xdrive.py key Tab Tab Return sleep:2 click:480,330 shot:/tmp/menu.png

Steps, in order: `key NAME...` (X keysym names: Tab, Return, Left, Escape, space, ...) up to the next step word,
`click:X,Y` (the left button at screen pixels), `sleep:S` (seconds), `shot:FILE.png` (the whole screen).
"""
import ctypes
import struct
import sys
import time
import zlib

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def key(d, name):
    code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(name.encode()))
    if not code:
        sys.exit("xdrive: no key named %s" % name)
    for down in (1, 0):
        xtst.XTestFakeKeyEvent(d, code, down, 0)
        x11.XFlush(d)
        time.sleep(0.08)
    time.sleep(0.25)


def click(d, x, y):
    xtst.XTestFakeMotionEvent(d, -1, x, y, 0)
    x11.XFlush(d)
    time.sleep(0.15)
    for down in (1, 0):
        xtst.XTestFakeButtonEvent(d, 1, down, 0)
        x11.XFlush(d)
        time.sleep(0.1)
    time.sleep(0.3)


def shot(d, path):
    root = x11.XDefaultRootWindow(d)
    g = [ctypes.c_uint() for _ in range(7)]
    x11.XGetGeometry(d, root, *[ctypes.byref(v) for v in g])
    w, h = g[3].value, g[4].value
    image = ctypes.cast(x11.XGetImage(d, root, 0, 0, w, h, 0xFFFFFFFF, 2), ctypes.POINTER(XImage)).contents
    raw = ctypes.string_at(image.data, image.bytes_per_line * h)
    rows = []
    for y in range(h):
        line = raw[y * image.bytes_per_line:y * image.bytes_per_line + 4 * w]
        rgb = bytearray(3 * w)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def main(args):
    d = x11.XOpenDisplay(None)
    if not d:
        sys.exit("xdrive: no X display (set DISPLAY)")
    keys = False
    for a in args:
        if a == "key":
            keys = True
        elif a.startswith("click:"):
            keys = False
            x, y = a[6:].split(",")
            click(d, int(x), int(y))
        elif a.startswith("sleep:"):
            keys = False
            time.sleep(float(a[6:]))
        elif a.startswith("shot:"):
            keys = False
            shot(d, a[5:])
        elif keys:
            key(d, a)
        else:
            sys.exit("xdrive: what is %s? (key NAME..., click:X,Y, sleep:S, shot:FILE)" % a)


if __name__ == "__main__":
    main(sys.argv[1:])
