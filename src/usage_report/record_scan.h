#pragma once
// One data file of a drive, read through the reports' own reader: the same record count, the
// same left-out records, the same day numbers and checked minutes. What a file holds besides
// the records a report can read as they are is counted, so that the command can say so.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// One date as a record stores it: bytes 0-3 (or 6-9), year, day and month, as one
// little-endian number.
inline std::uint32_t StoredDate(std::int16_t year, std::uint8_t month, std::uint8_t day) {
  return std::uint32_t{static_cast<std::uint16_t>(year)} | std::uint32_t{day} << 16 |
         std::uint32_t{month} << 24;
}

// What the reports make of one stored date: its day number, whether it can be read at all (a
// year before 1583 cannot) and whether it is a real date. The files of a drive cover the same
// days, so the answers are kept for the next file.
struct DateFacts {
  DayNumber Day = 0;  // when it can be read
  bool Readable = false;
  bool Real = false;
};

namespace record_scan_detail {
// The table of known dates, indexed by a date's place in an eight-year cycle, so that the days
// a file goes through in order share cache lines.
struct KnownDate {
  std::uint32_t Stored = 0;
  bool Known = false;
  DateFacts Facts;
};
inline constexpr int kKnownDateBits = 12;
extern KnownDate knownDates[std::size_t{1} << kKnownDateBits];
inline KnownDate& KnownDateSlot(std::uint32_t stored) {
  const std::uint32_t year = stored & 0x7, day = stored >> 16 & 0x1F, month = stored >> 24 & 0xF;
  return knownDates[year << 9 | month << 5 | day];
}
const DateFacts& LearnDate(std::uint32_t stored);
}  // namespace record_scan_detail

// Inline: a file out of order asks it for nearly every record.
inline const DateFacts& FactsOfStoredDate(std::uint32_t stored) {
  const record_scan_detail::KnownDate& slot = record_scan_detail::KnownDateSlot(stored);
  if (slot.Known && slot.Stored == stored) [[likely]]
    return slot.Facts;
  return record_scan_detail::LearnDate(stored);
}

// Whether the dates and clocks of records are real ones; records in a row mostly share their
// dates, so the last answer for them is kept.
class RealnessCheck {
 public:
  // Inline: it runs for every record the overview counts (bench/usage_report_bench.cpp).
  bool IsReal(const UsageRecord& r) {
    const std::uint64_t dates = DatesOf(r);
    if (!HasLast || dates != LastDates) RememberDates(r, dates);
    return LastReal && ClocksReal(r);
  }

  // The six date fields of a record as one number: bytes 0-3 and 6-9 as they are stored.
  static std::uint64_t DatesOf(const UsageRecord& r) {
    std::uint32_t start = 0, stop = 0;
    std::memcpy(&start, &r.StartYear, sizeof start);
    std::memcpy(&stop, &r.StopYear, sizeof stop);
    return std::uint64_t{start} << 32 | stop;
  }

  // Whether both clocks are real: hours to 23, minutes to 59.
  static bool ClocksReal(const UsageRecord& r) {
    std::uint16_t start = 0, stop = 0;
    std::memcpy(&start, &r.StartMinute, sizeof start);
    std::memcpy(&stop, &r.StopMinute, sizeof stop);
    return ClocksReal(std::uint32_t{start} | std::uint32_t{stop} << 16);
  }
  // The same of bytes 4-5 and 10-11 as one little-endian number. The four bytes at once: a
  // byte over its limit, or over 127, sets its high bit.
  static bool ClocksReal(std::uint32_t clocks) {
    // Per byte, minute then hour: 0x7F - 59 and 0x7F - 23.
    constexpr std::uint32_t kHeadroom = 0x68446844;
    return ((((clocks & 0x7F7F7F7F) + kHeadroom) | clocks) & 0x80808080) == 0;
  }

 private:
  void RememberDates(const UsageRecord& r, std::uint64_t dates);

  bool HasLast = false;
  std::uint64_t LastDates = 0;
  bool LastReal = false;
};

