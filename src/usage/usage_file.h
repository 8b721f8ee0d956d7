#pragma once
// Reading a usage data file, as every report does: open it, count its 12-byte records, read
// them in file order, turn each record's two dates into day numbers, decide whether it lies in
// the report period and how many minutes it lasted. Also the small texts of clock times and
// hour/minute amounts that the reports share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dates/date_arith.h"
#include "usage/usage_record.h"

namespace kx {

inline constexpr std::string_view kReportDirectory = "c:\\kronalyx\\";

struct RecordDayNumbers {
  DayNumber StartDay = 0;
  DayNumber StopDay = 0;
};
struct CountedRecord;

// An open usage data file and its record count; it is closed when the object goes, so a
// report that is abandoned half way leaves no file open.
class UsageFile {
 public:
  UsageFile(int handle, std::int16_t recordCount);
  UsageFile(UsageFile&& other) noexcept;
  UsageFile& operator=(UsageFile&&) = delete;
  UsageFile(const UsageFile&) = delete;
  ~UsageFile();

  int Handle() const { return FileHandle; }
  std::int16_t RecordCount() const { return Count; }
  void Close();

 private:
  friend UsageFile OpenUsageFile(std::string_view selectedFile);
  friend const std::uint8_t* ReadRecordBytes(UsageFile& file, std::int16_t recordNumber);
  friend const std::uint8_t* LoadRecordBytes(UsageFile& file, std::int16_t recordNumber);
  friend bool ReadCountedRecord(UsageFile& file, std::int16_t recordNumber, DayNumber firstDay,
                                DayNumber lastDay, CountedRecord& counted);
  int FileHandle;
  std::int16_t Count;
  // Records are fetched a chunk at a time; the reports read them strictly in order.
  std::string Chunk;
  std::int32_t ChunkFirst = 0;  // record number of the chunk's first record; 0 when empty
  UsageRecordBytes Short{};      // a last record the file holds only part of, zero-filled
  // Records in a row mostly share their dates: the day numbers of the last dates seen.
  bool HasLastDates = false;
  std::uint64_t LastDates = 0;
  std::optional<RecordDayNumbers> LastDays;
};

// Files of 32,767 or more records are not supported: they raise the overflow error (6).
// A name that is not in the directory is created empty, so it has no records.
UsageFile OpenUsageFile(std::string_view selectedFile);
// Record n (1 to the record count). Bytes the file no longer has read as zeros.
UsageRecord ReadUsageRecord(UsageFile& file, std::int16_t recordNumber);

// One moment of a record as the reader takes it: each 16-bit word signed, split by
// truncating div and mod 256 (the same as its bytes for every valid record).
struct UsageMoment {
  std::int16_t Year = 0;
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  std::int16_t Hour = 0;
  std::int16_t Minute = 0;
};
UsageMoment StartMoment(const UsageRecord& record);
UsageMoment StopMoment(const UsageRecord& record);
// MM-DD-YYYY of a moment, as MDY2Date writes it.
std::string MomentDate(const UsageMoment& moment);

// The day numbers of the record's start and stop dates, as Date2Julian gives them for the
// record's date texts; nullopt when a date's year is before 1583, which Date2Julian cannot
// take: such a record is left out of every report.
std::optional<RecordDayNumbers> RecordDays(const UsageRecord& record);
bool InPeriod(DayNumber startDay, DayNumber stopDay, DayNumber firstDay, DayNumber lastDay);
// Minutes from start to stop; negative when the stop lies before the start. Raises the
// overflow error (6) when the result does not fit 32 bits.
std::int32_t IntervalMinutes(const UsageRecord& record, DayNumber startDay, DayNumber stopDay);
// sum + minutes, raising the overflow error (6) when it does not fit 32 bits.
std::int32_t AddMinutes(std::int32_t sum, std::int32_t minutes);

struct HoursAndMinutes {
  std::int32_t Hours = 0;
  std::int32_t Minutes = 0;
};
HoursAndMinutes SplitMinutes(std::int32_t minutes);

// Decimal, no blanks or leading zeros, "-" in front of a negative value.
std::string NumberText(std::int64_t value);
std::string PadBlank2(std::string_view text);
std::string PadZero2(std::string_view text);
std::string ClockText(std::int32_t hour, std::int32_t minute);

// One record of the period, with what the reports need of it.
struct CountedRecord {
  UsageRecord Record;
  RecordDayNumbers Days;
  std::int32_t Minutes = 0;
};
// Reads record n and decides whether it counts: nullopt when it lies outside the period
// (or has a date Date2Julian cannot take).
std::optional<CountedRecord> ReadCountedRecord(UsageFile& file, std::int16_t recordNumber,
                                               DayNumber firstDay, DayNumber lastDay);
// The same into the caller's record, for the loops over every record: false when not counted.
bool ReadCountedRecord(UsageFile& file, std::int16_t recordNumber, DayNumber firstDay,
                       DayNumber lastDay, CountedRecord& counted);

}  // namespace kx
