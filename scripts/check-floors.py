#!/usr/bin/env python3
"""Checks that every source file includes only its own floor and the floors beneath it.

    platform < dates < usage < toolkit < dialogs < reports < shell < main.cpp

dates/ and usage/ know data files, dates and periods but no screen. recorder/, usage_report/
and tools/ stand beside the screens: they use usage, dates and platform, and the tools the
recorder and usage_report as well. Only main.cpp and platform/ itself see the machines inside
platform/, and dates/, usage/ and the programs beside them use no screen, keyboard or
printer of platform/. Prints one line per upward include, naming the file, the line and the
include, and exits 1 when there is any; a folder under src/ that is not a floor is reported
too, as the build would leave it out, and so is a header of the program's own included with
<...>, which would hide it from this check.

Usage: check-floors.py [ROOT]   (ROOT defaults to the repository holding this script)
"""

import pathlib
import re
import sys

FLOORS = ["platform", "dates", "usage", "toolkit", "dialogs", "reports", "shell"]
BESIDE = {"recorder": {"platform", "dates", "usage", "recorder"},
          "usage_report": {"platform", "dates", "usage", "usage_report"},
          "tools": {"platform", "dates", "usage", "recorder", "usage_report"}}
# The machines themselves: the rest of the program sees only platform/'s interface.
MACHINES = ("platform/terminal/", "platform/scripted/")
# The screen, keyboard, mouse and printer of the PC: the floors beneath the screens and the
# command-line programs beside them use platform/ for files and errors only.
SCREEN = ("platform/pc.h", "platform/machine.h", "platform/text_output.h",
          "platform/screen_memory.h", "platform/mouse_driver.h", "platform/lpt1_printer.h",
          "platform/vga_palette.h")
NO_SCREEN = ("dates", "usage", "recorder", "usage_report", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def allowed(floor):
    """The folders a file of this floor may include."""
    if floor == "main.cpp":
        return set(FLOORS)
    if floor in BESIDE:
        return BESIDE[floor]
    return set(FLOORS[: FLOORS.index(floor) + 1])


def floor_of(root, path):
    relative = path.relative_to(root).parts
    if relative[0] == "tools":
        return "tools"
    if relative[1:] == ("main.cpp",):
        return "main.cpp"
    return relative[1]


def problems(root):
    found = []
    sources = sorted(
        p for top in ("src", "tools") for p in (root / top).rglob("*")
        if p.suffix in (".cpp", ".h") and p.is_file())
    for path in sources:
        floor = floor_of(root, path)
        name = path.relative_to(root).as_posix()
        if floor not in FLOORS and floor not in BESIDE and floor != "main.cpp":
            found.append(f"{name}: folder src/{floor}/ is not a floor of the program")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, included = match.groups()
            folder = included.split("/")[0]
            if "/" not in included:
                continue  # a header beside the file
            if bracket == "<":
                if folder in FLOORS or folder in BESIDE:
                    found.append(f"{name}:{number}: includes <{included}>, "
                                 "one of the program's own headers: include it with quotes")
                continue
            upward = folder not in allowed(floor)
            machine = included.startswith(MACHINES) and floor not in ("platform", "main.cpp")
            screen = included in SCREEN and floor in NO_SCREEN
            if upward or machine or screen:
                found.append(f'{name}:{number}: includes "{included}", '
                             f"which {floor} may not use")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = problems(root.resolve())
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} problem(s) with the floors: "
              + " < ".join(FLOORS) + " < main.cpp")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
