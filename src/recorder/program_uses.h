#pragma once
// The uses of one program, as a series of looks sees it: a use begins when a look first sees
// the program run and ends when one sees it no longer runs. With an idle rule, a use also ends
// once the user has been inactive for that long, at the moment of the last activity, and a new
// one begins when activity returns. A sleep of the machine or a wall clock that was set ends
// the open use at the last look before it, so neither the sleep nor a clock set back ever
// counts as use. A use that goes on across a change of the UTC offset is filed as two, the
// minutes before the change and those after it. Each use is kept on the disk as it goes
// (OpenUse).

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "recorder/clock_watch.h"
#include "recorder/open_use.h"

namespace kx::inline recorder {

class ProgramUses {
 public:
  // idleAfter: seconds of inactivity that end a use; nullopt: no idle rule.
  ProgramUses(std::filesystem::path driveRoot, std::string dosName,
              std::optional<std::time_t> idleAfter = std::nullopt);

  // One look: whether the program runs, and the last moment its user was active (nullopt:
  // nothing can tell, which counts as active). False when a use is not on the disk yet;
  // Problem() says why, and every later look tries again.
  bool Look(const ClockStep& clock, bool runs, std::optional<std::time_t> lastActivity);
  // Ends the open use at now. True when every use is on the disk.
  bool Finish(std::time_t now) { return Look(StepAt(now), false, std::nullopt); }

  bool InUse() const { return Open.has_value(); }
  const std::string& DosName() const { return Name; }
  const std::string& Problem() const { return LastProblem; }
  // What the looks did that the user should hear of (a move of older records to the archive),
  // each said once.
  std::vector<std::string> TakeNotices() { return std::exchange(Notices, {}); }
  const std::error_code& Error() const { return LastError; }  // as OpenUse::Error

 private:
  void SplitAtOffsetChanges(std::time_t upTo);
  void Close(std::time_t stop);
  bool Keep(OpenUse& use, std::time_t now);

  std::filesystem::path DriveRoot;
  std::string Name;
  std::optional<std::time_t> IdleAfter;
  std::optional<OpenUse> Open;
  // While the program runs without a use: since when, so that only later activity resumes it.
  std::optional<std::time_t> PausedAt;
  std::vector<OpenUse> Unwritten;  // ended, but not yet on the disk
  std::string LastProblem;
  std::vector<std::string> Notices;
  std::error_code LastError;
};

}  // namespace kx::inline recorder
