// kronalyx-record: the recorder. Runs a command and files its use, or watches programs and
// files each of their uses, as records of NAME.KXD in the data directory of drive C.

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_c.h"
#include "recorder/command_wrapper.h"
#include "recorder/data_directory.h"
#include "recorder/dos_name.h"
#include "recorder/ending_signals.h"
#include "recorder/open_use.h"
#include "recorder/process_watch.h"
#include "recorder/recorder_options.h"
#include "recorder/watch_list.h"
#include "recorder/watch_lock.h"
#include "recorder/watcher.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kAnotherWatcher = 1;
constexpr int kOwnFailure = 125;  // like env and timeout: the recorder, not a command, failed

void Say(const std::string& message) { std::cerr << "kronalyx-record: " << message << "\n"; }

int Refuse(const std::string& message) {
  Say(message);
  std::cerr << "Try 'kronalyx-record --help' for more.\n";
  return kUsageError;
}

// The next whole minute of the clock, when a use's record moves on.
std::time_t NextMinute(std::time_t now) { return (now / 60 + 1) * 60; }

int RecordCommand(const kx::RecorderOptions& options) {
  const auto name = options.Name ? kx::DosNameAsGiven(*options.Name)
                                 : kx::DosNameForProgram(options.Command.front());
  if (!name) {
    if (options.Name)
      return Refuse("\"" + *options.Name +
                    "\" is not a DOS name: 1 to 8 letters, digits or !#$%&'()-@^_`{}~");
    return Refuse("no DOS name can be made of \"" + options.Command.front() +
                  "\": give one with --name");
  }
  // Whatever keeps the use from being recorded, the command runs.
  std::optional<std::filesystem::path> root;
  std::string problem;
  try {
    root = kx::platform::DriveC::DefaultRoot();
  } catch (const std::exception& failed) {
    problem = failed.what();
  }
  kx::CommandRun run(options.Command);
  if (run.ExecError() != 0) {
    Say("cannot run " + options.Command.front() + ": " + std::strerror(run.ExecError()));
    return run.ExecError() == ENOENT ? 127 : 126;
  }
  std::optional<kx::OpenUse> use;
  if (root) {
    use.emplace(*root, *name, run.Start());
    if (!use->Checkpoint(run.Start())) problem = use->Problem();
  }
  if (!problem.empty()) Say("the use of " + *name + " is not recorded yet: " + problem);
  std::optional<int> status;
  while (!(status = run.WaitUntil(NextMinute(std::time(nullptr)))))
    if (use) use->Checkpoint(std::time(nullptr));
  if (use && use->End(std::time(nullptr))) {
    if (!problem.empty()) Say("the use of " + *name + " is recorded");
  } else {
    Say("the use of " + *name + " was not recorded: " + (use ? use->Problem() : problem));
  }
  kx::PassOnStatus(*status);
}

std::vector<kx::WatchedProgram> ProgramsToWatch(const kx::RecorderOptions& options) {
  kx::WatchList list;
  for (const std::string& given : options.WatchLists) list.AddCommaList(given);
  for (const std::string& file : options.WatchFiles) {
    std::ifstream in(file);
    if (!in) throw kx::WatchListError("cannot read " + file + ": " + std::strerror(errno));
    list.AddLines(in, file);
  }
  auto programs = list.Programs();
  if (programs.empty()) throw kx::WatchListError("no program to watch");
  return programs;
}

int Watch(const kx::RecorderOptions& options) {
  std::vector<kx::WatchedProgram> programs;
  try {
    programs = ProgramsToWatch(options);
  } catch (const kx::WatchListError& bad) {
    return Refuse(bad.what());
  }
  std::filesystem::path root;
  std::optional<kx::WatchLock> lock;
  std::string watched;
  try {
    root = kx::platform::DriveC::DefaultRoot();
    std::string holder;
    lock = kx::WatchLock::Take(kx::DataDirectoryPath(root), holder);
    if (!lock) {
      Say(holder);
      return kAnotherWatcher;
    }
    for (const kx::WatchedProgram& program : programs) {
      std::string commands;
      for (const std::string& c : program.Commands) commands += (commands.empty() ? "" : ", ") + c;
      watched += (watched.empty() ? "" : "; ") + commands + " in " +
                 kx::UsageFilePath(root, program.DosName).string();
    }
  } catch (const std::exception& failed) {
    Say(failed.what());
    return kOwnFailure;
  }

  // Every signal that would end the watch is taken synchronously, as the wait between looks,
  // so the open uses are recorded however it is ended. A closed standard error ends nothing.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : kx::EndingSignalsNotIgnored()) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  Say("watching " + watched);
  const double whole = std::floor(options.IntervalSeconds);
  const timespec interval{static_cast<time_t>(whole),
                          static_cast<long>((options.IntervalSeconds - whole) * 1e9)};

  kx::Watcher watcher(root, programs, Say);
  int signal = 0;
  while (signal <= 0) {
    watcher.Look(kx::RunningProgramNames(), std::time(nullptr));
    signal = ::sigtimedwait(&ending, nullptr, &interval);
  }
  if (!watcher.Finish(std::time(nullptr))) {
    Say("some uses could not be recorded");
    return kOwnFailure;
  }
  // Stopping the watch is what these are for; any other signal ends it as that signal would.
  if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) return 0;
  lock.reset();
  kx::EndBySignal(signal);
}

}  // namespace

int main(int argc, char** argv) {
  kx::RecorderOptions options;
  try {
    options = kx::ParseRecorderOptions(argc, argv);
  } catch (const kx::RecorderUsageError& bad) {
    return Refuse(bad.what());
  }
  switch (options.Mode) {
    case kx::RecorderMode::Help:
      std::cout << kx::RecorderHelp();
      return 0;
    case kx::RecorderMode::Version:
      std::cout << "kronalyx-record " KRONALYX_VERSION "\n";
      return 0;
    case kx::RecorderMode::Watch:
      return Watch(options);
    case kx::RecorderMode::Wrap:
      break;
  }
  return RecordCommand(options);
}
