#!/usr/bin/env python3
"""The reports at the limit of reading the data, each beside its reference, in one run.

Usage: bench/reading_limits.py [build directory] [--quick]

Makes drives in a temporary directory (100 and 1,000 data files of 32,766 records, every use
in the period; 1,000, 10,000 and 40,000 files of 10 records; 1,000 and 10,000 such files each
with an archived part of 10 more) and prints, for each job, the best of three times and the
peak memory of Kronalyx and of its reference, and their ratio:

  --uses in each format       build/bench/streaming_reference (a plain merge that writes JSON)
  --uses --chart, the page    the same reference (the page also holds the overview and chart)
  overview, --by day          cat of the same files
  many files                  cat of the same files
  many files with archives    cat of the files and their parts
  F8's first page             F7 on the same file (build/bench/reports_bench)
  F9 to a file                one write per printed line (build/bench/reports_bench)
  kronalyx-record -- true     true

Goals: --uses (with --chart too) within 1.5 x the reference in time and a few MB whatever the
drive, the page a few MB; overview 2 x cat, --by day 3 x; many files 3 x cat; F8 2 x F7; F9
1.5 x; the wrapper 2 ms over true.
--quick leaves out the 1,000-file drive of long files (about 400 MB and a minute).
"""
import json
import os
import random
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = os.path.abspath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", "build"))
QUICK = "--quick" in sys.argv
RECORDS = 32766


