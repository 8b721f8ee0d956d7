#!/usr/bin/env python3
"""Builds a target that calls a floor above its own and passes when its link fails on that call.

Usage: check_upward_call.py BUILD_DIR TARGET SYMBOL
"""

import subprocess
import sys

build, target, symbol = sys.argv[1:4]
run = subprocess.run(["cmake", "--build", build, "--target", target],
                     capture_output=True, text=True)
output = run.stdout + run.stderr
undefined = [line for line in output.splitlines() if "undefined reference" in line]
if run.returncode == 0 or not undefined or not all(symbol in line for line in undefined):
    print("exit status", run.returncode, "output:", output, sep="\n")
    sys.exit(1)
print(f"{target} fails to link on {symbol} alone")
