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

After the scan it checks the live view as a user would see it: the picture
of the first channel moves, the next-channel key brings another picture,
the guide key draws the guide over it and the back key returns to the
picture. It ends with status 1 when a check fails and 77 when Xvfb is
missing. WALK_DISPLAY chooses the display; by default Xvfb takes a free one.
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

    def screenshot(self, path):
        """Keeps the screen as a PNG file and returns its RGB bytes."""
        image = self.x11.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2).contents
        stride = image.bytes_per_line
        data = ctypes.string_at(image.data, stride * HEIGHT)
        rows = []
        for y in range(HEIGHT):
            line = data[y * stride:y * stride + WIDTH * 4]
            rgb = bytearray(WIDTH * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
        Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                               chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
        print("kept", path, flush=True)
        return b"".join(row[1:] for row in rows)


# The left part of the screen, which no overlay of the live view covers
# once its digit display has gone: rows 120 to 700, columns 0 to 700.
AREA = [(x, y) for y in range(120, 700, 10) for x in range(0, 700, 10)]


def lit_share(picture):
    """Share of the sampled pixels that are not black."""
    lit = sum(1 for x, y in AREA if max(picture[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]) > 24)
    return lit / len(AREA)


def changed_share(first, second):
    """Share of the sampled pixels that differ clearly between two pictures."""
    changed = 0
    for x, y in AREA:
        at = (y * WIDTH + x) * 3
        if max(abs(a - b) for a, b in zip(first[at:at + 3], second[at:at + 3])) > 40:
            changed += 1
    return changed / len(AREA)


def main():
    build = Path(sys.argv[1]).resolve()
    source = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[2] if len(sys.argv) > 2 else build / "test-output" / "xvfb-first-start").resolve()
    out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="orvik-first-start-"))
    library = work / "lib"
    (library / "locations").mkdir(parents=True)
    for item in (build / "lib").iterdir():
        if item.suffix == ".so" or ".so." in item.name:
            (library / item.name).symlink_to(item)
    shutil.copy(build / "lib" / "scan_conf.txt", library)
    for name in ("fullscan.txt", "sample-multiplexes.txt"):
        shutil.copy(build / "lib" / "locations" / name, library / "locations")
    (work / "data").mkdir()
    (work / "config").mkdir()

    if not shutil.which("Xvfb"):
        print("Xvfb is missing", flush=True)
        sys.exit(77)
    screen = ["-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"]
    display = os.environ.get("WALK_DISPLAY")
    if display:
        xvfb = subprocess.Popen(["Xvfb", display] + screen, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        # Xvfb picks a free display and writes its number to the pipe.
        reader, writer = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer)] + screen, pass_fds=(writer,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        with os.fdopen(reader) as answer:
            display = ":" + answer.readline().strip()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(work / "config"),
               ORVIK_TUNER="virtual", ORVIK_VIRTUAL_STICK_DIR=str(source / "data" / "multiplexes"))
    env.pop("WAYLAND_DISPLAY", None)
    program = None
    failed = False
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
        # The first channel plays on the live view, its card over the picture.
        time.sleep(15)
        live = x.screenshot(out / "11-live-view.png")
        time.sleep(2)
        later = x.screenshot(out / "12-live-view-later.png")
        x.key("Prior")
        time.sleep(12)
        following = x.screenshot(out / "13-next-channel.png")
        x.key("e")
        time.sleep(4)
        guide = x.screenshot(out / "14-guide.png")
        x.key("BackSpace")
        time.sleep(3)
        back = x.screenshot(out / "15-back-to-live.png")
        checks = [
            ("the live view shows a picture", lit_share(live) > 0.5),
            ("the picture moves", changed_share(live, later) > 0.002),
            ("the next channel shows another picture", changed_share(later, following) > 0.2),
            ("the guide is drawn over the picture", changed_share(following, guide) > 0.2),
            ("the back key returns to a picture", lit_share(back) > 0.5),
        ]
        for name, passed in checks:
            print(("ok     " if passed else "FAILED ") + name, flush=True)
            failed = failed or not passed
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
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
