#!/usr/bin/env python3
"""The whole road of a first start, as a user walks it: the program on an
empty data directory under Xvfb, keys pressed through the XTEST extension,
every step checked by what the screen shows (kept as PNG files) and by the
engine's databases.

    whole_road.py <build directory> <output directory>

Steps: the terms, the about and instruction pages, the location page with
the real list of locations (its last row and back, "Full Scan"), the scan,
the first channel's picture, live TV paused and resumed with one press each,
a channel change, the guide, a reminder set from a programme's card in the
guide, back to the picture, recording the programme on now from its card,
stopping it, playing it from the recordings view to its end and back,
parental control switched on in the settings and a new channel search from
them, the power-off key; then a second start at the reminder's time, where
the reminder fires at once, and the power-off key again. Exit status 77
(skipped) when Xvfb, tesseract, the X libraries or libfaketime are missing,
except where CI=true: there they must be installed.

The program's clock is set with libfaketime, as the tests inside the program
set the engine's: the first start at a fixed time of the sample multiplexes'
week of guide (a programme with more than an hour left is on), the second
within the reminder's lead time before its programme.
"""
import datetime
import os
import re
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


# libfaketime sets the program's clocks (Debian's faketime package).
FAKETIME_LIBRARIES = ("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1")


def faketime_library():
    return next((path for path in FAKETIME_LIBRARIES if Path(path).exists()), None)


def missing_tools():
    missing = [tool for tool in ("Xvfb", "tesseract") if not shutil.which(tool)]
    for library in ("X11", "Xtst"):
        try:
            walk.ctypes.CDLL(walk.ctypes.util.find_library(library) or "lib%s.so.6" % library)
        except OSError:
            missing.append("lib" + library)
    if not faketime_library():
        missing.append("libfaketime")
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
        # The program's clock: set at its start, running on from there.
        self.clock_start = None
        self.started_at = None

    def now(self):
        """The program's clock, in seconds since the epoch."""
        return self.clock_start.timestamp() + (time.monotonic() - self.started_at)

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
# A notice's card ("Reminder", its programme, "starts soon").
REMINDER_CARD_BOX = (780, 510, 1220, 605)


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


def local_offset(road):
    """Seconds the guide's times (the broadcast's local time) lie from UTC."""
    offsets = road.query("provider_1.dat", "select local_time_offset from multiplex_terrestrial "
                         "where local_time_offset is not null")
    return offsets[0][0] if offsets else 0


def watched_programme_left(road):
    """Seconds left of the programme on now of the channel watched."""
    name = road.query("ce_db.dat", "select value from system_string_property where key = 'system.last_shown_service'")
    if not name:
        return None
    now = int(road.now()) + local_offset(road)
    ends = road.query("provider_1.dat", "select e.end_time from events e join program_text t on t.fk_program_id = "
                      "e.fk_program_id where t.name = '%s' and e.start_time <= %d and e.end_time > %d"
                      % (name[0][0].replace("'", "''"), now, now))
    return ends[0][0] - now if ends else None


def record_programme(road):
    """The live card of the programme on now; its third button records it,
    the same button stops the recording."""
    x = road.x
    # The clock is set: the programme on now has more than enough time left
    # for the recording and its stop, whatever the machine's pace.
    left = watched_programme_left(road)
    if left is None or left < 20 * 60:
        raise Failure("the programme on now has %s s left, too little to record it" % left)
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
    recording_shown(road)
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
    starts = road.query("provider_1.dat", "select start_time from events where id = %d" % int(rows[0][0]))
    if not starts:
        raise Failure("the reminder is for no programme of the guide: %s" % rows)
    # Its note goes with the back key; the guide stays.
    note = x.grab()
    x.key("BackSpace")
    wait_for(lambda: changed_share(x.grab(), note) > 0.02, "the reminder's note gone")
    road.settled()
    road.shot("guide-reminded")
    # The programme's start, UTC.
    return starts[0][0] - local_offset(road)


