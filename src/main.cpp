// Picks the real machine, runs the program on it, and leaves the terminal as it was found with
// the program's last line printed there.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/drive_c.h"
#include "platform/lpt1_printer.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "platform/terminal/terminal_machine.h"
#include "platform/terminal/terminal_signals.h"
#include "shell/startup.h"

namespace {

struct Ending {
  int Status = 0;
  std::string LastLine;
};

// The machine lives only inside this call, so the terminal is restored before main prints.
Ending RunProgram() {
  kx::platform::DriveC drive(kx::platform::DriveC::DefaultRoot());
  const char* lpt1 = std::getenv("KRONALYX_LPT1");
  kx::platform::Lpt1Printer printer(lpt1 ? lpt1 : "", drive.Root());
  kx::platform::TerminalMachine machine(std::move(drive), printer,
                                        kx::platform::TerminalSettings::FromEnvironment());
  kx::UsePc(machine);
  machine.Start();
  try {
    kx::StartUp();
  } catch (const kx::ProgramEnd& end) {
    return Ending{end.Status, end.LastLine};
  }
}

}  // namespace

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("kronalyx: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  // A printer pipe that closes must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const Ending ending = RunProgram();
    // Ended by a signal: the terminal is back, so the process ends by that signal too.
    kx::platform::EndBySignal();
    if (!ending.LastLine.empty()) std::printf("%s\n", ending.LastLine.c_str());
    return ending.Status;
  } catch (const kx::RuntimeError& error) {
    std::fprintf(stderr, "kronalyx: unhandled run-time error %d\n", error.Code);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kronalyx: %s\n", error.what());
  }
  return 1;
}
