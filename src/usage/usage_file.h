#pragma once
// Reading a usage data file, as every report does: open it, count its 12-byte records, read
// them in file order, turn each record's two dates into day numbers, decide whether it lies in
// the report period and how many minutes it lasted. Also the small texts of clock times and
// hour/minute amounts that the reports share.

#include <cstdint>
#include <cstring>
#include <limits>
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
  friend UsageRecord ReadUsageRecord(UsageFile& file, std::int16_t recordNumber);
  friend std::int32_t CountedMinutes(UsageFile& file, std::int16_t recordNumber,
                                     DayNumber firstDay, DayNumber lastDay);
  friend bool ReadCountedRecord(UsageFile& file, std::int16_t recordNumber, DayNumber firstDay,
                                DayNumber lastDay, CountedRecord& counted);

  // The 12 bytes of record n, in place in the chunk: the loop over every record stays cheap.
  // They stay valid until the next record is read.
  const std::uint8_t* RecordBytes(std::int16_t recordNumber) {
    const std::size_t offset =
        static_cast<std::size_t>(recordNumber - ChunkFirst) * kUsageRecordBytes;
    if (ChunkFirst != 0 && recordNumber >= ChunkFirst &&
        offset + kUsageRecordBytes <= Chunk.size())
      return reinterpret_cast<const std::uint8_t*>(Chunk.data()) + offset;
    return LoadRecordBytes(recordNumber);
  }
  const std::uint8_t* LoadRecordBytes(std::int16_t recordNumber);

  // The day numbers of a record's dates when it counts in the period, else null.
  const RecordDayNumbers* DaysInPeriod(const std::uint8_t* bytes, DayNumber firstDay,
                                       DayNumber lastDay);
  void RememberDays(const std::uint8_t* bytes, std::uint64_t dates);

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
// One such word: its high part (month or hour) and its low part (day or minute).
struct WordParts {
  std::int32_t High = 0;
  std::int32_t Low = 0;
};
constexpr WordParts SplitWord(std::int16_t word) { return {word / 256, word % 256}; }
UsageMoment StartMoment(const UsageRecord& record);
UsageMoment StopMoment(const UsageRecord& record);
// MM-DD-YYYY of a moment, as MDY2Date writes it.
std::string MomentDate(const UsageMoment& moment);

// The day numbers of the record's start and stop dates, as Date2Julian gives them for the
// record's date texts; nullopt when a date's year is before 1583, which Date2Julian cannot
// take: such a record is left out of every report.
std::optional<RecordDayNumbers> RecordDays(const UsageRecord& record);
inline bool InPeriod(DayNumber startDay, DayNumber stopDay, DayNumber firstDay,
                     DayNumber lastDay) {
  return startDay >= firstDay && stopDay <= lastDay;
}
namespace usage_detail {
[[noreturn]] void RaiseOverflow();
inline std::int32_t Checked32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    RaiseOverflow();
  return static_cast<std::int32_t>(value);
}
// A record's little-endian word of two bytes, taken as signed.
inline std::int16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}
// hour * 60 + minute of an hour * 256 + minute word: the word less 256 - 60 for each hour.
inline std::int32_t MinuteOfDay(std::int16_t hourMinute) {
  return hourMinute - (256 - 60) * SplitWord(hourMinute).High;
}
// The start and stop dates of a record's bytes (0 to 3 and 6 to 9) as one value.
inline std::uint64_t RecordDates(const std::uint8_t* bytes) {
  std::uint32_t startDate = 0, stopDate = 0;
  std::memcpy(&startDate, bytes, sizeof startDate);
  std::memcpy(&stopDate, bytes + 6, sizeof stopDate);
  return std::uint64_t{startDate} << 32 | stopDate;
}
}  // namespace usage_detail

// Minutes from start to stop of a record's 12 bytes; negative when the stop lies before the
// start. Raises the overflow error (6) when the result does not fit 32 bits.
inline std::int32_t IntervalMinutes(const std::uint8_t* bytes, const RecordDayNumbers& days) {
  // In 64 bits no step can overflow; only the result must fit. The clocks are bytes 4-5 and
  // 10-11.
  using usage_detail::MinuteOfDay, usage_detail::Word;
  return usage_detail::Checked32((std::int64_t{days.StopDay} - days.StartDay) * 1440 +
                                 MinuteOfDay(Word(bytes[10], bytes[11])) -
                                 MinuteOfDay(Word(bytes[4], bytes[5])));
}
// The same of a decoded record.
std::int32_t IntervalMinutes(const UsageRecord& record, DayNumber startDay, DayNumber stopDay);
// sum + minutes, raising the overflow error (6) when it does not fit 32 bits.
inline std::int32_t AddMinutes(std::int32_t sum, std::int32_t minutes) {
  return usage_detail::Checked32(std::int64_t{sum} + minutes);
}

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
inline const RecordDayNumbers* UsageFile::DaysInPeriod(const std::uint8_t* bytes,
                                                       DayNumber firstDay, DayNumber lastDay) {
  const std::uint64_t dates = usage_detail::RecordDates(bytes);
  if (!HasLastDates || LastDates != dates) RememberDays(bytes, dates);
  if (!LastDays || !InPeriod(LastDays->StartDay, LastDays->StopDay, firstDay, lastDay))
    return nullptr;
  return &*LastDays;
}

// What record n adds to the period's total: its minutes when it counts, else 0. For the
// loops that only sum them.
inline std::int32_t CountedMinutes(UsageFile& file, std::int16_t recordNumber,
                                   DayNumber firstDay, DayNumber lastDay) {
  const std::uint8_t* bytes = file.RecordBytes(recordNumber);
  const RecordDayNumbers* days = file.DaysInPeriod(bytes, firstDay, lastDay);
  return days == nullptr ? 0 : IntervalMinutes(bytes, *days);
}

}  // namespace kx
