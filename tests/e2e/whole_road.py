#!/usr/bin/env python3
"""The whole road of a first start, as a user walks it: the program on an
empty data directory under Xvfb, keys pressed through the XTEST extension,
every step checked by what the screen shows (kept as PNG files) and by the
engine's databases.

    whole_road.py <build directory> <output directory>

Steps: the terms, the about and instruction pages, the sample location, the
scan, the first channel's picture, a channel change, the guide, a reminder
set from a programme's card in the guide, back to the picture, recording the
programme on now from its card, stopping it, playing it from the recordings
view, the power-off key. Exit status 77 (skipped) when Xvfb or the X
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


# Inside the live view's card, bottom right; the test pattern under it has
# no dark pixels, the card's background is dark.
LIVE_CARD_BOX = (800, 270, 1200, 400)


def dark_share(rgb, box, step=6):
    x0, y0, x1, y1 = box
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(1 for p in pixels if max(p) < 70) / len(pixels)


def live_card(road):
    """Shows the live card: the info key shows it, or first hides a bar."""
    def shown():
        return dark_share(road.x.grab(), LIVE_CARD_BOX) > 0.6
    for _ in range(3):
        if shown():
            return
        road.x.key("Return")
        try:
            wait_for(shown, "the programme card", STEP_TIMEOUT // 3)
            return
        except Failure:
            pass
    raise Failure("no programme card over the picture")


# The programme's times on the live card ("12:15 - 13:30 (1 h 15 min)"): a
# card without a programme leaves the line empty.
LIVE_CARD_TIMES_BOX = (787, 336, 1100, 356)


def card_shows_programme(road):
    x0, y0, x1, y1 = LIVE_CARD_TIMES_BOX
    rgb = road.x.grab()
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1) for x in range(x0, x1, 2)]
    return sum(1 for p in pixels if min(p) > 100) / len(pixels) > 0.01


def programme_card(road):
    """The live card with the programme on now. The watched channel's
    programmes can reach the screens after the card was made: the card is
    opened again (each opening reads the channel's programme on now)."""
    x = road.x
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        live_card(road)
        try:
            wait_for(lambda: card_shows_programme(road), "the programme on the card", 5)
            return
        except Failure:
            if time.monotonic() > deadline:
                raise Failure("the live card shows no programme")
        road.shot("live-card-without-programme")
        x.key("BackSpace")
        wait_for(lambda: dark_share(x.grab(), LIVE_CARD_BOX) < 0.1, "the card gone")


def recordings(road):
    return road.query("recorder.dat", "select name, filename, is_timer, is_recording from recording")


def recording_file(road, name):
    path = Path(name)
    return path if path.is_absolute() else road.work / "data" / path


def steady_size(path, quiet=3.0):
    """The file's size once it stayed the same for a while."""
    last = [path.stat().st_size if path.exists() else -1]

    def still():
        time.sleep(quiet)
        now = path.stat().st_size if path.exists() else -1
        same = now == last[0] and now > 0
        last[0] = now
        return same
    wait_for(still, "the recording's file to stop growing", STEP_TIMEOUT)
    return last[0]


def clear_of_programme_ends(road, margin=60):
    """Waits out a programme end close ahead: the card would show the next
    programme when the stop is pressed."""
    # The guide's times are stored in the broadcast's local time.
    offsets = road.query("provider_1.dat", "select local_time_offset from multiplex_terrestrial "
                         "where local_time_offset is not null")
    now = int(time.time()) + (offsets[0][0] if offsets else 0)
    ends = road.query("provider_1.dat", "select min(end_time) from events where start_time <= %d and end_time > %d"
                      % (now, now))
    end = ends[0][0] if ends else None
    if isinstance(end, int) and end - now < margin:
        print("waiting %d s for a programme end to pass" % (end - now + 2), flush=True)
        time.sleep(end - now + 2)


def record_programme(road):
    """The live card of the programme on now; its third button records it,
    the same button stops the recording."""
    x = road.x
    clear_of_programme_ends(road)
    programme_card(road)
    road.shot("live-card")
    x.key("b")
    # The recorder's row: a timer (is_timer 1) while it captures, a finished
    # recording (is_timer 0) after; is_recording 1 for both.
    # The row comes first, marked recording once the capture runs.
    wait_for(lambda: any(row[3] == 1 for row in recordings(road)), "a recording in the recorder's database")
    rows = recordings(road)
    name, filename, _, is_recording = rows[0]
    if len(rows) != 1 or is_recording != 1 or not filename:
        raise Failure("one press of record made the recordings %s" % rows)
    path = recording_file(road, filename)
    first = wait_for(lambda: path.exists() and path.stat().st_size > 0 and path.stat().st_size,
                     "the recording's file %s" % path)
    wait_for(lambda: path.stat().st_size > first, "the recording's file to grow")
    road.shot("recording")
    print("recording %r into %s" % (name, path), flush=True)

    # Stop: the started recording's notice goes with the back key; the card
    # again, its record button now stops.
    x.key("BackSpace")
    wait_for(lambda: dark_share(x.grab(), LIVE_CARD_BOX) < 0.1, "the notice gone")
    programme_card(road)
    road.shot("live-card-recording")
    x.key("b")
    size = steady_size(path)
    rows = wait_for(lambda: road.query("recorder.dat", "select name, filename, is_timer, is_recording "
                                       "from recording where is_timer = 0"), "the finished recording's row")
    if len(recordings(road)) != 1 or rows[0][1] != filename or rows[0][3] != 1:
        raise Failure("after the stop the recorder holds %s" % recordings(road))
    if path.stat().st_size != size:
        raise Failure("the recording's file grows after the stop")
    road.shot("recording-stopped")


def play_recording(road):
    """The view bar's recordings button, the recording's card, its play button."""
    x = road.x
    x.key("BackSpace")
    wait_for(lambda: dark_share(x.grab(), LIVE_CARD_BOX) < 0.1, "the card gone")
    live = x.grab()
    x.key("Down")
    wait_for(lambda: changed_share(x.grab(), live) > 0.03, "the view bar")
    road.shot("view-bar")
    x.key("Right")
    x.key("Return")
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) < 40, "the recordings view")
    x.key("Down")
    view = road.settled()
    road.shot("recordings")
    x.key("Return")
    wait_for(lambda: changed_share(x.grab(), view) > 0.02, "the recording's card")
    road.settled()
    road.shot("recording-card")
    pictures = road.pictures()
    x.key("b")
    wait_for(lambda: road.pictures() > pictures, "the recording's first picture", STEP_TIMEOUT * 2)
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "the recording on the screen")
    played = road.shot("playback")
    wait_for(lambda: changed_share(x.grab(), played) > 0.005, "the recording moving")


