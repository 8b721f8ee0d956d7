#pragma once
// Weeks and months of day numbers. Weeks start on Sunday, as the program's calendar's do.

#include "dates/date_arith.h"

namespace kx::usage_report {

DayNumber SundayOfWeek(DayNumber day);
DayNumber FirstOfMonth(DayNumber day);
DayNumber FirstOfNextMonth(DayNumber day);

}  // namespace kx::usage_report