def records(count, seed, shuffled):
    """count uses in start order (or not), from 1996 on, about twenty a day."""
    rnd = random.Random(seed)
    minute, out = rnd.randrange(600), []
    for _ in range(count):
        minute += rnd.randrange(5, 120)
        stop = minute + rnd.randrange(90)
        fields = []
        for m in (minute, stop):
            day, clock = divmod(m, 1440)
            year, rest = 1996 + day // 336, day % 336
            fields.append((year, rest % 28 + 1, rest // 28 + 1, clock % 60, clock // 60))
        out.append(struct.pack("<hBBBBhBBBB", *fields[0], *fields[1]))
    if shuffled:
        rnd.shuffle(out)
    return b"".join(out)


def long_drive(root, files, source=None):
    """files data files of 32,766 records; three in a hundred out of order. A larger drive
    links the files of a smaller one under other names."""
    data = os.path.join(root, "KRONALYX")
    os.makedirs(data)
    for f in range(files):
        name = os.path.join(data, "P%05d.KXD" % f)
        if source:
            os.link(os.path.join(source, "KRONALYX", "P%05d.KXD" % (f % 100)), name)
        else:
            with open(name, "wb") as out:
                out.write(records(RECORDS, f, f % 100 < 3))
    return root


def small_drive(root, files, archived=False):
    """files data files of 10 records; archived: each with a part of 10 older ones in ARCHIVE."""
    data = os.path.join(root, "KRONALYX")
    os.makedirs(os.path.join(data, "ARCHIVE") if archived else data)
    body = records(10, 1, False)
    for f in range(files):
        with open(os.path.join(data, "S%06d.KXD" % f), "wb") as out:
            out.write(body)
        if archived:
            with open(os.path.join(data, "ARCHIVE", "S%06d.001" % f), "wb") as out:
                out.write(body)
    return root


def run(argv, env=None, runs=3):
    """Best wall time and the peak resident memory (KB) of argv, its output thrown away."""
    best, peak = None, 0
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                       check=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, before)
    return best, peak


def rss(argv):
    """The peak resident memory (KB) of one run of argv alone, by GNU time's own count."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    return int(result.stderr.strip().splitlines()[-1])


def row(job, ours, reference, name, goal):
    ratio = ours / reference if reference else float("inf")
    print(f"{job:<34} {ours * 1000:9.1f} ms  {name:<22} {reference * 1000:9.1f} ms"
          f"  {ratio:5.2f} x  (goal {goal})")


def main():
    report = os.path.join(BUILD, "kronalyx-report")
    reference = os.path.join(BUILD, "bench", "streaming_reference")
    with tempfile.TemporaryDirectory(prefix="kronalyx-limits-") as tmp:
        # Made first: an ARCHIVE directory changed in the last few seconds is read again for
        # each file (its change times could not tell a later change apart), so these are timed
        # once they are older than that.
        archived = {count: small_drive(os.path.join(tmp, f"a{count}"), count, archived=True)
                    for count in (1000, 10000)}
        made = time.monotonic()
        drives = {"100": long_drive(os.path.join(tmp, "d100"), 100)}
        if not QUICK:
            drives["1000"] = long_drive(os.path.join(tmp, "d1000"), 1000, drives["100"])
        print(f"{'job':<34} {'Kronalyx':>12}  {'reference':<22} {'':>12}  ratio")
        for size, drive in drives.items():
            ref_time, _ = run([reference, drive])
            ref_rss = rss([reference, drive])
            for fmt in ("text", "csv", "json"):
                argv = [report, "--drive", drive, "--period", "all", "--uses", "--format", fmt]
                ours, _ = run(argv)
                row(f"--uses {fmt}, {size} files", ours, ref_time, "streaming reference",
                    "1.5 x")
                print(f"{'':<34} {rss(argv) / 1024:9.1f} MB  {'':<22} {ref_rss / 1024:9.1f} MB")
            # The strip and the page take the uses from the same merge; what they hold goes
            # with the days they show, not with the uses.
            for job, options, goal in (("--uses --chart", ["--uses", "--chart"], "1.5 x"),
                                       ("--format html", ["--format", "html"], "a few MB")):
                argv = [report, "--drive", drive, "--period", "all"] + options
                ours, _ = run(argv)
                row(f"{job}, {size} files", ours, ref_time, "streaming reference", goal)
                print(f"{'':<34} {rss(argv) / 1024:9.1f} MB  {'':<22} {ref_rss / 1024:9.1f} MB")
        drive = drives["100"]
        files = sorted(os.path.join(drive, "KRONALYX", f)
                       for f in os.listdir(os.path.join(drive, "KRONALYX")))
        cat, _ = run(["cat"] + files)
        ours, _ = run([report, "--drive", drive, "--period", "all"])
        row("overview, 100 files", ours, cat, "cat", "2 x")
        ours, _ = run([report, "--drive", drive, "--period", "all", "--by", "day"])
        row("--by day, 100 files", ours, cat, "cat", "3 x")
        for count in (1000, 10000, 40000):
            small = small_drive(os.path.join(tmp, f"s{count}"), count)
            data = os.path.join(small, "KRONALYX")
            cat, _ = run(["sh", "-c", f"cd {data} && cat -- * >/dev/null"])
            ours, _ = run([report, "--drive", small, "--period", "all"])
            row(f"overview, {count} small files", ours, cat, "cat", "3 x")
        time.sleep(max(0.0, made + 3.5 - time.monotonic()))
        for count, small in archived.items():
            data = os.path.join(small, "KRONALYX")
            cat, _ = run(["sh", "-c", f"cd {data} && cat -- *.KXD ARCHIVE/* >/dev/null"])
            ours, _ = run([report, "--drive", small, "--period", "all"])
            row(f"overview, {count} files + archive", ours, cat, "cat", "3 x")
        bench = subprocess.run(
            [os.path.join(BUILD, "bench", "reports_bench"), "--benchmark_format=json",
             "--benchmark_filter=SimpleTotal|FillViewer|PrintToFile|OneWritePerPrintedLine"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
        times = {b["name"]: b["real_time"] * {"us": 1e-6, "ms": 1e-3}[b["time_unit"]]
                 for b in json.loads(bench.stdout)["benchmarks"]}
        row("F8 first page, 32,766 records", times["BM_FillViewer"], times["BM_SimpleTotal"],
            "F7", "2 x")
        row("F9 to a file, 32,766 records", times["BM_PrintToFile"],
            times["BM_OneWritePerPrintedLine"], "one write per line", "1.5 x")
        env = dict(os.environ, KRONALYX_DRIVE_C=os.path.join(tmp, "recorded"))
        record = os.path.join(BUILD, "kronalyx-record")
        wrapped, _ = run([record, "--", "true"], env=env, runs=20)
        alone, _ = run(["true"], runs=20)
        row("kronalyx-record -- true", wrapped, alone, "true", "2 ms over")
        print(f"{'':<34} {(wrapped - alone) * 1000:9.1f} ms over")


if __name__ == "__main__":
    main()
