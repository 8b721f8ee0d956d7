#pragma once
// One data file of a drive, read record by record with the rules of the program's reports:
// the same record count, the same left-out records, the same day numbers. What the reports
// leave out or read only by folding is counted, so that the command can say so.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/drive_c.h"
#include "usage/usage_file.h"

namespace kx::usage_report {

// What a file held besides the records a report can read.
struct FileProblems {
  std::int64_t RecordCount = 0;         // whole records in the file
  std::int64_t LeftOut = 0;             // a year before 1583: no report counts them
  std::int64_t Unreal = 0;              // read, but a date or a time is not a real one
  std::int64_t TrailingBytes = 0;       // after the last whole record
  std::optional<std::int16_t> Failure;  // the DOS code that stopped the file; it adds nothing
};

// Takes each record the reports can read, with its day numbers. May throw RuntimeError (an
// overflow), which ends the file as a read failure does.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Take(const std::uint8_t* bytes, const RecordDayNumbers& days) = 0;
};

// Reads every record of C:\KRONALYX\name on the drive into sink. A failure to open or read
// the file, or a file of 32,767 records or more, throws RuntimeError with its code.
void ScanDataFile(platform::DriveC& drive, std::string_view name, RecordSink& sink,
                  FileProblems& problems);

}  // namespace kx::usage_report
