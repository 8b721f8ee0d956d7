#include "recorder/open_use.h"

#include <exception>

#include "recorder/data_directory.h"
#include "recorder/use_record.h"
#include "usage/data_file_writer.h"

namespace kx::inline recorder {

OpenUse::OpenUse(std::filesystem::path driveRoot, std::string dosName, std::time_t start)
    : DriveRoot(std::move(driveRoot)), Name(std::move(dosName)), StartTime(start) {}

bool OpenUse::Checkpoint(std::time_t now) {
  const UsageRecord record = UseRecord(StartTime, Stop.value_or(now));
  if (const std::string problem = UsageRecordProblem(record); !problem.empty()) {
    // A record a reader could not rely on is never written.
    LastProblem = "the clock gives a time that cannot be recorded (" + problem + ")";
    LastError.clear();
    return false;
  }
  if (Written && Written->Record == record) return true;  // the same minute: nothing to do
  std::filesystem::path file;
  std::string archived;
  // Said whether or not the record then went in: the move is made either way.
  const auto tell = [&] {
    if (!archived.empty())
      Notice = "the older records of " + file.string() + " were moved to " + archived +
               ", where kronalyx-report still counts them";
  };
  try {
    if (Written && RewriteUsageRecord(Written->File, Written->Place, Written->Record, record)) {
      Written->Record = record;
    } else {
      file = UsageFilePath(DriveRoot, Name);
      Written = OnDisk{file, AppendDurableRecord(file, record, &archived), record};
    }
  } catch (const std::system_error& failed) {
    tell();
    LastProblem = failed.what();
    LastError = failed.code();
    return false;
  } catch (const std::exception& failed) {
    tell();
    LastProblem = failed.what();
    LastError.clear();
    return false;
  }
  tell();
  LastProblem.clear();
  LastError.clear();
  return true;
}

bool OpenUse::End(std::time_t stop) {
  Stop = stop;
  return Checkpoint(stop);
}

}  // namespace kx::inline recorder
