#!/usr/bin/env python3
"""Wake-ups at rest, keystroke-to-screen latency, floods and signals of the running program.

Usage: bench/idle_and_latency.py [path/to/kronalyx] [seconds at rest per screen]

Runs the program on a pseudo-terminal and prints:
  - voluntary context switches (wake-ups) per second at rest on the main screen and in each
    dialog (goal: at most 1 a second), with the CPU used meanwhile;
  - the time from a key written to the pty to the first screen bytes read back (goal: no worse
    than median 0.27 ms, max 2 ms);
  - the CPU seconds and the peak memory of a 1 MiB paste of text and of escape sequences
    (goal: drained within 1 s of CPU, memory within a few MB of rest);
  - the CPU of 20 Alt+letters in a dialog against 20 plain keys;
  - how long Ctrl+C takes to end the program while a printer write blocks (goal: 100 ms);
  - how long each signal that ends the program takes while the terminal reads nothing, and
    while a |command printer reads nothing, and whether that command is gone by then
    (goal: 100 ms).

Names after the two numbers run only those parts: latency alt signals print floods idle.
"""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "build", "kronalyx")
REST_SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
PARTS = sys.argv[3:]
RUNS = int(os.environ.get("KRONALYX_BENCH_RUNS", "5"))  # of each signal's measure
ALT_TAP = b"\x1b[57443u\x1b[57443;3:3u"  # kitty: Alt down and up, no Esc wait involved
F = {n: k for n, k in [(1, b"\x1bOP"), (2, b"\x1bOQ"), (3, b"\x1bOR"), (4, b"\x1bOS"),
                       (5, b"\x1b[15~"), (6, b"\x1b[17~"), (7, b"\x1b[18~"), (8, b"\x1b[19~"),
                       (9, b"\x1b[20~"), (10, b"\x1b[21~")]}
ESC = b"\x1b"


def today_record():
    t = time.localtime()
    day = struct.pack("<HBB", t.tm_year, t.tm_mday, t.tm_mon)
    return day + bytes([0, 9]) + day + bytes([5, 9])


