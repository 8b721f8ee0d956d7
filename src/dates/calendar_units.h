#pragma once
// Dates, weeks and months of day numbers. Weeks start on Sunday, as the program's calendar's
// do.

#include <cstdint>
#include <string>

#include "dates/date_arith.h"

namespace kx::inline dates {

struct CalendarDate {
  std::int32_t Year = 0;  // in full: a record's folded date can lie past 9999
  std::int16_t Month = 0;
  std::int16_t Day = 0;
};
CalendarDate DateOf(DayNumber day);
// 12-31-1996, as the program writes dates, and 1996-12-31 (ISO 8601).
std::string DisplayDate(const CalendarDate& date);
std::string IsoDate(const CalendarDate& date);

DayNumber SundayOfWeek(DayNumber day);
DayNumber FirstOfMonth(DayNumber day);
DayNumber FirstOfNextMonth(DayNumber day);

}  // namespace kx::inline dates
