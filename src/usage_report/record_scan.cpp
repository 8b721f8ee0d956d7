#include "usage_report/record_scan.h"

namespace kx::usage_report {

namespace {

bool RealClock(std::uint8_t hour, std::uint8_t minute) { return hour <= 23 && minute <= 59; }

std::uint64_t DatesOf(const UsageRecord& r) {
  return std::uint64_t{static_cast<std::uint16_t>(r.StartYear)} << 48 |
         std::uint64_t{r.StartMonth} << 40 | std::uint64_t{r.StartDay} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(r.StopYear)} << 16 |
         std::uint64_t{r.StopMonth} << 8 | r.StopDay;
}

}  // namespace

bool RealnessCheck::IsReal(const UsageRecord& r) {
  const std::uint64_t dates = DatesOf(r);
  if (!HasLast || dates != LastDates) {
    LastReal = IsRealDate(r.StartMonth, r.StartDay, r.StartYear) &&
               IsRealDate(r.StopMonth, r.StopDay, r.StopYear);
    LastDates = dates;
    HasLast = true;
  }
  return LastReal && RealClock(r.StartHour, r.StartMinute) && RealClock(r.StopHour, r.StopMinute);
}

void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems) {
  problems.RecordCount = file.RecordCount();
  problems.TrailingBytes = drive.FileLength(file.Handle()) % kUsageRecordBytes;
}

}  // namespace kx::usage_report
