// Wrapper mode: runs the command and files its use, or its uses when the idle rule or a sleep
// of the machine splits it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/drive_c.h"
#include "recorder/activity/program_focus.h"
#include "recorder/activity/session_sources.h"
#include "recorder/activity/user_activity.h"
#include "recorder/clock_watch.h"
#include "recorder/command_wrapper.h"
#include "recorder/dos_name.h"
#include "recorder/job_stops.h"
#include "recorder/program_uses.h"
#include "recorder/recorder_main.h"
#include "recorder/zone_watch.h"

namespace kx {

namespace {

// Often enough to end a use close to a sleep, and to see activity come back.
constexpr std::chrono::seconds kBetweenLooks{1};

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
  // The command runs in the recorder's own terminal, so that is where its input shows.
  std::vector<Terminal> terminals;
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
  if (uses && look(false)) {
    if (told) SayToUser("the use of " + *name + " is recorded");
  } else {
    SayToUser("the use of " + *name + " was not recorded: " + problem);
  }
  PassOnStatus(*status);
}

}  // namespace kx
