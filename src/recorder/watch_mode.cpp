// Watch mode: looks at the running processes at every interval and files each use of each
// watched program, until a signal ends the watch.

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/drive_c.h"
#include "recorder/activity/program_focus.h"
#include "recorder/activity/session_sources.h"
#include "recorder/activity/user_activity.h"
#include "recorder/activity/x_window_focus.h"
#include "recorder/clock_watch.h"
#include "recorder/data_directory.h"
#include "recorder/ending_signals.h"
#include "recorder/process_watch.h"
#include "recorder/programs_on_path.h"
#include "recorder/recorder_main.h"
#include "recorder/watch_list.h"
#include "recorder/watch_lock.h"
#include "recorder/watcher.h"
#include "recorder/zone_watch.h"

namespace kx::inline recorder {

namespace {

std::vector<WatchedProgram> ProgramsToWatch(const RecorderOptions& options) {
  WatchList list;
  for (const std::string& given : options.WatchLists) list.AddCommaList(given);
  for (const std::string& file : options.WatchFiles) {
    std::ifstream in(file);
    if (!in) throw WatchListError("cannot read " + file + ": " + std::strerror(errno));
    list.AddLines(in, file);
  }
  auto programs = list.Programs();
  if (programs.empty()) throw WatchListError("no program to watch");
  return programs;
}

}  // namespace

int WatchPrograms(const RecorderOptions& options, RecorderClock& clock) {
  std::vector<WatchedProgram> programs;
  try {
    programs = ProgramsToWatch(options);
  } catch (const WatchListError& bad) {
    return RefuseArguments(bad.what());
  }
  std::filesystem::path root;
  std::optional<WatchLock> lock;
  std::string watched;
  try {
    root = platform::DriveC::DefaultRoot();
    std::string holder;
    lock = WatchLock::Take(DataDirectoryPath(root), holder);
    if (!lock) {
      SayToUser(holder);
      return kAnotherWatcher;
    }
    for (const WatchedProgram& program : programs) {
      std::string commands;
      for (const std::string& c : program.Commands) commands += (commands.empty() ? "" : ", ") + c;
      watched += (watched.empty() ? "" : "; ") + commands + " in " +
                 UsageFilePath(root, program.DosName).string();
    }
  } catch (const std::exception& failed) {
    SayToUser(failed.what());
    return kOwnFailure;
  }

  // Every signal that would end the watch is taken synchronously, as the wait between looks,
  // so the open uses are recorded however it is ended. A closed standard error ends nothing.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : EndingSignalsNotIgnored()) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  const std::optional<std::time_t> idleAfter = options.IdleAfterSeconds();
  // Unset, the PATH is what exec uses then.
  const char* path = std::getenv("PATH");
  const std::string missing =
      NotOnPathMessage(CommandsNotOnPath(CommandsOf(programs), path ? path : "/bin:/usr/bin"));
  if (!missing.empty()) SayToUser(missing);
  SayToUser("watching " + watched +
            (idleAfter ? "; a use ends after " + std::to_string(*options.IdleAfterMinutes) +
                             " minutes without activity"
                       : "") +
            (options.Focus ? "; a use runs while the program is in front" : ""));
  const double whole = std::floor(options.IntervalSeconds);
  const timespec interval{static_cast<time_t>(whole),
                          static_cast<long>((options.IntervalSeconds - whole) * 1e9)};

  Watcher watcher(root, programs, SayToUser, idleAfter);
  // Without the idle rule the watcher asks for no activity, so no terminal is read.
  UserActivity activity(SessionActivitySources(), SayToUser);
  ProgramFocus focus(std::make_unique<XWindowFocus>(), SayToUser);
  const std::set<std::string> terminalsOf =
      idleAfter || options.Focus ? CommandsOf(programs) : std::set<std::string>{};
  ClockWatch clocks;
  ZoneWatch zone;
  std::optional<std::time_t> lastLook;
  int signal = 0;
  bool retakeFailing = false;
  while (signal <= 0) {
    // Before anything is written: a lock that is no longer the directory's cannot keep a
    // second watcher out.
    try {
      const std::filesystem::path directory = DataDirectoryPath(root);
      if (!lock->StillHeld(directory)) {
        std::string holder;
        std::optional<WatchLock> again = WatchLock::Take(directory, holder);
        if (!again) {
          SayToUser("the lock of " + directory.string() + " was deleted or replaced, and " +
                    holder + ": this watcher ends");
          return kAnotherWatcher;
        }
        lock = std::move(again);
        SayToUser("the lock of " + directory.string() + " was deleted or replaced: taken again");
      }
      retakeFailing = false;
    } catch (const std::exception& failed) {
      // No other watcher can take it either; the uses are tried as ever.
      if (!retakeFailing) SayToUser(std::string(failed.what()) + "; trying again");
      retakeFailing = true;
    }
    const ClockStep step = clocks.Step(clock.Read());
    if (zone.Changed()) {
      // The uses so far end at the last look, in the local time they began in.
      if (lastLook) watcher.Look(StepAt(*lastLook), {}, {});
      ZoneWatch::Reload();
    }
    lastLook = step.Now;
    const ProcessLook look = LookAtProcesses(terminalsOf);
    activity.NewLook();
    focus.NewLook();
    const InFrontOf inFront = [&](const WatchedProgram& program) {
      return focus.InFront(program.DosName, look.ProcessesOf(program.Commands));
    };
    watcher.Look(
        step, look.Names,
        [&](const WatchedProgram& program) {
          return activity.Of(program.DosName, look.TerminalsOf(program.Commands), step.Now);
        },
        options.Focus ? inFront : InFrontOf{});
    signal = ::sigtimedwait(&ending, nullptr, &interval);
  }
  // Kept pending (it is blocked), so that a lock someone else holds is not waited for on the
  // way out: the watch ends within a moment of being told to.
  ::raise(signal);
  if (!watcher.Finish(clocks.Step(clock.Read()))) {
    SayToUser("some uses could not be recorded");
    return kOwnFailure;
  }
  // Stopping the watch is what these are for; any other signal ends it as that signal would.
  if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) return 0;
  EndBySignal(signal);  // the lock goes with the process
}

}  // namespace kx::inline recorder
