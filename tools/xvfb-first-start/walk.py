#!/usr/bin/env python3
"""Walks a first start of the program under Xvfb and keeps a screenshot of
each step: the terms, the about page, the five instruction pages, the
location page, the channel scan and the live view.

    tools/xvfb-first-start/walk.py <build directory> [<output directory>]

The program starts on an empty data directory and empty user settings, with
the virtual stick playing data/multiplexes and a library directory that
offers only the locations "Full Scan" and "Sample multiplexes". Keys go in
through the XTEST extension; pictures are read from the screen with
XGetImage. Needs Xvfb, libX11 and libXtst; standard library otherwise.
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

WIDTH, HEIGHT = 1280, 720


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Display:
    def __init__(self, name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = None
        for _ in range(100):
            self.display = self.x11.XOpenDisplay(name.encode())
            if self.display:
                break
            time.sleep(0.1)
        if not self.display:
            raise SystemExit("cannot open display " + name)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
            self.x11.XFlush(self.display)
            time.sleep(0.05)

    def grab(self):
        """The screen as 24-bit RGB rows."""
        image = self.x11.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)
        stride = image.contents.bytes_per_line
        data = ctypes.string_at(image.contents.data, stride * HEIGHT)
        self.x11.XDestroyImage(image)
        rgb = bytearray(WIDTH * 3 * HEIGHT)
        for y in range(HEIGHT):
            line = data[y * stride:y * stride + WIDTH * 4]
            row = y * WIDTH * 3
            rgb[row:row + WIDTH * 3:3] = line[2::4]
            rgb[row + 1:row + WIDTH * 3:3] = line[1::4]
            rgb[row + 2:row + WIDTH * 3:3] = line[0::4]
        return bytes(rgb)

    def screenshot(self, path):
        """Keeps the screen as a PNG file and answers its pixels."""
        rgb = self.grab()
        write_png(path, rgb)
        print("kept", path, flush=True)
        return rgb


def write_png(path, rgb):
    rows = b"".join(b"\0" + rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3] for y in range(HEIGHT))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                           chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def start_xvfb():
    """An Xvfb of the walk's screen size on a free display: (process, name)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as answer:
        number = answer.readline().strip()
    if not number:
        xvfb.wait()
        raise SystemExit("Xvfb did not start")
    return xvfb, ":" + number


def prepare_library(build, work):
    """A library directory of the build's libraries that offers only the
    locations "Full Scan" and "Sample multiplexes"."""
    library = work / "lib"
    (library / "locations").mkdir(parents=True)
    for item in (build / "lib").iterdir():
        if item.suffix == ".so" or ".so." in item.name:
            (library / item.name).symlink_to(item)
    shutil.copy(build / "lib" / "scan_conf.txt", library)
    for name in ("fullscan.txt", "sample-multiplexes.txt"):
        shutil.copy(build / "lib" / "locations" / name, library / "locations")
    return library


def main():
    build = Path(sys.argv[1]).resolve()
    source = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[2] if len(sys.argv) > 2 else build / "test-output" / "xvfb-first-start").resolve()
    out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="orvik-first-start-"))
    library = prepare_library(build, work)
    (work / "data").mkdir()
    (work / "config").mkdir()

    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(work / "config"),
               ORVIK_TUNER="virtual", ORVIK_VIRTUAL_STICK_DIR=str(source / "data" / "multiplexes"))
    env.pop("WAYLAND_DISPLAY", None)
    program = None
    try:
        x = Display(display)
        log = open(out / "orvik.log", "w")
        program = subprocess.Popen([str(build / "bin" / "orvik"), "-c", "FirstStart", "-p", "FirstStartWalk",
                                    "-d", str(work / "data"), "-l", str(library),
                                    "-t", str(build / "bin" / "themes" / "default") + "/"],
                                   env=env, stdout=log, stderr=subprocess.STDOUT)
        time.sleep(float(os.environ.get("WALK_START_WAIT", "15")))
        steps = ["terms", "about"] + ["instructions-%d" % n for n in range(1, 6)]
        for number, step in enumerate(steps, start=1):
            x.screenshot(out / ("%02d-%s.png" % (number, step)))
            x.key("Return")
            time.sleep(2)
        # The location page: the receiver is found meanwhile.
        time.sleep(8)
        x.screenshot(out / "08-location.png")
        # "Full Scan" is chosen; the next cell is "Sample multiplexes".
        x.key("Right")
        time.sleep(1)
        x.screenshot(out / "09-location-chosen.png")
        # Continue: the right button is pressed by the next-channel key.
        x.key("Prior")
        # The two sample multiplexes scan in a few seconds.
        for tenth in range(5, 80, 5):
            time.sleep(0.5)
            x.screenshot(out / ("10-scan-%04.1fs.png" % (tenth / 10)))
        # The first channel plays on the live view; without a picture
        # source under Xvfb its video area stays black.
        time.sleep(15)
        x.screenshot(out / "11-live-view.png")
    finally:
        if program:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                program.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
