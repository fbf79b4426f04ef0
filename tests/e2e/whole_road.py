#!/usr/bin/env python3
"""The whole road of a first start, as a user walks it: the program on an
empty data directory under Xvfb, keys pressed through the XTEST extension,
every step checked by what the screen shows (kept as PNG files) and by the
engine's databases.

    whole_road.py <build directory> <output directory>

Steps: the terms, the about and instruction pages, the sample location, the
scan, the first channel's picture, a channel change, the guide, back to the
picture, the power-off key. Exit status 77 (skipped) when Xvfb or the X
libraries are missing, except where CI=true: there they must be installed.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tools" / "xvfb-first-start"))

import walk  # noqa: E402

SKIPPED = 77
# Under the sanitizers on a loaded machine a start takes many seconds: every
# wait polls for what it waits for, these are only its bounds.
START_TIMEOUT = 90
STEP_TIMEOUT = 60


class Failure(Exception):
    pass


def missing_tools():
    missing = [tool for tool in ("Xvfb",) if not shutil.which(tool)]
    for library in ("X11", "Xtst"):
        try:
            walk.ctypes.CDLL(walk.ctypes.util.find_library(library) or "lib%s.so.6" % library)
        except OSError:
            missing.append("lib" + library)
    return missing


def wait_for(predicate, what, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.5)


def changed_share(a, b, step=7):
    """The share of sampled pixels that differ between two grabs."""
    pixels = len(a) // 3
    changed = sum(1 for p in range(0, pixels, step) if a[p * 3:p * 3 + 3] != b[p * 3:p * 3 + 3])
    return changed / (pixels // step)


def colours(rgb, box, step=9):
    """Distinct colours (in steps of 32) sampled in a box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    seen = set()
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            at = (y * walk.WIDTH + x) * 3
            seen.add((rgb[at] >> 5, rgb[at + 1] >> 5, rgb[at + 2] >> 5))
    return len(seen)


def bright_share(rgb, box, step=3):
    """The share of near-white pixels in the box: text on the guide's dark cells."""
    x0, y0, x1, y1 = box
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(1 for p in pixels if min(p) > 200) / len(pixels)


def brightness(rgb, box, step=5):
    x0, y0, x1, y1 = box
    values = [sum(rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]) / 3
              for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(values) / len(values)


class Road:
    def __init__(self, build, out, work, display):
        self.build, self.out, self.work = build, out, work
        self.x = walk.Display(display)
        self.shots = 0
        self.log_path = out / "orvik.log"

    def shot(self, name):
        self.shots += 1
        return self.x.screenshot(self.out / ("%02d-%s.png" % (self.shots, name)))

    def settled(self, quiet=1.5):
        """The screen once it stayed the same for a while (pages, not video)."""
        last = [self.x.grab()]

        def still():
            time.sleep(quiet)
            now = self.x.grab()
            same = now == last[0]
            last[0] = now
            return same
        wait_for(still, "a still screen")
        return last[0]

    def log(self):
        return self.log_path.read_text(errors="replace")

    def pictures(self):
        return self.log().count("umc session: first picture")

    def database(self, name):
        path = self.work / "data" / name
        if not path.exists():
            return None
        return sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)

    def query(self, name, sql):
        db = self.database(name)
        if db is None:
            return []
        try:
            return db.execute(sql).fetchall()
        except sqlite3.OperationalError:
            return []  # not made yet
        finally:
            db.close()

    def setting(self, key):
        for conf in (self.work / "config").rglob("*.conf"):
            for line in conf.read_text(errors="replace").splitlines():
                if line.startswith(key + "="):
                    return line.split("=", 1)[1]
        return None


