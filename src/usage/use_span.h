#pragma once
// A use as two moments on one time line: minutes since 00:00 of day number 0, so that a use
// that crosses midnight, or a clock past 23:59 that the reports fold onto the next day, is
// one span. Its length is the reports' IntervalMinutes.

#include <cstdint>
#include <string>
#include <string_view>

#include "dates/date_arith.h"
#include "usage/period_arithmetic.h"
#include "usage/usage_record.h"

namespace kx::inline usage {

inline constexpr std::int64_t kMinutesPerDay = 1440;

struct UseSpan {
  std::int64_t Start = 0;
  std::int64_t Stop = 0;
};

inline UseSpan SpanOf(const UsageRecord& r, const RecordDayNumbers& days) {
  using usage_detail::MinuteOfDay, usage_detail::Word;
  return {days.StartDay * kMinutesPerDay + MinuteOfDay(Word(r.StartMinute, r.StartHour)),
          days.StopDay * kMinutesPerDay + MinuteOfDay(Word(r.StopMinute, r.StopHour))};
}

// The day a moment falls on. Inline: the split by day asks it for every use.
inline DayNumber DayOf(std::int64_t moment) {
  const std::int64_t day = moment / kMinutesPerDay;
  return static_cast<DayNumber>(moment % kMinutesPerDay < 0 ? day - 1 : day);
}
// 1996-12-31 and 1996-12-31T23:50, local time as recorded.
std::string IsoDate(DayNumber day);
std::string IsoMoment(std::int64_t moment);
// 12-31-1996 23:50, as the program writes dates.
std::string DisplayMoment(std::int64_t moment);
// Hours and minutes of an amount of minutes: 12:05, -0:05.
std::string HoursMinutes(std::int64_t minutes);
// The same written at the end of text, for tables that write one per cell: what it returns
// lies in text.
inline constexpr std::size_t kHoursMinutesRoom = 24;  // "-" 18 digits ":" 2 digits
std::string_view HoursMinutesIn(std::int64_t minutes, char (&text)[kHoursMinutesRoom]);
// The same written so that it ends at end; what it gives is its first character. Inline, with
// its length: a table writes one in each cell.
inline char* HoursMinutesEndingAt(char* end, std::int64_t minutes) {
  // The lowest value has no positive one of its own: its size is taken unsigned.
  const std::uint64_t size =
      minutes < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(minutes) : minutes;
  char* at = end;
  *--at = static_cast<char>('0' + size % 10);
  *--at = static_cast<char>('0' + size % 60 / 10);
  *--at = ':';
  std::uint64_t hours = size / 60;
  do *--at = static_cast<char>('0' + hours % 10);
  while ((hours /= 10) != 0);
  if (minutes < 0) *--at = '-';
  return at;
}
inline std::size_t HoursMinutesLength(std::int64_t minutes) {
  const std::uint64_t size =
      minutes < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(minutes) : minutes;
  std::size_t length = minutes < 0 ? 4 : 3;
  std::uint64_t hours = size / 60;
  do ++length;
  while ((hours /= 10) != 0);
  return length;
}

// IsoMoment and DisplayMoment for moments that mostly fall on the day of the one before, as
// the uses of a list do: the text of the last day is kept. A text stays valid until the next
// call of the same kind.
class MomentTexts {
 public:
  const std::string& Iso(std::int64_t moment);
  const std::string& Display(std::int64_t moment);

 private:
  struct Kept {
    bool Known = false;
    DayNumber Day = 0;
    std::size_t DateLength = 0;  // of the date and its separator, at the start of Text
    std::string Text;
  };
  static const std::string& WithClock(Kept& kept, std::int64_t moment);
  Kept IsoKept, DisplayKept;
};

}  // namespace kx::inline usage
