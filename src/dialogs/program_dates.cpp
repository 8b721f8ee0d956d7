/*
 * Turns date texts into day numbers and weekday names, ending the program when no day number
 * results.
 */
#include "dialogs/program_dates.h"

#include "platform/pc.h"

namespace kx::inline dialogs {

DayNumber Date2Julian(std::string_view date) {
  const std::optional<DayNumber> day = DayNumberOfDate(date);
  if (!day) {
    WriteText("Date2Julian: Year is less than 1583");
    EndProgram(1);
  }
  return *day;
}

std::string WeekdayName(std::string_view date) {
  static constexpr const char* kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
  static std::string last;
  const DayNumber w = Date2Julian(date) % 7;
  // Day number 9 leaves 2, Wednesday; a negative remainder would index before the table.
  if (w >= 0) last = kNames[w];
  return last;
}

}  // namespace kx::inline dialogs
