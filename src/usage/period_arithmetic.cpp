#include "usage/period_arithmetic.h"

#include <cstdlib>

#include "platform/runtime_error.h"

namespace kx::inline usage {

namespace {

constexpr DayNumber kFirstYearDate2JulianTakes = 1583;

UsageMoment SplitMoment(std::int16_t year, std::int16_t monthDay, std::int16_t hourMinute) {
  const WordParts date = SplitWord(monthDay);
  const WordParts clock = SplitWord(hourMinute);
  // Each part of a 16-bit word fits 16 bits.
  return {year, static_cast<std::int16_t>(date.High), static_cast<std::int16_t>(date.Low),
          static_cast<std::int16_t>(clock.High), static_cast<std::int16_t>(clock.Low)};
}

// Date2Julian of MDY2Date(month, day, year), without the texts: MDY2Date keeps the last two
// digits of the month and the day and the last four of the year, without sign. nullopt where
// Date2Julian would end the program (a year before 1583).
std::optional<DayNumber> MomentDay(const UsageMoment& moment) {
  if (moment.Year < kFirstYearDate2JulianTakes) return std::nullopt;
  const std::int32_t m = std::abs(std::int32_t{moment.Month}) % 100;
  const std::int32_t d = std::abs(std::int32_t{moment.Day}) % 100;
  const std::int32_t y = std::abs(std::int32_t{moment.Year}) % 10000;
  if (y < kFirstYearDate2JulianTakes) return std::nullopt;
  return DayNumberOf(static_cast<std::int16_t>(m), static_cast<std::int16_t>(d),
                     static_cast<std::int16_t>(y));
}

}  // namespace

void usage_detail::RaiseOverflow() { throw RuntimeError{error_code::kOverflow}; }

using usage_detail::Word;

UsageMoment StartMoment(const UsageRecord& r) {
  return SplitMoment(r.StartYear, Word(r.StartDay, r.StartMonth), Word(r.StartMinute, r.StartHour));
}

UsageMoment StopMoment(const UsageRecord& r) {
  return SplitMoment(r.StopYear, Word(r.StopDay, r.StopMonth), Word(r.StopMinute, r.StopHour));
}

std::string MomentDate(const UsageMoment& moment) {
  return MDY2Date(moment.Month, moment.Day, moment.Year);
}

std::optional<RecordDayNumbers> RecordDays(const UsageRecord& record) {
  const auto start = MomentDay(StartMoment(record));
  const auto stop = MomentDay(StopMoment(record));
  if (!start || !stop) return std::nullopt;
  return RecordDayNumbers{*start, *stop};
}

std::int32_t IntervalMinutes(const UsageRecord& record, DayNumber startDay, DayNumber stopDay) {
  return IntervalMinutes(EncodeUsageRecord(record).data(), RecordDayNumbers{startDay, stopDay});
}

HoursAndMinutes SplitMinutes(std::int32_t minutes) {
  const std::int32_t hours = minutes / 60;
  return {hours, minutes - hours * 60};
}

}  // namespace kx::inline usage