class Program:
    """The program on a fresh 80 x 25 pty, with one data file of today's uses."""

    def __init__(self, records=1, lpt1=None):
        self.drive = tempfile.mkdtemp(prefix="kronalyx-bench-")
        os.makedirs(os.path.join(self.drive, "KRONALYX"))
        with open(os.path.join(self.drive, "KRONALYX", "EDITOR.KXD"), "wb") as data:
            data.write(today_record() * records)
        env = dict(os.environ, TERM="xterm-256color", KRONALYX_DRIVE_C=self.drive,
                   KRONALYX_LPT1=lpt1 or os.path.join(self.drive, "LPT1.PRN"))
        env.pop("NO_COLOR", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(BINARY, [BINARY], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.set_blocking(self.fd, False)
        screen = b""
        deadline = time.monotonic() + 15
        while b"File:" not in screen and time.monotonic() < deadline:
            screen += self.drain(0.1)
        self.drain(0.5)

    def drain(self, seconds):
        """Reads whatever arrives for the given time; returns the bytes."""
        end = time.monotonic() + seconds
        out = b""
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return out
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    out += os.read(self.fd, 65536)
                except OSError:
                    return out

    def send(self, data):
        """Writes it all, reading the screen meanwhile so that neither side blocks."""
        self.seen = b""
        while data:
            _, writable, _ = select.select([self.fd], [self.fd], [], 1.0)
            if writable:
                try:
                    data = data[os.write(self.fd, data[:4096]):]
                except BlockingIOError:
                    pass
            try:
                self.seen = (self.seen + os.read(self.fd, 65536))[-65536:]
            except OSError:
                pass

    def settle(self, quiet=0.5, limit=120):
        """Waits until the program has used no CPU and written nothing for `quiet` s."""
        end = time.monotonic() + limit
        last = self.cpu()
        while time.monotonic() < end:
            out = self.drain(quiet)
            now = self.cpu()
            if not out and now - last < 0.002:
                return
            last = now

    def status(self, field):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def cpu(self):
        """CPU time of the process, to the nanosecond (the scheduler's own count)."""
        with open(f"/proc/{self.pid}/schedstat") as stat:
            return int(stat.read().split()[0]) / 1e9

    def end(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)


def rest(program, name):
    program.settle()
    switches = program.status("voluntary_ctxt_switches")
    cpu = program.cpu()
    start = time.monotonic()
    program.drain(REST_SECONDS)
    elapsed = time.monotonic() - start
    woke = program.status("voluntary_ctxt_switches") - switches
    print(f"  {name:<28} {woke / elapsed:6.2f} wake-ups/s   "
          f"CPU {(program.cpu() - cpu) / elapsed * 100:.4f} %")


def idle():
    print(f"At rest, {REST_SECONDS:.0f} s on each screen (voluntary context switches):")
    # Each screen with a text it shows, to be sure it opened.
    screens = [("main screen", b"", ESC, b""),
               ("File pull-down (Alt+F)", ESC + b"f", ESC, b"elect Data File"),
               ("help (F1)", F[1], ESC, b"Help"), ("calendar (F2)", F[2], b"\r", b"Su Mo Tu"),
               ("delete box (F5)", F[5], b"n", b"Any other key"),
               ("about (F6)", F[6], ESC, b"If you find"),
               ("simple total (F7)", F[7], b"\r", b"Total time"),
               ("detailed viewer (F8)", F[8], ESC, b"Hrs:Min"),
               ("print box (F9)", F[9], ESC, b"Hit enter to print"),
               ("file chooser (F4)", F[4], b"\r", b"Data  File")]  # Esc would unselect
    program = Program()
    for name, opening, closing, shows in screens:
        program.send(opening)
        if shows not in program.seen + program.drain(0.5):
            print(f"  {name}: did not open")
            continue
        rest(program, name)
        program.send(closing)
        program.settle()
    program.end()


def latency():
    program = Program()
    samples = []
    for _ in range(60):
        program.drain(0.05)
        os.write(program.fd, ALT_TAP)
        sent = time.monotonic()
        ready, _, _ = select.select([program.fd], [], [], 2.0)
        if ready:
            samples.append((time.monotonic() - sent) * 1000)
        program.drain(0.05)
    program.end()
    if not samples:
        print("Keystroke-to-screen latency: no key was answered within 2 s")
        return
    print(f"Keystroke-to-screen latency over {len(samples)} keys: "
          f"median {statistics.median(samples):.2f} ms, max {max(samples):.2f} ms")


def flood(name, opening, paste):
    program = Program()
    program.send(opening)
    program.settle()
    rss = program.status("VmRSS")
    cpu = program.cpu()
    program.send(paste)
    program.settle()
    print(f"  {name:<44} CPU {program.cpu() - cpu:.3f} s   "
          f"memory at rest {rss / 1024:.1f} MB, peak {program.status('VmHWM') / 1024:.1f} MB")
    program.end()


def floods():
    mib = 1 << 20
    text = (b"the quick brown fox jumps over the lazy dog 0123456789\r" * (mib // 55 + 1))[:mib]
    arrows = (b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[5~\x1b[6~" * (mib // 22 + 1))[:mib]
    mouse = (b"\x1b[<0;30;10M\x1b[<32;31;11M\x1b[<0;31;11m" * (mib // 38 + 1))[:mib]
    print("A 1 MiB paste:")
    flood("text on the main screen", b"", text)
    flood("text in the calendar (F2)", F[2], text)
    flood("arrow and page keys in the calendar (F2)", F[2], arrows)
    flood("arrow and page keys in the viewer (F8)", F[8], arrows)
    flood("mouse clicks and drags on the main screen", b"", mouse)


def alt_letters():
    print("20 keys in the detailed viewer (F8):")
    for name, key in [("plain x", b"x"), ("Alt+X (ESC x)", ESC + b"x")]:
        program = Program()
        program.send(F[8])
        program.settle()
        cpu = program.cpu()
        start = time.monotonic()
        for _ in range(20):
            program.send(key)
            program.drain(0.05)
        program.send(ESC)
        program.settle(quiet=0.3)
        print(f"  {name:<16} CPU {program.cpu() - cpu:.3f} s over {time.monotonic() - start:.2f} s")
        program.end()


def ctrl_c_while_printing():
    folder = tempfile.mkdtemp(prefix="kronalyx-bench-lpt1-")
    fifo = os.path.join(folder, "printer.fifo")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # and never reads
    size = fcntl.fcntl(reader, 1031, 4096)  # F_SETPIPE_SZ
    program = Program(records=400, lpt1=fifo)
    program.send(F[9])
    program.drain(0.3)
    program.send(b"\r")
    held = bytearray(4)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        fcntl.ioctl(reader, termios.FIONREAD, held)
        if struct.unpack("i", held)[0] >= size - 128:
            break
        program.drain(0.02)
    program.drain(0.3)  # well inside the blocked write
    os.write(program.fd, b"\x03")
    sent = time.monotonic()
    pid = 0
    while time.monotonic() - sent < 40:
        pid, status = os.waitpid(program.pid, os.WNOHANG)
        if pid:
            break
        program.drain(0.001)
    took = (time.monotonic() - sent) * 1000
    if pid:
        how = (f"signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status)
               else f"exit {os.WEXITSTATUS(status)}")
        print(f"Ctrl+C while a printer write blocks: ended after {took:.1f} ms ({how})")
        os.close(program.fd)
    else:
        print(f"Ctrl+C while a printer write blocks: still running after {took:.0f} ms; killed")
        program.end()
    os.close(reader)


def wait_ended(pid, number, limit, keys=None, fd=None):
    """Milliseconds from the signal (or the keys that make it) until the process ends by it
    (reaped, nothing read), or None at the limit."""
    sent = time.monotonic()
    if keys:
        os.write(fd, keys)
    else:
        os.kill(pid, number)
    while time.monotonic() - sent < limit:
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended:
            took = (time.monotonic() - sent) * 1000
            if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != number:
                print(f"    (ended with status {status:#x}, not by the signal)")
            return took
        time.sleep(0.0005)
    return None


def figures(samples):
    ended = [s for s in samples if s is not None]
    text = (f"median {statistics.median(ended):.1f} ms, max {max(ended):.1f} ms"
            if ended else "none ended")
    if len(ended) < len(samples):
        text += f"; {len(samples) - len(ended)} of {len(samples)} still running after 10 s"
    return text


ENDING = [("SIGINT (Ctrl+C)", signal.SIGINT), ("SIGTERM", signal.SIGTERM),
          ("SIGHUP", signal.SIGHUP), ("SIGQUIT", signal.SIGQUIT), ("SIGUSR1", signal.SIGUSR1)]


def resize(fd, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, columns, 0, 0))


def signals_while_the_terminal_blocks(runs=RUNS):
    print("A signal while the terminal reads nothing (its output full), to the process ended:")
    for name, number in ENDING:
        samples = []
        for _ in range(runs):
            program = Program()
            # The program's side of the pty, to see when it can take no more.
            side = os.open(os.readlink(f"/proc/{program.pid}/fd/1"),
                           os.O_WRONLY | os.O_NOCTTY | os.O_NONBLOCK)
            columns, deadline = 80, time.monotonic() + 15
            while select.select([], [side], [], 0)[1] and time.monotonic() < deadline:
                columns = 161 - columns
                resize(program.fd, columns)
                time.sleep(0.01)
            resize(program.fd, 161 - columns)  # a frame that cannot go out
            time.sleep(0.1)
            samples.append(wait_ended(program.pid, number, 10))
            os.close(side)
            program.end()
        print(f"  {name:<16} {figures(samples)}")


def group_runs(group):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            return True
    return False


def ending_while_a_print_command_stalls(runs=RUNS):
    print("A signal while a |command printer reads nothing (its pipe full), to the end:")
    for name, number, keys in [*((n, s, None) for n, s in ENDING[:3]),
                               ("Ctrl+C, kitty key", signal.SIGINT, b"\x1b[99;5u")]:
        samples, outlived = [], 0
        for _ in range(runs):
            folder = tempfile.mkdtemp(prefix="kronalyx-bench-lpt1-")
            group_file = os.path.join(folder, "group")
            program = Program(records=2000,
                              lpt1=f"|echo $$ > '{group_file}'; exec sleep 600")
            program.send(F[9])
            program.drain(0.3)
            program.send(b"\r")
            deadline, group = time.monotonic() + 15, 0
            while not group and time.monotonic() < deadline:
                program.drain(0.02)
                try:
                    group = int(open(group_file).read())
                except (OSError, ValueError):
                    pass
            pipe = os.open(f"/proc/{group}/fd/0", os.O_RDONLY | os.O_NONBLOCK)
            size, held = fcntl.fcntl(pipe, 1032), bytearray(4)  # F_GETPIPE_SZ
            while time.monotonic() < deadline:
                fcntl.ioctl(pipe, termios.FIONREAD, held)
                if struct.unpack("i", held)[0] >= size - 256:
                    break
                program.drain(0.02)
            os.close(pipe)
            program.drain(0.1)
            samples.append(wait_ended(program.pid, number, 10, keys, program.fd))
            outlived += group_runs(group)
            program.end()
            if group_runs(group):
                os.killpg(group, signal.SIGKILL)
        print(f"  {name:<16} {figures(samples)}; the command outlived the program "
              f"{outlived} of {runs} times")


def main():
    parts = [("latency", latency), ("alt", alt_letters), ("print", ctrl_c_while_printing),
             ("signals", signals_while_the_terminal_blocks),
             ("print", ending_while_a_print_command_stalls), ("floods", floods), ("idle", idle)]
    for part, run in parts:
        if not PARTS or part in PARTS:
            run()


if __name__ == "__main__":
    main()
