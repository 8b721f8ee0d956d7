// kronalyx-record: the recorder. Runs a command and files its use, or watches programs and
// files each of their uses, as records of NAME.KXD in the data directory of drive C.

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/drive_c.h"
#include "recorder/command_wrapper.h"
#include "recorder/data_directory.h"
#include "recorder/dos_name.h"
#include "recorder/process_watch.h"
#include "usage/record_append.h"
#include "recorder/use_record.h"
#include "usage/data_file_writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kronalyx-record [--name NAME] [--] COMMAND [ARGS...]\n"
    "       kronalyx-record [--interval SECONDS] --watch PROGRAM[,PROGRAM...]\n"
    "Runs COMMAND and, when it ends, adds one use to NAME.KXD (NAME: the command's name).\n"
    "With --watch, stays running and adds a use of each PROGRAM, from its first process\n"
    "appearing to its last one ending, until stopped by Ctrl+C or SIGTERM; the processes\n"
    "are looked for every SECONDS (default 1).\n"
    "Files go to the folder KRONALYX of drive C ($KRONALYX_DRIVE_C, default\n"
    "$XDG_DATA_HOME/kronalyx/C).\n";

constexpr int kOwnFailure = 125;  // like env and timeout: the recorder, not the command, failed

void Say(const std::string& message) { std::cerr << "kronalyx-record: " << message << "\n"; }

int Refuse(const std::string& message) {
  Say(message);
  std::cerr << kUsage;
  return 2;
}

struct Options {
  std::optional<std::string> Name;
  std::optional<std::string> Watch;
  double IntervalSeconds = 1.0;
  std::vector<std::string> Command;
};

std::vector<std::string> SplitCommas(const std::string& list) {
  std::vector<std::string> parts;
  std::istringstream in(list);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// Parses the arguments; the text of a refusal, or "" when they are good.
std::string Parse(int argc, char** argv, Options& options) {
  int i = 1;
  auto value = [&]() -> std::optional<std::string> {
    if (i + 1 >= argc) return std::nullopt;
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (!arg.starts_with("-")) break;
    if (arg == "--name" || arg == "--watch" || arg == "--interval") {
      const auto given = value();
      if (!given) return std::string(arg) + " needs a value";
      if (arg == "--name") options.Name = *given;
      if (arg == "--watch") options.Watch = *given;
      if (arg == "--interval") {
        char* end = nullptr;
        options.IntervalSeconds = std::strtod(given->c_str(), &end);
        if (*end != '\0' || !(options.IntervalSeconds >= 0.05 && options.IntervalSeconds <= 3600))
          return "--interval takes seconds from 0.05 to 3600, not " + *given;
      }
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  for (; i < argc; ++i) options.Command.push_back(argv[i]);
  if (options.Watch && (options.Name || !options.Command.empty()))
    return "--watch takes no command and no --name";
  if (!options.Watch && options.Command.empty()) return "no command given";
  return "";
}

int RecordCommand(const Options& options) {
  const auto name = options.Name ? kx::DosNameAsGiven(*options.Name)
                                 : kx::DosNameForProgram(options.Command.front());
  if (!name) {
    if (options.Name)
      return Refuse("\"" + *options.Name +
                    "\" is not a DOS name: 1 to 8 letters, digits or !#$%&'()-@^_`{}~");
    return Refuse("no DOS name can be made of \"" + options.Command.front() +
                  "\": give one with --name");
  }
  const auto root = kx::platform::DriveC::DefaultRoot();
  try {
    kx::UsageFilePath(root, *name);  // a drive we cannot write is found before the command runs
  } catch (const std::exception& failed) {
    Say(failed.what());
    return kOwnFailure;
  }
  const kx::WrappedRun run = kx::RunCommand(options.Command);
  if (run.ExecError != 0) {
    Say("cannot run " + options.Command.front() + ": " + std::strerror(run.ExecError));
    return run.ExecError == ENOENT ? 127 : 126;
  }
  try {
    kx::RecordUse(kx::UsageFilePath(root, *name), run.Start, run.Stop);
  } catch (const std::exception& failed) {
    Say("the use of " + *name + " was not recorded: " + failed.what());
    return kOwnFailure;
  }
  kx::PassOnStatus(run.WaitStatus);
}

// Uses that ended, kept until they are written, so a passing failure (a full disk, the data
// directory removed) loses nothing.
class PendingUses {
 public:
  PendingUses(std::filesystem::path root, std::map<std::string, std::string> names)
      : Root(std::move(root)), DosNames(std::move(names)) {}

  void Add(const std::vector<kx::WatchedUse>& uses) {
    for (const kx::WatchedUse& use : uses) {
      const kx::UsageRecord record = kx::UseRecord(use.Start, use.Stop);
      if (const std::string problem = kx::UsageRecordProblem(record); !problem.empty())
        Say("a use of " + use.Program + " cannot be recorded: " + problem);
      else
        Waiting.push_back({DosNames.at(use.Program), record});
    }
  }

  // Writes what waits; true when nothing is left.
  bool Flush() {
    while (!Waiting.empty()) {
      try {
        const auto& [name, record] = Waiting.front();
        kx::AppendUsageRecords(kx::UsageFilePath(Root, name), std::span(&record, 1));
      } catch (const std::exception& failed) {
        if (!Failing) Say(std::string(failed.what()) + "; trying again");
        Failing = true;
        return false;
      }
      Waiting.erase(Waiting.begin());
    }
    if (Failing) Say("the uses that were waiting are recorded");
    Failing = false;
    return true;
  }

 private:
  std::filesystem::path Root;
  std::map<std::string, std::string> DosNames;  // program to NAME of NAME.KXD
  std::vector<std::pair<std::string, kx::UsageRecord>> Waiting;
  bool Failing = false;
};

int Watch(const Options& options) {
  const std::vector<std::string> programs = SplitCommas(*options.Watch);
  if (programs.empty()) return Refuse("--watch needs at least one program name");
  std::map<std::string, std::string> names;
  for (const std::string& program : programs) {
    if (program.find('/') != std::string::npos)
      return Refuse("--watch takes program names, not paths: " + program);
    const auto name = kx::DosNameForProgram(program);
    if (!name) return Refuse("no DOS name can be made of \"" + program + "\"");
    names[program] = *name;
  }
  const auto root = kx::platform::DriveC::DefaultRoot();
  std::string watched;
  try {
    for (const auto& [program, name] : names) {
      const auto file = kx::UsageFilePath(root, name);
      watched += (watched.empty() ? "" : ", ") + program + " in " + file.string();
    }
  } catch (const std::exception& failed) {
    Say(failed.what());
    return kOwnFailure;
  }
  Say("watching " + watched);

  // The ending signals are taken synchronously, as the wait between looks.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  const double whole = std::floor(options.IntervalSeconds);
  const timespec interval{static_cast<time_t>(whole),
                          static_cast<long>((options.IntervalSeconds - whole) * 1e9)};

  kx::UseTracker tracker(programs);
  PendingUses pending(root, names);
  for (;;) {
    pending.Add(tracker.Observe(kx::RunningProgramNames(), std::time(nullptr)));
    pending.Flush();
    const int signal = ::sigtimedwait(&ending, nullptr, &interval);
    if (signal > 0) break;
  }
  pending.Add(tracker.Finish(std::time(nullptr)));
  if (!pending.Flush()) {
    Say("some uses could not be recorded");
    return kOwnFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  if (const std::string refusal = Parse(argc, argv, options); !refusal.empty())
    return Refuse(refusal);
  return options.Watch ? Watch(options) : RecordCommand(options);
}