def window_shown(road, program):
    """The program's first window (it can be mapped black for a while)."""
    def shown():
        if program.poll() is not None:
            raise Failure("the program ended with status %d before its first window" % program.returncode)
        return colours(road.x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 4
    wait_for(shown, "the first window", START_TIMEOUT)


def first_window(road, program):
    """The program's first window, then its first page."""
    window_shown(road, program)
    return wait_for(lambda: (lambda still: still if colours(still, (0, 0, walk.WIDTH, walk.HEIGHT)) > 4 else None)(
        road.settled()), "the first page")


def box_pixels(rgb, box):
    x0, y0, x1, y1 = box
    return b"".join(rgb[(y * walk.WIDTH + x0) * 3:(y * walk.WIDTH + x1) * 3] for y in range(y0, y1))


# A point of the "Full Scan" cell, beside its icon.
FULL_SCAN_CELL = (40, 180)


def location_page(road, previous):
    """The location page, once the receiver is found, with the real list of
    locations: one Up wraps to the last row and the page scrolls to it, one
    Down wraps back to "Full Scan", which the sample multiplexes answer; the
    next-channel key continues."""
    x = road.x
    wait_for(lambda: changed_share(x.grab(), previous) > 0.01, "the location page")
    location = road.settled()
    road.shot("location")
    count = len(list((road.library / "locations").glob("*.txt")))
    if count < 2000:
        raise Failure("the location page offers %d locations, not the real list" % count)
    x.key("Up")
    wait_for(lambda: changed_share(x.grab(), location) > 0.1, "the last row of locations in sight")
    last_row = road.settled()
    road.shot("location-last-row")
    x.key("Down")
    wait_for(lambda: changed_share(x.grab(), last_row) > 0.1, "the first row in sight again")
    first_row = road.settled()
    road.shot("location-full-scan")
    # The table as at the start, "Full Scan" selected (its colour is that of
    # a focused table now); the continue button's look is not the question.
    rest_of_table = (200, 80, 990, walk.HEIGHT)
    r, g, b = first_row[(FULL_SCAN_CELL[1] * walk.WIDTH + FULL_SCAN_CELL[0]) * 3:][:3]
    if box_pixels(first_row, rest_of_table) != box_pixels(location, rest_of_table) or b < r + 60:
        raise Failure("Down from the last row did not come back to the first row and \"Full Scan\"")
    x.key("Prior")


# Where the picture shows on the live view, clear of the card and the bars.
PICTURE_BOX = (0, 0, 760, 600)
# The digits of a channel number being typed, top left.
NUMBER_BOX = (11, 11, 211, 71)


def picture_area(rgb, box=PICTURE_BOX):
    x0, y0, x1, y1 = box
    return b"".join(rgb[(y * walk.WIDTH + x0) * 3:(y * walk.WIDTH + x1) * 3] for y in range(y0, y1, 4))


def held_picture(road, quiet=2.0):
    """A picture (many colours) that stays exactly the same for a while."""
    x = road.x
    first = x.grab()
    if colours(first, PICTURE_BOX) <= 40:
        return None
    time.sleep(quiet)
    return first if picture_area(x.grab()) == picture_area(first) else None


def moving_picture(road, quiet=1.0):
    x = road.x
    first = x.grab()
    time.sleep(quiet)
    now = x.grab()
    return colours(now, PICTURE_BOX) > 40 and picture_area(now) != picture_area(first)


def hide_cards(road):
    x = road.x
    for _ in range(3):
        if dark_share(x.grab(), LIVE_CARD_BOX) < 0.1:
            return
        x.key("BackSpace")
        try:
            wait_for(lambda: dark_share(x.grab(), LIVE_CARD_BOX) < 0.1, "the card gone", 10)
        except Failure:
            pass


def pause_live(road):
    """One press of pause holds live television (picture and sound), one more
    goes on from there."""
    x = road.x
    hide_cards(road)
    wait_for(lambda: moving_picture(road), "live television moving")
    x.key("space")
    wait_for(lambda: held_picture(road), "the picture held after one press of pause")
    road.shot("live-paused")
    x.key("space")
    wait_for(lambda: moving_picture(road), "the picture going on after one more press")
    road.shot("live-resumed")


def shown_service(road):
    rows = road.query("ce_db.dat", "select value from system_string_property where key = 'system.last_shown_service'")
    return rows[0][0] if rows else None


def pause_from_every_state(road):
    """Live television paused with one press of the space bar whatever shows
    over it (the channel strip, the card a channel change shows, a channel
    number being typed, which the pause drops), one more goes on; no
    channel changes."""
    x = road.x
    channel = None
    # (name, key that brings it or None, whether it shows, hide what shows first)
    states = [("strip", "Up", lambda rgb, before: changed_share(rgb, before) > 0.03, True),
              ("card", None, lambda rgb, before: dark_share(rgb, LIVE_CARD_BOX) > 0.6, False),
              ("number", "3", lambda rgb, before: box_pixels(rgb, NUMBER_BOX) != box_pixels(before, NUMBER_BOX), True)]
    for name, key, shows, hide in states:
        # Live again: before the first channel the channel key starts the
        # first one again (the time shift of the step before ends), and
        # shows its card (Return on a card turns it over: not pressed here).
        pictures = road.pictures()
        x.key("Next")
        wait_for(lambda: road.pictures() > pictures, "live television again before the %s" % name)
        if hide:
            hide_cards(road)
        wait_for(lambda: moving_picture(road), "live television moving before the %s" % name)
        before = x.grab()
        if key:
            x.key(key)
        wait_for(lambda: shows(x.grab(), before), "the %s over the picture" % name)
        x.key("space")
        wait_for(lambda: held_picture(road), "the picture held after one press of pause with the %s" % name)
        road.shot("paused-with-%s" % name)
        x.key("space")
        wait_for(lambda: moving_picture(road), "the picture going on after one more press")
        channel = channel or shown_service(road)
        if shown_service(road) != channel:
            raise Failure("pausing with the %s changed the channel to %s" % (name, shown_service(road)))


# The main window alone at its windowed size (no window manager places it):
# the picture in the top left corner, nothing of it below. The scene's
# 1280 x 720 is drawn as 640 x 360 from y = 60: the live card and the
# notice's boxes, scaled.
WINDOW_BOX = (0, 0, 640, 480)
BELOW_WINDOW_BOX = (0, 500, 640, 720)
WINDOW_CARD_BOX = (400, 195, 600, 260)
WINDOW_NOTICE_BOX = (400, 320, 600, 355)


def window_mode_and_back(road):
    """The full-screen key puts the picture into a window, with the card of
    the channel and a notice of how back; the menus go on inside the window
    (the view bar); the key again is full screen, with its bars."""
    x = road.x
    hide_cards(road)
    x.key("f")
    pressed = time.monotonic()
    wait_for(lambda: colours(x.grab(), BELOW_WINDOW_BOX) <= 4 and colours(x.grab(), WINDOW_BOX) > 40,
             "the picture in a window")
    wait_for(lambda: (lambda rgb: dark_share(rgb, WINDOW_CARD_BOX) > 0.6 and dark_share(rgb, WINDOW_NOTICE_BOX) > 0.5)(
        x.grab()), "the card and the window mode's notice in the window")
    road.shot("window-mode")
    x.key("BackSpace")
    wait_for(lambda: dark_share(x.grab(), WINDOW_CARD_BOX) < 0.3, "the card gone from the window")
    before = x.grab()
    x.key("Down")
    wait_for(lambda: changed_share(x.grab(), before) > 0.01 and colours(x.grab(), BELOW_WINDOW_BOX) <= 4,
             "the view bar in the window")
    road.shot("window-mode-view-bar")
    x.key("BackSpace")
    # The full-screen key switches once a second at most.
    time.sleep(max(0.0, pressed + 1.5 - time.monotonic()))
    x.key("f")
    wait_for(lambda: colours(x.grab(), BELOW_WINDOW_BOX) > 40, "full screen again")
    hide_cards(road)
    before = x.grab()
    x.key("Up")
    wait_for(lambda: changed_share(x.grab(), before) > 0.03, "a bar in full screen")
    road.shot("window-mode-back")
    x.key("BackSpace")


# The mark of a running recording, top right.
RECORDING_MARK_BOX = (1100, 16, 1264, 64)


def recording_shown(road):
    """While the recording runs a red mark at the top right says so."""
    def red_share(rgb):
        x0, y0, x1, y1 = RECORDING_MARK_BOX
        pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3] for y in range(y0, y1) for x in range(x0, x1)]
        return sum(1 for r, g, b in pixels if r > 180 and g < 90 and b < 90) / len(pixels)
    wait_for(lambda: red_share(road.x.grab()) > 0.01, "the mark of the running recording")
    road.shot("recording-mark")


