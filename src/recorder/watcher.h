#pragma once
// The uses that a series of looks at the running processes makes, kept on the disk as they
// go. A use runs from the first look that sees any process of its program to the first look
// that sees none, so processes that overlap make one use; with an idle rule, the user's
// inactivity ends it too (ProgramUses). Each look is told the time.

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "recorder/clock_watch.h"
#include "recorder/program_uses.h"
#include "recorder/watch_list.h"

namespace kx::inline recorder {

// The last moment the user of a running program was active; nullopt when nothing can tell.
using ActivityOf = std::function<std::optional<std::time_t>(const WatchedProgram&)>;
// Whether a running program is in front (--focus); none given: every running one counts.
using InFrontOf = std::function<bool(const WatchedProgram&)>;

class Watcher {
 public:
  // say: where the watcher tells the user that writing fails, and when it works again.
  // idleAfter: seconds of inactivity that end a use; nullopt: no idle rule.
  Watcher(std::filesystem::path driveRoot, std::vector<WatchedProgram> programs,
          std::function<void(const std::string&)> say,
          std::optional<std::time_t> idleAfter = std::nullopt);

  // One look: the base names the processes running now go by (RunningProgramNames), and,
  // with an idle rule, the activity of each program that runs. A program that runs but is
  // not in front counts as not running.
  void Look(const ClockStep& clock, const std::set<std::string>& running,
            const ActivityOf& activity, const InFrontOf& inFront = {});
  void Look(const std::set<std::string>& running, std::time_t now) {
    Look(StepAt(now), running, {});
  }
  // Ends every open use at the look's time. True when every use is on the disk.
  bool Finish(const ClockStep& clock);
  bool Finish(std::time_t now) { return Finish(StepAt(now)); }

  // The programs in use now, by data file name.
  std::set<std::string> InUse() const;

 private:
  void Report(const ProgramUses& uses);

  std::vector<WatchedProgram> Programs;
  std::function<void(const std::string&)> Say;
  std::optional<std::time_t> IdleAfter;
  std::map<std::string, ProgramUses> Uses;  // by data file name
  bool Failing = false;
};

}  // namespace kx::inline recorder
