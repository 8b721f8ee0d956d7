#pragma once
// What became of each data file a report read: the records it left out or read only by
// folding, and the files it could not read. One line per file goes to standard error.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "usage_report/data_sources.h"
#include "usage_report/record_scan.h"

namespace kx::usage_report {

struct FileReport {
  const platform::DriveC* Drive = nullptr;
  std::string Name;
  FileProblems Problems;
  // The host file, for the messages: looked up only for them, as it reads the directory.
  std::string Path() const;
};

// Reads one file of a drive, noting what it held; it throws RuntimeError when it fails.
using FileScan = std::function<void(platform::DriveC&, std::string_view name, FileProblems&)>;

// Runs scan on the file and notes what it held. A file that fails part way adds nothing: the
// caller keeps what the scan gathered only when this returns true.
bool ScanReported(const ProgramFile& file, const FileScan& scan, std::vector<FileReport>& reports);

// The line that says what was left out of a file or read by folding; "" when nothing was.
std::string ProblemLine(const FileReport& report);

// True when some file left records or bytes out of the report.
bool LeftSomethingOut(const std::vector<FileReport>& reports);

}  // namespace kx::usage_report