def recording_to_its_end(road):
    """The recording plays to its end: the recordings view comes back by
    itself; the back key leads on to live television."""
    x = road.x
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) < 40, "the recordings view after the end",
             STEP_TIMEOUT * 2)
    road.settled()
    road.shot("recording-ended")
    recording_focused(road)
    pictures = road.pictures()
    x.key("BackSpace")
    wait_for(lambda: road.pictures() > pictures, "the channel's picture again")
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "live television again")
    road.shot("live-after-recordings")


def screen_text(road, box, line=False):
    """The text in a box of the screen as tesseract reads it."""
    return crop_text(box_pixels(road.x.grab(), box), box, line)


def crop_text(crop, box, line=False):
    """The text of a box's pixels (box_pixels) as tesseract reads it: light
    text on the dark screens, turned dark on light and doubled in size."""
    x0, y0, x1, y1 = box
    width = x1 - x0
    rows = []
    for y in range(y1 - y0):
        row = bytearray()
        for x in range(width):
            at = (y * width + x) * 3
            row += bytes([255 - max(crop[at:at + 3])]) * 2
        rows += [bytes(row)] * 2
    image = b"P5\n%d %d\n255\n" % (width * 2, (y1 - y0) * 2) + b"".join(rows)
    # One thread: tesseract's OpenMP threads spin for a core each and, on a
    # loaded machine, take minutes over a line of text.
    answer = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "7" if line else "6"], input=image,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT,
                            env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return answer.stdout.decode(errors="replace").strip()


def accent_share(rgb, box):
    """The share of the box in the theme's accent (focused fields' frames,
    the focused slider's handle)."""
    x0, y0, x1, y1 = box
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3] for y in range(y0, y1) for x in range(x0, x1)]
    return sum(1 for r, g, b in pixels if abs(r - 46) < 20 and abs(g - 166) < 20 and abs(b - 214) < 20) / len(pixels)


def text_end(rgb, box):
    """Where the light text in a field ends (its left edge when empty)."""
    x0, y0, x1, y1 = box
    return max([x for y in range(y0, y1) for x in range(x0, x1) if min(rgb[(y * walk.WIDTH + x) * 3:][:3]) > 120],
               default=x0)


# The settings screen at 1280 x 720: the title, the bar's buttons, the tab
# titles, and the general and television tabs' controls.
SETTINGS_TITLE_BOX = (40, 5, 300, 55)
OK_BOX = (1004, 0, 1114, 58)
CANCEL_BOX = (1146, 0, 1256, 58)
TAB_TITLES_BOX = (0, 100, 1280, 150)
OVERLAYS_CHECK_BOX = (540, 181, 575, 215)
PIN_BOX = (699, 249, 840, 276)
PIN_TEXT_BOX = (704, 254, 835, 271)
PARENTAL_CHECK_BOX = (699, 277, 729, 307)
SLIDER_BOX = (695, 322, 910, 350)
AGE_BOX = (990, 322, 1070, 350)
NEW_PIN_BOX = (699, 365, 840, 391)
REPEAT_PIN_BOX = (699, 393, 840, 419)
CHANGE_PIN_BOX = (905, 393, 1044, 430)
FIND_CHANNELS_BOX = (812, 530, 940, 578)
# A notification card's texts (header, sub-header, text), bottom right.
NOTICE_TEXT_BOX = (770, 505, 1228, 611)


def press(road, key, box, what):
    """One key, then its effect in the box: the box drawn otherwise."""
    before = box_pixels(road.x.grab(), box)
    road.x.key(key)
    wait_for(lambda: box_pixels(road.x.grab(), box) != before, what)


