#pragma once
// The period a report covers, from the command line: both days included, as the program's
// period. Dates are MM-DD-YYYY, as the program shows them, or ISO YYYY-MM-DD; named periods
// are counted from today, and weeks start on Sunday, as the calendar's do.

#include <optional>
#include <string>
#include <string_view>

#include "dates/date_arith.h"
#include "usage/period_arithmetic.h"

namespace kx::usage_report {

struct RequestedPeriod {
  DayNumber First = 0;
  DayNumber Last = 0;
  // "all" leaves an end open: every day a record can give lies inside it.
  bool OpenStart = false;
  bool OpenEnd = false;

  // The period as the reports take it.
  ReportPeriod Days() const { return {First, Last}; }
};

// The day of a date option's text; UsageError for anything but a real date of 1583 to 9999.
DayNumber ParseDateOption(std::string_view option, std::string_view text);

// today, yesterday, week, last-week, month, last-month, year or all; UsageError otherwise.
RequestedPeriod NamedPeriod(std::string_view name, DayNumber today);

// The period of the options: --period (default: 30 days before today, to today), then --from
// and --to in place of its ends. UsageError when it would end before it starts.
RequestedPeriod ResolvePeriod(const std::optional<std::string>& period,
                              const std::optional<std::string>& from,
                              const std::optional<std::string>& to, DayNumber today);

// Today from the system clock, in local time.
DayNumber TodayFromClock();

}  // namespace kx::usage_report
