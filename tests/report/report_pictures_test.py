#!/usr/bin/env python3
"""kronalyx-report's pictures as a person sees them: the SVG chart read back by an XML parser
and its bars measured against the minutes of the CSV rows, the page opened in a headless
chromium, its totals read from the DOM it built and its screenshot looked at, and both
compared with golden files for a small drive.

Usage: report_pictures_test.py KRONALYX_REPORT KRONALYX_WRITE GOLDEN_DIR
Set KRONALYX_UPDATE_GOLDEN=1 to write the golden files afresh.
"""

import csv
import datetime
import html.parser
import io
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

REPORT, WRITE, GOLDEN = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
PERIOD = ["--from", "12-01-1996", "--to", "1996-12-31"]
SVG = "{http://www.w3.org/2000/svg}"


def minutes_of(text):
    hours, minutes = text.split(":")
    return int(hours) * 60 + int(minutes)


def display_date(iso):
    year, month, day = iso.split("-")
    return f"{month}-{day}-{year}"


def days_between(a, b):
    def parse(display):
        return datetime.datetime.strptime(display, "%m-%d-%Y")
    return (parse(b) - parse(a)).days


class Tables(html.parser.HTMLParser):
    """The text of every table cell, by table class and row."""

    def __init__(self):
        super().__init__()
        self.tables, self.table, self.row, self.cell = {}, None, None, None
        self.tags = set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        attrs = dict(attrs)
        if tag == "table":
            self.table = self.tables.setdefault(attrs.get("class"), [])
        elif tag == "tr" and self.table is not None:
            self.row = []
            self.table.append(self.row)
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append("".join(self.cell).strip())
            self.cell = None
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def tables_of(page):
    parser = Tables()
    parser.feed(page)
    return parser


