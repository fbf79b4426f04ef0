#!/usr/bin/env python3
"""The program as installed: `cmake --install` of the build into a temporary
prefix, the installed files checked (by desktop-file-validate and
appstreamcli where they are installed), and the installed program started
from its desktop entry's Exec line with nothing but a data directory (-d),
in a Wayland session (Weston's headless back-end with XWayland) that leaves
the platform to the program: through its terms and first-run pages and the
scan of the sample multiplexes to the first channel's picture, which must
show in what the compositor shows.

    installed.py <cmake> <build directory> <output directory>

Exit status 77 (skipped) when Weston, XWayland, ffmpeg or the X libraries
are missing, except where CI=true: there they, and the two validators, must
be installed.
"""
import gzip
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import wayland_session
import whole_road
from whole_road import (PICTURE_BOX, STEP_TIMEOUT, Failure, Road, accept_terms, changed_share, colours,
                        instruction_pages, live_card, wait_for)

DESKTOP_ID = "com.velk.orvik"
DESKTOP_FILE = "share/applications/%s.desktop" % DESKTOP_ID
METAINFO_FILE = "share/metainfo/%s.metainfo.xml" % DESKTOP_ID
# What an installation holds, relative to its prefix.
INSTALLED = [
    "bin/orvik",
    "lib/orvik/libmediacore.so",
    "lib/orvik/libtvplugin.so",
    "lib/orvik/libsitables.so",
    "lib/orvik/libtuner.so",
    "lib/orvik/librecorder.so",
    "lib/orvik/libumcsink.so",
    "lib/orvik/libumcsession.so",
    "share/orvik/themes/default/theme.svg",
    "share/orvik/themes/default/icons.rcc",
    "share/orvik/themes/default/style.qss",
    "share/orvik/translations/orvik_en.qm",
    "share/orvik/translations/orvik_pt_br.qm",
    "share/orvik/scan_conf.txt",
    "share/orvik/locations/fullscan.txt",
    "share/orvik/locations/sample-multiplexes.txt",
    "share/orvik/multiplexes/473142857.ts",
    DESKTOP_FILE,
    "share/icons/hicolor/scalable/apps/%s.svg" % DESKTOP_ID,
    METAINFO_FILE,
    "share/man/man1/orvik.1.gz",
    "share/doc/orvik/copyright",
    "share/doc/orvik/changelog.gz",
]


def ci():
    return os.environ.get("CI") == "true"


