#pragma once
// One data file of a drive, read through the reports' own reader: the same record count, the
// same left-out records, the same day numbers and checked minutes. What a file holds besides
// the records a report can read as they are is counted, so that the command can say so.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/drive_c.h"
#include "usage/period_arithmetic.h"
#include "usage/record_reader.h"

namespace kx::usage_report {

// What a file held besides the records a report can read as they are.
struct FileProblems {
  std::int64_t RecordCount = 0;         // whole records in the file
  std::int64_t LeftOut = 0;             // a year before 1583: no report counts them
  std::int64_t Unreal = 0;              // read, but a date or a time is not a real one
  std::int64_t Backward = 0;            // stops before it starts: left out
  std::int64_t TrailingBytes = 0;       // after the last whole record
  std::optional<std::int16_t> Failure;  // the DOS code that stopped the file; it adds nothing
};

// Whether the dates and clocks of records are real ones; records in a row mostly share their
// dates, so the last answer for them is kept.
class RealnessCheck {
 public:
  // Inline: it runs for every record the overview counts (bench/usage_report_bench.cpp).
  bool IsReal(const UsageRecord& r) {
    const std::uint64_t dates = DatesOf(r);
    if (!HasLast || dates != LastDates) RememberDates(r, dates);
    return LastReal && r.StartHour <= 23 && r.StartMinute <= 59 && r.StopHour <= 23 &&
           r.StopMinute <= 59;
  }

 private:
  static std::uint64_t DatesOf(const UsageRecord& r) {
    return std::uint64_t{static_cast<std::uint16_t>(r.StartYear)} << 48 |
           std::uint64_t{r.StartMonth} << 40 | std::uint64_t{r.StartDay} << 32 |
           std::uint64_t{static_cast<std::uint16_t>(r.StopYear)} << 16 |
           std::uint64_t{r.StopMonth} << 8 | r.StopDay;
  }
  void RememberDates(const UsageRecord& r, std::uint64_t dates);

  bool HasLast = false;
  std::uint64_t LastDates = 0;
  bool LastReal = false;
};

// Whether the record's stop comes before its start (minute by minute, as it is written).
inline bool StopsBeforeStart(const UsageRecord& r) {
  const auto key = [](std::int16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                      std::uint8_t minute) {
    return ((((std::int64_t{year} * 16 + month) * 32 + day) * 32 + hour) * 64) + minute;
  };
  return key(r.StopYear, r.StopMonth, r.StopDay, r.StopHour, r.StopMinute) <
         key(r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute);
}

// Counts the file's records and the bytes after the last whole one.
void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems);

// Visits the records a report counts in the period, as the reports visit them:
// visit(const CountedRecord&). A failure to open or read the file, a file of 32,767 records or
// more, or an overflow throws RuntimeError with its code.
template <class Visit>
void ScanCountedRecords(platform::DriveC& drive, std::string_view name, const ReportPeriod& period,
                        Visit&& visit, FileProblems& problems) {
  UsageFile file = OpenUsageFile(drive, name);
  NoteFile(drive, file, problems);
  RealnessCheck check;
  const RecordTally tally = VisitCountedRecords(file, period, [&](const CountedRecord& counted) {
    // Such a record holds no time of use that could be told; a figure with it would be wrong.
    if (StopsBeforeStart(counted.Record)) {
      ++problems.Backward;
      return;
    }
    if (!check.IsReal(counted.Record)) ++problems.Unreal;
    visit(counted);
  });
  problems.LeftOut += tally.LeftOut;
}

// Visits every record a report can read, in or out of any period, with its day numbers:
// visit(const UsageRecord&, const RecordDayNumbers&). Failures throw as above.
template <class Visit>
void ScanReadableRecords(platform::DriveC& drive, std::string_view name, Visit&& visit,
                         FileProblems& problems) {
  UsageFile file = OpenUsageFile(drive, name);
  NoteFile(drive, file, problems);
  RealnessCheck check;
  VisitStoredRecords(file, [&](const UsageRecord& record) {
    const std::optional<RecordDayNumbers> days = RecordDays(record);
    if (!days) {
      ++problems.LeftOut;
      return;
    }
    if (StopsBeforeStart(record)) {
      ++problems.Backward;
      return;
    }
    if (!check.IsReal(record)) ++problems.Unreal;
    visit(record, *days);
  });
}

}  // namespace kx::usage_report
