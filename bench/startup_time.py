#!/usr/bin/env python3
"""Start-up to the first frame, in a terminal that answers no query.

Usage: bench/startup_time.py [path/to/kronalyx] [runs]

Starts the program on a fresh 80 x 25 pty that never answers (as a terminal without cursor
reports, or a slow link, behaves), and the same for `dialog --calendar`, and prints the
median and the worst time from the start of each to the end of its first frame (the last
byte before 100 ms of quiet). Goal: the program within 1.2 x dialog's median.
"""
import os
import pty
import select
import shutil
import statistics
import struct
import sys
import tempfile
import time
import fcntl
import termios

BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "build", "kronalyx")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
QUIET = 0.1


def first_frame(argv, env, complete):
    """Seconds from the fork to the last byte of the first frame; complete(bytes) says when
    the frame is all there."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(argv[0], argv, env)
    out = b""
    last = None
    deadline = start + 10
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            if last is not None and complete(out):
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        last = time.monotonic()
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return (last or deadline) - start


def measure(name, argv, env, complete):
    first_frame(argv, env, complete)  # warms the page cache
    times = [first_frame(argv, env, complete) for _ in range(RUNS)]
    median = statistics.median(times)
    print(f"{name:30} median {median * 1000:7.1f} ms   worst {max(times) * 1000:7.1f} ms")
    return median


def main():
    drive = tempfile.mkdtemp(prefix="kronalyx-startup-")
    env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", KRONALYX_DRIVE_C=drive,
               KRONALYX_LPT1=os.path.join(drive, "LPT1.PRN"))
    env.pop("NO_COLOR", None)
    ours = measure("kronalyx", [os.path.abspath(BINARY)], env, lambda out: b"End:" in out)
    dialog = shutil.which("dialog")
    if not dialog:
        print("dialog is not installed: no comparison")
        return
    theirs = measure("dialog --calendar", [dialog, "--calendar", "Date", "0", "0"], env,
                     lambda out: len(out) > 500)
    ratio = ours / theirs
    print(f"kronalyx / dialog: {ratio:.2f} (goal: at most 1.20) {'ok' if ratio <= 1.2 else 'MISSED'}")
    shutil.rmtree(drive, ignore_errors=True)


if __name__ == "__main__":
    main()
