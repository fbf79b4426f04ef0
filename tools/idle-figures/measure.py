#!/usr/bin/env python3
"""Measures the running program's wake-ups and CPU under Xvfb, as the
performance note states them: a warm data directory (the sample network
scanned once by a first start), then, in turns, the program idle without a
signal (the virtual stick with no multiplexes) and playing the sample HD
channel (with a signal the program plays); besides, ffmpeg decoding the same
service in real time (-re ... -f null -) as the yardstick of the playing
figure, and ffmpeg also scaling the pictures to the screen's size, as the
program's pictures are shown. MEASURE_STATES picks states by words of their
names. Each state is measured `rounds` times over `seconds`, the states in
turn, and the medians printed with the machine's load; per thread wake-ups
are printed for the last round. MEASURE_PERF=1 keeps a perf profile of each
state's first round in test-output/idle-figures (its figures then include
perf's own cost).

    tools/idle-figures/measure.py <build directory> [rounds] [seconds]

Wake-ups are context switches (voluntary and not) of every thread, CPU the
threads' run time from /proc/<pid>/task/*/schedstat; the X server's CPU over
the same time is printed beside, and added to the program's: the server
scales the program's pictures, so playing costs both.

The program is measured once it has settled: it ticks for about 40 s after a
start (the guide's refresh, the first statistics), so the figures are taken
from MEASURE_SETTLE seconds (60) after the start. It runs with a data,
settings and runtime folder of its own (its single-instance channel lives in
the runtime folder, so a program another user's session or helper started is
not this one) and reaches none of the machine's buses.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "xvfb-first-start"))
from walk import Display, prepare_library, start_xvfb  # noqa: E402

SETTLE = float(os.environ.get("MEASURE_SETTLE", "60"))
# ffmpeg has no start-up work to wait out.
YARDSTICK_SETTLE = 5


def threads(pid):
    """{tid: (name, switches, run ns)} of the process."""
    out = {}
    for task in Path("/proc/%d/task" % pid).iterdir():
        try:
            name = (task / "comm").read_text().strip()
            if int(task.name) == pid:
                name += " (GUI)"
            switches = 0
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
            run = int((task / "schedstat").read_text().split()[0])
            out[int(task.name)] = (name, switches, run)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def sample(pid, seconds, server=None):
    """Wake-ups a second, per cent of a core, the per-thread wake-ups and the
    X server's per cent of a core over the same time."""
    before = threads(pid)
    server_before = threads(server) if server else {}
    start = time.monotonic()
    time.sleep(seconds)
    after = threads(pid)
    server_after = threads(server) if server else {}
    elapsed = time.monotonic() - start
    server_run = sum(r - server_before.get(tid, (0, 0, 0))[2] for tid, (_, _, r) in server_after.items())
    server_cpu = server_run / elapsed / 1e7
    per = {}
    switches = run = 0
    for tid, (name, s, r) in after.items():
        s0, r0 = before.get(tid, (name, 0, 0))[1:]
        switches += s - s0
        run += r - r0
        wakes, cpu = per.get(name, (0, 0))
        per[name] = (wakes + (s - s0) / elapsed, cpu + (r - r0) / elapsed / 1e7)
    return switches / elapsed, run / elapsed / 1e7, per, server_cpu