def check_files(prefix, build):
    missing = [name for name in INSTALLED if not (prefix / name).is_file()]
    if missing:
        raise Failure("not installed: %s" % ", ".join(missing))
    cities = list((prefix / "share/orvik/locations").glob("*.txt"))
    if len(cities) < 10:
        raise Failure("only %d location files installed" % len(cities))
    # Every program and library resolves its libraries, none from the build.
    for binary in [prefix / "bin/orvik"] + sorted((prefix / "lib/orvik").glob("*.so")):
        linked = subprocess.run(["ldd", str(binary)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True).stdout
        if "not found" in linked or str(build) in linked:
            raise Failure("%s links:\n%s" % (binary, linked))


def validate(tool, arguments, path):
    if not shutil.which(tool):
        if ci():
            raise Failure("%s missing (tools/install-deps installs it)" % tool)
        print("not validated (no %s): %s" % (tool, path), flush=True)
        return
    result = subprocess.run([tool] + arguments + [str(path)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    print(result.stdout, end="", flush=True)
    if result.returncode != 0:
        raise Failure("%s rejects %s" % (tool, path))


def check_texts(prefix, env):
    """The manual names every option and variable of --help; the AppStream
    release and the changelog's last entry are the program's version. Both
    answers need no display."""
    program = str(prefix / "bin/orvik")
    help_text = subprocess.run([program, "--help"], env=env, stdout=subprocess.PIPE, text=True, check=True).stdout
    with gzip.open(prefix / "share/man/man1/orvik.1.gz", "rt") as page:
        manual = re.sub(r"\\f[BIRP]", "", page.read()).replace("\\-", "-")
    names = re.findall(r"^  (-[-\w]+)", help_text, re.M) + re.findall(r"^  (ORVIK_\w+)", help_text, re.M)
    if len(names) < 20:
        raise Failure("--help lists only %s" % names)
    unnamed = [name for name in names if not re.search(r"(?<![-\w])%s(?![-\w])" % re.escape(name), manual)]
    if unnamed:
        raise Failure("the manual page does not name %s" % unnamed)
    version = subprocess.run([program, "--version"], env=env, stdout=subprocess.PIPE, text=True,
                             check=True).stdout.split()[1]
    metainfo = (prefix / METAINFO_FILE).read_text()
    if '<release version="%s"' % version not in metainfo:
        raise Failure("the AppStream file has no release %s" % version)
    with gzip.open(prefix / "share/doc/orvik/changelog.gz", "rt") as changelog:
        latest = changelog.readline()
    if not latest.startswith("orvik (%s) " % version):
        raise Failure("the changelog's last entry is %r, not version %s" % (latest, version))


def exec_line(desktop_file):
    """The desktop entry's command, without field codes."""
    for line in desktop_file.read_text().splitlines():
        if line.startswith("Exec="):
            return [word for word in shlex.split(line[len("Exec="):]) if not re.fullmatch(r"%\w", word)]
    raise Failure("%s has no Exec line" % desktop_file)


def first_picture(road, program):
    """From the terms through the first-run pages to the location page, whose
    "Full Scan" the next-channel key continues, and the scan of the sample
    multiplexes to the first channel's moving picture on the screen."""
    x = road.x
    last_page = instruction_pages(road, accept_terms(road, program))
    wait_for(lambda: changed_share(x.grab(), last_page) > 0.01, "the location page")
    road.settled()
    road.shot("location")
    x.key("Prior")
    wait_for(lambda: road.pictures() >= 1, "the first channel's first picture", STEP_TIMEOUT * 2)
    # The sample's test pattern (many colours, where a view has few), moving,
    # in what the compositor shows, with the overlay's card over it in its
    # place: nothing of the shell's lies between the overlay and the picture.
    first = wait_for(lambda: (lambda rgb: rgb if colours(rgb, PICTURE_BOX) > 40 else None)(x.grab()),
                     "the picture on the screen")
    wait_for(lambda: changed_share(x.grab(), first) > 0.005, "a moving picture")
    live_card(road)
    road.shot("live-picture")
    # Keys still reach the program over the picture: the next channel.
    pictures = road.pictures()
    x.key("Prior")
    wait_for(lambda: road.pictures() > pictures, "the next channel's first picture")
    wait_for(lambda: changed_share(x.grab(), first) > 0.5, "the next channel's picture on the screen")
    road.shot("live-next-channel")


def start_in_wayland_session(prefix, out, work):
    env = whole_road.program_environment(work, "")
    session = wayland_session.Session(work / "runtime", work, out / "weston.log")
    env = session.program_environment(env)
    # Nothing points the program at its files: it finds them from its prefix.
    env.pop("ORVIK_VIRTUAL_STICK_DIR", None)
    env["PATH"] = "%s:%s" % (prefix / "bin", env.get("PATH", ""))
    command = exec_line(prefix / DESKTOP_FILE) + ["-d", str(work / "data")]
    program = None
    road = None
    try:
        with open(out / "orvik.log", "w") as log:
            program = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
            road = Road(prefix, out, work, session.x_display)
            road.x = session
            first_picture(road, program)
            program.send_signal(signal.SIGTERM)
            status = program.wait(STEP_TIMEOUT)
            if status != 0:
                raise Failure("the program ended with status %d" % status)
        # What the plug-in and the virtual stick say when their files are
        # not where they look.
        problems = [line for line in road.log().splitlines()
                    if any(text in line for text in ("BroadcastPlugin: no ", "virtual stick: no folder",
                                                     "cannot read"))]
        if problems:
            raise Failure("the installed program misses its files:\n%s" % "\n".join(problems))
    except (Failure, wayland_session.Error, subprocess.TimeoutExpired):
        if road:
            try:
                road.shot("failed")
            except Exception:
                pass
        print("the program's log:", out / "orvik.log", flush=True)
        raise
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        session.close()


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: installed.py <cmake> <build directory> <output directory>")
    cmake, build, out = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3]).resolve()
    missing = [tool for tool in whole_road.missing_tools() if tool in ("libX11", "libXtst")]
    missing += wayland_session.missing_tools()
    if missing:
        message = "installed program: %s missing (tools/install-deps installs it)" % ", ".join(missing)
        print(("FAILED: " if ci() else "SKIPPED: ") + message, flush=True)
        return 1 if ci() else whole_road.SKIPPED
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    work = Path(tempfile.mkdtemp(prefix="orvik-installed-"))
    prefix = work / "prefix"
    try:
        subprocess.run([cmake, "--install", str(build), "--prefix", str(prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        check_files(prefix, build)
        validate("desktop-file-validate", [], prefix / DESKTOP_FILE)
        validate("appstreamcli", ["validate", "--no-net"], prefix / METAINFO_FILE)
        check_texts(prefix, dict(os.environ))
        (work / "data").mkdir()
        start_in_wayland_session(prefix, out, work)
        print("installed program: passed; screenshots in", out, flush=True)
        return 0
    except (Failure, wayland_session.Error, subprocess.CalledProcessError) as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
