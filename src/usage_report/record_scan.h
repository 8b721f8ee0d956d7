#pragma once
// One data file of a drive, read through the reports' own reader: the same record count, the
// same left-out records, the same day numbers and checked minutes. What a file holds besides
// the records a report can read as they are is counted, so that the command can say so.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_c.h"
#include "usage/period_arithmetic.h"
#include "usage/record_archive.h"
#include "usage/record_reader.h"

namespace kx::usage_report {

// What a file held besides the records a report can read as they are.
struct FileProblems {
  std::int64_t RecordCount = 0;         // whole records in the file
  std::int64_t LeftOut = 0;             // a year before 1583: no report counts them
  std::int64_t Unreal = 0;              // read, but a date or a time is not a real one
  std::int64_t Backward = 0;            // stops before it starts: left out
  std::int64_t Archived = 0;            // whole records in its archive, counted
  bool TooLong = false;                 // 32,767 records or more: read here, not by the reports
  std::int64_t TrailingBytes = 0;       // after the last whole record
  std::optional<std::int16_t> Failure;  // the DOS code that stopped the file; it adds nothing
};

// RecordDays, from the dates already seen where it can.
std::optional<RecordDayNumbers> KnownRecordDays(const UsageRecord& record);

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

  // The six date fields of a record as one number.
  static std::uint64_t DatesOf(const UsageRecord& r) {
    return std::uint64_t{static_cast<std::uint16_t>(r.StartYear)} << 48 |
           std::uint64_t{r.StartMonth} << 40 | std::uint64_t{r.StartDay} << 32 |
           std::uint64_t{static_cast<std::uint16_t>(r.StopYear)} << 16 |
           std::uint64_t{r.StopMonth} << 8 | r.StopDay;
  }

 private:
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

// What of a data file the reports' reader does not open: the parts of its archive, oldest first
// (none when they are left out), and the file itself when it is too long for that reader. Read,
// and then held, under the file's shared lock until this goes, so that a move to the archive
// going on meanwhile is seen whole, before or after, and no record is counted twice or missed.
class HeldRecords {
 public:
  HeldRecords(platform::DriveC& drive, std::string_view name, bool withArchive);
  HeldRecords(const HeldRecords&) = delete;
  HeldRecords& operator=(const HeldRecords&) = delete;
  ~HeldRecords();

  std::vector<std::string> Parts;    // the bytes of each part
  std::optional<std::string> Whole;  // the bytes of a file of 32,767 records or more
  // The bytes of any other file, read in one go under the lock that was taken: the reports'
  // reader, with its lock and read per chunk, is left for a file that took no lock.
  std::optional<std::string> Read;

  // Notes what the file read in one go holds, as NoteFile notes it.
  void NoteRead(FileProblems& problems) const {
    problems.RecordCount = static_cast<std::int64_t>(Read->size() / kUsageRecordBytes);
    problems.TrailingBytes = static_cast<std::int64_t>(Read->size() % kUsageRecordBytes);
  }

  // Visits the records of the parts and of a whole file that count in the period, as the
  // reports' reader visits those it opens, and notes them: take(const CountedRecord&).
  template <class Take>
  void VisitCounted(const ReportPeriod& period, Take&& take, FileProblems& problems) const {
    Note(problems);
    for (const std::string& part : Parts)
      problems.LeftOut += VisitCountedBytes(part, period, take).LeftOut;
    if (Whole) problems.LeftOut += VisitCountedBytes(*Whole, period, take).LeftOut;
  }
  // Visits every record of the parts and of a whole file: take(const UsageRecord&).
  template <class Take>
  void VisitStored(Take&& take, FileProblems& problems) const {
    Note(problems);
    for (const std::string& part : Parts) EachRecord(part, take);
    if (Whole) EachRecord(*Whole, take);
  }

  template <class Take>
  void EachRead(Take&& take) const {
    EachRecord(*Read, take);
  }

 private:
  void Note(FileProblems& problems) const;
  template <class Take>
  static void EachRecord(std::string_view bytes, Take&& take) {
    for (std::size_t at = 0; at + kUsageRecordBytes <= bytes.size(); at += kUsageRecordBytes) {
      UsageRecordBytes copy;
      std::memcpy(copy.data(), bytes.data() + at, copy.size());
      take(DecodeUsageRecord(copy));
    }
  }

  int Fd = -1;
};

// Visits the records a report counts in the period, as the reports visit them:
// visit(const CountedRecord&), the archived ones first unless withArchive is false. A record
// that stops before it starts is noted and left out. A failure to open or read the file, or an
// overflow, throws RuntimeError with its code.
template <class Visit>
void ScanCountedRecords(platform::DriveC& drive, std::string_view name, const ReportPeriod& period,
                        Visit&& visit, FileProblems& problems, bool withArchive = true) {
  const HeldRecords held(drive, name, withArchive);
  RealnessCheck check;
  const auto take = [&](const CountedRecord& counted) {
    // Such a record holds no time of use that could be told; a figure with it would be wrong.
    if (StopsBeforeStart(counted.Record)) {
      ++problems.Backward;
      return;
    }
    if (!check.IsReal(counted.Record)) ++problems.Unreal;
    visit(counted);
  };
  held.VisitCounted(period, take, problems);
  if (held.Whole) return;
  if (held.Read) {
    held.NoteRead(problems);
    problems.LeftOut += VisitCountedBytes(*held.Read, period, take).LeftOut;
    return;
  }
  UsageFile file = OpenUsageFile(drive, name);
  NoteFile(drive, file, problems);
  problems.LeftOut += VisitCountedRecords(file, period, take).LeftOut;
}

// Visits every record a report can read, in or out of any period, with its day numbers:
// visit(const UsageRecord&, const RecordDayNumbers&). Failures throw as above.
template <class Visit>
void ScanReadableRecords(platform::DriveC& drive, std::string_view name, Visit&& visit,
                         FileProblems& problems, bool withArchive = true) {
  const HeldRecords held(drive, name, withArchive);
  RealnessCheck check;
  // Records in a row mostly share their dates: the day numbers of the last ones are kept.
  std::optional<std::uint64_t> lastDates;
  std::optional<RecordDayNumbers> days;
  const auto take = [&](const UsageRecord& record) {
    const std::uint64_t dates = RealnessCheck::DatesOf(record);
    if (dates != lastDates) {
      days = KnownRecordDays(record);
      lastDates = dates;
    }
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
  };
  held.VisitStored(take, problems);
  if (held.Whole) return;
  if (held.Read) {
    held.NoteRead(problems);
    held.EachRead(take);
    return;
  }
  UsageFile file = OpenUsageFile(drive, name);
  NoteFile(drive, file, problems);
  VisitStoredRecords(file, take);
}

}  // namespace kx::usage_report
