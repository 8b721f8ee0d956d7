#!/usr/bin/env python3
"""The floor check on a small tree with one include of each kind it must refuse."""

import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).parent
script = here.parent.parent / "scripts" / "check-floors.py"
run = subprocess.run([sys.executable, str(script), str(here / "upward")],
                     capture_output=True, text=True)
expected = [
    "src/reports/viewer.cpp:1: includes <toolkit/window.h>, one of the program's own headers: "
    "include it with quotes",
    'src/reports/viewer.cpp:5: includes "platform/terminal/terminal_machine.h", '
    "which reports may not use",
    'src/usage/chooser.cpp:5: includes "dialogs/app_state.h", which usage may not use',
    'src/usage/chooser.cpp:6: includes "platform/pc.h", which usage may not use',
    'src/usage/chooser.cpp:7: includes "shell/startup.h", which usage may not use',
    "src/widgets/button.cpp: folder src/widgets/ is not a floor of the program",
    'tools/report.cpp:2: includes "toolkit/window.h", which tools may not use',
]
lines = run.stdout.splitlines()
if run.returncode != 1 or lines[:-1] != expected:
    print("exit status", run.returncode, "output:", run.stdout, run.stderr, sep="\n")
    sys.exit(1)
print("the check names each refused include")
