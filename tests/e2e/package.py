#!/usr/bin/env python3
"""The Debian package, packed by cpack from this build (the test build
itself: no second build) into a temporary folder: its control fields, the
files a Debian package must hold, and lintian's verdict: no error. lintian's
report is kept as lintian.txt in the output directory. Exit status 77
(skipped) without lintian or dpkg's tools, except where CI=true.

    package.py <cpack> <build directory> <output directory>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


class Failure(Exception):
    pass


def ci():
    return os.environ.get("CI") == "true"


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", str(deb), name], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()


def check_control(deb):
    maintainer = field(deb, "Maintainer")
    if not re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>", maintainer):
        raise Failure("the maintainer %r has no e-mail address" % maintainer)
    depends = [re.split(r"[\s(]", item.strip())[0] for item in field(deb, "Depends").split(",")]
    # Loaded, not linked, and three of the linked libraries.
    for needed in ("qt6-qpa-plugins", "libc6", "libqt6widgets6", "libavcodec59"):
        if needed not in depends:
            raise Failure("Depends lacks %s: %s" % (needed, depends))


def check_contents(deb):
    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], stdout=subprocess.PIPE, text=True, check=True).stdout
    files = {line.split()[-1] for line in listing.splitlines() if line.startswith("-")}
    for needed in ("./usr/bin/orvik", "./usr/share/doc/orvik/copyright", "./usr/share/doc/orvik/changelog.gz",
                   "./usr/share/man/man1/orvik.1.gz"):
        if needed not in files:
            raise Failure("the package lacks %s" % needed)
    uncompressed = [name for name in files if re.search(r"/share/man/.*\.\d$", name)]
    if uncompressed:
        raise Failure("manual pages not compressed: %s" % uncompressed)


def run_lintian(deb, out):
    # Errors fail (lintian's default); warnings and the rest are shown.
    result = subprocess.run(["lintian", "--display-info", "--fail-on", "error", str(deb)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=900)
    (out / "lintian.txt").write_text(result.stdout)
    # Errors and warnings here, the informational tags in the file.
    lines = result.stdout.splitlines()
    shown = [line for line in lines if not line.startswith("I: ")]
    print("\n".join(shown), "\n%d informational tags in %s" % (len(lines) - len(shown), out / "lintian.txt"),
          flush=True)
    if result.returncode != 0:
        raise Failure("lintian rejects the package")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: package.py <cpack> <build directory> <output directory>")
    cpack, build, out = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3]).resolve()
    missing = [tool for tool in ("dpkg-deb", "dpkg-shlibdeps") if not shutil.which(tool)]
    if missing:
        print(("FAILED: " if ci() else "SKIPPED: ") + "%s missing" % ", ".join(missing), flush=True)
        return 1 if ci() else SKIPPED
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    work = Path(tempfile.mkdtemp(prefix="orvik-package-"))
    try:
        packed = subprocess.run([cpack, "-G", "DEB", "--config", str(build / "CPackConfig.cmake"), "-B", str(work)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if packed.returncode != 0:
            raise Failure("cpack failed:\n" + packed.stdout)
        debs = list(work.glob("*.deb"))
        if len(debs) != 1:
            raise Failure("cpack made %s" % [d.name for d in debs])
        deb = debs[0]
        print(subprocess.run(["dpkg-deb", "-I", str(deb)], stdout=subprocess.PIPE, text=True).stdout, flush=True)
        check_control(deb)
        check_contents(deb)
        if not shutil.which("lintian"):
            print(("FAILED: " if ci() else "SKIPPED: ") + "lintian missing (tools/install-deps installs it)",
                  flush=True)
            return 1 if ci() else SKIPPED
        run_lintian(deb, out)
        print("debian package: passed", flush=True)
        return 0
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
