#include "dialogs/program_dates.h"

#include "dialogs/session.h"
#include "platform/pc.h"

namespace kx::inline dialogs {

DayNumber Date2Julian(Session& session, std::string_view date) {
  const std::optional<DayNumber> day = DayNumberOfDate(date);
  if (!day) {
    session.Pc.WriteText("Date2Julian: Year is less than 1583");
    session.Pc.EndProgram(1);
  }
  return *day;
}

std::string WeekdayName(Session& session, std::string_view date) {
  static constexpr const char* kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
  const DayNumber w = Date2Julian(session, date) % 7;
  if (w >= 0) session.App.LastWeekday = kNames[w];
  return session.App.LastWeekday;
}

}  // namespace kx::inline dialogs
