#pragma once
// What a record means for a report period: its two moments as the reader takes them, their
// day numbers, whether it lies in the period and how many minutes it lasted. Every sum is
// checked: a result that does not fit 32 bits raises the overflow error (6).

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "dates/date_arith.h"
#include "usage/usage_record.h"

namespace kx::inline usage {

// The day numbers of a report's first and last day, both included.
struct ReportPeriod {
  DayNumber FirstDay = 0;
  DayNumber LastDay = 0;
};

struct RecordDayNumbers {
  DayNumber StartDay = 0;
  DayNumber StopDay = 0;
};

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
inline bool InPeriod(DayNumber startDay, DayNumber stopDay, DayNumber firstDay, DayNumber lastDay) {
  return startDay >= firstDay && stopDay <= lastDay;
}
inline bool InPeriod(const RecordDayNumbers& days, const ReportPeriod& period) {
  return InPeriod(days.StartDay, days.StopDay, period.FirstDay, period.LastDay);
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

}  // namespace kx::inline usage
