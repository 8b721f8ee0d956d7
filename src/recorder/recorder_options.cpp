/*
 * Turns the arguments into one RecorderOptions, or throws RecorderUsageError with the sentence to
 * show. getopt_long walks the options, numeric values are checked as they come, and what is left
 * over becomes the command. The mode is settled after the scan: a watch list or file makes it
 * watch mode, otherwise a command must follow; help and version cut the scan short. getopt keeps
 * its place in process-wide variables, so two parses must not run at once.
 */
#include "recorder/recorder_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "recorder/dos_name.h"

namespace kx::inline recorder {

namespace {

// The text of --help, in two halves around kDosNameRule.
constexpr std::string_view kHelpBeforeRule =
    "usage: kronalyx-record [--idle-after MINUTES] [--focus] [--name NAME] [--] COMMAND\n"
    "                       [ARGUMENT...]\n"
    "       kronalyx-record [--idle-after MINUTES] [--focus] [--interval SECONDS]\n"
    "                       --watch [NAME=]PROGRAM[,...] [--watch-file FILE]\n"
    "       kronalyx-record --help | --version\n"
    "\n"
    "Records how long programs are used, in the usage data files that Kronalyx reads.\n"
    "\n"
    "Run through it, COMMAND is recorded from its start to its end in NAME.KXD (NAME: the\n"
    "command's name, or the one --name gives). The command always runs and its exit status is\n"
    "passed on; a use that cannot be recorded is only a warning.\n"
    "\n"
    "With --watch or --watch-file it stays running and records each use of each PROGRAM (the\n"
    "name its processes run or were started as), from the look that first sees one of its\n"
    "processes to the look that sees none; NAME=PROGRAM files the uses in NAME.KXD. One watcher\n"
    "runs per data directory.\n"
    "A program that runs for less than the interval between looks (a compiler run, say) is\n"
    "missed: record those through the wrapper instead, e.g. alias cc='kronalyx-record -- cc'.\n"
    "\n"
    "  -n, --name NAME          the data file NAME.KXD: ";
// Starts with a line break because kDosNameRule finishes the --name line that the first half
// leaves open. The limits given here are enforced in Seconds and Minutes, so a change to either
// belongs in both places.
constexpr std::string_view kHelpAfterRule =
    "\n"
    "  -w, --watch LIST         programs to watch, separated by commas: PROGRAM or NAME=PROGRAM\n"
    "  -f, --watch-file FILE    programs to watch, one PROGRAM or NAME=PROGRAM a line;\n"
    "                           blank lines and lines starting with # are skipped\n"
    "  -i, --interval SECONDS   seconds between two looks, 0.05 to 60 (default 1)\n"
    "  -a, --idle-after MINUTES end a use once its user has been inactive that long, 1 to\n"
    "                           1440, at the last activity; a new use begins with activity\n"
    "      --focus              count a use only while the program is in front: in its\n"
    "                           terminal's foreground (not stopped with Ctrl+Z, not in the\n"
    "                           background; fg begins a new use) or, under X, owning the\n"
    "                           focused window (watch mode); with --idle-after, while in\n"
    "                           front and active\n"
    "  -h, --help               show this text\n"
    "  -V, --version            show the version\n"
    "\n"
    "Activity, with --idle-after, comes from the first of these that can be read:\n"
    "  - the program's terminal: its last input, as the terminal's access time shows it\n"
    "    (what w shows as IDLE); the kernel keeps that to 8 seconds\n"
    "  - logind's idle hint of the session: idle from the moment the session says so, which\n"
    "    it does after its own delay (GNOME: the screen blank delay, 5 minutes as shipped)\n"
    "  - the X server's idle time (DISPLAY): any key or pointer input, to the millisecond\n"
    "The uses of a program for which none can be read are recorded whole, as without it,\n"
    "and the recorder says so once. A use never counts the machine's sleep, and a wall\n"
    "clock that is set ends the use and starts a new one.\n"
    "\n"
    "With --focus, a program for which neither its terminal nor the window manager's active\n"
    "window (_NET_ACTIVE_WINDOW, _NET_WM_PID) can be read is recorded while it runs, and the\n"
    "recorder says so once.\n"
    "\n"
    "A use in progress is on the disk within a minute, so a crash loses at most that minute.\n"
    "Files go to the folder KRONALYX of drive C ($KRONALYX_DRIVE_C, default\n"
    "$XDG_DATA_HOME/kronalyx/C, that is ~/.local/share/kronalyx/C). See kronalyx-record(1).\n";

// Above every char value, so getopt_long's result for --focus cannot be taken for a short option's
// letter.
constexpr int kFocus = 1000;  // a long option only

// An option with a short form has that letter as its value, so one case of the switch serves both
// spellings. The row of nulls ends the table, whose length getopt_long is not told.
constexpr option kLongOptions[] = {
    {"name", required_argument, nullptr, 'n'},
    {"watch", required_argument, nullptr, 'w'},
    {"watch-file", required_argument, nullptr, 'f'},
    {"interval", required_argument, nullptr, 'i'},
    {"idle-after", required_argument, nullptr, 'a'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"focus", no_argument, nullptr, kFocus},
    {nullptr, 0, nullptr, 0},
};

// "+": the first argument that is not an option starts the command; ":": a missing value is
// told apart from an unknown option.
constexpr const char* kShortOptions = "+:n:w:f:i:a:hV";

double Seconds(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // strtod also reads "nan", which fails every comparison: negating "inside the range" refuses it,
  // where testing "below or above" would let it through. The checks of end refuse an empty value
  // and trailing text such as "5s".
  if (end == text || *end != '\0' || !(seconds >= 0.05 && seconds <= 60))
    throw RecorderUsageError("--interval takes seconds from 0.05 to 60, not " + std::string(text));
  return seconds;
}

int Minutes(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long minutes = std::strtol(text, &end, 10);
  // "1.5" stops at the point and is refused, as is "10m". Within 1 to 1440 the cast to int loses
  // nothing.
  if (end == text || *end != '\0' || errno != 0 || minutes < 1 || minutes > 1440)
    throw RecorderUsageError("--idle-after takes whole minutes from 1 to 1440, not " +
                             std::string(text));
  return static_cast<int>(minutes);
}

}  // namespace

RecorderOptions ParseRecorderOptions(int argc, char* const* argv) {
  RecorderOptions options;
  bool intervalGiven = false;
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan each time
  for (;;) {
    // Noted before the call, since getopt may have stepped past the argument by the time it
    // reports it. The 0 of a fresh scan stands for the first argument, 1.
    const int previous = optind == 0 ? 1 : optind;
    const int option = ::getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'n':
        options.Name = optarg;
        break;
      case 'w':
        options.WatchLists.push_back(optarg);
        break;
      case 'f':
        options.WatchFiles.push_back(optarg);
        break;
      case 'i':
        options.IntervalSeconds = Seconds(optarg);
        intervalGiven = true;
        break;
      case 'a':
        options.IdleAfterMinutes = Minutes(optarg);
        break;
      case kFocus:
        options.Focus = true;
        break;
      case 'h':
        // What follows is no longer looked at, so --help works without a command; a bad option
        // before it has already thrown.
        options.Mode = RecorderMode::Help;
        return options;
      case 'V':
        options.Mode = RecorderMode::Version;
        return options;
      case ':':
        // A value can only be missing at the very end, and getopt has then stepped past the
        // option: after a closing --name, optind is argc and the argument before it is --name.
        throw RecorderUsageError(std::string(argv[optind - 1]) + " needs a value");
      default: {
        // The argument getopt stopped at: a long option, or a cluster of short ones.
        const std::string arg = argv[std::min(previous, argc - 1)];
        // An unknown "--colour=red" is reported as "--colour"; from a cluster of short options
        // only the refused letter, optopt, is named.
        throw RecorderUsageError("unknown option " + (arg.starts_with("--")
                                                          ? arg.substr(0, arg.find('='))
                                                          : "-" + std::string(1, optopt)));
      }
    }
  }
  // For "-n ED -- vi -R a", optind is 4, just past the "--", and the command becomes vi, -R, a.
  for (int i = optind; i < argc; ++i) options.Command.push_back(argv[i]);
  const bool watch = !options.WatchLists.empty() || !options.WatchFiles.empty();
  if (watch) {
    if (options.Name || !options.Command.empty())
      throw RecorderUsageError("--watch takes no command and no --name");
    options.Mode = RecorderMode::Watch;
    return options;
  }
  // Needs the flag of its own: IntervalSeconds is 1.0 by default, so its value cannot tell an
  // explicit "-i 1" from none.
  if (intervalGiven) throw RecorderUsageError("--interval is for --watch");
  if (options.Command.empty()) throw RecorderUsageError("no command given");
  return options;
}

std::string_view RecorderHelp() {
  // Built once and kept for the life of the process, so the view returned stays valid.
  static const std::string help =
      std::string(kHelpBeforeRule) + std::string(kDosNameRule) + std::string(kHelpAfterRule);
  return help;
}

}  // namespace kx::inline recorder