def png_pixels(data):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    step = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(b"".join(chunks)), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class DriveTest(unittest.TestCase):
    """Three programs' uses in December 1996, on a drive of the test's own."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.temp.name)
        self.drive = self.dir / "C"
        (self.drive / "KRONALYX").mkdir(parents=True)
        self.write("EDITOR.KXD", "12-02-1996 09:00 12-02-1996 12:05\n"
                                 "12-02-1996 23:50 12-03-1996 00:20\n"
                                 "12-10-1996 14:00 12-10-1996 15:30\n"
                                 "11-30-1996 23:00 12-01-1996 01:00\n")
        self.write("MAIL.KXD", "12-03-1996 08:00 12-03-1996 08:45\n"
                               "12-31-1996 23:30 01-01-1997 00:30\n")
        self.write("GAMES.KXD", "12-14-1996 20:00 12-14-1996 22:10\n")

    def tearDown(self):
        self.temp.cleanup()

    def write(self, name, lines):
        subprocess.run([WRITE, str(self.drive / "KRONALYX" / name)], input=lines.encode(),
                       check=True, timeout=60)

    def report(self, *args):
        result = subprocess.run([REPORT, "--drive", str(self.drive), *PERIOD, *args],
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        return result.stdout.decode()

    def csv_rows(self, *args):
        header, *rows = list(csv.reader(io.StringIO(self.report("--format", "csv", *args))))
        return header, rows

    def golden(self, name, actual):
        path = GOLDEN / name
        if os.environ.get("KRONALYX_UPDATE_GOLDEN"):
            path.write_text(actual)
        kept = self.dir / name
        kept.write_text(actual)
        self.assertEqual(path.read_text(), actual, f"differs from {path}; see {kept}")

    def read_chart(self, svg):
        """What a reader takes from the chart: the scale, each program's colour and total,
        and the minutes and position of each piece of each bar."""
        root = ET.fromstring(svg)
        self.assertEqual(root.findall(f".//{SVG}path"), [])  # text is text, not outlines
        groups = {g.get("class"): g for g in root.iter(f"{SVG}g") if g.get("class")}
        ticks = {}
        hours = list(groups["hours"])
        for line, text in zip(hours[1::2], hours[2::2]):
            ticks[minutes_of(text.text)] = float(line.get("y1"))
        foot, top = ticks[0], max(ticks)
        scale = (foot - ticks[top]) / top  # px per minute
        for minutes, y in ticks.items():
            self.assertAlmostEqual(y, foot - minutes * scale, places=1)
        legend, colours, totals = list(groups["legend"]), {}, {}
        for i, item in enumerate(legend):
            if item.tag == f"{SVG}rect":
                colours[item.get("fill")] = legend[i + 1].text
                totals[legend[i + 1].text] = minutes_of(legend[i + 2].text)
        totals["Total"] = minutes_of(legend[-1].text)
        labels = [(float(t.get("x")), t.text) for t in groups["dates"] if t.tag == f"{SVG}text"]
        bars = []
        for bar in groups["bars"]:
            day = bar.find(f"{SVG}title").text.split(":")[0]
            pieces, bottom = {}, foot
            for rect in bar.findall(f"{SVG}rect"):
                y, height = float(rect.get("y")), float(rect.get("height"))
                self.assertAlmostEqual(y + height, bottom, places=2)  # stacked, no gaps
                bottom = y
                pieces[colours[rect.get("fill")]] = height / scale
            centre = float(bar[1].get("x")) + float(bar[1].get("width")) / 2
            bars.append((day, centre, pieces))
        return scale, totals, labels, bars


class PicturesTest(DriveTest):
    def test_svg_bars_measure_the_minutes_of_each_row(self):
        svg = self.report("--by", "day", "--format", "svg")
        self.golden("december.svg", svg)
        scale, totals, labels, bars = self.read_chart(svg)
        header, rows = self.csv_rows("--by", "day")
        programs = header[1:-2]  # then the total and the counting rule
        self.assertEqual([day for day, _, _ in bars], [display_date(r[0]) for r in rows])
        for (day, _, pieces), row in zip(bars, rows):
            for program, minutes in zip(programs, row[1:-2]):
                self.assertAlmostEqual(pieces.get(program, 0), int(minutes), delta=0.02 / scale,
                                       msg=f"{program} on {day}")
        # Each bar stands over its day on the time axis, days without use left as gaps.
        (x0, first), (x1, second) = labels[0], labels[1]
        slot = (x1 - x0) / days_between(first, second)
        for day, centre, _ in bars:
            self.assertAlmostEqual(centre, x0 + days_between(first, day) * slot, places=1)
        # The legend gives each program's total, those of the text's total row.
        text_total = self.report("--by", "day").splitlines()[-1].split()
        self.assertEqual(totals, {name: minutes_of(t) for name, t in
                                  zip(programs + ["Total"], text_total[1:])})

    def test_weeks_and_months_and_an_empty_period(self):
        for unit, count in (("week", 3), ("month", 1)):
            _, _, _, bars = self.read_chart(self.report("--by", unit, "--format", "svg"))
            self.assertEqual(len(bars), count, unit)
        empty = subprocess.run([REPORT, "--drive", str(self.drive), "--from", "1990-01-01",
                                "--to", "1990-01-31", "--format", "svg"],
                               capture_output=True, timeout=60)
        root = ET.fromstring(empty.stdout)
        self.assertEqual(list(next(g for g in root.iter(f"{SVG}g") if g.get("class") == "bars")), [])

    def test_page_is_self_contained_and_holds_the_three_reports(self):
        page = self.report("--format", "html")
        self.golden("december.html", page)
        parsed = tables_of(page)
        # Nothing to run and nothing to fetch.
        self.assertFalse(parsed.tags & {"script", "link", "img", "iframe", "object"})
        for attribute in ("src=", "href=", "url(", "@import", "@font-face"):
            self.assertNotIn(attribute, page)
        self.assertIn("<h1>Usage from 12-01-1996 to 12-31-1996</h1>", page)
        self.assertIn("@media print", page)
        self.assertEqual(len(parsed.tables["uses"]), 1 + 7 + 1)  # the two across an end too

    def test_a_year_of_twenty_programs_stays_small(self):
        for p in range(20):
            lines = []
            for day in range(366):
                date = datetime.date(1996, 1, 1) + datetime.timedelta(days=day)
                for start in (8, 13, 19)[:1 + (day + p) % 3]:
                    d = date.strftime("%m-%d-%Y")
                    lines.append(f"{d} {start:02}:{p:02} {d} {start + 1 + p % 3:02}:{p + 5:02}\n")
            self.write(f"PROG{p:02}.KXD", "".join(lines))
        year = ["--from", "1996-01-01", "--to", "1996-12-31"]
        svg = subprocess.run([REPORT, "--drive", str(self.drive), *year, "--format", "svg"],
                             capture_output=True, timeout=120).stdout
        page = subprocess.run([REPORT, "--drive", str(self.drive), *year, "--format", "html"],
                              capture_output=True, timeout=120).stdout.decode()
        self.assertLess(len(svg), 1_000_000)
        self.assertLess(len(page.encode()), 1_000_000)
        self.assertRegex(page, r"The list of [0-9,]+ uses \([0-9:]+\) is left out")
        self.assertNotIn("uses", tables_of(page).tables)
        _, totals, _, bars = self.read_chart(svg.decode())
        self.assertEqual(len(bars), 366)
        self.assertEqual(len(totals), 3 + 20 + 1)  # each program keeps its total in the legend


class BrowserTest(DriveTest):
    """The page as chromium shows it."""

    def chromium(self, *args):
        browser = shutil.which("chromium")
        self.assertIsNotNone(browser, "chromium is not installed (scripts/ensure-packages.sh test)")
        home = self.dir / "home"
        home.mkdir(exist_ok=True)
        profile = tempfile.mkdtemp(dir=self.dir, prefix="profile-")
        env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
                   XDG_CACHE_HOME=str(home / "cache"))
        command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--force-color-profile=srgb", "--hide-scrollbars",
                   f"--user-data-dir={profile}"]
        if os.geteuid() == 0:  # chromium refuses root without it; a user keeps the sandbox
            command.append("--no-sandbox")
        result = subprocess.run(command + list(args), capture_output=True, timeout=180,
                                env=env, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr.decode()[-2000:])
        return result.stdout

    def test_browser_shows_the_totals_of_the_text_and_draws_the_chart(self):
        page = self.dir / "page.html"
        page.write_text(self.report("--format", "html"))
        dom = tables_of(self.chromium("--dump-dom", page.as_uri()).decode())
        text = [line.split() for line in self.report().splitlines()[4:]]
        shown = [[cell for cell in row if cell] for row in dom.tables["overview"][1:]]
        self.assertEqual([" ".join(r) for r in shown], [" ".join(r) for r in text])

        shot = self.dir / "page.png"
        self.chromium("--window-size=1000,1600", f"--screenshot={shot}", page.as_uri())
        width, height, pixels = png_pixels(shot.read_bytes())
        # The colours of the legend, largest total first, and the ground each covers.
        _, totals, _, _ = self.read_chart(self.report("--format", "svg"))
        ordered = sorted((m, name) for name, m in totals.items() if name != "Total")[::-1]
        palette = [hex_colour(c) for c in ("#0072B2", "#E69F00", "#009E73")]
        counts = dict.fromkeys(palette, 0)
        coloured_rows = []
        for y, row in enumerate(pixels):
            hits = 0
            for pixel in row:
                if pixel in counts:
                    counts[pixel] += 1
                    hits += 1
            if hits:
                coloured_rows.append(y)
        # The chart stands on the page: bars over a good part of its height.
        self.assertTrue(coloured_rows, "no bar on the screenshot")
        self.assertGreater(coloured_rows[-1] - coloured_rows[0], 150)
        # Each program's colour covers ground in proportion to its minutes.
        per_minute = [counts[colour] / minutes for colour, (minutes, _) in zip(palette, ordered)]
        self.assertLess(max(per_minute) / min(per_minute), 1.25, (ordered, counts))


    def test_page_prints_with_its_figures_as_text(self):
        page = self.dir / "page.html"
        page.write_text(self.report("--format", "html"))
        pdf = self.dir / "page.pdf"
        self.chromium("--no-pdf-header-footer", f"--print-to-pdf={pdf}", page.as_uri())
        printed = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True,
                                 check=True, timeout=60).stdout.decode()
        # The overview's rows, the chart's legend and the list's total, as text on paper.
        for line in self.report().splitlines()[4:]:
            self.assertRegex(printed, r"\s+".join(map(re.escape, line.split())))
        self.assertRegex(printed, r"EDITOR\.KXD\s+6:05")
        self.assertRegex(printed, r"Total: 7 uses\s+9:30")
        pages = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, check=True,
                               timeout=60).stdout.decode()
        self.assertRegex(pages, r"Pages:\s+[12]\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