def walk_road(road, program):
    x = road.x
    # The terms: the start screen, then the first-run pages over it.
    def first_window():
        if program.poll() is not None:
            raise Failure("the program ended with status %d before its first window" % program.returncode)
        return colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 4
    wait_for(first_window, "the first window", START_TIMEOUT)
    terms = road.settled()
    road.shot("terms")
    if road.setting("general\\eula-accepted") == "true":
        raise Failure("the terms count as accepted before the user accepted them")
    x.key("Return")
    # A key pressed as the first window appears may come before the window
    # has the keyboard: one more press when nothing came of the first.
    try:
        wait_for(lambda: road.setting("general\\eula-accepted") == "true", "the accepted terms", 10)
    except Failure:
        if changed_share(x.grab(), terms) > 0.01:
            raise
        x.key("Return")
        wait_for(lambda: road.setting("general\\eula-accepted") == "true", "the accepted terms in the settings")
    # The about page and the five instruction pages, each a page of its own.
    previous = terms
    for name in ["about"] + ["instructions-%d" % n for n in range(1, 6)]:
        wait_for(lambda: changed_share(x.grab(), previous) > 0.01, "the %s page" % name)
        previous = road.settled()
        road.shot(name)
        x.key("Return")

    # The location page, once the receiver is found: "Full Scan" is chosen,
    # the next cell is "Sample multiplexes"; the next-channel key continues.
    wait_for(lambda: changed_share(x.grab(), previous) > 0.01, "the location page")
    location = road.settled()
    road.shot("location")
    x.key("Right")
    wait_for(lambda: changed_share(x.grab(), location) > 0.001, "the sample location chosen")
    road.shot("location-chosen")
    x.key("Prior")

    # The scan finds the six services of the two sample multiplexes.
    time.sleep(2)
    road.shot("scan")
    wait_for(lambda: len(road.query("provider_1.dat", "select id from program")) == 6,
             "six services in the provider's database", STEP_TIMEOUT * 2)
    multiplexes = road.query("provider_1.dat", "select frequency from multiplex order by frequency")
    if [m[0] for m in multiplexes] != [473142857, 521142857]:
        raise Failure("the scan stored the multiplexes %s" % multiplexes)

    # The first channel plays: its decoder shows a picture and the screen
    # shows the sample's test pattern (many colours, where a view has few).
    wait_for(lambda: road.pictures() >= 1, "the first channel's first picture", STEP_TIMEOUT * 2)
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "the picture on the screen")
    first = road.shot("live-first-channel")
    # The picture moves (the decoder goes on), it is not a still frame.
    wait_for(lambda: changed_share(x.grab(), first) > 0.005, "a moving picture")
    first_channel = wait_for(lambda: road.query("ce_db.dat", "select value from system_string_property "
                                                "where key = 'system.last_shown_service'"),
                             "the channel shown in the engine's database")[0][0]

    # Channel change: the next channel's own picture.
    x.key("Prior")
    wait_for(lambda: road.pictures() >= 2, "the next channel's first picture")
    wait_for(lambda: changed_share(x.grab(), first) > 0.5, "the next channel's picture on the screen")
    road.shot("live-next-channel")
    wait_for(lambda: road.query("ce_db.dat", "select value from system_string_property where key = "
                                "'system.last_shown_service' and value != '%s'" % first_channel.replace("'", "''")),
             "the next channel in the engine's database")

    # The guide over the picture: its dark grid, no test pattern.
    x.key("e")
    wait_for(lambda: brightness(x.grab(), (0, 150, walk.WIDTH, walk.HEIGHT)) < 60, "the programme guide")
    # The programmes of the channel being watched fill their column within
    # seconds of the guide opening.
    wait_for(lambda: bright_share(x.grab(), (70, 150, 760, walk.HEIGHT)) > 0.01, "programmes in the guide")
    road.settled()
    road.shot("guide")
    events = road.query("provider_1.dat", "select count(*) from events")[0][0]
    if events == 0:
        raise Failure("no programme in the provider's database")

    # Reminders and recordings are set from the programme card's menu and
    # played back in the playback view: those steps wait for the card
    # factory and the playback view; the road goes back to the picture.
    for step in ("set a reminder", "record a programme due now", "stop the recording", "play the recording back"):
        print("PENDING:", step, "(waits for the programme card and the playback view)", flush=True)
    if road.query("recorder.dat", "select count(*) from recording")[0][0] != 0:
        raise Failure("a recording exists that nobody asked for")

    x.key("BackSpace")
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "the picture again")
    road.shot("live-again")

    # The power-off key ends the program, cleanly.
    x.key("Escape")
    try:
        status = program.wait(STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the power-off key")
    if status != 0:
        raise Failure("the program ended with status %d" % status)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: whole_road.py <build directory> <output directory>")
    build = Path(sys.argv[1]).resolve()
    out = Path(sys.argv[2]).resolve()
    missing = missing_tools()
    if missing:
        message = "whole road: %s missing (tools/install-deps installs it)" % ", ".join(missing)
        if os.environ.get("CI") == "true":
            print("FAILED:", message, flush=True)
            return 1
        print("SKIPPED:", message, flush=True)
        return SKIPPED
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    # Multiplexes whose week of guide holds today.
    multiplexes = subprocess.run([str(SOURCE / "tools" / "sample-multiplexes" / "current-multiplexes"), str(build)],
                                 check=True, stdout=subprocess.PIPE, text=True).stdout.strip()

    work = Path(tempfile.mkdtemp(prefix="orvik-whole-road-"))
    library = walk.prepare_library(build, work)
    (work / "data").mkdir()
    (work / "config").mkdir()
    # A runtime directory of its own: the single-instance channel lives there,
    # so a program started elsewhere by the same user is not this one.
    (work / "runtime").mkdir(mode=0o700)
    # Qt's D-Bus connection keeps a buffer to the end.
    (work / "lsan.supp").write_text("leak:libdbus-1.so\n")
    # libxkbcommon reads its keymap names with strndup over unterminated
    # buffers, which is sound but fails ASan's strict string checks.
    asan = os.environ.get("ASAN_OPTIONS", "")
    asan = (asan + ":" if asan else "") + "strict_string_checks=0"
    xvfb, display = walk.start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(work / "config"),
               XDG_DATA_HOME=str(work / "share"), XDG_RUNTIME_DIR=str(work / "runtime"), ORVIK_TUNER="virtual", ORVIK_VIRTUAL_STICK_DIR=multiplexes,
               ORVIK_UMC_AUDIO="null", LSAN_OPTIONS="suppressions=%s" % (work / "lsan.supp"),
               ASAN_OPTIONS=asan)
    env.pop("WAYLAND_DISPLAY", None)
    # No test talks to the machine's own buses.
    env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=%s" % (work / "no-bus")
    program = None
    status = 1
    try:
        road_log = open(out / "orvik.log", "w")
        program = subprocess.Popen([str(build / "bin" / "orvik"), "-c", "WholeRoad", "-p", "WholeRoad",
                                    "-d", str(work / "data"), "-l", str(library),
                                    "-t", str(build / "bin" / "themes" / "default") + "/"],
                                   env=env, stdout=road_log, stderr=subprocess.STDOUT)
        road = Road(build, out, work, display)
        walk_road(road, program)
        print("whole road: passed; screenshots in", out, flush=True)
        status = 0
    except Failure as failure:
        print("FAILED:", failure, flush=True)
        try:
            road.shot("failed")
        except Exception:
            pass
        print("the program's log:", out / "orvik.log", flush=True)
        road_log.flush()
        lines = (out / "orvik.log").read_text(errors="replace").splitlines()
        print("its last lines:", *lines[-40:], sep="\n> ", flush=True)
    finally:
        if program and program.poll() is None:
            program.terminate()
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