def settings_option(road, option_id):
    rows = road.query("options.dat", "select strvalue, intvalue from options where id = '%s'" % option_id)
    return rows[0] if rows else None


def open_settings(road):
    x = road.x
    x.key("s")
    wait_for(lambda: screen_text(road, SETTINGS_TITLE_BOX, line=True) == "Settings", "the settings")
    return road.settled()


def parental_control_on(road, age):
    """The settings' general tab with the keys: Down to OK, to Cancel and on
    into the page (its first control, then the PIN field); the PIN, which
    opens the switch and the age slider; the switch on; the slider to the
    age (each Right only once the slider shows its focus, or it would change
    the tab); on down past the PIN-change fields to OK, which stores it all
    and leaves the settings for the picture."""
    x = road.x
    open_settings(road)
    road.shot("settings")
    press(road, "Down", OK_BOX, "OK focused")
    press(road, "Down", CANCEL_BOX, "Cancel focused")
    press(road, "Down", OVERLAYS_CHECK_BOX, "the page's first control focused")
    x.key("Down")
    wait_for(lambda: accent_share(x.grab(), PIN_BOX) > 0.04, "the PIN field focused")
    # The default PIN, one digit at a time, each shown while it is typed
    # (the blinking cursor moves less than a digit's width).
    for _ in range(4):
        end = text_end(x.grab(), PIN_TEXT_BOX)
        x.key("0")
        wait_for(lambda: text_end(x.grab(), PIN_TEXT_BOX) > end + 4, "the digit in the PIN field")
    road.shot("settings-pin")
    press(road, "Down", PARENTAL_CHECK_BOX, "the switch focused")
    press(road, "Return", PARENTAL_CHECK_BOX, "the switch on")
    road.shot("settings-parental-control-on")
    press(road, "Down", SLIDER_BOX, "the age slider focused")
    # Nothing stored yet: the slider stands at its least age, 1.
    stored = settings_option(road, "contentengine.option.parentalcontrol.age.id")
    for _ in range(age - max(1, (stored[1] if stored else 0) or 0)):
        press(road, "Right", AGE_BOX, "the age one up")
    shown = screen_text(road, AGE_BOX, line=True)
    if shown != str(age):
        raise Failure("the age slider shows %r, not %d" % (shown, age))
    road.shot("settings-age")
    for box, what in ((NEW_PIN_BOX, "the new PIN field"), (REPEAT_PIN_BOX, "the PIN repeated"),
                      (CHANGE_PIN_BOX, "Change PIN"), (OK_BOX, "OK")):
        press(road, "Down", box, what + " focused")
    settings = x.grab()
    road.shot("settings-ok")
    x.key("Return")
    wait_for(lambda: settings_option(road, "contentengine.option.parentalcontrol.age.id") == ("", age),
             "the age limit in the options' database")
    if settings_option(road, "contentengine.option.parentalcontrol.enabled.id") != ("", 1):
        raise Failure("parental control is stored as %s" %
                      (settings_option(road, "contentengine.option.parentalcontrol.enabled.id"),))
    if settings_option(road, "settings.option.id.hide.protected") != ("", 1):
        raise Failure("\"Hide blocked channels\" is stored as %s" %
                      (settings_option(road, "settings.option.id.hide.protected"),))
    # OK leaves the settings for the picture (the programme on now is rated
    # under the limit).
    wait_for(lambda: changed_share(x.grab(), settings) > 0.3 and colours(x.grab(), PICTURE_BOX) > 40,
             "the picture after OK")
    wait_for(lambda: moving_picture(road), "the picture moving after OK")
    road.shot("live-after-settings")


