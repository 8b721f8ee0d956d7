#include "usage_report/calendar_units.h"

#include <string>

namespace kx::usage_report {

// Day number mod 7 is 0 on a Monday, so 6 on a Sunday.
DayNumber SundayOfWeek(DayNumber day) { return day - ((day + 1) % 7 + 7) % 7; }

DayNumber FirstOfMonth(DayNumber day) {
  const std::string date = Julian2Date(day);
  return DayNumberOf(DateMonth(date), 1, DateYear(date));
}

DayNumber FirstOfNextMonth(DayNumber day) {
  const std::string date = Julian2Date(day);
  const std::int16_t month = DateMonth(date), year = DateYear(date);
  return month == 12 ? DayNumberOf(1, 1, static_cast<std::int16_t>(year + 1))
                     : DayNumberOf(static_cast<std::int16_t>(month + 1), 1, year);
}

}  // namespace kx::usage_report
