#pragma once
// The date arithmetic that ends the program, on the screen, for a date it cannot take.

#include <string>
#include <string_view>

#include "dates/date_arith.h"

namespace kx::inline dialogs {

// Ends the program with "Date2Julian: Year is less than 1583", written at the cursor, for an
// earlier year.
DayNumber Date2Julian(std::string_view date);
// The weekday of a date; a text whose day number is negative gives the last weekday again.
std::string WeekdayName(std::string_view date);

}  // namespace kx::inline dialogs