def selected_cell_share(rgb, box=(0, 150, 256, walk.HEIGHT), step=4):
    """The share of the guide's selection colour in the first channel's
    column: the cell whose card is open is filled with it."""
    x0, y0, x1, y1 = box
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(1 for r, g, b in pixels if b > 180 and g > 130 and r < 90) / len(pixels)


def guide_card(road):
    """Return on the focused cell until its card opens: a press that comes
    while the guide rebuilds its table for newly arrived programmes finds no
    programme under the focus."""
    x = road.x
    for _ in range(4):
        x.key("Return")
        try:
            wait_for(lambda: selected_cell_share(x.grab()) > 0.05, "the programme's card", 10)
            return
        except Failure:
            road.settled()
    raise Failure("no card opens on the focused programme of the guide")


def set_reminder(road):
    """In the guide: the next programme of the focused channel, its card and
    the card's reminder button (the fourth: the "n" key). A programme on now,
    or one that starts within the reminder's lead time, has no reminder
    button: then the one after."""
    x = road.x
    reminders = "select content_id from avcontent where reminder = 1"
    for _ in range(3):
        before = road.settled()
        x.key("Down")
        wait_for(lambda: changed_share(x.grab(), before) > 0.002, "the next programme focused")
        road.settled()
        guide_card(road)
        road.settled()
        road.shot("guide-card")
        x.key("n")
        try:
            rows = wait_for(lambda: road.query("ce_db.dat", reminders), "the reminder in the engine's database", 10)
            break
        except Failure:
            card = x.grab()
            x.key("BackSpace")  # the card
            wait_for(lambda: changed_share(x.grab(), card) > 0.05, "the card gone")
    else:
        raise Failure("no programme of the guide took a reminder")
    road.shot("reminder-set")
    if len(rows) != 1:
        raise Failure("one press of the reminder button set the reminders %s" % rows)
    if not road.query("provider_1.dat", "select start_time from events where id = %d" % int(rows[0][0])):
        raise Failure("the reminder is for no programme of the guide: %s" % rows)
    # Its note goes with the back key; the guide stays.
    note = x.grab()
    x.key("BackSpace")
    wait_for(lambda: changed_share(x.grab(), note) > 0.02, "the reminder's note gone")
    road.settled()
    road.shot("guide-reminded")


# The terms' text on the page's left; the start screen under the page shows
# nothing bright there.
TERMS_TEXT_BOX = (20, 110, 770, 510)


def accept_terms(road, program):
    """The first window, the terms page over the start screen, accepted with
    Return: the accepted terms reach the settings. Answers the page's grab."""
    x = road.x

    def first_window():
        if program.poll() is not None:
            raise Failure("the program ended with status %d before its first window" % program.returncode)
        return colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 4
    wait_for(first_window, "the first window", START_TIMEOUT)
    # The window can be mapped black, then show the start screen, for a
    # while before the terms page: its text is the first on the screen.
    terms = wait_for(lambda: (lambda still: still if bright_share(still, TERMS_TEXT_BOX) > 0.01 else None)(
        road.settled()), "the terms page")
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
    return terms


def walk_road(road, program):
    x = road.x
    terms = accept_terms(road, program)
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
    if road.query("ce_db.dat", "select count(*) from avcontent where reminder = 1") not in ([], [(0,)]):
        raise Failure("a reminder exists that nobody asked for")
    set_reminder(road)

    x.key("BackSpace")
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "the picture again")
    road.shot("live-again")

    if road.query("recorder.dat", "select count(*) from recording")[0][0] != 0:
        raise Failure("a recording exists that nobody asked for")

    record_programme(road)
    play_recording(road)

    # The power-off key ends the program, cleanly.
    x.key("Escape")
    try:
        status = program.wait(STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the power-off key")
    if status != 0:
        raise Failure("the program ended with status %d" % status)


def program_environment(work, display):
    """The program's environment on the display: settings, user data and the
    single-instance channel in the work folder, none of the machine's buses,
    the virtual stick, no sound."""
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
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(work / "config"),
               XDG_DATA_HOME=str(work / "share"), XDG_RUNTIME_DIR=str(work / "runtime"), ORVIK_TUNER="virtual",
               ORVIK_UMC_AUDIO="null", LSAN_OPTIONS="suppressions=%s" % (work / "lsan.supp"),
               ASAN_OPTIONS=asan)
    env.pop("WAYLAND_DISPLAY", None)
    # No test talks to the machine's own buses.
    env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=%s" % (work / "no-bus")
    return env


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
    xvfb, display = walk.start_xvfb()
    env = program_environment(work, display)
    env["ORVIK_VIRTUAL_STICK_DIR"] = multiplexes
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
