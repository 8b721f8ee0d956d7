// Reads the command line, picks the real machine, runs the program on it, and leaves the
// terminal as it was found with the program's last line printed there.

#include <getopt.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "dialogs/session.h"
#include "platform/drive_c.h"
#include "platform/lpt1_printer.h"
#include "platform/runtime_error.h"
#include "platform/terminal/terminal_machine.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/terminal/terminal_signals.h"
#include "shell/startup.h"
#include "usage/catalogue.h"

namespace {

constexpr int kUsageError = 2;

std::string Lpt1Setting() {
  const char* lpt1 = std::getenv("KRONALYX_LPT1");
  return lpt1 ? lpt1 : "";
}

// The places the program would use now, so that a user who sees "No files" can tell where it
// looked.
void PrintPathsInEffect() {
  std::filesystem::path root;
  try {
    root = kx::platform::DriveC::DefaultRoot();
  } catch (const std::exception& error) {
    std::printf("  drive C:         none (%s)\n", error.what());
    return;
  }
  std::printf("  drive C:         %s\n", root.c_str());
  const kx::platform::DriveC drive(root);
  std::error_code ignored;
  if (const auto data = drive.HostPath(kx::kDataDirectory))
    std::printf("  data directory:  %s%s\n", data->c_str(),
                std::filesystem::is_directory(*data, ignored) ? "" : " (not a directory)");
  else
    std::printf("  data directory:  %s (not there yet)\n", (root / "KRONALYX").c_str());
  const kx::platform::Lpt1Printer printer(Lpt1Setting(), root);
  std::printf("  LPT1:            %s\n", printer.Destination().c_str());
  if (printer.Destination().starts_with("|"))
    std::printf("  LPT1 errors:     %s (the command's error output)\n",
                printer.CommandErrors().c_str());
}

void PrintHelp() {
  std::printf(
      "Usage: kronalyx [--help | --version]\n"
      "Reports how long programs were used, from the usage data files that kronalyx-record\n"
      "writes. It runs full screen in this terminal: F1 shows the keys, F10 exits.\n"
      "\n"
      "  -h, --help     print this text and the paths in effect, then exit\n"
      "  -V, --version  print the version, then exit\n"
      "\n"
      "Paths in effect (from KRONALYX_DRIVE_C, XDG_DATA_HOME, HOME and KRONALYX_LPT1):\n");
  PrintPathsInEffect();
  std::printf("\nSee kronalyx(1) and kronalyx-data(5).\n");
}

// Handles the options; returns the exit status when the program is not to start.
std::optional<int> ReadCommandLine(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  int choice;
  while ((choice = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        PrintHelp();
        return 0;
      case 'V':
        std::printf("kronalyx %s\n", KRONALYX_VERSION);
        return 0;
      default:
        std::fprintf(stderr, "kronalyx: unknown option '%s'\n", argv[optind - 1]);
        std::fputs("Try 'kronalyx --help'.\n", stderr);
        return kUsageError;
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "kronalyx: unexpected argument '%s'\n", argv[optind]);
    std::fputs("Try 'kronalyx --help'.\n", stderr);
    return kUsageError;
  }
  return std::nullopt;
}

struct Ending {
  int Status = 0;
  std::string LastLine;
};

// The machine lives only inside this call, so the terminal is restored before main prints.
Ending RunProgram() {
  kx::platform::DriveC drive(kx::platform::DriveC::DefaultRoot());
  kx::platform::Lpt1Printer printer(Lpt1Setting(), drive.Root());
  kx::platform::TerminalMachine machine(std::move(drive), printer,
                                        kx::platform::TerminalSettings::FromEnvironment());
  kx::dialogs::Session session(machine);
  machine.Start();
  try {
    kx::StartUp(session);
  } catch (const kx::ProgramEnd& end) {
    return Ending{end.Status, end.LastLine};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = ReadCommandLine(argc, argv)) return *status;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("kronalyx: standard input and output must be a terminal\n", stderr);
    return kUsageError;
  }
  if (const std::string problem = kx::platform::CursorAddressingProblem(); !problem.empty()) {
    std::fprintf(stderr, "kronalyx: %s\n", problem.c_str());
    return kUsageError;
  }
  // A printer pipe that closes must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const Ending ending = RunProgram();
    // Ended by a signal: the terminal is back, so the process ends by that signal too.
    kx::platform::EndBySignal();
    // Not through stdio: a terminal that stopped reading must not hold the exit.
    if (!ending.LastLine.empty())
      kx::platform::WriteToTerminal(STDOUT_FILENO, ending.LastLine + "\n");
    kx::platform::EndBySignal();
    return ending.Status;
  } catch (const kx::RuntimeError& error) {
    std::fprintf(stderr, "kronalyx: unhandled run-time error %d\n", error.Code);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kronalyx: %s\n", error.what());
  }
  return 1;
}
