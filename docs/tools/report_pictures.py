#!/usr/bin/env python3
"""Makes the README's pictures of kronalyx-report from the demo drive, counted back from a
fixed day: the chart (report-chart.svg), the page (report-page.html) and a screenshot of the
page in headless chromium (report-page.png), which carries the SHA-256 of the page it shows.
With --check it writes nothing and fails when a committed picture is not what the report
gives now; it needs no browser, as the screenshot is checked by the page it names.

Usage: report_pictures.py [--check] BUILD_DIR PICTURES_DIR
"""

import hashlib
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

TODAY = "1997-03-14"
PERIOD = ["--from", "1997-02-13", "--to", TODAY]
ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE_KEY = b"kronalyx-page-sha256"


def report(build, drive, *args):
    return subprocess.run([str(build / "kronalyx-report"), "--drive", str(drive), *PERIOD, *args],
                          check=True, capture_output=True, timeout=120).stdout


def png_text(png, key):
    at = 8
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        if kind == b"tEXt":
            name, _, value = png[at + 8:at + 8 + length].partition(b"\0")
            if name == key:
                return value.decode()
        at += 12 + length
    return None


def with_text(png, key, value):
    """The PNG with a tEXt chunk after its header."""
    body = key + b"\0" + value.encode()
    chunk = struct.pack(">I", len(body)) + b"tEXt" + body
    chunk += struct.pack(">I", zlib.crc32(b"tEXt" + body) & 0xFFFFFFFF)
    header_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:header_end] + chunk + png[header_end:]


def screenshot(page, temp):
    browser = shutil.which("chromium")
    if not browser:
        sys.exit("report_pictures.py: chromium is needed (scripts/ensure-packages.sh test)")
    shot = temp / "page.png"
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--force-color-profile=srgb", "--hide-scrollbars", "--window-size=1000,1500",
               f"--user-data-dir={temp / 'profile'}", f"--screenshot={shot}", page.as_uri()]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    env = dict(os.environ, HOME=str(temp), XDG_CONFIG_HOME=str(temp), XDG_CACHE_HOME=str(temp))
    subprocess.run(command, check=True, capture_output=True, timeout=180, env=env)
    return shot.read_bytes()


def main(args):
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        sys.exit("usage: report_pictures.py [--check] BUILD_DIR PICTURES_DIR")
    build, pictures = pathlib.Path(args[0]), pathlib.Path(args[1])
    with tempfile.TemporaryDirectory() as name:
        temp = pathlib.Path(name)
        drive = temp / "C"
        subprocess.run([str(ROOT / "scripts" / "make-demo-drive.sh"), str(build), str(drive),
                        TODAY], check=True, timeout=120)
        made = {"report-chart.svg": report(build, drive, "--by", "day", "--format", "svg"),
                "report-page.html": report(build, drive, "--format", "html")}
        page_sum = hashlib.sha256(made["report-page.html"]).hexdigest()
        stale = []
        for picture, content in made.items():
            path = pictures / picture
            if check:
                if not path.exists() or path.read_bytes() != content:
                    stale.append(picture)
            else:
                path.write_bytes(content)
        png = pictures / "report-page.png"
        if check:
            if not png.exists() or png_text(png.read_bytes(), SOURCE_KEY) != page_sum:
                stale.append(png.name)
        else:
            page = temp / "report-page.html"
            page.write_bytes(made["report-page.html"])
            png.write_bytes(with_text(screenshot(page, temp), SOURCE_KEY, page_sum))
    if stale:
        sys.exit("report pictures out of date: " + ", ".join(stale) + " (run make pictures)")


if __name__ == "__main__":
    main(sys.argv[1:])
