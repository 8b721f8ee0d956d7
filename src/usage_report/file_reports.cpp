/*
 * Runs a scan over one data file at a time and turns what it met into words. ScanReported appends
 * a report to the caller's vector whether the scan succeeds or fails, and its result tells whether
 * the scanned data may be kept. ProblemLine then makes one line of a report, and LeftSomethingOut
 * sums up the whole vector as yes or no.
 */
#include "usage_report/file_reports.h"

#include <algorithm>
#include <filesystem>

#include "platform/runtime_error.h"
#include "usage/catalogue.h"

namespace kx::usage_report {

namespace {

std::string Counted(std::int64_t count, const std::string& one) {
  return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}
std::string Records(std::int64_t count) { return Counted(count, "record"); }

// Call it only with Failure set: it is dereferenced unchecked.
std::string FailureText(const FileProblems& p) {
  switch (*p.Failure) {
    case error_code::kOverflow:
      return "its time does not fit the reports' 32-bit sum (error 6)";
    case error_code::kFileNotFound:
      return "cannot be read: file not found (error 53)";
    case error_code::kPathNotFound:
      return "cannot be read: path not found (error 76)";
    case error_code::kPermissionDenied:
      return "cannot be read: permission denied (error 70)";
    case error_code::kOutOfMemory:
      return "cannot be read: out of memory (error 7)";
    case error_code::kDeviceIoError:
      return "cannot be read: device I/O error (error 57)";
    default:
      return "cannot be read (error " + std::to_string(*p.Failure) + ")";
  }
}

}  // namespace

bool ScanReported(const ProgramFile& file, const FileScan& scan, std::vector<FileReport>& reports) {
  // Added before the scan, so a file that fails still has its report. The reference holds only
  // while the vector does not grow.
  FileReport& report = reports.emplace_back();
  report.Drive = file.Drive;
  report.Name = file.Name;
  try {
    scan(*file.Drive, file.Name, report.Problems);
    return true;
  } catch (const RuntimeError& failed) {
    report.Problems.Failure = failed.Code;
    // A file too long to open is told by its length.
    std::error_code unknown;
    // The size stands in only when the scan counted no records. Whole-number division drops a
    // partial last record, and a size that cannot be read leaves the count at 0.
    const auto size = std::filesystem::file_size(report.Path(), unknown);
    if (report.Problems.RecordCount == 0 && !unknown)
      report.Problems.RecordCount = static_cast<std::int64_t>(size / kUsageRecordBytes);
    return false;
  } catch (const std::bad_alloc&) {
    // Noted under the same code as a RuntimeError for lack of memory, so FailureText words both
    // alike.
    report.Problems.Failure = error_code::kOutOfMemory;
    return false;
  }
}

std::string FileReport::Path() const {
  const auto host = Drive->HostPath(std::string(kDataDirectory) + Name);
  // Without a host path the expected place under the root is named, so the message still points
  // somewhere.
  return host ? host->string() : (Drive->Root() / "KRONALYX" / Name).string();
}

std::string ProblemLine(const FileReport& report) {
  const FileProblems& p = report.Problems;
  std::vector<std::string> parts;
  // Archived records are in the total: with 100 in the file, 20 archived and 1 left out, the line
  // says "1 record of 120 left out".
  const std::int64_t all = p.RecordCount + p.Archived;
  // A failure hides the other counts, since nothing of the file is used.
  if (p.Failure) {
    parts.push_back(FailureText(p) + "; the file is left out");
  } else {
    if (p.TooLong)
      parts.push_back("has " + Records(p.RecordCount) +
                      ", more than the 32,766 Kronalyx reads; counted here all the same");
    if (p.LeftOut > 0)
      parts.push_back(Records(p.LeftOut) + " of " + std::to_string(all) +
                      " left out (a year before 1583)");
    if (p.Backward > 0)
      parts.push_back(Records(p.Backward) + " of " + std::to_string(all) +
                      " left out (stops before it starts)");
    if (p.Unreal > 0)
      parts.push_back(Records(p.Unreal) + " of " + std::to_string(all) +
                      " with no real date or time, read as the reports read them");
    if (p.TrailingBytes > 0)
      parts.push_back(Counted(p.TrailingBytes, "byte") +
                      " after the last whole record left out (not a whole record)");
  }
  if (parts.empty()) return "";
  std::string line = report.Path() + ": ";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i ? "; " : "") + parts[i];
  return line;
}

bool LeftSomethingOut(const std::vector<FileReport>& reports) {
  // Unreal is not tested, as those records are still read into the report.
  return std::any_of(reports.begin(), reports.end(), [](const FileReport& r) {
    return r.Problems.Failure || r.Problems.LeftOut > 0 || r.Problems.Backward > 0 ||
           r.Problems.TooLong || r.Problems.TrailingBytes > 0;
  });
}

}  // namespace kx::usage_report
