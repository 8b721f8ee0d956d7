#pragma once
// Dates are texts MM-DD-YYYY, read by position; day numbers are Julian Day Numbers of the
// Gregorian calendar (01-01-2000 is 2451545, and day number mod 7 = 0 is a Monday).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::inline dates {

using DayNumber = std::int32_t;

std::int16_t DateMonth(std::string_view date);
std::int16_t DateDay(std::string_view date);
std::int16_t DateYear(std::string_view date);
// The day number of a date; nullopt for a year before 1583. (Date2Julian, in
// dialogs/program_dates.h, ends the program instead.)
std::optional<DayNumber> DayNumberOfDate(std::string_view date);
// The day number of month, day and year by the conversion's formula alone: no year check,
// months and days out of range folded over.
DayNumber DayNumberOf(std::int16_t month, std::int16_t day, std::int16_t year);
std::string Julian2Date(DayNumber day);
// True for a date of the calendar from 01-01-1583 to 12-31-9999: a month that has the day.
bool IsRealDate(std::int16_t month, std::int16_t day, std::int16_t year);
std::string MDY2Date(std::int16_t month, std::int16_t day, std::int16_t year);
// Takes the caller's variable: a text that is not 10 characters long becomes "MM-DD-YYYY".
std::string MonthName(std::string& date);
std::string ShortMonthName(std::string_view month);
std::string ShortDate(std::string_view date);

// The number a text starts with, read as the runtime's numeric conversion reads it.
double NumericValue(std::string_view text);

}  // namespace kx::inline dates
