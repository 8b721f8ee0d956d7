/*
 * Passes each look on to every watched program's own ProgramUses, which works out where uses begin
 * and end. One Failing flag covers all the programs, so the user hears once that writing fails and
 * once that it works again, however many looks lie between.
 */
#include "recorder/watcher.h"

#include <algorithm>

namespace kx::inline recorder {

Watcher::Watcher(std::filesystem::path driveRoot, std::vector<WatchedProgram> programs,
                 std::function<void(const std::string&)> say, std::optional<std::time_t> idleAfter)
    : Programs(std::move(programs)), Say(std::move(say)), IdleAfter(idleAfter) {
  for (const WatchedProgram& program : Programs)
    Uses.emplace(program.DosName, ProgramUses(driveRoot, program.DosName, idleAfter));
}

void Watcher::Look(const ClockStep& clock, const std::set<std::string>& running,
                   const ActivityOf& activity, const InFrontOf& inFront) {
  bool written = true;
  for (const WatchedProgram& program : Programs) {
    // inFront is asked only about a program with a command in the running set; without inFront,
    // each such program counts.
    const bool runs = std::any_of(program.Commands.begin(), program.Commands.end(),
                                  [&](const std::string& c) { return running.count(c) != 0; }) &&
                      (!inFront || inFront(program));
    ProgramUses& uses = Uses.at(program.DosName);
    const std::optional<std::time_t> active =
        runs && IdleAfter && activity ? activity(program) : std::nullopt;
    const bool kept = uses.Look(clock, runs, active);
    for (const std::string& notice : uses.TakeNotices()) Say(notice);
    if (!kept) {
      written = false;
      Report(uses);
    }
  }
  // One program still waiting keeps the flag up: it drops only after a look in which every
  // program's uses were kept.
  if (written && Failing) {
    Failing = false;
    Say("the uses that were waiting are recorded");
  }
}

bool Watcher::Finish(const ClockStep& clock) {
  // With no names running, runs is false for every program, which ends the open uses.
  Look(clock, {}, {});
  return !Failing;
}

std::set<std::string> Watcher::InUse() const {
  std::set<std::string> names;
  for (const auto& [name, uses] : Uses)
    if (uses.InUse()) names.insert(name);
  return names;
}

void Watcher::Report(const ProgramUses& uses) {
  if (Failing) return;
  Failing = true;
  Say("a use of " + uses.DosName() + " is not recorded yet: " + uses.Problem() + "; trying again");
}

}  // namespace kx::inline recorder