class Program:
    def __init__(self, build, work, display, stick, name, data=None, config=None):
        self.build, self.work, self.display = build, work, display
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(config or work / "config"),
                   XDG_DATA_HOME=str(work / "share"), XDG_RUNTIME_DIR=str(work / "runtime"),
                   ORVIK_TUNER="virtual", ORVIK_VIRTUAL_STICK_DIR=str(stick), ORVIK_UMC_AUDIO="null")
        env.pop("WAYLAND_DISPLAY", None)
        env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=%s" % (work / "no-bus")
        self.log = open(work / ("%s.log" % name), "a")
        self.process = subprocess.Popen([str(build / "bin" / "orvik"), "-c", "Measure", "-p", "Idle", "-d",
                                         str(data or work / "data"), "-l", str(work / "lib"),
                                         "-t", str(build / "bin" / "themes" / "default") + "/"],
                                        env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def first_start(build, work, display, x, stick):
    """Terms, pages, the sample location and its scan: a warm data directory."""
    program = Program(build, work, display, stick, "first-start")
    time.sleep(15)
    for _ in range(7):
        x.key("Return")
        time.sleep(2)
    time.sleep(8)
    x.key("Right")
    time.sleep(1)
    x.key("Prior")
    time.sleep(40)
    program.stop()


def main():
    build = Path(sys.argv[1]).resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    source = Path(__file__).resolve().parents[2]
    samples = source / "data" / "multiplexes"
    work = Path(tempfile.mkdtemp(prefix="orvik-measure-"))
    prepare_library(build, work)
    for name in ("data", "config", "empty", "share"):
        (work / name).mkdir()
    (work / "runtime").mkdir(mode=0o700)
    out = build / "test-output" / "idle-figures"
    out.mkdir(parents=True, exist_ok=True)
    xvfb, display = start_xvfb()
    figures = {}
    try:
        x = Display(display)
        first_start(build, work, display, x, samples)

        def warm():
            # Every state starts from the same data: the scan, the first channel last shown.
            copy = work / "warm"
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(work / "data", copy)
            return copy

        def idle_without_signal():
            return Program(build, work, display, work / "empty", "no-signal", warm()), []

        def playing():
            # The first channel plays; two channels on is the HD one.
            return Program(build, work, display, samples, "playing", warm()), ["Prior", "Prior"]

        def ffmpeg(scaled=False):
            scale = ["-vf", "scale=1280:720,format=bgr0"] if scaled else []
            process = subprocess.Popen(["ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1",
                                        "-i", str(samples / "473142857.ts"), "-map", "0:p:1025:v", "-map", "0:p:1025:a:0"]
                                       + scale + ["-f", "null", "-"],
                                       stdin=subprocess.DEVNULL)

            class Yardstick:
                def __init__(self):
                    self.process = process

                def stop(self):
                    process.terminate()
                    process.wait()
            return Yardstick(), []

        states = [("idle, no signal", idle_without_signal), ("playing", playing), ("ffmpeg -re -f null", ffmpeg),
                  ("ffmpeg scaled to 1280x720", lambda: ffmpeg(True))]
        chosen = os.environ.get("MEASURE_STATES")
        if chosen:
            states = [state for state in states if any(word in state[0] for word in chosen.split(","))]
        last = {}
        for turn in range(rounds):
            order = states if turn % 2 == 0 else list(reversed(states))
            for name, start in order:
                program, keys = start()
                time.sleep(SETTLE if hasattr(program, "log") else YARDSTICK_SETTLE)
                for key in keys:
                    x.key(key)
                    time.sleep(3)
                if hasattr(program, "log"):
                    x.screenshot(out / ("%s.png" % name.replace(" ", "-").replace(",", "")))
                load = os.getloadavg()[0]
                profile = None
                if os.environ.get("MEASURE_PERF") and turn == 0:
                    # Where the time goes: a profile of the first round's program.
                    profile = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "1000", "-o",
                                                str(out / ("%s.perf.data" % name.split(",")[0].replace(" ", "-"))),
                                                "-p", str(program.process.pid), "--", "sleep", str(seconds)],
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                wakeups, cpu, per, server = sample(program.process.pid, seconds, xvfb.pid)
                if profile:
                    profile.wait()
                program.stop()
                figures.setdefault(name, []).append((wakeups, cpu, load, server))
                last[name] = per
                print("%-26s round %d: %7.1f wake-ups/s %6.2f %% CPU, X server %5.2f %% (load %.1f)" % (
                    name, turn + 1, wakeups, cpu, server, load), flush=True)
        print()
        medians = {}
        for name, _ in states:
            runs = figures[name]
            # The program's figure counts the X server's work for it: the
            # median of each round's sum.
            medians[name] = statistics.median(r[1] + r[3] for r in runs)
            print("%-26s median of %d: %7.1f wake-ups/s %6.2f %% CPU, X server %5.2f %%, together %6.2f %%; "
                  "load %.1f to %.1f" % (
                      name, len(runs), statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
                      statistics.median(r[3] for r in runs), medians[name], min(r[2] for r in runs),
                      max(r[2] for r in runs)))
        for yardstick in ("ffmpeg -re -f null", "ffmpeg scaled to 1280x720"):
            if "playing" in medians and medians.get(yardstick):
                print("playing, the X server counted, against %s: %.2fx" % (
                    yardstick, medians["playing"] / medians[yardstick]))
        print("\nper thread in the last round (wake-ups/s, % CPU):")
        for name, per in last.items():
            busy = sorted(per.items(), key=lambda item: -item[1][0])[:8]
            print("  %s: %s" % (name, ", ".join("%s %.1f %.2f" % (thread, w, c) for thread, (w, c) in busy)))
    finally:
        xvfb.terminate()
        xvfb.wait()
        for log in work.glob("*.log"):
            shutil.copy(log, out / log.name)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