def channel_search(road, program):
    """From the settings' television tab (two tabs to the right; Up from
    nothing focused comes to "Find channels"), a new search: the start
    screen shows it, live TV comes back with the first channel and the
    search's result, the count of the services the provider's database
    holds; the reminder set before stays."""
    x = road.x
    # The reminder is its programme's service, start and title; the search's
    # guide may number the programme anew.
    reminders = "select service, start_time, title from avcontent where reminder = 1"
    before = road.query("ce_db.dat", reminders)
    open_settings(road)
    television_tab(road)
    road.settled()
    road.shot("settings-television")
    find_channels_focused(road)
    road.shot("settings-find-channels")
    pictures = road.pictures()
    settings = x.grab()
    x.key("Return")
    wait_for(lambda: changed_share(x.grab(), settings) > 0.3, "the search on the start screen")
    road.shot("search")

    # The notice shows for a few seconds as live TV comes back, and reading
    # a grab takes seconds on a loaded machine: the box is grabbed from the
    # search on until live TV has shown for a while, and read afterwards.
    crops, live_since = [], None
    deadline = time.monotonic() + STEP_TIMEOUT * 2
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise Failure("the program ended with status %d in the search" % program.returncode)
        rgb = x.grab()
        crop = box_pixels(rgb, NOTICE_TEXT_BOX)
        dark = sum(1 for at in range(0, len(crop), 18) if max(crop[at:at + 3]) < 70) / (len(crop) // 18)
        if dark > 0.5 and crop not in crops:
            crops.append(crop)
        if colours(rgb, PICTURE_BOX) > 40:
            live_since = live_since or time.monotonic()
            if time.monotonic() - live_since > 8:
                break
        time.sleep(0.25)
    found = None
    for crop in crops:
        text = crop_text(crop, NOTICE_TEXT_BOX)
        match = re.search(r"Found (\d+) channels?", text)
        if match and "Search complete" in text:
            found = int(match.group(1))
            break
    if found is None:
        raise Failure("the search's result was not seen over live TV (%d notices read)" % len(crops))
    road.shot("search-result")
    services = road.query("provider_1.dat", "select id from program")
    if found != len(services) or found != 6:
        raise Failure("the search says it found %d channels, the provider holds %d services" % (found, len(services)))
    multiplexes = road.query("provider_1.dat", "select frequency from multiplex order by frequency")
    if [m[0] for m in multiplexes] != [473142857, 521142857]:
        raise Failure("the search stored the multiplexes %s" % multiplexes)
    wait_for(lambda: road.pictures() > pictures, "a channel playing after the search", STEP_TIMEOUT * 2)
    wait_for(lambda: moving_picture(road), "live television after the search")
    road.shot("live-after-search")
    if program.poll() is not None:
        raise Failure("the program ended with status %d after the search" % program.returncode)
    if road.query("ce_db.dat", reminders) != before:
        raise Failure("the search changed the reminders from %s to %s" % (before, road.query("ce_db.dat", reminders)))


# The location table's selected cell while the table has the keys, and the
# table's part of the screen (the intro frame's scroll area).
LOCATION_SELECTED = (68, 130, 158)
LOCATION_TABLE_BOX = (24, 78, 990, 710)


def near(pixel, colour, tolerance=14):
    return all(abs(a - b) < tolerance for a, b in zip(pixel, colour))


def colour_box(rgb, box, colour, step=2):
    """The bounding box of a colour's pixels in a box of the screen, or None."""
    x0, y0, x1, y1 = box
    xs, ys = [], []
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if near(rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3], colour):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def typed_location(road, start, keys, what):
    """Types the keys on the location page until the selected cell moves
    (the page takes no letters before the receiver is known: the letters are
    typed again, a new word after the pause)."""
    x = road.x

    def typed():
        for key in keys:
            x.key(key)
        try:
            wait_for(lambda: colour_box(x.grab(), LOCATION_TABLE_BOX, LOCATION_SELECTED) not in (None, start),
                     what, 10)
            return True
        except Failure:
            return False
    wait_for(typed, what)
    road.settled()
    return colour_box(x.grab(), LOCATION_TABLE_BOX, LOCATION_SELECTED)


def location_by_keys(road, previous):
    """A city far down the real list with a few keys: typed letters ("sao
    paulo") jump to it, some 380 rows down; End pages a screen of rows down
    in the same column and Home back up; a move ends the word and "full"
    finds "Full Scan" again, which the road goes on with."""
    x = road.x
    wait_for(lambda: changed_share(x.grab(), previous) > 0.01, "the location page")
    road.settled()
    cell = typed_location(road, None, ["s", "a", "o", "space", "p", "a", "u", "l", "o"], "the typed location")
    typed = road.shot("location-typed")
    name = screen_text(road, (cell[0], cell[1] + (cell[3] - cell[1]) // 2, cell[2], cell[3]))
    if "Sao Paulo - SP" not in name:
        raise Failure("\"sao paulo\" selected %r, not \"Sao Paulo - SP\"" % name)
    x.key("End")
    wait_for(lambda: changed_share(x.grab(), typed) > 0.1, "a page of rows down")
    paged = road.settled()
    road.shot("location-paged")
    below = colour_box(paged, LOCATION_TABLE_BOX, LOCATION_SELECTED)
    if not below or abs(below[0] - cell[0]) > 4:
        raise Failure("End left the column of the selected location: %s, then %s" % (cell, below))
    x.key("Home")
    wait_for(lambda: box_pixels(x.grab(), LOCATION_TABLE_BOX) == box_pixels(typed, LOCATION_TABLE_BOX),
             "Home back to the typed location")
    x.key("Right")
    wait_for(lambda: colour_box(x.grab(), LOCATION_TABLE_BOX, LOCATION_SELECTED) != cell, "one location on")
    typed_location(road, colour_box(x.grab(), LOCATION_TABLE_BOX, LOCATION_SELECTED), ["f", "u", "l", "l"],
                   "\"Full Scan\" found")
    if not near(x.grab()[(FULL_SCAN_CELL[1] * walk.WIDTH + FULL_SCAN_CELL[0]) * 3:][:3], LOCATION_SELECTED):
        raise Failure("\"full\" did not come back to \"Full Scan\" at the top of the table")
    road.shot("location-typed-full-scan")


# The guide's title bar date and the day strip of its "go to a day and
# time" panel, at 1280 x 720.
GUIDE_DATE_BOX = (295, 12, 540, 46)
DAY_STRIP_BOX = (297, 296, 983, 354)


def guide_day_and_time(road):
    """The guide's "go to a day and time" with the keys alone: the time key
    (c) opens it on today, Right takes the next day and Return confirms it:
    the guide shows that day and no programme card opens behind the panel.
    Opened again it shows the day confirmed; a day moved to and left with
    the back key (cancel) is not offered at the next opening."""
    x = road.x
    guide = road.settled()
    today = screen_text(road, GUIDE_DATE_BOX, line=True)

    def panel(before):
        x.key("c")
        wait_for(lambda: changed_share(x.grab(), before) > 0.05, "the day and time panel")
        return road.settled()

    def next_day(shown):
        x.key("Right")
        wait_for(lambda: box_pixels(x.grab(), DAY_STRIP_BOX) != box_pixels(shown, DAY_STRIP_BOX), "the next day")
        return road.settled()

    opened = panel(guide)
    road.shot("guide-day-and-time")
    chosen = next_day(opened)
    road.shot("guide-next-day")
    x.key("Return")
    tomorrow = datetime.datetime.fromtimestamp(road.now(), datetime.timezone.utc) + datetime.timedelta(days=1)
    wanted = tomorrow.strftime("%A")
    wait_for(lambda: wanted in screen_text(road, GUIDE_DATE_BOX, line=True), "the guide on %s" % wanted)
    moved = road.settled()
    road.shot("guide-on-the-next-day")
    if selected_cell_share(moved) > 0.01:
        raise Failure("Return on the panel opened a programme card behind it")
    if today == screen_text(road, GUIDE_DATE_BOX, line=True):
        raise Failure("the guide still shows %r" % today)

    again = panel(moved)
    road.shot("guide-day-and-time-again")
    if box_pixels(again, DAY_STRIP_BOX) != box_pixels(chosen, DAY_STRIP_BOX):
        raise Failure("the panel opened again does not show the day confirmed")
    next_day(again)
    x.key("BackSpace")
    wait_for(lambda: changed_share(x.grab(), again) > 0.05, "the panel cancelled")
    third = panel(road.settled())
    road.shot("guide-day-and-time-after-cancel")
    if box_pixels(third, DAY_STRIP_BOX) != box_pixels(chosen, DAY_STRIP_BOX):
        raise Failure("a day cancelled is offered again at the next opening")
    x.key("BackSpace")
    wait_for(lambda: changed_share(x.grab(), third) > 0.05, "the panel closed")
    road.settled()


# The recordings view's first cell, and the colours of a focused cell: as
# the first key leaves it, and selected as the keys leave it after that.
RECORDING_CELL_BOX = (4, 136, 252, 268)
FOCUSED_CELLS = ((29, 74, 100), (46, 166, 214))


def recording_focused(road):
    """Back from the recording played to its end, the recordings view has its
    focus on that recording."""
    x0, y0, x1, y1 = RECORDING_CELL_BOX
    rgb = road.x.grab()
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1, 4) for x in range(x0, x1, 4)]
    if sum(1 for p in pixels if any(near(p, colour, 8) for colour in FOCUSED_CELLS)) < len(pixels) // 2:
        raise Failure("the recordings view has no focus on the recording just played")


