#!/usr/bin/env python3
"""Idle CPU and keystroke-to-screen latency of the running program on a pseudo-terminal.

Usage: bench/idle_and_latency.py [path/to/kronalyx] [idle seconds]
Prints the CPU the program used while idle on the main screen (goal: under 0.5 % of one
core) and the median time from a key written to the pty to the first screen bytes read
back (goal: under 5 ms).
"""
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import time
import fcntl
import termios

BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "build", "kronalyx")
IDLE_SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
ALT_TAP = b"\x1b[57443u\x1b[57443;3:3u"  # kitty: Alt down and up, no Esc wait involved


def drain(fd, seconds):
    """Reads whatever arrives for the given time; returns the bytes."""
    end = time.monotonic() + seconds
    out = b""
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return out
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                out += os.read(fd, 65536)
            except OSError:
                return out


def cpu_seconds(pid):
    """CPU time of the process, to the nanosecond (the scheduler's own count)."""
    with open(f"/proc/{pid}/schedstat") as stat:
        return int(stat.read().split()[0]) / 1e9


def main():
    drive = tempfile.mkdtemp(prefix="kronalyx-bench-")
    env = dict(os.environ, TERM="xterm-256color", KRONALYX_DRIVE_C=drive,
               KRONALYX_LPT1=os.path.join(drive, "LPT1.PRN"))
    env.pop("NO_COLOR", None)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(BINARY, [BINARY], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    screen = b""
    deadline = time.monotonic() + 15
    while b"File:" not in screen and time.monotonic() < deadline:
        screen += drain(fd, 0.1)
    drain(fd, 0.5)

    before = cpu_seconds(pid)
    start = time.monotonic()
    drain(fd, IDLE_SECONDS)
    elapsed = time.monotonic() - start
    idle = (cpu_seconds(pid) - before) / elapsed * 100

    samples = []
    for _ in range(60):
        os.write(fd, ALT_TAP)
        sent = time.monotonic()
        ready, _, _ = select.select([fd], [], [], 2.0)
        if ready:
            samples.append((time.monotonic() - sent) * 1000)
        drain(fd, 0.05)
    os.write(fd, b"\x1b[27u")  # Esc, in case a tap left the bar active
    drain(fd, 0.1)
    os.write(fd, b"\x1b[21~")  # F10 ends the program
    drain(fd, 0.3)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass

    print(f"idle CPU over {elapsed:.1f} s on the main screen: {idle:.3f} % of one core")
    if samples:
        print(f"keystroke-to-screen latency over {len(samples)} keys: "
              f"median {statistics.median(samples):.2f} ms, "
              f"max {max(samples):.2f} ms")


if __name__ == "__main__":
    main()
