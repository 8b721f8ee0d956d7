#!/usr/bin/env python3
"""kronalyx-report as a script runs it: the real binary on a drive that kronalyx-write fills,
its CSV read back by Python's csv module and its JSON by the json module, and its exit
statuses.

Usage: report_command_test.py KRONALYX_REPORT KRONALYX_WRITE
"""

import csv
import io
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

REPORT, WRITE = sys.argv[1], sys.argv[2]
PERIOD = ["--from", "12-01-1996", "--to", "1997-01-31"]


def run(*args, drive=None):
    command = [REPORT] + (["--drive", str(drive)] if drive else []) + list(args)
    return subprocess.run(command, capture_output=True, timeout=120)


def rows(output):
    return list(csv.reader(io.StringIO(output.decode(), newline="")))


class ReportCommandTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.drive = pathlib.Path(self.temp.name)
        (self.drive / "KRONALYX").mkdir()
        self.write("EDITOR.KXD", "12-02-1996 09:00 12-02-1996 12:05\n"
                                 "12-31-1996 23:50 01-01-1997 00:20\n"
                                 "01-05-1997 09:55 01-05-1997 10:00\n")
        self.write("mail.kxd", "12-24-1996 08:00 12-24-1996 08:45\n")

    def tearDown(self):
        self.temp.cleanup()

    def write(self, name, lines):
        subprocess.run([WRITE, str(self.drive / "KRONALYX" / name)], input=lines.encode(),
                       check=True, timeout=60)

    def report(self, *args, status=0):
        result = run(*args, *PERIOD, drive=self.drive)
        self.assertEqual(result.returncode, status, result.stderr.decode())
        return result

    def test_csv_is_rfc_4180_with_a_header_row(self):
        output = self.report("--format", "csv").stdout
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertNotIn(b"\n", output.replace(b"\r\n", b""))
        header, *data = rows(output)
        self.assertEqual(header, ["program", "minutes", "uses", "first_use", "last_use",
                                  "counting"])
        self.assertEqual(data, [
            ["EDITOR.KXD", "220", "3", "1996-12-02T09:00", "1997-01-05T10:00", "within-period"],
            ["MAIL.KXD", "45", "1", "1996-12-24T08:00", "1996-12-24T08:45", "within-period"],
        ])

    def test_rows_per_day_add_up_in_csv_and_in_json(self):
        header, *data = rows(self.report("--by", "day", "--format", "csv").stdout)
        self.assertEqual(header, ["day", "EDITOR.KXD", "MAIL.KXD", "total", "counting"])
        for row in data:
            self.assertEqual(sum(int(m) for m in row[1:-2]), int(row[-2]), row)
        document = json.loads(self.report("--by=day", "--format=json").stdout)
        self.assertEqual(document["counting"], "within-period")
        self.assertEqual([r["day"] for r in document["rows"]], [r[0] for r in data])
        self.assertEqual(sum(int(r[-2]) for r in data), document["total"]["total"])
        self.assertEqual({r[0]: int(r[1]) for r in data}["1996-12-31"], 10)

    def test_uses_in_csv_and_json_agree_with_the_overview(self):
        _, *uses = rows(self.report("--uses", "--format", "csv").stdout)
        overview = json.loads(self.report("--format", "json").stdout)
        self.assertEqual(len(uses), overview["total"]["uses"])
        self.assertEqual(sum(int(u[3]) for u in uses), overview["total"]["minutes"])
        self.assertEqual([u[1] for u in uses], sorted(u[1] for u in uses))
        # The list in JSON, written as it is read, is one document with the same uses.
        listed = json.loads(self.report("--uses", "--format", "json").stdout)
        self.assertEqual(listed["total"], {"minutes": overview["total"]["minutes"],
                                           "uses": len(uses)})
        self.assertEqual([[u["program"], u["start"], u["stop"], str(u["minutes"])]
                          for u in listed["uses"]], [u[:4] for u in uses])

    def test_exit_statuses(self):
        for args in (["--nonsense"], ["--from", "13-01-1996"], ["nothere"], ["--by"]):
            result = run(*args, drive=self.drive)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"")
            self.assertTrue(result.stderr.startswith(b"kronalyx-report: "), result.stderr)
        (self.drive / "KRONALYX" / "SHORT.KXD").write_bytes(bytes(13))
        result = self.report(status=1)
        self.assertEqual(result.stderr.decode().splitlines(), [
            f"kronalyx-report: {self.drive / 'KRONALYX' / 'SHORT.KXD'}: 1 record of 1 left out "
            "(a year before 1583); 1 byte after the last whole record left out (not a whole "
            "record)"])
        self.assertIn(b"EDITOR.KXD", result.stdout)

    def test_a_closed_output_pipe_gives_status_one(self):
        # As under `kronalyx-report | head` once head has gone: no reader at all.
        for args in ([], ["--uses"], ["--by", "day", "--format", "json"]):
            reader, writer = os.pipe()
            os.close(reader)
            try:
                result = subprocess.run([REPORT, "--drive", str(self.drive), *PERIOD, *args],
                                        stdout=writer, stderr=subprocess.PIPE, timeout=120)
            finally:
                os.close(writer)
            self.assertEqual(result.returncode, 1, args)
            self.assertEqual(result.stderr, b"kronalyx-report: the report could not be written\n")

    def test_help_and_version(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"usage: kronalyx-report [OPTIONS] [NAME...]", result.stdout)
        self.assertRegex(run("--version").stdout.decode(), r"^kronalyx-report \d+\.\d+(\.\d+)?\n$")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
