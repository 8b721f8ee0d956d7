// Wrapper mode: runs the command and files its use, or its uses when the idle rule or a sleep
// of the machine splits it.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/drive_c.h"
#include "platform/file_lock.h"
#include "recorder/activity/program_focus.h"
#include "recorder/activity/session_sources.h"
#include "recorder/activity/user_activity.h"
#include "recorder/clock_watch.h"
#include "recorder/command_wrapper.h"
#include "recorder/dos_name.h"
#include "recorder/ending_signals.h"
#include "recorder/job_stops.h"
#include "recorder/program_uses.h"
#include "recorder/recorder_main.h"
#include "recorder/zone_watch.h"

namespace kx::inline recorder {

namespace {

// Often enough to end a use close to a sleep, and to see activity come back.
constexpr std::chrono::seconds kBetweenLooks{1};
constexpr std::chrono::milliseconds kPatienceAtTheEnd{40};
// How long uses that wait for a lock are tried again once the command has ended.
constexpr std::chrono::minutes kKeepTrying{10};

// Another process held the file's lock, or its wait was given up to answer a signal: a later
// try may well write it.
bool WaitsForALock(const ProgramUses& uses) {
  return uses.Error() == std::errc::resource_unavailable_try_again ||
         uses.Error() == std::errc::interrupted;
}

// Writes the uses that wait for a lock from a process of their own, so that the command's
// status is passed on at once. The pid of that process; 0 when none could be started.
pid_t HandOver(ProgramUses& uses, RecorderClock& clock) {
  std::cerr.flush();
  const pid_t pid = ::fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  // Out of the terminal's session, so that a hang-up or a Ctrl+C there does not end it, and
  // holding none of the caller's pipes, so that no reader waits for it to end.
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  if (!::isatty(STDERR_FILENO)) ::dup2(null, STDERR_FILENO);
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : EndingSignalsNotIgnored()) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  const timespec between{std::chrono::seconds(kBetweenLooks).count(), 0};
  for (const auto until = std::chrono::steady_clock::now() + kKeepTrying;
       std::chrono::steady_clock::now() < until;) {
    if (::sigtimedwait(&ending, nullptr, &between) > 0) break;
    if (uses.Finish(clock.Read().Wall())) ::_exit(0);
    if (!WaitsForALock(uses)) break;
  }
  SayToUser("the use of " + uses.DosName() + " was not recorded: " + uses.Problem());
  ::_exit(1);
}

}  // namespace

int RecordCommand(const RecorderOptions& options, RecorderClock& clock) {
  const auto name =
      options.Name ? DosNameAsGiven(*options.Name) : DosNameForProgram(options.Command.front());
  if (!name) {
    if (options.Name)
      return RefuseArguments("\"" + *options.Name +
                             "\" is not a DOS name: " + std::string(kDosNameRule));
    return RefuseArguments("no DOS name can be made of \"" + options.Command.front() +
                           "\": give one with --name");
  }
  // Whatever keeps the use from being recorded, the command runs.
  std::optional<std::filesystem::path> root;
  std::string problem;
  try {
    root = platform::DriveC::DefaultRoot();
  } catch (const std::exception& failed) {
    problem = failed.what();
  }
  CommandRun run(options.Command);
  if (run.ExecError() != 0) {
    SayToUser("cannot run " + options.Command.front() + ": " + std::strerror(run.ExecError()));
    return run.ExecError() == ENOENT ? 127 : 126;
  }
  const std::optional<std::time_t> idleAfter = options.IdleAfterSeconds();
  std::optional<ProgramUses> uses;
  if (root) uses.emplace(*root, *name, idleAfter);
  // The command runs in the recorder's own terminal, so that is where its input shows; only
  // the idle rule asks.
  std::vector<Terminal> terminals;
  if (idleAfter)
    if (const auto terminal = ControllingTerminal(::getpid())) terminals.push_back(*terminal);
  UserActivity activity(SessionActivitySources(), SayToUser);  // asked only with the idle rule
  // The command shares the recorder's terminal, so only the terminal tells whether it is in
  // front; a window it may have is not looked for.
  ProgramFocus focus(nullptr, SayToUser);
  if (options.Focus) NoteJobContinues();
  std::optional<std::time_t> lastLook;
  ClockWatch clocks;
  ZoneWatch zone;
  // Whether the user was told that the use is not on the disk yet: once, however many looks
  // fail, so that the end can say it is after all.
  bool told = false;
  auto look = [&](bool running) {
    const ClockStep step = clocks.Step(clock.Read());
    if (zone.Changed()) {
      // The use so far ends at the last look, in the local time it began in.
      if (lastLook) uses->Look(StepAt(*lastLook), false, std::nullopt);
      ZoneWatch::Reload();
    }
    if (options.Focus && TakeJobContinued() && lastLook)
      uses->Look(StepAt(*lastLook), false, std::nullopt);  // stopped, with the command
    lastLook = step.Now;
    const bool runs = running && (!options.Focus || focus.InFront(*name, {run.Child()}));
    std::optional<std::time_t> active;
    if (idleAfter && runs) {
      activity.NewLook();
      active = activity.Of(*name, terminals, step.Now);
    }
    const bool kept = uses->Look(step, runs, active);
    for (const std::string& notice : uses->TakeNotices()) SayToUser(notice);
    if (kept) return true;
    problem = uses->Problem();
    return false;
  };
  auto lookWhileRunning = [&] {
    if (look(true) || told) return;
    SayToUser("the use of " + *name + " is not recorded yet: " + problem);
    told = true;
  };

  if (uses) lookWhileRunning();
  std::optional<int> status;
  while (!(status = run.WaitFor(kBetweenLooks)))
    if (uses) lookWhileRunning();
  // The command's status is not held back for long by a lock that someone else holds.
  platform::SetLockPatience(kPatienceAtTheEnd);
  if (uses && look(false)) {
    if (told) SayToUser("the use of " + *name + " is recorded");
  } else if (const pid_t keeper = uses && WaitsForALock(*uses) ? HandOver(*uses, clock) : 0) {
    SayToUser("the use of " + *name + " is not recorded yet: " + problem + "; process " +
              std::to_string(keeper) + " records it once the lock is free");
  } else {
    SayToUser("the use of " + *name + " was not recorded: " + problem);
  }
  PassOnStatus(*status);
}

}  // namespace kx::inline recorder