def reminder_names_its_channel(road):
    """The reminder's notice says when its programme starts and on which
    channel, in the interface language's clock ("2:30 PM")."""
    text = " ".join(screen_text(road, REMINDER_CARD_BOX).split())
    if not re.search(r"starts at \d{1,2}:\d\d [AP]M on \S", text):
        raise Failure("the reminder's notice says %r: no start and channel" % text)


# The channel strip along the bottom of the live view: its dark background
# and, on one row through the tiles, the colour of each channel's tile.
STRIP_ROW = 690
STRIP_BACKGROUND = (17, 23, 34)


def strip_tiles(rgb):
    """The tiles of the channel strip, as (x0, x1), and whether each shows a
    name (white letters): a run of pixels off the strip's background."""
    def off(x):
        at = (STRIP_ROW * walk.WIDTH + x) * 3
        return any(abs(rgb[at + i] - STRIP_BACKGROUND[i]) > 12 for i in range(3))
    tiles, start = [], None
    for x in range(0, walk.WIDTH):
        if off(x) and start is None:
            start = x
        elif not off(x) and start is not None:
            if x - start >= 40:
                tiles.append((start, x))
            start = None
    named = [bright_share(rgb, (x0, 655, x1, 705), 2) > 0.01 for x0, x1 in tiles]
    return tiles, named


def bottom_bar(rgb):
    """A bar along the bottom (the strip or the player bar): its dark
    background on much of the strip's row."""
    row = [rgb[(STRIP_ROW * walk.WIDTH + x) * 3:(STRIP_ROW * walk.WIDTH + x) * 3 + 3] for x in range(0, walk.WIDTH, 4)]
    background = sum(1 for p in row if all(abs(p[i] - STRIP_BACKGROUND[i]) <= 12 for i in range(3)))
    return background / len(row) > 0.3


