#include "dates/calendar_units.h"

namespace kx::inline dates {

namespace {

std::string Digits(std::int32_t value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

DayNumber FirstOf(std::int32_t month, std::int32_t year) {
  if (month > 12) month = 1, ++year;
  return DayNumberOf(static_cast<std::int16_t>(month), 1, static_cast<std::int16_t>(year));
}

}  // namespace

CalendarDate DateOf(DayNumber day) {
  // The date text keeps the year's last four digits; the years after 9999 are the first ones
  // past it, as far as a record's date can fold.
  static const DayNumber kLastOf9999 = DayNumberOf(12, 31, 9999);
  const std::string text = Julian2Date(day);
  const std::int32_t year = DateYear(text) + (day > kLastOf9999 ? 10000 : 0);
  return {year, DateMonth(text), DateDay(text)};
}

std::string DisplayDate(const CalendarDate& date) {
  return Digits(date.Month, 2) + "-" + Digits(date.Day, 2) + "-" + Digits(date.Year, 4);
}

std::string IsoDate(const CalendarDate& date) {
  return Digits(date.Year, 4) + "-" + Digits(date.Month, 2) + "-" + Digits(date.Day, 2);
}

// Day number mod 7 is 0 on a Monday, so 6 on a Sunday.
DayNumber SundayOfWeek(DayNumber day) { return day - ((day + 1) % 7 + 7) % 7; }

DayNumber FirstOfMonth(DayNumber day) {
  const CalendarDate date = DateOf(day);
  return FirstOf(date.Month, date.Year);
}

DayNumber FirstOfNextMonth(DayNumber day) {
  const CalendarDate date = DateOf(day);
  return FirstOf(date.Month + 1, date.Year);
}

}  // namespace kx::inline dates