// The order StopsBeforeStart puts moments in, as a date's part plus a clock's part, so that
// the date's part can be kept while records share their dates.
inline std::int64_t DateOrderKey(std::int16_t year, std::uint8_t month, std::uint8_t day) {
  return ((std::int64_t{year} * 16 + month) * 32 + day) * 32 * 64;
}
inline std::int64_t ClockOrderKey(std::uint8_t hour, std::uint8_t minute) {
  return std::int64_t{hour} * 64 + minute;
}
// The same of a stored date, and of a stored clock (hour * 256 + minute).
inline std::int64_t DateOrderKey(std::uint32_t stored) {
  return DateOrderKey(static_cast<std::int16_t>(stored & 0xFFFF),
                      static_cast<std::uint8_t>(stored >> 24),
                      static_cast<std::uint8_t>(stored >> 16));
}
inline std::int64_t ClockOrderKey(std::uint32_t clock) {
  return std::int64_t{clock >> 8} * 64 + (clock & 0xFF);
}

// Whether the record's stop comes before its start (minute by minute, as it is written).
inline bool StopsBeforeStart(const UsageRecord& r) {
  return DateOrderKey(r.StopYear, r.StopMonth, r.StopDay) +
             ClockOrderKey(r.StopHour, r.StopMinute) <
         DateOrderKey(r.StartYear, r.StartMonth, r.StartDay) +
             ClockOrderKey(r.StartHour, r.StartMinute);
}

// What a record's two dates tell, kept while the records that follow share them: records in a
// row mostly do, and this runs for every record a report reads.
class SharedDates {
 public:
  // Whether the record's dates can be read at all (a year before 1583 cannot).
  bool Take(const UsageRecord& r) {
    const std::uint64_t dates = RealnessCheck::DatesOf(r);
    if (!Known || dates != Dates) Remember(r, dates);
    return Days.has_value();
  }
  const RecordDayNumbers& DaysOf() const { return *Days; }
  bool StopsBeforeStart(const UsageRecord& r) const {
    return StopKey + ClockOrderKey(r.StopHour, r.StopMinute) <
           StartKey + ClockOrderKey(r.StartHour, r.StartMinute);
  }
  bool IsReal(const UsageRecord& r) const { return Real && RealnessCheck::ClocksReal(r); }

 private:
  void Remember(const UsageRecord& r, std::uint64_t dates);

  bool Known = false;
  std::uint64_t Dates = 0;
  std::optional<RecordDayNumbers> Days;
  bool Real = false;
  std::int64_t StartKey = 0, StopKey = 0;
};

// Counts the file's records and the bytes after the last whole one.
void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems);

// The record stored at bytes.
inline UsageRecord StoredRecord(const char* bytes) {
  constexpr bool asStored =
      std::endian::native == std::endian::little && sizeof(UsageRecord) == kUsageRecordBytes &&
      offsetof(UsageRecord, StartDay) == 2 && offsetof(UsageRecord, StartMonth) == 3 &&
      offsetof(UsageRecord, StartMinute) == 4 && offsetof(UsageRecord, StartHour) == 5 &&
      offsetof(UsageRecord, StopYear) == 6 && offsetof(UsageRecord, StopDay) == 8 &&
      offsetof(UsageRecord, StopMonth) == 9 && offsetof(UsageRecord, StopMinute) == 10 &&
      offsetof(UsageRecord, StopHour) == 11;
  if constexpr (asStored) {
    // The bytes are the record as it is laid out here: no field to take apart.
    UsageRecord record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
  } else {
    UsageRecordBytes copy;
    std::memcpy(copy.data(), bytes, copy.size());
    return DecodeUsageRecord(copy);
  }
}

// Visits the records stored in bytes: take(const UsageRecord&).
template <class Take>
void ForEachStoredRecord(std::string_view bytes, Take&& take) {
  for (std::size_t at = 0; at + kUsageRecordBytes <= bytes.size(); at += kUsageRecordBytes)
    take(StoredRecord(bytes.data() + at));
}

// The bytes of a file read in one go; unlike a string's, they are not zeroed before the read
// fills them.
class ReadBytes {
 public:
  ReadBytes(std::unique_ptr<char[]> data, std::size_t size) : Data(std::move(data)), Size(size) {}
  std::size_t size() const { return Size; }
  operator std::string_view() const { return {Data.get(), Size}; }

