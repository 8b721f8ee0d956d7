#include "usage_report/record_scan.h"

namespace kx::usage_report {

void RealnessCheck::RememberDates(const UsageRecord& r, std::uint64_t dates) {
  LastReal = IsRealDate(r.StartMonth, r.StartDay, r.StartYear) &&
             IsRealDate(r.StopMonth, r.StopDay, r.StopYear);
  LastDates = dates;
  HasLast = true;
}

void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems) {
  problems.RecordCount = file.RecordCount();
  problems.TrailingBytes = drive.FileLength(file.Handle()) % kUsageRecordBytes;
}

}  // namespace kx::usage_report
