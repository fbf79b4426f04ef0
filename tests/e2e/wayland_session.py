"""A Wayland session of a test's own: Weston's headless back-end with
XWayland, its socket in the test's runtime directory, the screen of the size
the walks expect (walk.WIDTH x walk.HEIGHT) on a black desktop without the
panel. What it shows is taken with Weston's screenshooter (which Weston
serves to any client with --debug) and read back with ffmpeg.

Weston's headless back-end has no seat, so nothing has the keyboard and its
X window manager keeps the X focus empty: keys go to the program's topmost X
window as sent events (XSendEvent), which Qt's X11 platform takes as typed.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "xvfb-first-start"))

import walk  # noqa: E402

SOCKET = "orvik-test"
TOOLS = ("weston", "Xwayland", "weston-screenshooter", "ffmpeg")
START_TIMEOUT = 30

CONFIG = """[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
"""


class Error(Exception):
    pass


def missing_tools():
    return [tool for tool in TOOLS if not shutil.which(tool)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("key", KeyEvent), ("pad", ctypes.c_long * 24)]


KEY_PRESS, KEY_RELEASE = 2, 3
KEY_PRESS_MASK, KEY_RELEASE_MASK = 1 << 0, 1 << 1
IS_VIEWABLE = 2
# A window that fails between the query and its use is skipped, not fatal.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


class Session:
    """Weston and its XWayland, started at once; close() ends them."""

    def __init__(self, runtime, work, log):
        self.runtime, self.work = Path(runtime), Path(work)
        (self.work / "weston.ini").write_text(CONFIG)
        self.log = Path(log)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        env["XDG_RUNTIME_DIR"] = str(self.runtime)
        self.env = env
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", "--socket=" + SOCKET, "--use-pixman",
             "--width=%d" % walk.WIDTH, "--height=%d" % walk.HEIGHT, "--idle-time=0", "--debug",
             "--config=%s" % (self.work / "weston.ini"), "--log=%s" % self.log],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.x_display = self._wait_for_x_display()
        self.x = None

    def _wait_for_x_display(self):
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.weston.poll() is not None:
                raise Error("weston ended with status %d; its log: %s" % (self.weston.returncode, self.log))
            found = re.search(r"xserver listening on display (:\d+)", self.log.read_text(errors="replace")
                              if self.log.exists() else "")
            if found and (self.runtime / SOCKET).exists():
                return found.group(1)
            time.sleep(0.2)
        raise Error("weston did not listen within %d s; its log: %s" % (START_TIMEOUT, self.log))

    def program_environment(self, env):
        """A program's environment as a Wayland desktop gives it: the
        compositor's socket, the session type and XWayland's display; the
        platform left to the program."""
        env = dict(env, WAYLAND_DISPLAY=SOCKET, XDG_SESSION_TYPE="wayland", DISPLAY=self.x_display,
                   XDG_RUNTIME_DIR=str(self.runtime))
        env.pop("QT_QPA_PLATFORM", None)
        return env

    # The screen as Weston composes it.

    def screenshot(self, path):
        """Keeps what Weston shows as a PNG file and answers its pixels as
        24-bit RGB rows."""
        shots = Path(tempfile.mkdtemp(prefix="shot-", dir=self.work))
        try:
            subprocess.run(["weston-screenshooter"], cwd=shots, env=dict(self.env, WAYLAND_DISPLAY=SOCKET),
                           stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=30, check=True)
            taken = list(shots.glob("*.png"))
            if len(taken) != 1:
                raise Error("weston-screenshooter wrote %s" % [p.name for p in taken])
            shutil.move(str(taken[0]), str(path))
        finally:
            shutil.rmtree(shots, ignore_errors=True)
        rgb = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                             stdout=subprocess.PIPE, timeout=30, check=True).stdout
        if len(rgb) != walk.WIDTH * walk.HEIGHT * 3:
            raise Error("a screenshot of %d bytes, not %dx%d" % (len(rgb), walk.WIDTH, walk.HEIGHT))
        return rgb

    def grab(self):
        path = self.work / "grab.png"
        try:
            return self.screenshot(path)
        finally:
            path.unlink(missing_ok=True)

    # Keys, through XWayland.

    def _connect(self):
        if self.x is None:
            self.x = walk.Display(self.x_display)
            x11 = self.x.x11
            x11.XSetErrorHandler(ERROR_HANDLER)
            x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                       ctypes.POINTER(ctypes.c_uint)]
            x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
            x11.XFree.argtypes = [ctypes.c_void_p]
            x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                       ctypes.POINTER(Event)]
            x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        return self.x

    def _children(self, window):
        x = self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.x11.XQueryTree(x.display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            x.x11.XFree(children)
        return found

    def _viewable(self, window):
        attributes = WindowAttributes()
        if not self.x.x11.XGetWindowAttributes(self.x.display, window, ctypes.byref(attributes)):
            return None
        return attributes if attributes.map_state == IS_VIEWABLE else None

    def top_window(self):
        """The topmost viewable X window of at least half the screen's width
        (a program's window inside its frame from the window manager), or
        None."""
        x = self._connect()
        top = None
        # Bottom to top.
        for frame in self._children(x.root):
            attributes = self._viewable(frame)
            if attributes and attributes.width >= walk.WIDTH // 2:
                clients = [c for c in self._children(frame) if self._viewable(c)]
                top = clients[-1] if clients else frame
        return top

    def key(self, keysym):
        x = self._connect()
        window = self.top_window()
        if window is None:
            raise Error("no X window to send %s to" % keysym)
        code = x.x11.XKeysymToKeycode(x.display, x.x11.XStringToKeysym(keysym.encode()))
        for kind, mask in ((KEY_PRESS, KEY_PRESS_MASK), (KEY_RELEASE, KEY_RELEASE_MASK)):
            event = Event()
            event.key = KeyEvent(type=kind, send_event=1, display=x.display, window=window, root=x.root, x=1, y=1,
                                 x_root=1, y_root=1, keycode=code, same_screen=1)
            x.x11.XSendEvent(x.display, window, 1, mask, ctypes.byref(event))
            x.x11.XSync(x.display, 0)
            time.sleep(0.05)

    def close(self):
        if self.weston.poll() is None:
            self.weston.terminate()
            try:
                self.weston.wait(15)
            except subprocess.TimeoutExpired:
                self.weston.kill()
                self.weston.wait()