 private:
  std::unique_ptr<char[]> Data;
  std::size_t Size;
};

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
  std::optional<ReadBytes> Read;

  // Notes what the file read in one go holds, as NoteFile notes it.
  void NoteRead(FileProblems& problems) const {
    problems.RecordCount = static_cast<std::int64_t>(Read->size() / kUsageRecordBytes);
    problems.TrailingBytes = static_cast<std::int64_t>(Read->size() % kUsageRecordBytes);
  }

  // Visits the parts and a whole file, a part or a whole file at a time:
  // each(std::string_view), and notes them.
  template <class Each>
  void VisitStoredBytes(Each&& each, FileProblems& problems) const {
    Note(problems);
    for (const std::string& part : Parts) each(std::string_view(part));
    if (Whole) each(std::string_view(*Whole));
  }

 private:
  void Note(FileProblems& problems) const;
  int Fd = -1;
};

// One record of the period for ScanCountedRecords: noted, and visited unless it stops before it
// starts.
template <class Visit>
void TakeCounted(const CountedRecord& counted, RealnessCheck& check, FileProblems& problems,
                 Visit& visit) {
  // Such a record holds no time of use that could be told; a figure with it would be wrong.
  if (StopsBeforeStart(counted.Record)) {
    ++problems.Backward;
    return;
  }
  if (!check.IsReal(counted.Record)) ++problems.Unreal;
  visit(counted);
}

// Visits the records a report counts in the period, as the reports visit them:
// visit(const CountedRecord&), the archived ones first unless withArchive is false. A record
// that stops before it starts is noted and left out. A failure to open or read the file, or an
// overflow, throws RuntimeError with its code.
template <class Visit>
void ScanCountedRecords(platform::DriveC& drive, std::string_view name, const ReportPeriod& period,
                        Visit&& visit, FileProblems& problems, bool withArchive = true) {
  RealnessCheck check;
  const auto take = [&](const CountedRecord& counted) {
    TakeCounted(counted, check, problems, visit);
  };
  ScanStoredRecords(
      drive, name,
      [&](std::string_view bytes) {
        problems.LeftOut += VisitCountedBytes(bytes, period, take).LeftOut;
      },
      [&](UsageFile& file) { problems.LeftOut += VisitCountedRecords(file, period, take).LeftOut; },
      problems, withArchive);
}

// One record as every report reads it, in or out of any period: left out for a date it cannot
// read, noted and left out when it stops before it starts, noted when a date or a clock is not
// real, and otherwise visited with its day numbers: visit(const UsageRecord&, const
// RecordDayNumbers&). Inlined into each loop over the records: as a call it would cost as much
// as its work.
template <class Visit>
__attribute__((always_inline)) inline void TakeReadable(const UsageRecord& record,
                                                        SharedDates& shared, FileProblems& problems,
                                                        Visit& visit) {
  if (!shared.Take(record)) {
    ++problems.LeftOut;
    return;
  }
  if (shared.StopsBeforeStart(record)) {
    ++problems.Backward;
    return;
  }
  if (!shared.IsReal(record)) ++problems.Unreal;
  visit(record, shared.DaysOf());
}

// What a file holds, as the reports read it: each(std::string_view) for the records read whole
// (its archived parts, a file too long for the reports' reader, a file read in one go under its
// lock), and read(UsageFile&) for a file that took no lock, to be read through the reports'
// reader. Failures throw as above.
template <class Each, class Read>
void ScanStoredRecords(platform::DriveC& drive, std::string_view name, Each&& each, Read&& read,
                       FileProblems& problems, bool withArchive) {
  const HeldRecords held(drive, name, withArchive);
  held.VisitStoredBytes(each, problems);
  if (held.Whole) return;
  if (held.Read) {
    held.NoteRead(problems);
    each(std::string_view(*held.Read));
    return;
  }
  UsageFile file = OpenUsageFile(drive, name);
  NoteFile(drive, file, problems);
  read(file);
}

}  // namespace kx::usage_report
