#pragma once
// A use kept on the disk while it goes on: its record is added when it starts, and its stop is
// moved on in place as the minutes pass, so a crash or a power cut loses at most the minute
// that was running. Times are given, never read here, so that whoever drives a use decides
// what its moments are.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "usage/record_append.h"
#include "usage/usage_record.h"

namespace kx::inline recorder {

class OpenUse {
 public:
  // A use of the program filed as NAME.KXD on the drive whose host directory is driveRoot.
  OpenUse(std::filesystem::path driveRoot, std::string dosName, std::time_t start);

  // Brings the record on the disk to a stop at now: adds it the first time, then rewrites it
  // when its minute has moved on. A record that has vanished from the file (deleted, replaced)
  // is added again. False when it could not be written; Problem() then says why, and the next
  // call tries again.
  bool Checkpoint(std::time_t now);
  // Ends the use at stop: from then on Checkpoint writes that stop whatever time it is given.
  bool End(std::time_t stop);

  std::time_t Start() const { return StartTime; }
  bool Ended() const { return Stop.has_value(); }
  const std::string& DosName() const { return Name; }
  const std::string& Problem() const { return LastProblem; }
  // What the last checkpoint did that the user should hear of, once: "" when nothing.
  std::string TakeNotice() { return std::exchange(Notice, {}); }
  // The error of the last failed write, when it had one (EWOULDBLOCK: another process held
  // the file's lock).
  const std::error_code& Error() const { return LastError; }

 private:
  std::filesystem::path DriveRoot;
  std::string Name;
  std::time_t StartTime;
  std::optional<std::time_t> Stop;
  struct OnDisk {
    std::filesystem::path File;
    RecordPlace Place;
    UsageRecord Record;
  };
  std::optional<OnDisk> Written;
  std::string LastProblem;
  std::string Notice;
  std::error_code LastError;
};

}  // namespace kx::inline recorder