def channel_strip(road, name):
    """The channel strip (the up key; back leaves it): six tiles, each with
    its channel's name; a search once left a blank tile, an unnamed service."""
    x = road.x
    hide_cards(road)
    # The key shows the strip, or first the player bar when that was the
    # last bar up (the pause shows it); the next press then shows the strip.
    for attempt in range(3):
        x.key("Up")
        wait_for(lambda: bottom_bar(x.grab()), "a bar at the bottom", STEP_TIMEOUT // 3)
        if len(strip_tiles(x.grab())[0]) >= 2:
            break
    else:
        raise Failure("the up key shows no channel strip")
    time.sleep(1)
    rgb = road.shot(name)
    tiles, named = strip_tiles(rgb)
    if len(tiles) != 6 or not all(named):
        raise Failure("the channel strip holds %d tiles, %d of them named" % (len(tiles), sum(named)))
    x.key("BackSpace")
    wait_for(lambda: not bottom_bar(x.grab()), "the channel strip gone")


# The settings' tabs: the chosen one is underlined in the accent colour.
TAB_UNDERLINE_Y = 146
TAB_WIDTH, FIRST_TAB_X = 210, 24


def settings_tab(rgb):
    """The index of the chosen tab of the settings, or None."""
    row = [rgb[(TAB_UNDERLINE_Y * walk.WIDTH + x) * 3:(TAB_UNDERLINE_Y * walk.WIDTH + x) * 3 + 3]
           for x in range(walk.WIDTH)]
    underlined = [x for x, p in enumerate(row) if p[0] < 90 and p[1] > 130 and p[2] > 170]
    if not underlined:
        return None
    return ((underlined[0] + underlined[-1]) // 2 - FIRST_TAB_X) // TAB_WIDTH


def television_tab(road):
    """The television tab, from whichever tab the settings open on (the one
    left last time)."""
    for _ in range(6):
        wait_for(lambda: settings_tab(road.x.grab()) is not None, "a chosen tab")
        tab = settings_tab(road.x.grab())
        if tab == 2:
            return
        press(road, "Right" if tab < 2 else "Left", TAB_TITLES_BOX, "the next tab")
    raise Failure("the television tab was not reached")


def filled_share(rgb, box, step=2):
    """The share of the box in a focused button's fill (dark blue)."""
    x0, y0, x1, y1 = box
    pixels = [rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]
              for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(1 for p in pixels if p[0] < 60 and p[1] > 55 and p[2] > 80) / len(pixels)


def find_channels_focused(road):
    """"Find channels", the page's last control, focused with the up key: from
    nothing focused the first presses go through Cancel and OK (the settings
    keep which of their buttons had the focus last time), never through the
    list of locations."""
    x = road.x
    for _ in range(4):
        if filled_share(x.grab(), FIND_CHANNELS_BOX) > 0.4:
            return
        before = x.grab()
        x.key("Up")
        wait_for(lambda: x.grab() != before, "the focus moving")
        time.sleep(0.3)
    if filled_share(x.grab(), FIND_CHANNELS_BOX) <= 0.4:
        raise Failure("\"Find channels\" was not focused")


def full_segment_first(road, first_channel):
    """The first channel after the first search is the first broadcaster's
    full-segment service, not its small one-segment copy."""
    if first_channel != "Orvik HD":
        raise Failure("the first channel after the search is %r" % first_channel)


def searches_and_the_signal(road, program):
    """Two more searches from the settings, one after the other, each saying
    it found six channels with a strip of six named tiles after it; then the
    signal lost (the stick's folder moved away) and back: the channel plays
    again by itself."""
    for search in (1, 2):
        channel_search(road, program)
        channel_strip(road, "strip-after-search-%d" % search)
    # Any channel's picture, however few its colours (a test card's bars).
    def picture_changes(quiet):
        first = picture_area(road.x.grab())
        time.sleep(quiet)
        return picture_area(road.x.grab()) != first
    hide_cards(road)
    wait_for(lambda: picture_changes(1.0), "live television moving")
    away = road.stick.with_name(road.stick.name + "-away")
    road.stick.rename(away)
    try:
        wait_for(lambda: not picture_changes(2.0), "the picture stopping without a signal")
        road.shot("signal-lost")
    finally:
        away.rename(road.stick)
    wait_for(lambda: picture_changes(1.0), "the picture again once the signal is back", STEP_TIMEOUT)
    road.shot("signal-back")


def first_run_frame(rgb, x=1004):
    """The first-run pages' frame: the line between a page and its menu."""
    return sum(1 for y in range(100, 700, 10) if min(rgb[(y * walk.WIDTH + x) * 3:(y * walk.WIDTH + x) * 3 + 3]) > 90) > 50


def accept_terms(road, program):
    """The first window, the terms page over the start screen, accepted with
    Return: the accepted terms reach the settings. Answers the page's grab."""
    x = road.x
    first_window(road, program)
    # The start screen comes first; under load the terms follow it seconds later.
    terms = wait_for(lambda: (lambda still: still if first_run_frame(still) else None)(road.settled()),
                     "the terms page", START_TIMEOUT)
    road.shot("terms")
    if road.setting("general\\eula-accepted") == "true":
        raise Failure("the terms count as accepted before the user accepted them")
    x.key("Return")
    # A key pressed as the first window appears may come before the window
    # has the keyboard: one more press when nothing came of the first.
    try:
        wait_for(lambda: road.setting("general\\eula-accepted") == "true", "the accepted terms", 30)
    except Failure:
        if changed_share(x.grab(), terms) > 0.01:
            raise
        x.key("Return")
        wait_for(lambda: road.setting("general\\eula-accepted") == "true", "the accepted terms in the settings")
    return terms


def instruction_pages(road, terms):
    """The about page and the five instruction pages after the accepted terms,
    each a page of its own, each left with Return. Answers the last one's grab."""
    previous = terms
    for name in ["about"] + ["instructions-%d" % n for n in range(1, 6)]:
        wait_for(lambda: changed_share(road.x.grab(), previous) > 0.01, "the %s page" % name)
        previous = road.settled()
        road.shot(name)
        road.x.key("Return")
    return previous


def walk_road(road, program):
    x = road.x
    terms = accept_terms(road, program)
    previous = instruction_pages(road, terms)
    location_by_keys(road, previous)
    location_page(road, previous)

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
    full_segment_first(road, first_channel)
    pause_live(road)
    pause_from_every_state(road)
    window_mode_and_back(road)

    # Channel change: the next channel's own picture (the time shift ends).
    pictures = road.pictures()
    x.key("Prior")
    wait_for(lambda: road.pictures() > pictures, "the next channel's first picture")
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
    reminded_start = set_reminder(road)
    guide_day_and_time(road)

    x.key("BackSpace")
    wait_for(lambda: colours(x.grab(), (0, 0, walk.WIDTH, walk.HEIGHT)) > 40, "the picture again")
    road.shot("live-again")

    if road.query("recorder.dat", "select count(*) from recording")[0][0] != 0:
        raise Failure("a recording exists that nobody asked for")

    record_programme(road)
    play_recording(road)
    recording_to_its_end(road)
    parental_control_on(road, 12)
    channel_search(road, program)
    searches_and_the_signal(road, program)

    # The power-off key ends the program, cleanly.
    x.key("Escape")
    try:
        status = program.wait(STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the power-off key")
    if status != 0:
        raise Failure("the program ended with status %d" % status)
    return reminded_start


def reminder_after_a_restart(road, program):
    """Started again within the reminder's lead time before its programme: the
    reminder, stored through the restart, fires at once and is then gone
    from the engine's database."""
    x = road.x
    # The last channel plays again at once: the screen never stands still.
    window_shown(road, program)
    wait_for(lambda: road.query("ce_db.dat", "select count(*) from avcontent where reminder = 1") == [(0,)],
             "the reminder to come", START_TIMEOUT)
    # Its card over the picture: a dark box at the bottom right, lower than
    # the live card's (which the start may show first).
    wait_for(lambda: (lambda rgb: dark_share(rgb, REMINDER_CARD_BOX) > 0.6 and dark_share(rgb, LIVE_CARD_BOX) < 0.3)(
        x.grab()), "the reminder's card")
    road.shot("reminder-fired")
    reminder_names_its_channel(road)
    x.key("Escape")
    try:
        status = program.wait(STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the power-off key")
    if status != 0:
        raise Failure("the program ended with status %d" % status)


def first_start_clock(multiplexes):
    """Two days into the sample multiplexes' week of guide, 13:05 UTC: on the
    first channels a programme runs from 12:30 to 14:30."""
    day = datetime.date.fromisoformat((multiplexes / "guide-start").read_text().strip()) + datetime.timedelta(days=2)
    return datetime.datetime(day.year, day.month, day.day, 13, 5, tzinfo=datetime.timezone.utc)


def start_program(road, env, clock, log_name):
    """The program with its clock at the given time, its output in the log."""
    road.log_path = road.out / log_name
    road.clock_start = clock
    road.started_at = time.monotonic()
    env = dict(env, FAKETIME="@" + clock.strftime("%Y-%m-%d %H:%M:%S"))
    log = open(road.log_path, "w")
    program = subprocess.Popen([str(road.build / "bin" / "orvik"), "-c", "WholeRoad", "-p", "WholeRoad",
                                "-d", str(road.work / "data"), "-l", str(road.library),
                                "-t", str(road.build / "bin" / "themes" / "default") + "/"],
                               env=env, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    return program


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
               # The first picture of each start is an info line of the decoder.
               QT_LOGGING_RULES="orvik.decoder.info=true",
               ASAN_OPTIONS=asan)
    env.pop("WAYLAND_DISPLAY", None)
    # No test talks to the machine's own buses.
    env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=%s" % (work / "no-bus")
    # The road reads English texts off the screen: the program starts in the
    # machine's language, so the machine's locale is set aside.
    for variable in [name for name in env if name.startswith("LC_") or name == "LANGUAGE"]:
        del env[variable]
    env["LANG"] = "C.UTF-8"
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
    # The shipped multiplexes: the program's clock lies in their week of guide.
    multiplexes = SOURCE / "data" / "multiplexes"

    work = Path(tempfile.mkdtemp(prefix="orvik-whole-road-"))
    (work / "data").mkdir()
    xvfb, display = walk.start_xvfb()
    env = program_environment(work, display)
    # The stick plays a folder of the road's own, which a step moves away.
    stick = work / "multiplexes"
    stick.mkdir()
    for sample in multiplexes.glob("*.ts"):
        (stick / sample.name).symlink_to(sample)
    env.update(ORVIK_VIRTUAL_STICK_DIR=str(stick), TZ="UTC", LD_PRELOAD=faketime_library(),
               FAKETIME_DONT_FAKE_MONOTONIC="1")
    # libfaketime is loaded ahead of the sanitizer's runtime.
    env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"
    program = None
    status = 1
    road = Road(build, out, work, display)
    road.stick = stick
    # The build's library directory: the real list of locations.
    road.library = build / "lib"
    try:
        program = start_program(road, env, first_start_clock(multiplexes), "orvik.log")
        reminded_start = walk_road(road, program)
        # Started again five minutes before the reminded programme, within
        # the reminder's lead time of ten minutes.
        clock = datetime.datetime.fromtimestamp(reminded_start - 5 * 60, datetime.timezone.utc)
        program = start_program(road, env, clock, "orvik-second-start.log")
        reminder_after_a_restart(road, program)
        print("whole road: passed; screenshots in", out, flush=True)
        status = 0
    except Failure as failure:
        print("FAILED:", failure, flush=True)
        try:
            road.shot("failed")
        except Exception:
            pass
        print("the program's log:", road.log_path, flush=True)
        lines = road.log_path.read_text(errors="replace").splitlines() if road.log_path.exists() else []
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
